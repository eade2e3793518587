// The divisibility kernel of x86-64-v3 (AVX2), which the AVX-512 levels run
// for the first primes too (avx512_ifma below small_bound^2 alone): the
// test of nt/divisibility.hpp on 32-bit folds of n, eight primes a vector,
// and on n itself below 2^32.
#pragma once

#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "level.hpp"
#include "nt/divisibility.hpp"

namespace factors {
FACTORS_LEVEL_BEGIN
namespace detail {

struct DivisibilityX86_64V3;

#if FACTORS_HAS_X86_64_V3
// AVX2 multiplies 32-bit lanes only: n is folded on 13-bit digits by two
// VPMADDWD, where four multiplies and two additions took as many cycles
// again, and tested by VPMULLD; AVX2 compares signed lanes only, so
// x <= limit, unsigned, is min(x, limit) == x.
struct DivisibilityX86_64V3 {
  static constexpr unsigned digit_bits = 13;
  static constexpr std::size_t width = 8;  // entries a hits() call tests
  template <std::size_t size>
  using Table = DivisorTable<size, digit_bits>;

  // n's digits, as the fold takes them.
  struct Digits {
    __m256i d0, d12, d34;

    explicit Digits(u64 n) {
      const auto digit = [&](int k) {
        return static_cast<std::uint32_t>((n >> (int{digit_bits} * k)) & 0x1fff);
      };
      d0 = _mm256_set1_epi32(static_cast<int>(digit(0)));
      d12 = _mm256_set1_epi32(static_cast<int>(digit(1) | digit(2) << 16));
      d34 = _mm256_set1_epi32(static_cast<int>(digit(3) | digit(4) << 16));
    }
  };

  // Bit j set where entry at + j of t divides n, for j below width.
  template <class T>
  static unsigned hits(const Digits& n, const T& t, std::size_t at) {
    static_assert(T::entries % width == 0);
    const __m256i fold = _mm256_add_epi32(
        n.d0, _mm256_add_epi32(_mm256_madd_epi16(n.d12, load(&t.powers12[at])),
                               _mm256_madd_epi16(n.d34, load(&t.powers34[at]))));
    return at_most(_mm256_mullo_epi32(fold, load(&t.inverse32[at])), load(&t.limit32[at]));
  }

  // Bit j set where entry at + j of t divides n < 2^32, for j below count.
  template <std::size_t count, class T>
  static unsigned hits32(std::uint32_t n, const T& t, std::size_t at) {
    static_assert(count % width == 0);
    const __m256i v = _mm256_set1_epi32(static_cast<int>(n));
    unsigned hits = 0;
    for (std::size_t j = 0; j < count; j += width)
      hits |= at_most(_mm256_mullo_epi32(v, load(&t.inverse32[at + j])),
                      load(&t.limit32[at + j]))
              << j;
    return hits;
  }

 private:
  static __m256i load(const std::uint32_t* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  }
  // The lanes where x <= limit, unsigned.
  static unsigned at_most(__m256i x, __m256i limit) {
    const __m256i hit = _mm256_cmpeq_epi32(_mm256_min_epu32(x, limit), x);
    return static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(hit)));
  }
};
#endif

}  // namespace detail
FACTORS_LEVEL_END
}  // namespace factors
