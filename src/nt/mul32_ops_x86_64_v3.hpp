// Mul32Native: the back end of Mul32 (nt/mul32_ops.hpp) in AVX2 vectors,
// four 64-bit lanes, VPMULUDQ for the products.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include <immintrin.h>

#include "level.hpp"
#include "nt/force_inline.hpp"
#include "nt/mul32_ops.hpp"

namespace factors {
FACTORS_LEVEL_BEGIN

// Whether Mul32Native is defined in this translation unit: where the
// level's flags include x86-64-v3.
constexpr bool mul32_native_available() { return compiled_isa >= Isa::x86_64_v3; }

struct Mul32Native;

#if FACTORS_HAS_X86_64_V3
struct Mul32Native {
  static constexpr std::size_t width = 4;
  using Vec = __m256i;

  FACTORS_FORCE_INLINE static Vec zero() { return _mm256_setzero_si256(); }
  FACTORS_FORCE_INLINE static Vec set1(std::uint64_t x) {
    return _mm256_set1_epi64x(static_cast<long long>(x));
  }
  FACTORS_FORCE_INLINE static Vec load(const std::uint64_t* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  }
  FACTORS_FORCE_INLINE static void store(std::uint64_t* p, Vec a) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), a);
  }

  FACTORS_FORCE_INLINE static Vec add(Vec a, Vec b) { return _mm256_add_epi64(a, b); }
  FACTORS_FORCE_INLINE static Vec sub(Vec a, Vec b) { return _mm256_sub_epi64(a, b); }
  FACTORS_FORCE_INLINE static Vec and_(Vec a, Vec b) { return _mm256_and_si256(a, b); }
  template <unsigned bits>
  FACTORS_FORCE_INLINE static Vec srli(Vec a) {
    static_assert(bits < 64);
    return _mm256_srli_epi64(a, bits);
  }
  FACTORS_FORCE_INLINE static Vec mul32(Vec a, Vec b) { return _mm256_mul_epu32(a, b); }

  // The blend of doubles reads only the sign bit of each lane.
  FACTORS_FORCE_INLINE static Vec mod_sub(Vec a, Vec b, Vec m) {
    const Vec d = sub(a, b);
    return if_negative(d, add(d, m), d);
  }
  FACTORS_FORCE_INLINE static Vec if_negative(Vec s, Vec a, Vec b) {
    return _mm256_castpd_si256(_mm256_blendv_pd(_mm256_castsi256_pd(b), _mm256_castsi256_pd(a),
                                                _mm256_castsi256_pd(s)));
  }
  // Bit k moved to the top, where the blend reads it: two instructions,
  // where a mask of lanes would take a compare, a move to a general
  // register and back, and a compare again.
  FACTORS_FORCE_INLINE static Vec select_bit(Vec s, int k, Vec a, Vec b) {
    return if_negative(_mm256_sll_epi64(s, _mm_cvtsi32_si128(63 - k)), a, b);
  }
  FACTORS_FORCE_INLINE static unsigned cmpeq(Vec a, Vec b) {
    return static_cast<unsigned>(_mm256_movemask_pd(_mm256_castsi256_pd(_mm256_cmpeq_epi64(a, b))));
  }
  FACTORS_FORCE_INLINE static Vec blend(unsigned m, Vec a, Vec b) {
    const __m256i lane_bits = _mm256_setr_epi64x(1, 2, 4, 8);
    const __m256i picked = _mm256_and_si256(_mm256_set1_epi64x(m), lane_bits);
    return _mm256_blendv_epi8(a, b, _mm256_cmpeq_epi64(picked, lane_bits));
  }
  FACTORS_FORCE_INLINE static unsigned bit(Vec a, int k) {
    return static_cast<unsigned>(
        _mm256_movemask_pd(_mm256_castsi256_pd(_mm256_sll_epi64(a, _mm_cvtsi32_si128(63 - k)))));
  }
};

#endif

FACTORS_LEVEL_END
}  // namespace factors
