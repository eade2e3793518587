#include "nt/smallest_factor.hpp"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "each_level.hpp"
#include "hard_numbers.hpp"
#include "reference.hpp"

namespace factors {
namespace {

using u64 = std::uint64_t;

// What plain trial division from 2 writes for value.
std::optional<Split> reference_split(std::int64_t value) {
  const u64 magnitude =
      value < 0 ? 0 - static_cast<u64>(value) : static_cast<u64>(value);
  if (magnitude == 1) return std::nullopt;
  const u64 d = testing::trial_division_reference(magnitude);
  return Split{value / static_cast<std::int64_t>(d), d};
}

TEST(Split, EqualsTrialDivisionForEveryMagnitudeTo2To20) {
  for (std::int64_t v = 0; v <= (1 << 20); ++v) {
    ASSERT_EQ(split(v), reference_split(v)) << v;
    ASSERT_EQ(split(-v), reference_split(-v)) << -v;
  }
}

// The search as each instruction-set level's copy of it runs.
class SmallestPrimeFactor : public testing::EachLevel {
 protected:
  u64 smallest_prime_factor(u64 n) const { return level().smallest_prime_factor(n); }
};
FACTORS_EACH_LEVEL(SmallestPrimeFactor);

// Past 2^20 as far as trial division alone settles values (small_bound^2),
// and a little beyond, where the primality test takes over.
TEST_P(SmallestPrimeFactor, EqualsSieveBelow2To22AndABit) {
  const auto lpf = testing::least_factor_sieve((1u << 22) + (1u << 16));
  for (u64 n = 2; n < lpf.size(); ++n)
    ASSERT_EQ(smallest_prime_factor(n), lpf[n]) << n;
}

TEST_P(SmallestPrimeFactor, HardNumbers) {
  for (const auto& h : testing::hard_numbers) {
    SCOPED_TRACE(h.why);
    const u64 magnitude = h.value < 0 ? 0 - static_cast<u64>(h.value) : static_cast<u64>(h.value);
    EXPECT_EQ(smallest_prime_factor(magnitude), h.divisor) << h.value;
  }
}

TEST(Split, OneAndMinusOneHaveNoDivisor) {
  EXPECT_EQ(split(1), std::nullopt);
  EXPECT_EQ(split(-1), std::nullopt);
}

TEST(Split, HardNumbers) {
  for (const auto& h : testing::hard_numbers) {
    SCOPED_TRACE(h.why);
    const auto s = split(h.value);
    ASSERT_TRUE(s.has_value()) << h.value;
    EXPECT_EQ(s->divisor, h.divisor) << h.value;
    EXPECT_EQ(static_cast<__int128>(s->quotient) * s->divisor, h.value);
  }
}

TEST_P(SmallestPrimeFactor, BalancedSemiprimesOf34To63Bits) {
  std::mt19937_64 rng(34);
  for (int bits = 34; bits <= 63; ++bits) {
    SCOPED_TRACE(bits);
    const int low = bits / 2, high = bits - low;
    for (int i = 0; i < 4; ++i) {
      // Top bit set in each factor; the product has bits or bits-1 bits.
      const u64 p = testing::prime_at_or_below((u64{1} << (low - 1)) |
                                               (rng() >> (65 - low)));
      const u64 q = testing::prime_at_or_below((u64{1} << (high - 1)) |
                                               (rng() >> (65 - high)));
      const u64 n = p * q;
      ASSERT_EQ(smallest_prime_factor(n), std::min(p, q)) << p << " * " << q;
    }
  }
}

TEST_P(SmallestPrimeFactor, PrimePowersAndUnbalancedProducts) {
  std::mt19937_64 rng(3);
  for (int i = 0; i < 40; ++i) {
    using testing::prime_at_or_below;
    // 11-20 bits, 31 bits and 22 bits.
    const u64 p = prime_at_or_below((u64{1} << 11) + (rng() >> 44));
    const u64 q = prime_at_or_below((u64{1} << 30) + (rng() >> 34));
    const u64 r = prime_at_or_below((u64{1} << 21) + (rng() >> 43));
    EXPECT_EQ(smallest_prime_factor(p * p), p);
    EXPECT_EQ(smallest_prime_factor(p * p * p), p);
    EXPECT_EQ(smallest_prime_factor(p * q), p);
    EXPECT_EQ(smallest_prime_factor(p * p * r), std::min(p, r));
    EXPECT_EQ(smallest_prime_factor(r * r * p), std::min(p, r));
  }
}

#ifdef FACTORS_EXHAUSTIVE
// Off by default: every magnitude below 2^32, against a least-factor sieve,
// through the level the program would use here.
TEST(SmallestPrimeFactorSweep, ExhaustiveBelow2To32) {
  const auto smallest_prime_factor = kernels(best_isa()).smallest_prime_factor;
  constexpr u64 limit = u64{1} << 32;
  constexpr u64 segment = u64{1} << 24;
  const auto small = testing::least_factor_sieve(1u << 16);
  std::vector<std::uint32_t> lpf(segment);
  for (u64 base = 0; base < limit; base += segment) {
    std::fill(lpf.begin(), lpf.end(), 0);
    for (u64 p = 2; p < small.size(); ++p) {
      if (small[p] != p) continue;
      for (u64 k = std::max(p * p, (base + p - 1) / p * p); k < base + segment; k += p)
        if (lpf[k - base] == 0) lpf[k - base] = static_cast<std::uint32_t>(p);
    }
    for (u64 i = 0; i < segment; ++i) {
      const u64 n = base + i;
      if (n < 2) continue;
      const u64 want = lpf[i] != 0 ? lpf[i] : n;
      ASSERT_EQ(smallest_prime_factor(n), want) << n;
    }
  }
}
#endif

}  // namespace
}  // namespace factors
