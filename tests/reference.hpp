// Slow, obviously correct oracles for the fast code.
#pragma once

#include <cstdint>
#include <vector>

namespace factors::testing {

// Least divisor >= 2 by plain trial division (2 for 0); n != 1.
inline std::uint64_t trial_division_reference(std::uint64_t n) {
  if (n == 0) return 2;
  for (std::uint64_t d = 2; d * d <= n; ++d)
    if (n % d == 0) return d;
  return n;
}

// The first odd prime going down from start | 1 (start >= 3), found by the
// reference above, independently of the code under test.
inline std::uint64_t prime_at_or_below(std::uint64_t start) {
  for (std::uint64_t n = start | 1;; n -= 2)
    if (trial_division_reference(n) == n) return n;
}

// Least prime factor of every n below limit (entry 0 and 1 unused).
inline std::vector<std::uint32_t> least_factor_sieve(std::uint32_t limit) {
  std::vector<std::uint32_t> lpf(limit, 0);
  for (std::uint64_t p = 2; p < limit; ++p) {
    if (lpf[p] != 0) continue;
    for (std::uint64_t k = p; k < limit; k += p)
      if (lpf[k] == 0) lpf[k] = static_cast<std::uint32_t>(p);
  }
  return lpf;
}

}  // namespace factors::testing
