#include "nt/ecm.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>

#include "reference.hpp"

namespace factors {
namespace {

using u64 = std::uint64_t;

// Seeded primes of every size from 16 to 32 bits, so the products cover
// each parameter set and both Montgomery variants (below and above 2^62).
TEST(Ecm, SplitsProductsOfTwoAndThreePrimes) {
  std::mt19937_64 rng(2026);
  for (int bits = 16; bits <= 32; ++bits) {
    SCOPED_TRACE(bits);
    for (int i = 0; i < 6; ++i) {
      const u64 top = u64{1} << (bits - 1);
      const u64 p = testing::prime_at_or_below(top + (rng() >> (65 - bits)));
      const u64 q = testing::prime_at_or_below(top + (rng() >> (65 - bits)));
      if (p == q) continue;
      const u64 r = testing::prime_at_or_below((u64{1} << 20) | (rng() >> 44));
      for (const u64 n : {p * q, bits <= 21 ? p * q * r : p * q}) {
        const u64 f = ecm_factor(n);
        ASSERT_TRUE(f > 1 && f < n && n % f == 0) << n << " gave " << f;
      }
    }
  }
}

// A small prime times two large ones, all above 2^61: where a small
// curve runs before the eight-lane ones.
TEST(Ecm, SplitsUnbalancedProductsNearTheTop) {
  std::mt19937_64 rng(61);
  for (int bits = 11; bits <= 19; ++bits) {
    SCOPED_TRACE(bits);
    const int rest = (63 - bits) / 2;
    for (int i = 0; i < 4; ++i) {
      const u64 p = testing::prime_at_or_below((u64{1} << (bits - 1)) |
                                               (rng() >> (65 - bits)));
      const u64 q = testing::prime_at_or_below((u64{1} << (rest - 1)) |
                                               (rng() >> (65 - rest)));
      const u64 r = testing::prime_at_or_below((u64{1} << (rest - 1)) |
                                               (rng() >> (65 - rest)));
      const u64 n = p * q * r;
      if (q == r || n < (u64{1} << 61)) continue;
      const u64 f = ecm_factor(n);
      ASSERT_TRUE(f > 1 && f < n && n % f == 0) << n << " gave " << f;
    }
  }
}

TEST(Ecm, SplitsProductsNearTheTopOfTheRange) {
  const struct {
    u64 p, q;
  } cases[] = {
      {4294967291u, 4294967279u},  // largest 32-bit primes, n near 2^64
      {3037000493u, 3037000453u},  // n just below 2^63
      {2147483647u, 2147483629u},  // n just below 2^62
      {2147483659u, 2147483693u},  // n just above 2^62
  };
  for (const auto& c : cases) {
    const u64 n = c.p * c.q;
    const u64 f = ecm_factor(n);
    EXPECT_TRUE(f == c.p || f == c.q) << n << " gave " << f;
  }
}

}  // namespace
}  // namespace factors
