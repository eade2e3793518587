// The divisibility kernel of the x86-64 baseline (SSE2): the test of
// nt/divisibility.hpp on 32-bit folds of n, four primes a vector, and the
// plain 32-bit test for n below 2^32, left to the compiler.
#pragma once

#include <emmintrin.h>

#include <cstddef>
#include <cstdint>

#include "level.hpp"
#include "nt/divisibility.hpp"

namespace factors {
FACTORS_LEVEL_BEGIN
namespace detail {

// SSE2 has no 64-bit multiply or compare (the compiler's vectorised form of
// the 64-bit test was slower than one prime at a time), so n is folded to
// 32 bits first, on 15-bit digits: PMADDWD multiplies digit pairs by power
// pairs and adds them; the 32-bit test multiplies by the inverse two lanes
// at a time (PMULUDQ) and compares signed, against the limits with their
// top bit flipped.
struct DivisibilityX86_64 {
  static constexpr unsigned digit_bits = 15;
  static constexpr std::size_t width = 4;  // entries a hits() call tests
  template <std::size_t size>
  using Table = DivisorTable<size, digit_bits>;

  // n's digits, as the fold takes them.
  struct Digits {
    __m128i d0, d12, d34;

    explicit Digits(u64 n) {
      const auto digit = [&](int k) {
        return static_cast<std::uint32_t>((n >> (int{digit_bits} * k)) & 0x7fff);
      };
      d0 = _mm_set1_epi32(static_cast<int>(digit(0)));
      d12 = _mm_set1_epi32(static_cast<int>(digit(1) | digit(2) << 16));
      d34 = _mm_set1_epi32(static_cast<int>(digit(3) | digit(4) << 16));
    }
  };

  // Bit j set where entry at + j of t divides n, for j below width.
  template <class T>
  static unsigned hits(const Digits& n, const T& t, std::size_t at) {
    static_assert(T::entries % width == 0);
    const auto load = [](const std::uint32_t* p) {
      return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    };
    const __m128i fold =
        _mm_add_epi32(n.d0, _mm_add_epi32(_mm_madd_epi16(n.d12, load(&t.powers12[at])),
                                          _mm_madd_epi16(n.d34, load(&t.powers34[at]))));
    const __m128i inverse = load(&t.inverse32[at]);
    const __m128i even = _mm_mul_epu32(fold, inverse);
    const __m128i odd = _mm_mul_epu32(_mm_srli_epi64(fold, 32), _mm_srli_epi64(inverse, 32));
    const __m128i x = _mm_unpacklo_epi32(_mm_shuffle_epi32(even, _MM_SHUFFLE(0, 0, 2, 0)),
                                         _mm_shuffle_epi32(odd, _MM_SHUFFLE(0, 0, 2, 0)));
    const __m128i flip = _mm_set1_epi32(static_cast<int>(0x80000000u));
    const __m128i above = _mm_cmpgt_epi32(_mm_xor_si128(x, flip), load(&t.signed_limit32[at]));
    return ~static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(above))) & 0xf;
  }

  // Bit j set where entry at + j of t divides n < 2^32, for j below count:
  // branch-free, which the compiler vectorises.
  template <std::size_t count, class T>
  static unsigned hits32(std::uint32_t n, const T& t, std::size_t at) {
    unsigned hits = 0;
    for (std::size_t j = 0; j < count; ++j)
      hits |= (n * t.inverse32[at + j] <= t.limit32[at + j] ? 1u : 0u) << j;
    return hits;
  }
};

}  // namespace detail
FACTORS_LEVEL_END
}  // namespace factors
