// Trial division by the odd primes below trial_bound, one multiplication and
// one comparison per prime (hot for random input: most values end here).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "nt/montgomery.hpp"

namespace factors {

// Every prime factor below this bound is found by trial division; a value
// below trial_bound^2 with none is prime.
inline constexpr std::uint32_t trial_bound = 1024;

namespace detail {

// p divides n exactly when n * p^-1 mod 2^64 <= floor((2^64 - 1) / p):
// multiplying by the inverse maps the multiples of p onto [0, (2^64-1)/p]
// and everything else above it (Granlund and Montgomery 1994; Warren,
// Hacker's Delight, 10-17). The table is split by field, so that the
// inverses and limits lie in arrays that vector loads can take.
constexpr std::size_t count_odd_primes_below(std::uint32_t bound) {
  std::size_t count = 0;
  for (std::uint32_t p = 3; p < bound; p += 2) {
    bool prime = true;
    for (std::uint32_t q = 3; q * q <= p; q += 2)
      if (p % q == 0) prime = false;
    if (prime) ++count;
  }
  return count;
}

// The first few primes divide most values that have a small factor, so
// they are tested one by one with an early exit; the rest are tested in one
// branch-free pass that the compiler can turn into vector multiplies and
// compares.
inline constexpr std::size_t trial_early = 8;
inline constexpr std::size_t trial_count =
    (count_odd_primes_below(trial_bound) + 7) / 8 * 8;

struct TrialTable {
  std::array<u64, trial_count> inverse{};
  std::array<u64, trial_count> limit{};
  std::array<std::uint32_t, trial_count> prime{};
};

constexpr TrialTable make_trial_table() {
  TrialTable table;
  std::size_t i = 0;
  for (std::uint32_t p = 3; p < trial_bound; p += 2) {
    bool prime = true;
    for (std::uint32_t q = 3; q * q <= p; q += 2)
      if (p % q == 0) prime = false;
    if (!prime) continue;
    table.inverse[i] = inverse_mod_2_64(p);
    table.limit[i] = ~u64{0} / p;
    table.prime[i] = p;
    ++i;
  }
  // Padding never divides: n * 1 <= 0 fails for every n > 0.
  for (; i < trial_count; ++i) {
    table.inverse[i] = 1;
    table.limit[i] = 0;
    table.prime[i] = trial_bound;
  }
  return table;
}

inline constexpr TrialTable trial_table = make_trial_table();

constexpr bool divides(std::size_t i, u64 n) {
  return n * trial_table.inverse[i] <= trial_table.limit[i];
}

}  // namespace detail

// For odd n > 1: the least prime factor of n if it is below trial_bound, or
// n itself if n is a prime below trial_bound^2; otherwise 0.
constexpr std::uint64_t trial_divide(std::uint64_t n) {
  using detail::divides;
  using detail::trial_table;
  if (n < u64{trial_bound} * trial_bound) {
    for (std::size_t i = 0; i < detail::trial_count; ++i) {
      const u64 p = trial_table.prime[i];
      if (p * p > n) return n;
      if (divides(i, n)) return p;
    }
    return n;
  }
  for (std::size_t i = 0; i < detail::trial_early; ++i)
    if (divides(i, n)) return trial_table.prime[i];
  unsigned hits = 0;
  for (std::size_t i = detail::trial_early; i < detail::trial_count; ++i)
    hits |= divides(i, n) ? 1u : 0u;
  if (hits == 0) return 0;
  for (std::size_t i = detail::trial_early;; ++i)
    if (divides(i, n)) return trial_table.prime[i];
  return 0;
}

}  // namespace factors
