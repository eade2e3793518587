// Baillie-PSW over a lane arithmetic: a strong probable-prime test to base 2
// and Baillie's extra strong Lucas test (P = 3, 4, 5, ..., Q = 1), each
// lane with its own modulus. No composite below 2^64 passes both: every
// base-2 strong pseudoprime below 2^64 (Feitsma and Gilchrist's list) has
// been checked against the Lucas test. Hot: the loop over the bits.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

#include "level.hpp"
#include "nt/lanes.hpp"
#include "nt/montgomery.hpp"

namespace factors {
FACTORS_LEVEL_BEGIN
namespace detail {

// Jacobi symbol (a/n) for odd n > 0.
constexpr int jacobi(u64 a, u64 n) {
  int t = 1;
  a %= n;
  while (a != 0) {
    const int z = std::countr_zero(a);
    a >>= z;
    // (2/n) = -1 when n = 3, 5 (mod 8).
    if ((z & 1) != 0 && ((n & 7) == 3 || (n & 7) == 5)) t = -t;
    // Quadratic reciprocity: sign flips when both are 3 (mod 4).
    if ((a & 3) == 3 && (n & 3) == 3) t = -t;
    const u64 r = n % a;
    n = a;
    a = r;
  }
  return n == 1 ? t : 0;
}

// Baillie's P for odd n: the least P >= 3 whose (P^2 - 4 / n) is -1, or
// is 0 (then zero is true).
struct LucasParameter {
  u64 p;
  bool zero;
};

// (D / n) for D = P^2 - 4, as a function of odd n, depends on n mod 4D
// alone (by reciprocity, and the rule for 2 on n mod 8): for the first few
// P a table by that remainder, whose constant divisor compiles to a
// multiplication, replaces Euclid's divisions, a large part of the whole
// test of a 63-bit prime in vectors (bench/README.md).
template <u64 P>
struct LucasSymbols {
  static constexpr u64 d = P * P - 4;
  static constexpr u64 period = 4 * d;
  static constexpr std::array<std::int8_t, period> table = [] {
    std::array<std::int8_t, period> t{};
    for (u64 r = 1; r < period; r += 2) t[r] = static_cast<std::int8_t>(jacobi(d, r));
    return t;
  }();
};
// P = 3 to 12 settle all but about one n in 200 (2.4 KB of tables).
inline constexpr u64 tabled_p_max = 12;

template <u64 P = 3>
LucasParameter lucas_parameter(u64 n) {
  if constexpr (P <= tabled_p_max) {
    const int j = LucasSymbols<P>::table[n % LucasSymbols<P>::period];
    if (j != 1) return {P, j == 0};
    return lucas_parameter<P + 1>(n);
  } else {
    for (u64 q = P;; ++q) {
      const int j = jacobi(q * q - 4, n);
      if (j != 1) return {q, j == 0};
    }
  }
}

}  // namespace detail

// For A::width odd moduli n >= 2^20 (n[i] the modulus of lane i, as the
// arithmetic was built), none a perfect square and none 2^64 - 1: the mask
// of the lanes whose modulus is prime.
//
// Every lane runs the same steps: the exponents' bits are taken from the
// top of the longest, and the leading zero bits of a shorter one leave its
// chains at their start (1 for the power, (V_0, V_1) for the Lucas pair).
// The closing squarings run to the longest count, each lane's results
// taken while its own count lasts. Nothing branches on a lane's data.
template <LaneArithmetic A>
typename A::Mask baillie_psw(const A& a, const u64* n) {
  using Value = typename A::Value;
  using Mask = typename A::Mask;
  constexpr std::size_t width = A::width;

  // Per lane: Baillie's P, the least P >= 3 with (P^2 - 4 / n) = -1 (small
  // for a non-square n, far below sqrt(n) for n >= 2^20, so a zero symbol
  // means a proper common factor); n - 1 = d 2^s and n + 1 = e 2^t.
  std::array<u64, width> p{}, d{}, e{}, flips{};
  std::array<int, width> s{}, t{};
  Mask factor_found = 0;
  int top = 0, s_max = 0, t_max = 0;
  for (std::size_t i = 0; i < width; ++i) {
    const detail::LucasParameter q = detail::lucas_parameter(n[i]);
    if (q.zero) factor_found |= Mask{1} << i;
    p[i] = q.p % n[i];
    s[i] = std::countr_zero(n[i] - 1);
    t[i] = std::countr_zero(n[i] + 1);
    d[i] = (n[i] - 1) >> s[i];
    e[i] = (n[i] + 1) >> t[i];
    flips[i] = e[i] ^ (e[i] >> 1);
    top = std::max({top, static_cast<int>(std::bit_width(d[i])),
                    static_cast<int>(std::bit_width(e[i]))});
    s_max = std::max(s_max, s[i]);
    t_max = std::max(t_max, t[i]);
  }

  const Value one = a.one();
  const Value two = a.add(one, one);
  const Value minus_one = a.sub(a.zero(), one);
  const Value minus_two = a.sub(a.zero(), two);
  const Value pm = a.to(A::load(p.data()));
  const Value d_lanes = A::load(d.data());
  const Value e_lanes = A::load(e.data());
  const Value flip_lanes = A::load(flips.data());

  // Strong test: 2^d left to right, where multiplying by the base is a
  // doubling. Lucas: V_e from the pair (V_k, V_k+1) by V_2k = V_k^2 - 2,
  // V_2k+1 = V_k V_k+1 - P. The pair is kept unordered as (sq, pr), the
  // square-derived and the product-derived term: which one is V_k follows
  // from the last bit, so only the term to square is selected and the
  // product never waits for a select. The two chains are independent and
  // overlap their multiplications.
  Value x = one;
  Value sq = two;  // V_0
  Value pr = pm;   // V_1
  for (int bit = top - 1; bit >= 0; --bit) {
    x = a.sqr(x);
    x = select_bit<A>(d_lanes, bit, a.add(x, x), x);
    // Bit clear: square V_k; set: square V_k+1. V_k is sq after a clear
    // bit and pr after a set one (before the top bit, (V_0, V_1) counts as
    // after a clear one), so the term to square is pr where this bit and
    // the one above differ: bit `bit` of e ^ (e >> 1).
    const Value base = select_bit<A>(flip_lanes, bit, pr, sq);
    pr = a.sub(a.mul(sq, pr), pm);
    sq = a.sub(a.sqr(base), two);
  }
  // Last bit clear: (V_k, V_k+1) = (sq, pr); set: (pr, sq).
  Value v = select_bit<A>(e_lanes, 0, pr, sq);
  const Value w = select_bit<A>(e_lanes, 0, sq, pr);

  // x^(2^r) = -1 for some r < s, or x = 1.
  Mask strong = a.equal(x, one) | a.equal(x, minus_one);
  for (int r = 1; r < s_max; ++r) {
    x = a.sqr(x);
    Mask live = 0;
    for (std::size_t i = 0; i < width; ++i) live |= (r < s[i] ? Mask{1} : 0u) << i;
    strong |= live & a.equal(x, minus_one);
  }

  // U_e = 0 exactly when 2 V_e+1 = P V_e, since D U_e = 2 V_e+1 - P V_e and
  // gcd(D, n) = 1; or V_(e 2^r) = 0 for some r < t - 1.
  Mask lucas = (a.equal(v, two) | a.equal(v, minus_two)) & a.equal(a.add(w, w), a.mul(pm, v));
  for (int r = 0; r + 1 < t_max; ++r) {
    Mask live = 0;
    for (std::size_t i = 0; i < width; ++i) live |= (r + 1 < t[i] ? Mask{1} : 0u) << i;
    lucas |= live & a.equal(v, a.zero());
    v = a.sub(a.sqr(v), two);
  }
  return strong & lucas & ~factor_found & all_lanes<A>;
}

FACTORS_LEVEL_END
}  // namespace factors
