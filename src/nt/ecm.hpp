// Lenstra's elliptic-curve method over a lane arithmetic: one curve per
// lane, each lane with its own modulus, all lanes on the same bounds. x-only
// arithmetic on Montgomery curves By^2 = x^3 + Ax^2 + x. Hot: the stage 1
// ladder, ten or twelve multiplications per bit of the multiplier.
#pragma once

#include <array>
#include <bit>
#include <utility>
#include <cstddef>
#include <cstdint>

#include "level.hpp"
#include "nt/force_inline.hpp"
#include "nt/arith.hpp"
#include "nt/lanes.hpp"
#include "nt/plan.hpp"

namespace factors {
FACTORS_LEVEL_BEGIN

template <LaneArithmetic A>
struct Point {
  typename A::Value x;
  typename A::Value z;
};

namespace detail {

struct InverseResult {
  u64 gcd;
  u64 inverse;  // valid when gcd == 1
};

// a^-1 mod n by extended Euclid on magnitudes: the Bezout coefficients
// alternate in sign, so only the sign of the last one needs tracking.
inline InverseResult inverse_mod(u64 a, u64 n) {
  u64 r0 = n, r1 = a, t0 = 0, t1 = 1;
  bool t1_negative = false;
  while (r1 != 0) {
    const u64 q = r0 / r1;
    const u64 r2 = r0 - q * r1;
    r0 = r1;
    r1 = r2;
    const u64 t2 = t0 + q * t1;
    t0 = t1;
    t1 = t2;
    t1_negative = !t1_negative;
  }
  return {r0, t1_negative ? t0 : n - t0};
}

// 2p, given (A + 2) / 4.
template <LaneArithmetic A>
FACTORS_FORCE_INLINE inline Point<A> dbl(const A& a, const Point<A>& p, const typename A::Value& a24) {
  const auto s = a.sqr(a.add(p.x, p.z));
  const auto d = a.sqr(a.sub(p.x, p.z));
  const auto t = a.sub(s, d);  // 4xz
  return {a.mul(s, d), a.mul(t, a.add(d, a.mul(a24, t)))};
}

// p + q, given p - q. Symmetric in p and q.
template <LaneArithmetic A>
FACTORS_FORCE_INLINE inline Point<A> add(const A& a, const Point<A>& p, const Point<A>& q, const Point<A>& diff) {
  const auto u = a.mul(a.sub(p.x, p.z), a.add(q.x, q.z));
  const auto v = a.mul(a.add(p.x, p.z), a.sub(q.x, q.z));
  return {a.mul(diff.z, a.sqr(a.add(u, v))), a.mul(diff.x, a.sqr(a.sub(u, v)))};
}

// The same when p - q is (x0 : 1).
template <LaneArithmetic A>
FACTORS_FORCE_INLINE inline Point<A> add_to_point(const A& a, const Point<A>& p, const Point<A>& q,
                                                    const typename A::Value& x0) {
  const auto u = a.mul(a.sub(p.x, p.z), a.add(q.x, q.z));
  const auto v = a.mul(a.add(p.x, p.z), a.sub(q.x, q.z));
  return {a.sqr(a.add(u, v)), a.mul(x0, a.sqr(a.sub(u, v)))};
}

// (A + 2) / 4 as a fraction num / den, for curves set up without an
// inversion: a doubling then takes one more multiplication.
template <LaneArithmetic A>
struct Fraction {
  typename A::Value num;
  typename A::Value den;
};

// 2p, given (A + 2) / 4 as a fraction: the doubling above with both
// coordinates multiplied by den.
template <LaneArithmetic A>
FACTORS_FORCE_INLINE inline Point<A> dbl(const A& a, const Point<A>& p, const Fraction<A>& a24) {
  const auto s = a.sqr(a.add(p.x, p.z));
  const auto d = a.sqr(a.sub(p.x, p.z));
  const auto t = a.sub(s, d);  // 4xz
  const auto dd = a.mul(a24.den, d);
  return {a.mul(s, dd), a.mul(t, a.add(dd, a.mul(a24.num, t)))};
}

// k P by the Montgomery ladder, which keeps (j P, (j+1) P), whose
// difference is always P: sum(p, q) adds two such points. Every lane takes
// the same bit of k. K: (A + 2) / 4 as a value or a Fraction.
template <LaneArithmetic A, class K, class Sum>
FACTORS_FORCE_INLINE inline Point<A> ladder(const A& a, const K& a24, const Point<A>& start,
                                              const EcmPlan& plan, Sum sum) {
  Point<A> r0 = start;
  Point<A> r1 = dbl(a, r0, a24);
  for (int i = plan.k_bits - 2; i >= 0; --i) {
    const bool bit = (plan.k[static_cast<std::size_t>(i) / 64] >> (i % 64)) & 1;
    const Point<A> s = sum(r0, r1);
    if (bit) {
      r0 = s;
      r1 = dbl(a, r1, a24);
    } else {
      r1 = s;
      r0 = dbl(a, r0, a24);
    }
  }
  return r0;
}

// k (x0 : 1).
template <LaneArithmetic A>
Point<A> stage1(const A& a, const typename A::Value& a24, const typename A::Value& x0,
                const EcmPlan& plan) {
  return ladder(a, a24, Point<A>{x0, a.one()}, plan,
                [&](const Point<A>& p, const Point<A>& q) { return add_to_point(a, p, q, x0); });
}

// k start, start projective and (A + 2) / 4 a fraction.
template <LaneArithmetic A>
Point<A> stage1(const A& a, const Fraction<A>& a24, const Point<A>& start, const EcmPlan& plan) {
  return ladder(a, a24, start, plan,
                [&](const Point<A>& p, const Point<A>& q) { return add(a, p, q, start); });
}

// x[j] = points[j].x / points[j].z for j < count, one scalar inversion a
// lane for all of them. A lane whose z's share a factor with its modulus
// gets failed[i] = that gcd (its x's are then meaningless).
template <LaneArithmetic A>
void invert_z(const A& a, const u64* n, const Point<A>* points, std::uint32_t count,
              typename A::Value* x, u64* failed) {
  using Value = typename A::Value;
  constexpr std::size_t width = A::width;
  Value running = a.one();
  for (std::uint32_t j = 0; j < count; ++j) {
    running = a.mul(running, points[j].z);
    x[j] = running;  // the prefix products, replaced on the way back
  }
  std::array<u64, width> lanes{};
  A::store(lanes.data(), a.from(running));
  for (std::size_t i = 0; i < width; ++i) {
    const InverseResult r = inverse_mod(lanes[i], n[i]);
    failed[i] = r.gcd;
    lanes[i] = r.gcd == 1 ? r.inverse : 0;
  }
  Value inverse = a.to(A::load(lanes.data()));
  for (std::uint32_t j = count; j-- > 1;) {
    x[j] = a.mul(points[j].x, a.mul(inverse, x[j - 1]));
    inverse = a.mul(inverse, points[j].z);
  }
  x[0] = a.mul(points[0].x, inverse);
}

// Stage 2 on q = k P: the product of x(m d q) - x(j q) over the planned
// pairs, as X_g Z_b - X_b Z_g = (X_g - X_b)(Z_g + Z_b) - X_g Z_g + X_b Z_b,
// which needs no inversion: two multiplications a pair. rows[m] is the
// product up to giant step m, rows[0] the stage 1 z alone, for the rare
// lane whose gcd is all of n; rows has room for plan.m_last + 1 values.
// With a plan that normalizes, failed[i] is set to gcd(n[i], the product
// of the z's) when lane i's inversion met a factor, and left 1 otherwise.
template <LaneArithmetic A, class K>
void stage2(const A& a, const u64* n, const Point<A>& q, const K& a24,
            const EcmPlan& plan, typename A::Value* rows, u64* failed) {
  using Value = typename A::Value;
  // Every baby j is prime to 6, as d is a multiple of 6: two chains,
  // j = 1, 7, 13, ... and j = 5, 11, 17, ..., by P(j + 6) = P(j) + 6Q with
  // difference P(j - 6), reach them all in a third of the odd steps.
  // P(-j) has the x of P(j), which starts both chains.
  // chain[j] = j Q for j = +-1 (mod 6) up to d/2 + 2, every point of it
  // written before it is read (left uninitialised: clearing the two arrays
  // was a measurable part of the batch's instructions on random values).
  std::array<Point<A>, EcmPlan::max_chain> chain;
  const Point<A> q2 = dbl(a, q, a24);
  const Point<A> q3 = add(a, q2, q, q);
  const Point<A> q6 = dbl(a, q3, a24);
  chain[1] = q;
  chain[5] = add(a, q3, q2, q);
  const std::uint32_t top = plan.d / 2 + 2;
  for (std::uint32_t j = 1; j + 6 <= top; j += 6) {
    chain[j + 6] = add(a, chain[j], q6, chain[j == 1 ? 5 : j - 6]);
    if (j + 10 <= top) chain[j + 10] = add(a, chain[j + 4], q6, chain[j == 1 ? 1 : j - 2]);
  }
  std::array<Point<A>, EcmPlan::max_babies> baby;
  // Plain arrays of values: a vector type as a template argument loses its
  // alignment attribute.
  Value baby_xz[EcmPlan::max_babies];
  for (std::uint32_t i = 0; i < plan.baby_count; ++i) {
    baby[i] = chain[plan.babies[i]];
    baby_xz[i] = a.mul(baby[i].x, baby[i].z);
  }
  // d Q as the sum of two chain points around d/2: d/2 = 0 (mod 6) takes
  // d/2 +- 1 (difference 2Q), d/2 = 3 (mod 6) takes d/2 +- 2 (4Q).
  const std::uint32_t half = plan.d / 2;
  const Point<A> giant = half % 6 == 0
                             ? add(a, chain[half + 1], chain[half - 1], q2)
                             : add(a, chain[half + 2], chain[half - 2], dbl(a, q2, a24));
  Point<A> g = giant;
  Point<A> g_next = dbl(a, giant, a24);
  // Two running products halve the dependency chain of the pair loop.
  Value acc0 = q.z;
  Value acc1 = a.one();
  rows[0] = q.z;
  if (!plan.normalized) {
    for (std::uint32_t m = 1; m <= plan.m_last; ++m) {
      const Value g_xz = a.mul(g.x, g.z);
      for (std::uint32_t bits = plan.masks[m]; bits != 0; bits &= bits - 1) {
        const auto i = static_cast<std::size_t>(std::countr_zero(bits));
        const Value cross = a.mul(a.sub(g.x, baby[i].x), a.add(g.z, baby[i].z));
        acc0 = a.mul(acc0, a.sub(a.add(cross, baby_xz[i]), g_xz));
        std::swap(acc0, acc1);
      }
      rows[m] = a.mul(acc0, acc1);
      const Point<A> after = add(a, g_next, giant, g);
      g = g_next;
      g_next = after;
    }
    return;
  }
  // Every point brought to z = 1 by one inversion a lane (Montgomery's
  // batch inversion: prefix products, one inverse, two multiplications a
  // point on the way back), so that a pair costs one multiplication.
  constexpr std::size_t max_points = EcmPlan::max_babies + EcmPlan::max_giants;
  const std::uint32_t babies = plan.baby_count;
  const std::uint32_t count = babies + plan.m_last;
  Point<A> points[max_points];
  for (std::uint32_t i = 0; i < babies; ++i) points[i] = baby[i];
  for (std::uint32_t m = 1; m <= plan.m_last; ++m) {
    points[babies + m - 1] = g;
    const Point<A> after = add(a, g_next, giant, g);
    g = g_next;
    g_next = after;
  }
  Value x[max_points];
  invert_z(a, n, points, count, x, failed);
  for (std::uint32_t m = 1; m <= plan.m_last; ++m) {
    const Value xg = x[babies + m - 1];
    for (std::uint32_t bits = plan.masks[m]; bits != 0; bits &= bits - 1) {
      const auto i = static_cast<std::size_t>(std::countr_zero(bits));
      acc0 = a.mul(acc0, a.sub(xg, x[i]));
      std::swap(acc0, acc1);
    }
    rows[m] = a.mul(acc0, acc1);
  }
}

}  // namespace detail

namespace detail {

// Suyama's curves, for sigma >= 6: u = sigma^2 - 5, v = 4 sigma, start
// x0 = u^3 / v^3, (A + 2) / 4 = (v - u)^3 (3u + v) / (16 u^3 v). Their group
// orders are divisible by 12, which makes them likelier smooth than, for
// one, GMP-ECM's batch curves with a square (A + 2) / 4 and x0 = 2, which
// need no inversion but took more time per factor from 40 bits.
template <LaneArithmetic A>
struct SuyamaCurve {
  Fraction<A> a24;  // (v - u)^3 (3u + v) / (16 u^3 v)
  Point<A> start;   // (u^3 : v^3)
};

template <LaneArithmetic A>
SuyamaCurve<A> suyama_fractions(const A& a, const u64* n, const u64* sigma) {
  using Value = typename A::Value;
  constexpr std::size_t width = A::width;
  std::array<u64, width> lanes{};
  for (std::size_t i = 0; i < width; ++i) lanes[i] = sigma[i] % n[i];
  const Value s = a.to(A::load(lanes.data()));
  for (std::size_t i = 0; i < width; ++i) lanes[i] = 5 % n[i];
  const Value u = a.sub(a.sqr(s), a.to(A::load(lanes.data())));
  const Value s2 = a.add(s, s);
  const Value v = a.add(s2, s2);
  const Value u2 = a.add(u, u);
  const Value u4 = a.add(u2, u2);
  const Value u16 = a.add(a.add(u4, u4), a.add(u4, u4));
  const Value v_minus_u = a.sub(v, u);
  const Value t = a.add(u2, a.add(u, v));  // 3u + v
  return {{a.mul(a.mul(a.sqr(v_minus_u), v_minus_u), t), a.mul(a.mul(a.sqr(u), u16), v)},
          {a.mul(a.sqr(u), u), a.mul(a.sqr(v), v)}};
}

// The same curves with (A + 2) / 4 and x0 as values: one scalar inversion
// a lane, of 16 u^3 v^4, serves both denominators. failed[i]: the gcd of
// that denominator with n[i] when it is not 1 (the lane's curve is then
// void).
template <LaneArithmetic A>
void suyama_curves(const A& a, const u64* n, const u64* sigma, typename A::Value& a24,
                   typename A::Value& x0, u64* failed) {
  constexpr std::size_t width = A::width;
  const SuyamaCurve<A> c = suyama_fractions(a, n, sigma);
  std::array<u64, width> lanes{};
  A::store(lanes.data(), a.from(a.mul(c.a24.den, c.start.z)));
  for (std::size_t i = 0; i < width; ++i) {
    const InverseResult r = inverse_mod(lanes[i], n[i]);
    failed[i] = r.gcd;
    lanes[i] = r.gcd == 1 ? r.inverse : 0;
  }
  const typename A::Value inverse = a.to(A::load(lanes.data()));
  a24 = a.mul(c.a24.num, a.mul(inverse, c.start.z));
  x0 = a.mul(c.start.x, a.mul(inverse, c.a24.den));
}

}  // namespace detail

// One curve on every lane: lane i runs Suyama's curve of sigma[i] + 4 on
// its modulus n[i] (as the arithmetic was built) with the plan's bounds.
// found[i]: gcd(n[i], the curve's product), a proper factor when the curve
// split n[i], else 1 or n[i].
template <LaneArithmetic A>
void ecm_curves(const A& a, const u64* n, const u64* sigma, const EcmPlan& plan, u64* found) {
  using Value = typename A::Value;
  constexpr std::size_t width = A::width;
  std::array<u64, width> s{};
  for (std::size_t i = 0; i < width; ++i) s[i] = sigma[i] + 4;
  std::array<u64, width> void_curve{};
  void_curve.fill(1);
  Value rows[EcmPlan::max_giants + 1];
  std::array<u64, width> failed{};
  failed.fill(1);
  if (plan.projective) {
    const detail::SuyamaCurve<A> c = detail::suyama_fractions(a, n, s.data());
    const Point<A> q = detail::stage1(a, c.a24, c.start, plan);
    detail::stage2(a, n, q, c.a24, plan, rows, failed.data());
  } else {
    Value a24, x0;
    detail::suyama_curves(a, n, s.data(), a24, x0, void_curve.data());
    const Point<A> q = detail::stage1(a, a24, x0, plan);
    detail::stage2(a, n, q, a24, plan, rows, failed.data());
  }
  std::array<u64, width> product{};
  A::store(product.data(), a.from(rows[plan.m_last]));
  for (std::size_t i = 0; i < width; ++i) {
    if (void_curve[i] != 1 || failed[i] != 1) {
      found[i] = void_curve[i] != 1 ? void_curve[i] : failed[i];
      continue;
    }
    found[i] = gcd(product[i], n[i]);
    if (found[i] != n[i]) continue;
    // Every prime of n divides the product: the first row where one does
    // usually separates them.
    for (std::uint32_t m = 0; m <= plan.m_last; ++m) {
      std::array<u64, width> row{};
      A::store(row.data(), a.from(rows[m]));
      const u64 f = gcd(row[i], n[i]);
      if (f != 1) {
        found[i] = f;
        break;
      }
    }
  }
}

FACTORS_LEVEL_END
}  // namespace factors
