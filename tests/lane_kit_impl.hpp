// lane_kit<A>(), for the one file that instantiates it for a model.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "lane_kit.hpp"
#include "nt/bpsw.hpp"
#include "nt/ecm.hpp"
#include "nt/rho_lanes.hpp"

namespace factors {
FACTORS_LEVEL_BEGIN
namespace kit {

template <class A>
void one(const u64* n, u64* raw, u64* plain) {
  const A a(n);
  A::store(raw, a.one());
  A::store(plain, a.from(a.one()));
}

template <class A>
void arithmetic_round(const u64* n, const u64* x, const u64* y, unsigned mask, int bit, u64* chain,
                      u64* words, unsigned* masks) {
  constexpr std::size_t w = A::width;
  const A a(n);
  const auto xm = a.to(A::load(x)), ym = a.to(A::load(y));
  A::store(words + from_x * w, a.from(xm));
  A::store(words + product * w, a.from(a.mul(xm, ym)));
  A::store(words + square * w, a.from(a.sqr(xm)));
  A::store(words + sum * w, a.from(a.add(xm, ym)));
  A::store(words + difference * w, a.from(a.sub(xm, ym)));
  auto c = A::load(chain);
  c = a.mul(a.add(c, xm), a.sub(ym, c));
  A::store(chain, c);
  A::store(words + chain_value * w, a.from(c));
  A::store(words + picked * w, A::select(mask, A::load(x), A::load(y)));
  A::store(words + by_bit * w, select_bit<A>(A::load(x), bit, A::load(x), A::load(y)));
  masks[0] = a.equal(a.add(xm, a.zero()), a.sub(xm, a.zero()));
  masks[1] = a.equal(xm, ym);
  masks[2] = A::bit(A::load(x), bit);
}

template <class A>
unsigned baillie_psw(const u64* n) {
  return factors::baillie_psw(A(n), n);
}

template <class A>
void store_point(const A& a, const Point<A>& q, u64* x, u64* z) {
  A::store(x, a.from(q.x));
  A::store(z, a.from(q.z));
}

template <class A>
void stage1(const u64* n, const u64* a24, const u64* x0, const EcmPlan& plan, u64* x, u64* z) {
  const A a(n);
  store_point(a, detail::stage1(a, a.to(A::load(a24)), a.to(A::load(x0)), plan), x, z);
}

template <class A>
void stage1_fraction(const u64* n, const u64* num, const u64* den, const u64* x0, const u64* z0,
                     const EcmPlan& plan, u64* x, u64* z) {
  const A a(n);
  const detail::Fraction<A> a24{a.to(A::load(num)), a.to(A::load(den))};
  const Point<A> start{a.to(A::load(x0)), a.to(A::load(z0))};
  store_point(a, detail::stage1(a, a24, start, plan), x, z);
}

template <class A>
void suyama_curves(const u64* n, const u64* sigma, u64* a24, u64* x0, u64* failed) {
  const A a(n);
  typename A::Value a24_value, x0_value;
  detail::suyama_curves(a, n, sigma, a24_value, x0_value, failed);
  A::store(a24, a.from(a24_value));
  A::store(x0, a.from(x0_value));
}

template <class A>
void walks(const u64* n, int blocks, int steps, u64* products) {
  constexpr std::size_t width = A::width;
  const A a(n);
  std::array<u64, width> two{};
  two.fill(2);
  RhoWalks<A> w;
  A::store(w.x.data(), a.to(A::load(two.data())));
  w.y = w.x;
  A::store(w.q.data(), a.one());
  for (int b = 0; b < blocks; ++b) {
    std::array<u64, width> product{};
    rho_block(a, w, a.one(), steps, product);
    for (std::size_t i = 0; i < width; ++i) products[static_cast<std::size_t>(b) * width + i] = product[i];
  }
}

template <class A>
void ecm_curves(const u64* n, const u64* sigma, const EcmPlan& plan, u64* found) {
  factors::ecm_curves(A(n), n, sigma, plan, found);
}

}  // namespace kit

template <class A>
const LaneKit& lane_kit() {
  static constexpr LaneKit k = {kit::one<A>,           kit::arithmetic_round<A>,
                                kit::baillie_psw<A>,   kit::stage1<A>,
                                kit::stage1_fraction<A>, kit::suyama_curves<A>,
                                kit::walks<A>,         kit::ecm_curves<A>};
  return k;
}

FACTORS_LEVEL_END
}  // namespace factors
