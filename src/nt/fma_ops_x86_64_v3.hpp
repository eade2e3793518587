// FmaNative: the back end of Fma (nt/fma_ops.hpp) in AVX2 vectors of four
// doubles, with FMA's fused multiply-adds.
#pragma once

#include <cstddef>
#include <cstdint>

#include <immintrin.h>

#include "level.hpp"
#include "nt/force_inline.hpp"
#include "nt/fma_ops.hpp"

namespace factors {
// Maps each operation to a few AVX2 or FMA instructions on one register. The struct is complete
// only where the level includes x86-64-v3, which fma_native_available() reports. store() and bit()
// both get their integers from integers(), and the operations that return a mask collect the
// lanes' sign bits with movemask.
FACTORS_LEVEL_BEGIN

// Whether FmaNative is defined in this translation unit: where the level's
// flags include x86-64-v3.
constexpr bool fma_native_available() { return compiled_isa >= Isa::x86_64_v3; }

// Declared at every level, so the name can be a template argument even where the definition is
// left out; code that needs the complete type does not compile there.
struct FmaNative;

#if FACTORS_HAS_X86_64_V3
struct FmaNative {
  using Vec = __m256d;

  FACTORS_FORCE_INLINE static Vec zero() { return _mm256_setzero_pd(); }
  FACTORS_FORCE_INLINE static Vec set1(double x) { return _mm256_set1_pd(x); }
  FACTORS_FORCE_INLINE static Vec load(const std::uint64_t* p) {
    const __m256i w = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    // AVX2 has no packed conversion from 64-bit integers to doubles, so an integer addition builds
    // the bits of round_shift + w and a floating-point subtraction removes the shift, exactly for
    // magnitudes below 2^51.
    return _mm256_sub_pd(_mm256_castsi256_pd(_mm256_add_epi64(w, shift_bits())),
                         _mm256_set1_pd(detail::round_shift));
  }
  FACTORS_FORCE_INLINE static Vec load(const double* p) { return _mm256_loadu_pd(p); }
  FACTORS_FORCE_INLINE static void store(std::uint64_t* p, Vec a) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), integers(a));
  }

  FACTORS_FORCE_INLINE static Vec add(Vec a, Vec b) { return _mm256_add_pd(a, b); }
  FACTORS_FORCE_INLINE static Vec sub(Vec a, Vec b) { return _mm256_sub_pd(a, b); }
  FACTORS_FORCE_INLINE static Vec mul(Vec a, Vec b) { return _mm256_mul_pd(a, b); }
  FACTORS_FORCE_INLINE static Vec fmadd(Vec a, Vec b, Vec c) { return _mm256_fmadd_pd(a, b, c); }
  FACTORS_FORCE_INLINE static Vec fmsub(Vec a, Vec b, Vec c) { return _mm256_fmsub_pd(a, b, c); }
  FACTORS_FORCE_INLINE static Vec fnmadd(Vec a, Vec b, Vec c) {
    return _mm256_fnmadd_pd(a, b, c);
  }
  FACTORS_FORCE_INLINE static Vec add_if_negative(Vec a, Vec b) {
    // The sign bit of a picks the lanes.
    return _mm256_blendv_pd(a, _mm256_add_pd(a, b), a);
  }
  FACTORS_FORCE_INLINE static unsigned cmpeq(Vec a, Vec b) {
    // The comparison fills a lane with ones or zeros, and movemask moves lane i's top bit to bit
    // i. Zeros of either sign compare equal.
    return static_cast<unsigned>(_mm256_movemask_pd(_mm256_cmp_pd(a, b, _CMP_EQ_OQ)));
  }
  FACTORS_FORCE_INLINE static Vec blend(unsigned m, Vec a, Vec b) {
    const __m256i lane_bits = _mm256_setr_epi64x(1, 2, 4, 8);
    // Every lane gets all of m and keeps only its own bit, which the comparison widens to a full
    // lane for blendv. With m = 5, lanes 0 and 2 keep 1 and 4, match and take b; lanes 1 and 3
    // keep 0 and take a.
    const __m256i picked = _mm256_and_si256(_mm256_set1_epi64x(m), lane_bits);
    return _mm256_blendv_pd(a, b, _mm256_castsi256_pd(_mm256_cmpeq_epi64(picked, lane_bits)));
  }
  FACTORS_FORCE_INLINE static unsigned bit(Vec a, int b) {
    const __m256i one_bit = _mm256_set1_epi64x(std::int64_t{1} << b);
    // Comparing with one_bit rather than with zero makes the lane all ones where the bit is set,
    // whatever b is, so movemask finds the answer in the sign bit.
    const __m256i set = _mm256_cmpeq_epi64(_mm256_and_si256(integers(a), one_bit), one_bit);
    return static_cast<unsigned>(_mm256_movemask_pd(_mm256_castsi256_pd(set)));
  }

 private:
  FACTORS_FORCE_INLINE static __m256i shift_bits() {
    return _mm256_set1_epi64x(detail::round_shift_bits);
  }
  FACTORS_FORCE_INLINE static __m256i integers(Vec a) {
    // For a = -2.0 the sum has the bits 0x4337FFFFFFFFFFFE, and taking off shift_bits() leaves -2
    // as a signed integer.
    return _mm256_sub_epi64(
        _mm256_castpd_si256(_mm256_add_pd(a, _mm256_set1_pd(detail::round_shift))),
        shift_bits());
  }
};

#endif

FACTORS_LEVEL_END
}  // namespace factors
