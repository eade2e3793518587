// EcmPlan: everything a curve needs for given bounds (the stage 1
// multiplier, stage 2's pairing), and make_plan(), which computes it at
// compile time. The bounds themselves are plan.hpp's.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

#include "level.hpp"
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

// The primes below 12,400, sieved once for make_plan(), which tests some
// ten thousand candidates a plan in every file that includes plan.hpp;
// past it (no plan of plan.hpp's goes there), trial division.
inline constexpr std::uint32_t plan_sieve_size = 12'400;
struct PlanSieve {
  std::array<bool, plan_sieve_size> prime{};
};
constexpr PlanSieve make_plan_sieve() {
  PlanSieve s;
  for (std::uint32_t i = 2; i < plan_sieve_size; ++i) s.prime[i] = true;
  for (std::uint32_t i = 2; i * i < plan_sieve_size; ++i)
    if (s.prime[i])
      for (std::uint32_t j = i * i; j < plan_sieve_size; j += i) s.prime[j] = false;
  return s;
}
inline constexpr PlanSieve plan_sieve = make_plan_sieve();

constexpr bool plan_prime(std::uint32_t n) {
  return n < plan_sieve_size ? plan_sieve.prime[n] : is_small_prime(n);
}

constexpr std::uint32_t small_gcd(std::uint32_t a, std::uint32_t b) {
  while (b != 0) {
    const std::uint32_t r = a % b;
    a = b;
    b = r;
  }
  return a;
}

}  // namespace detail

// Everything a curve needs for given bounds, computed at compile time.
struct EcmPlan {
  static constexpr std::size_t max_k_words = 8;
  // Stage 2's points live on the stack, in arrays of these sizes (a
  // curve on the batch's lanes takes most of a call's stack): large
  // enough for the plans below (d = 210 and b2 up to 12,000: 24 babies,
  // 57 giant steps, chains to 107) and not much more.
  static constexpr std::size_t max_babies = 32;
  static constexpr std::size_t max_giants = 63;
  // Baby steps come from chains of step 6 up to d/2 + 2.
  static constexpr std::size_t max_chain = 112;

  // Stage 1 multiplier lcm(1..b1), little-endian words.
  std::array<u64, max_k_words> k{};
  int k_bits = 0;
  // Stage 2 pairs each prime q in (b1, b2] with q = m*d +- j, 0 < j < d/2,
  // gcd(j, d) = 1; x(m*d*Q) = x(j*Q) mod p exactly when p divides the order
  // of one of them, and the x-coordinate is the same for +-j, so one product
  // covers both twins.
  std::uint32_t d = 0;
  std::uint32_t baby_count = 0;
  std::array<std::uint32_t, max_babies> babies{};
  std::uint32_t m_last = 0;
  // masks[m] bit i: m*d - babies[i] or m*d + babies[i] is such a prime.
  std::array<std::uint32_t, max_giants + 1> masks{};
  // Whether stage 2 brings its points to z = 1 first: one inversion a lane
  // to make each pair one multiplication instead of two. It pays where
  // stage 2 has many pairs and dear multiplications.
  bool normalized = false;
  // Whether the curve's constants stay fractions, with no inversion to
  // set them up, at one more multiplication per doubling and per addition
  // of the ladder.
  bool projective = false;
};

// make_plan's options, or-ed: EcmPlan::normalized and EcmPlan::projective.
enum PlanOptions : unsigned { normalized_stage2 = 1, projective_curves = 2 };

constexpr EcmPlan make_plan(std::uint32_t b1, std::uint32_t b2, std::uint32_t d,
                            unsigned options = 0) {
  EcmPlan plan;
  plan.normalized = (options & normalized_stage2) != 0;
  plan.projective = (options & projective_curves) != 0;
  plan.k[0] = 1;
  for (std::uint32_t p = 2; p <= b1; ++p) {
    if (!detail::plan_prime(p)) continue;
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
  if (d % 6 != 0 || d / 2 + 2 >= EcmPlan::max_chain) return EcmPlan{};
  plan.d = d;
  for (std::uint32_t j = 1; j < d / 2; j += 2)
    if (detail::small_gcd(j, d) == 1) plan.babies[plan.baby_count++] = j;
  plan.m_last = (b2 + d / 2) / d;
  if (plan.m_last > EcmPlan::max_giants) return EcmPlan{};
  for (std::uint32_t m = 1; m <= plan.m_last; ++m) {
    for (std::uint32_t i = 0; i < plan.baby_count; ++i) {
      const std::uint32_t lo = m * d - plan.babies[i];
      const std::uint32_t hi = m * d + plan.babies[i];
      const bool lo_hit = lo > b1 && lo <= b2 && detail::plan_prime(lo);
      const bool hi_hit = hi > b1 && hi <= b2 && detail::plan_prime(hi);
      if (lo_hit || hi_hit) plan.masks[m] |= std::uint32_t{1} << i;
    }
  }
  return plan;
}

FACTORS_LEVEL_END
}  // namespace factors
