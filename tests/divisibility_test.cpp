// The divisibility kernels of the level this copy is built for (one copy a
// level, run where the processor has it): each table's test on the values
// whose fold, or word, lands on the edge of its limit, and the trial past
// trial_bound on primes in [trial_bound, further_trial_bound) times larger
// cofactors.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "nt/further_trial.hpp"
#include "nt/further_trial_table.hpp"
#include "nt/trial.hpp"
#include "reference.hpp"

namespace factors {
namespace {

// Values whose test against entry i of table t falls at the limit's edge,
// from the table's own constants. With w-bit words the test takes x =
// f * p^-1 mod 2^w, f the fold of n (or n itself), and p divides f exactly
// when x <= limit: f = (limit + 1) p mod 2^w, below p, is the one value
// whose x is just past the limit, and f = limit p the largest multiple.
// Around the first, and for the folds also values of n far above 2^w whose
// fold is that f (a digit of 1 in place of B^k mod p).
template <class Table>
std::vector<u64> edge_values(const Table& t, std::size_t i, unsigned digit_bits, bool fold) {
  const u64 p = t.prime[i];
  std::vector<u64> values;
  const u64 past32 = static_cast<std::uint32_t>((u64{t.limit32[i]} + 1) * p);
  const u64 past64 = (t.limit[i] + 1) * p;
  for (const u64 f : {past32 - 1, past32, past32 + 1, past64 - 1, past64, past64 + 1,
                      u64{t.limit32[i]} * p, t.limit[i] * p}) {
    if (f == 0) continue;
    values.push_back(f);
    if (!fold || f >> 32 != 0) continue;
    const u64 powers[] = {t.powers12[i] & 0xffff, t.powers12[i] >> 16, t.powers34[i] & 0xffff,
                          t.powers34[i] >> 16};
    for (unsigned k = 1; k <= 4; ++k) {
      // n = (f - B^k mod p) + B^k folds to f, where f - (B^k mod p) is a
      // digit.
      const u64 power = powers[k - 1];
      if (f >= power && f - power < u64{1} << digit_bits)
        values.push_back(f - power + (u64{1} << (digit_bits * k)));
    }
  }
  return values;
}

// hits() of Kernel over table t, every entry, against n % p on each value
// of edge_values(): padding never divides.
template <class Kernel, class Table>
void expect_edges(const Table& t, std::size_t real, bool fold) {
  for (std::size_t i = 0; i < real; ++i) {
    const std::size_t at = i / Kernel::width * Kernel::width;
    for (const u64 n : edge_values(t, i, Kernel::digit_bits, fold)) {
      unsigned want = 0;
      for (std::size_t j = 0; j < Kernel::width; ++j)
        if (at + j < real && n % t.prime[at + j] == 0) want |= 1u << j;
      ASSERT_EQ(Kernel::hits(typename Kernel::Digits(n), t, at), want)
          << "n " << n << ", prime " << t.prime[i] << " at " << i;
    }
  }
}

// The largest prime at or below x, by Miller-Rabin.
u64 prime_below(u64 x) {
  for (u64 n = (x - 1) | 1;; n -= 2)
    if (testing::reference_is_prime(n)) return n;
}

// Whether the further trial's kernel folds n (the levels without 64-bit
// vector multiplies).
constexpr bool further_folds = compiled_isa < Isa::avx512;

TEST(Divisibility, FirstPrimesAtTheLimitsEdge) {
  expect_edges<detail::FirstPrimes>(detail::wide_table, detail::wide_count,
                                    compiled_isa < Isa::avx512_ifma);
}

TEST(Divisibility, FurtherPrimesAtTheLimitsEdge) {
  expect_edges<detail::FurtherTrialKernel>(detail::further_table, detail::further_count,
                                           further_folds);
}

// The 32-bit test of the values below small_bound^2, a chunk at a time.
TEST(Divisibility, SmallValuesAtTheLimitsEdge) {
  const auto& t = detail::small_table;
  for (std::size_t i = trial_early; i < detail::small_count; ++i) {
    const std::size_t at = trial_early + (i - trial_early) / small_chunk * small_chunk;
    const u64 p = t.prime[i];
    const u64 past = static_cast<std::uint32_t>((u64{t.limit32[i]} + 1) * p);
    for (const u64 n : {past - 1, past, past + 1, u64{t.limit32[i]} * p}) {
      if (n == 0) continue;
      unsigned want = 0;
      for (std::size_t j = 0; j < small_chunk; ++j)
        if (at + j < detail::small_count && n % t.prime[at + j] == 0) want |= 1u << j;
      ASSERT_EQ(detail::SmallValues::hits32<small_chunk>(static_cast<std::uint32_t>(n), t, at),
                want)
          << "n " << n << ", prime " << p;
    }
  }
}

// Every prime the trial past trial_bound tries, times cofactors whose primes
// are no smaller (itself, the next prime, primes near 2^31, 2^40 and as
// large as fits below 2^64), is found by the trial.
TEST(Divisibility, FurtherTrialFindsEachPrime) {
  const auto& t = detail::further_table;
  const u64 big[] = {prime_below(u64{1} << 31), prime_below(u64{1} << 40)};
  for (std::size_t i = 0; i < detail::further_count; ++i) {
    const u64 p = t.prime[i];
    const u64 next = i + 1 < detail::further_count ? t.prime[i + 1] : p;
    for (const u64 q : {p, next, big[0], big[1], prime_below(~u64{0} / p)}) {
      ASSERT_EQ(further_trial_divide(p * q, trial_bound, further_trial_bound), p)
          << p << " * " << q;
    }
  }
}

}  // namespace
}  // namespace factors
