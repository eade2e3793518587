#include "nt/smallest_factor.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "cpu.hpp"
#include "kernels.hpp"
#include "nt/emulated.hpp"
#include "hard_numbers.hpp"
#include "reference.hpp"
#include "text/split.hpp"
#include "value_tables.hpp"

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

// The search as each instruction-set level's copy runs it, one value at a
// time and as one batch (each copy of a level: the generic one, and the one
// tuned for Zen where there is one), and the batch engine on emulated
// AVX-512 IFMA and on emulated double-precision vectors, which run on every
// processor.
enum class Entry { one_value, batch, emulated_ifma, emulated_fma };

struct Search {
  Isa isa;
  Entry entry;
  Tuning tuning = Tuning::generic;
};

std::string search_name(const ::testing::TestParamInfo<Search>& info) {
  const char* entry = info.param.entry == Entry::one_value ? "one_value"
                      : info.param.entry == Entry::batch   ? "batch"
                      : info.param.entry == Entry::emulated_ifma ? "emulated_ifma"
                                                                 : "emulated_fma";
  return std::string(isa_name(info.param.isa)) +
         (info.param.tuning == Tuning::zen ? "_zen_" : "_") + entry;
}

std::vector<Search> all_searches() {
  std::vector<Search> searches;
  for (const Isa isa : all_isas) {
    for (const Tuning tuning : {Tuning::generic, Tuning::zen}) {
      if (tuning != Tuning::generic && kernels_copy(isa, tuning) == nullptr) continue;
      searches.push_back({isa, Entry::one_value, tuning});
      searches.push_back({isa, Entry::batch, tuning});
    }
  }
  searches.push_back({Isa::x86_64, Entry::emulated_ifma});
  searches.push_back({Isa::x86_64, Entry::emulated_fma});
  return searches;
}

class SmallestPrimeFactor : public ::testing::TestWithParam<Search> {
 protected:
  void SetUp() override {
    if (!cpu_supports(GetParam().isa))
      GTEST_SKIP() << "this processor cannot run the " << isa_name(GetParam().isa) << " code";
    if (!kernels_built(GetParam().isa))
      GTEST_SKIP() << "this build holds no " << isa_name(GetParam().isa) << " code";
  }

  // The least prime factor of each value, as the search under test finds it.
  std::vector<u64> least(std::span<const u64> values) const {
    std::vector<u64> out(values.size(), 0);
    const Kernels* copy = kernels_copy(GetParam().isa, GetParam().tuning);
    const Kernels& k = copy != nullptr ? *copy : kernels(GetParam().isa);
    switch (GetParam().entry) {
      case Entry::one_value:
        for (std::size_t i = 0; i < values.size(); ++i) out[i] = k.smallest_prime_factor(values[i]);
        break;
      case Entry::batch:
        k.least_prime_factors(values, out);
        break;
      case Entry::emulated_ifma:
        least_prime_factors_emulated_ifma(values, out);
        break;
      case Entry::emulated_fma:
        least_prime_factors_emulated_fma(values, out);
        break;
    }
    return out;
  }

  // Expects want[i] for values[i], all values taken together.
  void expect_least(const std::vector<u64>& values, const std::vector<u64>& want) const {
    const std::vector<u64> got = least(values);
    for (std::size_t i = 0; i < values.size(); ++i)
      ASSERT_EQ(got[i], want[i]) << "value " << values[i] << " at " << i;
  }

  // The same for a table, all its values taken together.
  void expect_table(const std::vector<testing::Least>& table) const {
    std::vector<u64> values, want;
    for (const auto& [n, d] : table) {
      values.push_back(n);
      want.push_back(d);
    }
    expect_least(values, want);
  }
};
INSTANTIATE_TEST_SUITE_P(Search, SmallestPrimeFactor, ::testing::ValuesIn(all_searches()),
                         search_name);

// Past 2^20 as far as trial division alone settles values (small_bound^2),
// and a little beyond, where the primality test takes over.
TEST_P(SmallestPrimeFactor, EqualsSieveBelow2To22AndABit) {
  const auto lpf = testing::least_factor_sieve((1u << 22) + (1u << 16));
  std::vector<u64> values, want;
  for (u64 n = 2; n < lpf.size(); ++n) {
    values.push_back(n);
    want.push_back(lpf[n]);
  }
  expect_least(values, want);
}

// Each prime that trial division tests times odd cofactors that put the
// product just below 2^64, 2^63 and 2^32 and at random: the pass for wide
// values folds them to 32 bits, whose sum is largest at the top.
TEST_P(SmallestPrimeFactor, TrialPrimesTimesCofactorsAcrossTheRange) {
  std::mt19937_64 rng(2026);
  std::vector<u64> values, want;
  for (u64 p = 3; p < 1024; p += 2) {
    if (testing::trial_division_reference(p) != p) continue;
    for (const u64 top : {~u64{0}, u64{1} << 63, u64{1} << 32, rng(), rng() >> 20}) {
      const u64 q = (top / p - 1) | 1;
      values.push_back(p * q);
      want.push_back(testing::trial_division_reference(p * q));
    }
  }
  expect_least(values, want);
}

TEST_P(SmallestPrimeFactor, HardNumbers) {
  std::vector<u64> values, want;
  for (const auto& h : testing::hard_numbers) {
    values.push_back(h.value < 0 ? 0 - static_cast<u64>(h.value) : static_cast<u64>(h.value));
    want.push_back(h.divisor);
  }
  expect_least(values, want);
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
  expect_table(testing::balanced_semiprimes());
}

TEST_P(SmallestPrimeFactor, PrimePowersAndUnbalancedProducts) {
  expect_table(testing::prime_powers_and_unbalanced_products());
}

TEST_P(SmallestPrimeFactor, TopOfTheUnsignedRange) { expect_table(testing::top_of_range()); }

// Values whose primes all lie just above the trial bound: every curve finds
// all of them at once, and its gcd is the whole value. Four to six primes,
// repeated ones, every choice of six of twelve close primes (one block of
// a file of them), six distinct primes in (1024, 2000), powers of such
// primes, primes on either side of 2^12 and of 20000, where trial division
// before the curves stops, and past 2^15, and values on either side of
// 2^40 and 2^50, where that trial begins and goes further.
TEST_P(SmallestPrimeFactor, SmoothValues) {
  using testing::prime_at_or_below;
  std::vector<u64> values, want;
  auto expect = [&](std::initializer_list<u64> primes) {
    u64 n = 1;
    for (const u64 p : primes) n *= p;
    values.push_back(n);
    want.push_back(std::min(primes));
  };
  expect({1049, 1063, 1069, 1087, 1277, 1301});
  expect({1031, 1031, 1033, 1033});
  expect({1031, 1031, 1031, 1031, 1031});
  expect({1999, 1999, 1999, 1999, 1999});
  expect({1033, 1033, 1033, 1033, 1033, 1033});
  expect({1997, 1999, 1997, 1999, 1997});
  expect({4093, 4093, 4093, 4093, 4093});
  expect({4099, 4099, 4099, 4099, 4099});
  expect({4093, 4099, 4111, 4127, 4129});
  expect({32749, 32749, 32749, 32749});
  expect({32771, 32771, 32771, 32771});
  expect({32749, 32771, 32779, 32783});
  expect({65521, 65537, 65539});
  expect({1031, 65537, 65539, 65543});
  expect({19997, 19993, 1031, 1033});
  expect({19997, 19997, 19997, 19997});
  expect({20011, 20011, 20011, 20011});
  expect({19997, 20011, 20021, 20023});
  expect({1031, 1033, 1032377});
  expect({1031, 1033, 1032391});
  expect({5791, 5791, 5791, 5791});
  expect({5801, 5801, 5801, 5801});
  const u64 close[] = {1031, 1033, 1039, 1049, 1051, 1061, 1063, 1069, 1087, 1091, 1093, 1097};
  for (unsigned mask = 0; mask < 1u << 12; ++mask) {
    if (std::popcount(mask) != 6) continue;
    u64 n = 1, least = 0;
    for (std::size_t i = 0; i < 12; ++i) {
      if (((mask >> i) & 1) == 0) continue;
      n *= close[i];
      if (least == 0) least = close[i];
    }
    values.push_back(n);
    want.push_back(least);
  }
  std::mt19937_64 rng(25);
  for (int i = 0; i < 200; ++i) {
    // Four to six primes in (1024, 20000), from a run of close ones or
    // from all of them, with repeats; and six distinct ones below 2000.
    const u64 base = 1025 + rng() % (i % 2 == 0 ? 1000 : 18900);
    const u64 width = i % 2 == 0 ? 100 : 1000;
    u64 n = 1, least = ~u64{0};
    for (int k = 0; k < 4 + i % 3; ++k) {
      const u64 p = prime_at_or_below(base + rng() % width);
      if (p > 20000 || static_cast<unsigned __int128>(n) * p >= u64{1} << 63) break;
      n *= p;
      least = std::min(least, p);
    }
    if (n > least) {  // two primes or more
      values.push_back(n);
      want.push_back(least);
    }
  }
  expect_least(values, want);
}

// Batches around the width of a vector (8) and of the scalar lanes; lanes
// that settle on the same step (one composite many times over) and in
// every order (primes, which settle after the test, among composites of
// every size, which settle after different numbers of curves); products of
// three large primes, whose first split leaves a composite to split again.
TEST_P(SmallestPrimeFactor, BatchesOfEveryShape) {
  using testing::prime_at_or_below;
  const u64 p21 = prime_at_or_below(1 << 21), q21 = prime_at_or_below((1 << 21) - 100);
  const u64 r21 = prime_at_or_below((1 << 21) - 200);
  const u64 p31 = prime_at_or_below(u64{1} << 31), q31 = prime_at_or_below((u64{1} << 31) - 100);
  const u64 p = prime_at_or_below(3037000493u), q = prime_at_or_below(3037000453u);
  const struct {
    u64 n, want;
  } mix[] = {
      {p * q, q},
      {(u64{1} << 63) - 25, (u64{1} << 63) - 25},
      {p21 * q21 * r21, r21},
      {u64{1048573} * 1048571, 1048571},
      {p31 * q31, q31},
      {u64{4611686018427387847}, u64{4611686018427387847}},
      {q21 * 1048573 * r21, 1048573},
      {u64{1} << 40, 2},
      {u64{4611686018427387847} * 3, 3},
  };
  std::mt19937_64 rng(9);
  for (const std::size_t size : {0u, 1u, 7u, 8u, 9u, 17u}) {
    SCOPED_TRACE(size);
    // The same composite in every lane.
    std::vector<u64> same(size, p * q), same_want(size, q);
    expect_least(same, same_want);
    // Shuffled mixes.
    for (int round = 0; round < 3; ++round) {
      std::vector<u64> values, want;
      for (std::size_t i = 0; i < size; ++i) {
        const auto& m = mix[rng() % std::size(mix)];
        values.push_back(m.n);
        want.push_back(m.want);
      }
      expect_least(values, want);
    }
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
