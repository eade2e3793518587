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

// Miller-Rabin with Sinclair's seven bases, proven for all n < 2^64, in
// plain 128-bit arithmetic: independent of the Montgomery code under test.
inline bool reference_is_prime(std::uint64_t n) {
  if (n < 2) return false;
  for (std::uint64_t p : {2u, 3u, 5u, 7u, 11u, 13u, 17u, 19u, 23u, 29u, 31u, 37u})
    if (n % p == 0) return n == p;
  std::uint64_t d = n - 1;
  int s = 0;
  while ((d & 1) == 0) d >>= 1, ++s;
  auto mulmod = [n](std::uint64_t a, std::uint64_t b) { return static_cast<std::uint64_t>(static_cast<unsigned __int128>(a) * b % n); };
  for (std::uint64_t a : {2u, 325u, 9375u, 28178u, 450775u, 9780504u, 1795265022u}) {
    a %= n;
    if (a == 0) continue;
    std::uint64_t x = 1;
    for (std::uint64_t e = d, b = a; e != 0; e >>= 1, b = mulmod(b, b))
      if (e & 1) x = mulmod(x, b);
    if (x == 1 || x == n - 1) continue;
    bool witness = true;
    for (int r = 1; r < s && witness; ++r) {
      x = mulmod(x, x);
      if (x == n - 1) witness = false;
    }
    if (witness) return false;
  }
  return true;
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
