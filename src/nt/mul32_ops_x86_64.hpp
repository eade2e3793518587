// Mul32Sse2: the back end of Mul32 (nt/mul32_ops.hpp) in the SSE2
// registers of every x86-64 processor, two 64-bit lanes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include <emmintrin.h>

#include "level.hpp"
#include "nt/force_inline.hpp"
#include "nt/mul32_ops.hpp"

namespace factors {
FACTORS_LEVEL_BEGIN

// No blend and no 64-bit compare in SSE2: each made of three or four
// instructions.
struct Mul32Sse2 {
  static constexpr std::size_t width = 2;
  using Vec = __m128i;

  FACTORS_FORCE_INLINE static Vec zero() { return _mm_setzero_si128(); }
  FACTORS_FORCE_INLINE static Vec set1(std::uint64_t x) {
    return _mm_set1_epi64x(static_cast<long long>(x));
  }
  FACTORS_FORCE_INLINE static Vec load(const std::uint64_t* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  }
  FACTORS_FORCE_INLINE static void store(std::uint64_t* p, Vec a) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), a);
  }

  FACTORS_FORCE_INLINE static Vec add(Vec a, Vec b) { return _mm_add_epi64(a, b); }
  FACTORS_FORCE_INLINE static Vec sub(Vec a, Vec b) { return _mm_sub_epi64(a, b); }
  FACTORS_FORCE_INLINE static Vec and_(Vec a, Vec b) { return _mm_and_si128(a, b); }
  template <unsigned bits>
  FACTORS_FORCE_INLINE static Vec srli(Vec a) {
    static_assert(bits < 64);
    return _mm_srli_epi64(a, bits);
  }
  FACTORS_FORCE_INLINE static Vec mul32(Vec a, Vec b) { return _mm_mul_epu32(a, b); }

  FACTORS_FORCE_INLINE static Vec mod_sub(Vec a, Vec b, Vec m) {
    const Vec d = sub(a, b);
    return if_negative(d, add(d, m), d);
  }
  FACTORS_FORCE_INLINE static Vec if_negative(Vec s, Vec a, Vec b) {
    // Each lane's sign copied over it: the high halves' arithmetic shift,
    // spread to both halves.
    const __m128i m = _mm_shuffle_epi32(_mm_srai_epi32(s, 31), _MM_SHUFFLE(3, 3, 1, 1));
    return _mm_or_si128(_mm_and_si128(m, a), _mm_andnot_si128(m, b));
  }
  FACTORS_FORCE_INLINE static Vec select_bit(Vec s, int k, Vec a, Vec b) {
    return if_negative(_mm_sll_epi64(s, _mm_cvtsi32_si128(63 - k)), a, b);
  }
  FACTORS_FORCE_INLINE static unsigned cmpeq(Vec a, Vec b) {
    const __m128i halves = _mm_cmpeq_epi32(a, b);
    const __m128i both = _mm_and_si128(halves, _mm_shuffle_epi32(halves, _MM_SHUFFLE(2, 3, 0, 1)));
    return static_cast<unsigned>(_mm_movemask_pd(_mm_castsi128_pd(both)));
  }
  FACTORS_FORCE_INLINE static Vec blend(unsigned m, Vec a, Vec b) {
    const __m128i picked = _mm_set_epi64x(-static_cast<long long>((m >> 1) & 1),
                                          -static_cast<long long>(m & 1));
    return _mm_or_si128(_mm_and_si128(picked, b), _mm_andnot_si128(picked, a));
  }
  FACTORS_FORCE_INLINE static unsigned bit(Vec a, int k) {
    return static_cast<unsigned>(
        _mm_movemask_pd(_mm_castsi128_pd(_mm_sll_epi64(a, _mm_cvtsi32_si128(63 - k)))));
  }
};

FACTORS_LEVEL_END
}  // namespace factors
