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
// Hacker's Delight, 10-17).
struct TrialPrime {
  u64 inverse;
  u64 limit;
  u64 prime;
};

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

inline constexpr std::size_t trial_count = count_odd_primes_below(trial_bound);

constexpr std::array<TrialPrime, trial_count> make_trial_primes() {
  std::array<TrialPrime, trial_count> table{};
  std::size_t i = 0;
  for (std::uint32_t p = 3; p < trial_bound; p += 2) {
    bool prime = true;
    for (std::uint32_t q = 3; q * q <= p; q += 2)
      if (p % q == 0) prime = false;
    if (prime) table[i++] = {inverse_mod_2_64(p), ~u64{0} / p, p};
  }
  return table;
}

inline constexpr auto trial_primes = make_trial_primes();

}  // namespace detail

// For odd n > 1: the least prime factor of n if it is below trial_bound, or
// n itself if n is a prime below trial_bound^2; otherwise 0.
constexpr std::uint64_t trial_divide(std::uint64_t n) {
  if (n < u64{trial_bound} * trial_bound) {
    for (const auto& t : detail::trial_primes) {
      if (t.prime * t.prime > n) return n;
      if (n * t.inverse <= t.limit) return t.prime;
    }
    return n;
  }
  for (const auto& t : detail::trial_primes)
    if (n * t.inverse <= t.limit) return t.prime;
  return 0;
}

}  // namespace factors
