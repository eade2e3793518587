// ECM bounds per size of the modulus and the tables they imply (stage 1
// multiplier, stage 2 pairing), all computed at compile time.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

#include "level.hpp"
#include "nt/ecm_x8.hpp"
#include "nt/montgomery.hpp"

namespace factors {
FACTORS_LEVEL_BEGIN
namespace detail {

constexpr bool is_small_prime(std::uint32_t n) {
  if (n < 2) return false;
  for (std::uint32_t d = 2; d * d <= n; ++d)
    if (n % d == 0) return false;
  return true;
}

constexpr std::uint32_t small_gcd(std::uint32_t a, std::uint32_t b) {
  while (b != 0) {
    const std::uint32_t r = a % b;
    a = b;
    b = r;
  }
  return a;
}

// Everything a curve needs for given bounds, computed at compile time.
struct EcmPlan {
  // Stage 1 multiplier lcm(1..b1), little-endian words.
  std::array<u64, 8> k{};
  int k_bits = 0;
  // Stage 2 pairs each prime q in (b1, b2] with q = m*d +- j, 0 < j < d/2,
  // gcd(j, d) = 1; x(m*d*Q) = x(j*Q) mod p exactly when p divides the order
  // of one of them, and the x-coordinate is the same for +-j, so one product
  // covers both twins.
  std::uint32_t d = 0;
  std::uint32_t baby_count = 0;
  std::array<std::uint32_t, 32> babies{};
  std::uint32_t m_last = 0;
  // masks[m] bit i: m*d - babies[i] or m*d + babies[i] is such a prime.
  std::array<std::uint32_t, 128> masks{};
};

constexpr EcmPlan make_plan(std::uint32_t b1, std::uint32_t b2,
                            std::uint32_t d) {
  EcmPlan plan;
  plan.k[0] = 1;
  for (std::uint32_t p = 2; p <= b1; ++p) {
    if (!is_small_prime(p)) continue;
    u64 q = p;
    while (q * p <= b1) q *= p;
    u64 carry = 0;
    for (auto& w : plan.k) {
      const u128 t = static_cast<u128>(w) * q + carry;
      w = static_cast<u64>(t);
      carry = static_cast<u64>(t >> 64);
    }
    if (carry != 0) return EcmPlan{};  // k too long: fails the checks below
  }
  for (std::size_t i = plan.k.size(); i-- > 0;) {
    if (plan.k[i] != 0) {
      plan.k_bits = static_cast<int>(64 * i + std::bit_width(plan.k[i]));
      break;
    }
  }
  if (d % 6 != 0 || d / 2 + 2 >= 128) return EcmPlan{};
  plan.d = d;
  for (std::uint32_t j = 1; j < d / 2; j += 2)
    if (small_gcd(j, d) == 1) plan.babies[plan.baby_count++] = j;
  plan.m_last = (b2 + d / 2) / d;
  if (plan.m_last >= plan.masks.size()) return EcmPlan{};
  for (std::uint32_t m = 1; m <= plan.m_last; ++m) {
    for (std::uint32_t i = 0; i < plan.baby_count; ++i) {
      const std::uint32_t lo = m * d - plan.babies[i];
      const std::uint32_t hi = m * d + plan.babies[i];
      const bool lo_hit = lo > b1 && lo <= b2 && is_small_prime(lo);
      const bool hi_hit = hi > b1 && hi <= b2 && is_small_prime(hi);
      if (lo_hit || hi_hit) plan.masks[m] |= std::uint32_t{1} << i;
    }
  }
  return plan;
}

// Bounds by the size of n, tuned on balanced semiprimes (the hardest case:
// the least factor has half the bits) by counting multiplications per
// factorisation: larger B1 means fewer but dearer curves, and B2 ~ 25-50 B1
// costs little once stage 2 is down to one multiplication per prime.
// Up to 50 bits the vector stage 1 makes curves cheap and stage 2, run per
// curve, the dearer part: shorter B2 there (tuned by time).
inline constexpr bool vector = ecm_x8_available();
inline constexpr EcmPlan plan_42 =
    vector ? make_plan(35, 600, 60) : make_plan(35, 900, 60);
inline constexpr EcmPlan plan_46 =
    vector ? make_plan(47, 900, 60) : make_plan(47, 2400, 120);
inline constexpr EcmPlan plan_50 =
    vector ? make_plan(85, 1500, 60) : make_plan(70, 3500, 120);
inline constexpr EcmPlan plan_54 = make_plan(85, 4300, 120);
inline constexpr EcmPlan plan_58 = make_plan(150, 7500, 210);
inline constexpr EcmPlan plan_64 = make_plan(175, 8800, 210);
static_assert(plan_42.k_bits > 0 && plan_46.k_bits > 0 &&
              plan_50.k_bits > 0 && plan_54.k_bits > 0 &&
              plan_58.k_bits > 0 && plan_64.k_bits > 0);

// The bounds for an n of that size.
inline const EcmPlan& plan_for(u64 n) {
  const auto bits = std::bit_width(n);
  if (bits <= 42) return plan_42;
  if (bits <= 46) return plan_46;
  if (bits <= 50) return plan_50;
  if (bits <= 54) return plan_54;
  if (bits <= 58) return plan_58;
  return plan_64;
}

}  // namespace detail
FACTORS_LEVEL_END
}  // namespace factors
