// IfmaNative: the back end of Ifma (nt/ifma_ops.hpp) in AVX-512 vectors,
// eight 64-bit lanes, VPMADD52LUQ and VPMADD52HUQ for the products.
#pragma once

#include <cstddef>
#include <cstdint>

#include <immintrin.h>

#include "level.hpp"
#include "nt/assert.hpp"
#include "nt/force_inline.hpp"
#include "nt/ifma_ops.hpp"

namespace factors {
FACTORS_LEVEL_BEGIN

// Whether IfmaNative is defined in this translation unit: where the level's
// flags include AVX-512 IFMA.
constexpr bool ifma_native_available() { return compiled_isa >= Isa::avx512_ifma; }

struct IfmaNative;

#if FACTORS_HAS_AVX512_IFMA
struct IfmaNative {
  using Vec = __m512i;
  using Mask = std::uint8_t;

  FACTORS_FORCE_INLINE static Vec zero() { return _mm512_setzero_si512(); }
  FACTORS_FORCE_INLINE static Vec set1(std::uint64_t x) {
    return _mm512_set1_epi64(static_cast<long long>(x));
  }
  FACTORS_FORCE_INLINE static Vec load(const std::uint64_t* p) {
    return _mm512_loadu_si512(p);
  }
  FACTORS_FORCE_INLINE static void store(std::uint64_t* p, Vec a) {
    _mm512_storeu_si512(p, a);
  }

  FACTORS_FORCE_INLINE static Vec madd52lo(Vec a, Vec b, Vec c) {
    return _mm512_madd52lo_epu64(a, b, c);
  }
  FACTORS_FORCE_INLINE static Vec madd52hi(Vec a, Vec b, Vec c) {
    return _mm512_madd52hi_epu64(a, b, c);
  }

  FACTORS_FORCE_INLINE static Vec add(Vec a, Vec b) { return _mm512_add_epi64(a, b); }
  FACTORS_FORCE_INLINE static Vec sub(Vec a, Vec b) { return _mm512_sub_epi64(a, b); }
  FACTORS_FORCE_INLINE static Vec and_(Vec a, Vec b) { return _mm512_and_si512(a, b); }
  FACTORS_FORCE_INLINE static Vec or_(Vec a, Vec b) { return _mm512_or_si512(a, b); }
  FACTORS_FORCE_INLINE static Vec xor_(Vec a, Vec b) { return _mm512_xor_si512(a, b); }
  // The unmasked forms of shifts and min start from an undefined
  // vector, which GCC 12 reports as uninitialised; masking with all lanes
  // set is the same instruction without the warning.
  template <unsigned bits>
  FACTORS_FORCE_INLINE static Vec srli(Vec a) {
    static_assert(bits < 64);
    return _mm512_maskz_srli_epi64(all, a, bits);
  }
  template <unsigned bits>
  FACTORS_FORCE_INLINE static Vec slli(Vec a) {
    static_assert(bits < 64);
    return _mm512_maskz_slli_epi64(all, a, bits);
  }
  FACTORS_FORCE_INLINE static Vec min(Vec a, Vec b) {
    return _mm512_maskz_min_epu64(all, a, b);
  }

  FACTORS_FORCE_INLINE static Mask cmplt(Vec a, Vec b) {
    return _mm512_cmplt_epu64_mask(a, b);
  }
  FACTORS_FORCE_INLINE static Mask cmpeq(Vec a, Vec b) {
    return _mm512_cmpeq_epi64_mask(a, b);
  }
  FACTORS_FORCE_INLINE static Vec blend(Mask m, Vec a, Vec b) {
    return _mm512_mask_blend_epi64(m, a, b);
  }
  // By an unsigned minimum: a - b + m - m wraps to a huge value exactly
  // when a < b.
  FACTORS_FORCE_INLINE static Vec mod_sub(Vec a, Vec b, Vec m) {
    const Vec d = add(sub(a, b), m);
    return min(d, sub(d, m));
  }
  FACTORS_FORCE_INLINE static Vec mod_sub_wide(Vec a, Vec b, Vec m) {
    const Vec d = sub(a, b);
    return blend(cmplt(a, b), d, add(d, m));
  }

  FACTORS_FORCE_INLINE static std::uint64_t lane(Vec a, int i) {
    FACTORS_ASSERT(i >= 0 && i < 8);
    // The compilers' vector subscript: an extract for a constant i, where
    // _mm512_castsi512_si128 draws GCC 12's uninitialised warning.
    return static_cast<std::uint64_t>(a[i]);
  }
  FACTORS_FORCE_INLINE static Vec with_lane(Vec a, int i, std::uint64_t x) {
    FACTORS_ASSERT(i >= 0 && i < 8);
    return _mm512_mask_set1_epi64(a, static_cast<__mmask8>(1u << i),
                                  static_cast<long long>(x));
  }

 private:
  static constexpr __mmask8 all = 0xFF;
};

#endif

FACTORS_LEVEL_END
}  // namespace factors
