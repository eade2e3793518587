#include "nt/primality.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>

#include "hard_numbers.hpp"
#include "nt/arith.hpp"
#include "reference.hpp"

namespace factors {
namespace {

using u64 = std::uint64_t;
using u128 = unsigned __int128;

// Miller-Rabin with Sinclair's seven bases, proven for all n < 2^64, in
// plain 128-bit arithmetic: independent of the Montgomery code under test.
bool reference_is_prime(u64 n) {
  if (n < 2) return false;
  for (u64 p : {2u, 3u, 5u, 7u, 11u, 13u, 17u, 19u, 23u, 29u, 31u, 37u})
    if (n % p == 0) return n == p;
  u64 d = n - 1;
  int s = 0;
  while ((d & 1) == 0) d >>= 1, ++s;
  auto mulmod = [n](u64 a, u64 b) { return static_cast<u64>(u128{a} * b % n); };
  for (u64 a : {2u, 325u, 9375u, 28178u, 450775u, 9780504u, 1795265022u}) {
    a %= n;
    if (a == 0) continue;
    u64 x = 1;
    for (u64 e = d, b = a; e != 0; e >>= 1, b = mulmod(b, b))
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

TEST(IsPrime, MatchesSieveBelow2To22) {
  const auto lpf = testing::least_factor_sieve(1u << 22);
  for (u64 n = 0; n < lpf.size(); ++n)
    ASSERT_EQ(is_prime(n), n >= 2 && lpf[n] == n) << n;
}

TEST(IsPrime, MatchesReferenceOnRandomAndNearLimits) {
  std::mt19937_64 rng(7);
  auto check = [](u64 n) { ASSERT_EQ(is_prime(n), reference_is_prime(n)) << n; };
  for (int i = 0; i < 200000; ++i) {
    check(rng() >> (rng() % 40));  // every size from 24 to 64 bits
  }
  for (u64 k = 0; k < 3000; ++k) {
    check((u64{1} << 63) - k);
    check(~u64{0} - k);
    check((u64{1} << 32) + k);
  }
}

TEST(IsPrime, RejectsPseudoprimesAndPrimePowers) {
  for (const auto& h : testing::hard_numbers) {
    SCOPED_TRACE(h.why);
    const u64 magnitude = h.value < 0 ? 0 - static_cast<u64>(h.value)
                                      : static_cast<u64>(h.value);
    EXPECT_EQ(is_prime(magnitude), magnitude == h.divisor) << h.value;
  }
  // Base-2 strong pseudoprimes with large factors, and squares of primes.
  for (u64 n : {u64{3825123056546413051u},
                u64{4294967291u} * 4294967291u, u64{65537} * 65537 * 65537,
                u64{2147483647u} * 4294967291u})
    EXPECT_EQ(is_prime(n), reference_is_prime(n)) << n;
}

TEST(Isqrt, ExactAtSquaresAndNeighbours) {
  for (u64 r : {u64{0}, u64{1}, u64{2}, u64{3037000499u}, u64{4294967295u},
                u64{94906265u}, u64{94906267u}}) {
    const u64 sq = r * r;
    EXPECT_EQ(isqrt(sq), r);
    if (r > 0) {
      EXPECT_EQ(isqrt(sq - 1), r - 1);
    }
    if (r < 4294967295u) {
      EXPECT_EQ(isqrt(sq + 2 * r), r);
    }
  }
  EXPECT_EQ(isqrt(~u64{0}), 4294967295u);
}

}  // namespace
}  // namespace factors
