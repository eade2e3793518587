// The trial-division kernels of the x86-64 baseline, as nt/trial.hpp
// declares them: branch-free loops, which the compiler may vectorise with
// SSE2.
#pragma once

#include <emmintrin.h>

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

#include "level.hpp"
#include "nt/trial.hpp"

namespace factors {
FACTORS_LEVEL_BEGIN
namespace detail {

inline unsigned chunk_hits(std::uint32_t n, std::size_t start) {
  const auto& t = trial_table;
  unsigned hits = 0;
  for (std::size_t j = 0; j < small_chunk; ++j)
    hits |= (n * t.inverse32[start + j] <= t.limit32[start + j] ? 1u : 0u) << j;
  return hits;
}

// SSE2 has no 64-bit multiply or compare (the compiler's vectorised form
// of the branch-free 64-bit loop took three times as long as one prime at
// a time), so n is folded to 32 bits first, four primes at a time: with
// 15-bit digits n = d0 + d1 2^15 + ... + d4 2^60 and p below 2^15, the fold
// d0 + d1 (2^15 mod p) + ... + d4 (2^60 mod p) is below 2^31 and congruent
// to n. PMADDWD multiplies digit pairs by power pairs and adds them; the
// 32-bit test multiplies by the inverse two lanes at a time (PMULUDQ) and
// compares signed, its limits with the top bit flipped: 1.55x as fast as
// a prime at a time with a branch each, on Zen 3. Padding entries (powers
// 0, inverse 1, limit 0) fold an odd n to d0 > 0: never a hit.
template <std::size_t size>
struct Sse2FoldTable {
  std::array<std::uint32_t, size> powers12{};  // 2^15 and 2^30 mod p, in 16-bit halves
  std::array<std::uint32_t, size> powers34{};  // 2^45 and 2^60 mod p
  std::array<std::uint32_t, size> inverse{};
  std::array<std::uint32_t, size> flipped_limit{};

  // The table of a table of odd primes, whose entries from `below` (at
  // most 2^15) on are padding.
  static constexpr Sse2FoldTable of(const std::array<std::uint32_t, size>& primes,
                                    std::uint32_t below) {
    Sse2FoldTable t;
    for (std::size_t i = 0; i < size; ++i) {
      const std::uint32_t p = primes[i];
      if (p >= below) {
        t.inverse[i] = 1;
        t.flipped_limit[i] = 0x80000000u;
        continue;
      }
      const auto power = [&](unsigned k) {
        return static_cast<std::uint32_t>((u64{1} << (15 * k)) % p);
      };
      t.powers12[i] = power(1) | power(2) << 16;
      t.powers34[i] = power(3) | power(4) << 16;
      t.inverse[i] = static_cast<std::uint32_t>(inverse_mod_2_64(p));
      t.flipped_limit[i] = (0xffffffffu / p) ^ 0x80000000u;
    }
    return t;
  }
};

// n's digits, as the fold takes them.
struct Sse2Digits {
  __m128i d0, d12, d34;

  explicit Sse2Digits(u64 n) {
    const auto digit = [&](int k) { return static_cast<std::uint32_t>((n >> (15 * k)) & 0x7fff); };
    d0 = _mm_set1_epi32(static_cast<int>(digit(0)));
    d12 = _mm_set1_epi32(static_cast<int>(digit(1) | digit(2) << 16));
    d34 = _mm_set1_epi32(static_cast<int>(digit(3) | digit(4) << 16));
  }
};

// Bit j set where entry i + j of t divides n, for j below 4.
template <std::size_t size>
inline unsigned sse2_fold_hits(const Sse2Digits& n, const Sse2FoldTable<size>& t, std::size_t i) {
  const auto load = [](const std::uint32_t* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  };
  const __m128i fold = _mm_add_epi32(n.d0, _mm_add_epi32(_mm_madd_epi16(n.d12, load(&t.powers12[i])),
                                                         _mm_madd_epi16(n.d34, load(&t.powers34[i]))));
  const __m128i inverse = load(&t.inverse[i]);
  const __m128i even = _mm_mul_epu32(fold, inverse);
  const __m128i odd = _mm_mul_epu32(_mm_srli_epi64(fold, 32), _mm_srli_epi64(inverse, 32));
  const __m128i x = _mm_unpacklo_epi32(_mm_shuffle_epi32(even, _MM_SHUFFLE(0, 0, 2, 0)),
                                       _mm_shuffle_epi32(odd, _MM_SHUFFLE(0, 0, 2, 0)));
  const __m128i flip = _mm_set1_epi32(static_cast<int>(0x80000000u));
  const __m128i above = _mm_cmpgt_epi32(_mm_xor_si128(x, flip), load(&t.flipped_limit[i]));
  return ~static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(above))) & 0xf;
}

inline constexpr auto sse2_table = Sse2FoldTable<wide_padded>::of(wide_table.prime, trial_bound);

inline u64 first_divisor_wide(u64 n) {
  const Sse2Digits digits(n);
  for (std::size_t i = 0; i < wide_padded; i += 4) {
    if (const unsigned hits = sse2_fold_hits(digits, sse2_table, i); hits != 0) [[unlikely]]
      return wide_table.prime[i + static_cast<std::size_t>(std::countr_zero(hits))];
  }
  return 0;
}

}  // namespace detail
FACTORS_LEVEL_END
}  // namespace factors
