// Pollard's rho over a lane arithmetic: every lane iterates x -> x^2 + c
// modulo its own composite, all lanes in step, so that the iterations of
// different composites fill each other's multiplication waits. A lane's
// composite can change between blocks of steps. Hot: the step loop.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

#include "level.hpp"
#include "nt/lanes.hpp"
#include "nt/montgomery.hpp"

namespace factors {
FACTORS_LEVEL_BEGIN

// One lane's walk between blocks, as raw lane words of the arithmetic
// (residues, in whatever form the arithmetic keeps them). The walk is
// Brent's: y holds x at the last step count that was a power of two, and q
// is the product of the differences x - y since the walk began.
template <LaneArithmetic A>
struct RhoWalks {
  static constexpr std::size_t width = A::width;
  std::array<u64, width> x{}, y{}, q{};
  std::array<u64, width> steps{};  // taken so far by each lane's walk
};

// Steps every lane's walk `block` times (block <= 64), then returns, in
// product[i], lane i's q out of the arithmetic's form, whose gcd with n[i]
// is above 1 once the walk has met a cycle modulo a prime of n[i]. c holds
// the lanes' increments, raw words in the arithmetic's form.
template <LaneArithmetic A>
void rho_block(const A& a, RhoWalks<A>& w, const typename A::Value& c, int block,
               std::array<u64, A::width>& product) {
  using Value = typename A::Value;
  using Mask = typename A::Mask;
  constexpr std::size_t width = A::width;
  // resave[j]: the lanes whose step count after step j of the block is a
  // power of two.
  std::array<Mask, 64> resave{};
  for (std::size_t i = 0; i < width; ++i) {
    const u64 first = w.steps[i] + 1, last = w.steps[i] + static_cast<u64>(block);
    for (u64 p = std::bit_ceil(first); p <= last; p *= 2)
      resave[p - first] |= Mask{1} << i;
    w.steps[i] = last;
  }
  Value x = A::load(w.x.data()), y = A::load(w.y.data()), q = A::load(w.q.data());
  for (int j = 0; j < block; ++j) {
    x = a.add(a.sqr(x), c);
    q = a.mul(q, a.sub(x, y));
    y = A::select(resave[static_cast<std::size_t>(j)], x, y);
  }
  A::store(w.x.data(), x);
  A::store(w.y.data(), y);
  A::store(w.q.data(), q);
  A::store(product.data(), a.from(q));
}

FACTORS_LEVEL_END
}  // namespace factors
