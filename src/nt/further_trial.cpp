// The primes in [trial_bound, further_trial_bound), tested a chunk at a
// time by the multiply-by-inverse test of nt/trial.hpp, in vectors where
// the level has a 64-bit vector multiply, and with AVX2 on 32-bit folds.
#include "nt/further_trial.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

#include "nt/montgomery.hpp"
#include "nt/trial.hpp"

#if defined(__AVX2__)
#include <immintrin.h>
#else
#include "nt/trial_x86_64.hpp"
#endif

namespace factors {
FACTORS_LEVEL_BEGIN
namespace {

constexpr std::size_t chunk = 16;

constexpr std::size_t prime_count =
    detail::count_odd_primes_below(further_trial_bound) - detail::count_odd_primes_below(trial_bound);
constexpr std::size_t padded = (prime_count + chunk - 1) / chunk * chunk;

// Padding entries never divide an odd n: n * 1 <= 0 fails.
struct Table {
  std::array<u64, padded> inverse{};
  std::array<u64, padded> limit{};
  std::array<std::uint32_t, padded> prime{};
};

constexpr Table make_table() {
  Table t;
  t.inverse.fill(1);
  t.prime.fill(further_trial_bound);
  std::size_t i = 0;
  for (std::uint32_t p = trial_bound | 1; p < further_trial_bound; p += 2) {
    if (!detail::is_odd_prime(p)) continue;
    t.inverse[i] = inverse_mod_2_64(p);
    t.limit[i] = ~u64{0} / p;
    t.prime[i] = p;
    ++i;
  }
  return t;
}

constexpr Table table = make_table();
// The 32-bit folds below, of AVX2 and of SSE2, need primes below 2^15.
static_assert(further_trial_bound <= 1u << 15, "the fold needs primes below 2^15");

#if defined(__AVX2__) && !defined(__AVX512F__)
// AVX2 multiplies 32-bit lanes only. With n = d0 + d1 2^13 + ... + d4 2^52
// (d0 to d3 below 2^13, d4 below 2^12) and p below 2^15, the fold
// d0 + d1 (2^13 mod p) + ... + d4 (2^52 mod p) is below 2^31 and congruent
// to n, so the same test on 32 bits tells whether p divides n. Padding
// entries fold to d0 and test it against limit 0 with inverse 1: never.
// The powers come in pairs, 2^13 and 2^26 mod p in the low and high 16
// bits of a word, 2^39 and 2^52 mod p in another, below 2^15 each, so that
// VPMADDWD multiplies the pairs by the digits and adds them: two
// instructions where four multiplies and two additions took as many
// cycles again.
struct FoldTable {
  std::array<std::array<std::uint32_t, padded>, 2> powers{};
  std::array<std::uint32_t, padded> inverse{};
  std::array<std::uint32_t, padded> limit{};
};

constexpr FoldTable make_fold_table() {
  FoldTable t;
  t.inverse.fill(1);
  for (std::size_t i = 0; i < padded && table.prime[i] < further_trial_bound; ++i) {
    const u64 p = table.prime[i];
    const auto power = [&](unsigned k) { return static_cast<std::uint32_t>((u64{1} << (13 * k)) % p); };
    t.powers[0][i] = power(1) | power(2) << 16;
    t.powers[1][i] = power(3) | power(4) << 16;
    t.inverse[i] = static_cast<std::uint32_t>(table.inverse[i]);
    t.limit[i] = static_cast<std::uint32_t>(0xffffffffu / p);
  }
  return t;
}

constexpr FoldTable fold_table = make_fold_table();
#endif

// The least prime in chunk [start, start + chunk) of the table that divides
// n, or 0. AVX-512 has a 64-bit vector multiply: eight primes an
// instruction with IFMA, four in the 256-bit registers at the level
// without it, which Skylake and Cascade Lake servers run and where 512-bit
// multiplies lower the clock (with IFMA the 256-bit test made the whole
// program 3% slower on products of six primes in (1024, 2000)). AVX2
// tests eight 32-bit folds of n (above) at a time, 1.7-2.3x as fast as
// one prime at a time in scalar registers with four multiplies a fold,
// 1.5x faster again with two VPMADDWD (on Zen 3; doubles and FMA, the
// other way to eight lanes, measured no faster on Zen 5). Without either the primes
// go one by one, with a branch each that is all but never taken: one
// multiply, one compare and one jump a prime, where gathering a chunk's
// outcomes into a mask cost twice that.
#if defined(__AVX512IFMA__)
u64 divisor_in_chunk(u64 n, std::size_t start) {
  static_assert(chunk == 16);
  const __m512i v = _mm512_set1_epi64(static_cast<long long>(n));
  const auto hits = [&](std::size_t at) {
    const __m512i product = _mm512_mullo_epi64(
        v, _mm512_loadu_si512(static_cast<const void*>(&table.inverse[at])));
    return static_cast<unsigned>(_mm512_cmple_epu64_mask(
        product, _mm512_loadu_si512(static_cast<const void*>(&table.limit[at]))));
  };
  const unsigned mask = hits(start) | hits(start + 8) << 8;
  return mask == 0 ? 0 : table.prime[start + static_cast<std::size_t>(std::countr_zero(mask))];
}
#elif defined(__AVX512VL__) && defined(__AVX512DQ__)
u64 divisor_in_chunk(u64 n, std::size_t start) {
  static_assert(chunk == 16);
  const __m256i v = _mm256_set1_epi64x(static_cast<long long>(n));
  const auto hits = [&](std::size_t at) {
    const __m256i product = _mm256_mullo_epi64(
        v, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(&table.inverse[at])));
    return static_cast<unsigned>(_mm256_cmple_epu64_mask(
        product, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(&table.limit[at]))));
  };
  const unsigned mask =
      hits(start) | hits(start + 4) << 4 | hits(start + 8) << 8 | hits(start + 12) << 12;
  return mask == 0 ? 0 : table.prime[start + static_cast<std::size_t>(std::countr_zero(mask))];
}
#elif defined(__AVX2__)
u64 divisor_in_chunk(u64 n, std::size_t start) {
  static_assert(chunk == 16);
  const auto digit = [&](int k) { return static_cast<std::uint32_t>((n >> (13 * k)) & 0x1fff); };
  const auto pair = [&](int k) {
    return _mm256_set1_epi32(static_cast<int>(digit(k) | digit(k + 1) << 16));
  };
  const __m256i d0 = _mm256_set1_epi32(static_cast<int>(digit(0)));
  const __m256i d12 = pair(1), d34 = pair(3);
  const auto load = [](const std::uint32_t* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  };
  const auto hits = [&](std::size_t at) {
    const auto& powers = fold_table.powers;
    const __m256i fold = _mm256_add_epi32(
        d0, _mm256_add_epi32(_mm256_madd_epi16(d12, load(&powers[0][at])),
                             _mm256_madd_epi16(d34, load(&powers[1][at]))));
    const __m256i product = _mm256_mullo_epi32(fold, load(&fold_table.inverse[at]));
    // product <= limit, unsigned: AVX2 compares signed lanes only.
    const __m256i at_most =
        _mm256_cmpeq_epi32(_mm256_min_epu32(product, load(&fold_table.limit[at])), product);
    return static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(at_most)));
  };
  const unsigned mask = hits(start) | hits(start + 8) << 8;
  return mask == 0 ? 0 : table.prime[start + static_cast<std::size_t>(std::countr_zero(mask))];
}
#else
constexpr auto sse2_table = detail::Sse2FoldTable<padded>::of(table.prime, further_trial_bound);

u64 divisor_in_chunk(u64 n, std::size_t start) {
  static_assert(chunk == 16);
  const detail::Sse2Digits digits(n);
  const unsigned mask = detail::sse2_fold_hits(digits, sse2_table, start) |
                        detail::sse2_fold_hits(digits, sse2_table, start + 4) << 4 |
                        detail::sse2_fold_hits(digits, sse2_table, start + 8) << 8 |
                        detail::sse2_fold_hits(digits, sse2_table, start + 12) << 12;
  return mask == 0 ? 0 : table.prime[start + static_cast<std::size_t>(std::countr_zero(mask))];
}
#endif

// The chunk that holds the first prime from `from` up.
std::size_t first_chunk(std::uint32_t from) {
  if (from <= trial_bound) return 0;
  const auto first = std::lower_bound(table.prime.begin(), table.prime.end(), from);
  return static_cast<std::size_t>(first - table.prime.begin()) / chunk * chunk;
}

}  // namespace

std::uint64_t further_trial_divide(std::uint64_t n, std::uint32_t from, std::uint32_t below,
                                   bool to_cube_root) {
  for (std::size_t start = first_chunk(from); start < padded; start += chunk) {
    if (const u64 d = divisor_in_chunk(n, start); d != 0) return d;
    const u64 last = table.prime[start + chunk - 1];
    if (last * last > n) return n;
    // last^3 < 2^43: no overflow.
    if (last >= below || (to_cube_root && last * last * last > n)) return 0;
  }
  return 0;
}

FACTORS_LEVEL_END
}  // namespace factors
