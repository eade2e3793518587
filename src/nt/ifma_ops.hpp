// Eight-lane 64-bit vector operations for Montgomery arithmetic on 52-bit
// digits, in two back ends with one static interface: IfmaNative (AVX-512
// IFMA intrinsics) and IfmaEmulated (plain C++, bit-identical, any level).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#if defined(__AVX512F__) && defined(__AVX512IFMA__)
#include <immintrin.h>
#endif

#include "level.hpp"
#include "nt/force_inline.hpp"
#include "nt/assert.hpp"

namespace factors {
FACTORS_LEVEL_BEGIN

// Whether IfmaNative exists in this translation unit: it does where the
// level's flags allow AVX-512F and IFMA instructions.
constexpr bool ifma_native_available() {
#if defined(__AVX512F__) && defined(__AVX512IFMA__)
  return true;
#else
  return false;
#endif
}

// Both back ends: Vec holds eight unsigned 64-bit lanes; a Mask has bit i
// for lane i. Arithmetic wraps modulo 2^64. madd52lo(a, b, c) and
// madd52hi(a, b, c) add to a the low or the high 52 bits of the 104-bit
// product of the low 52 bits of b and c, ignoring bits 52..63 of b and c,
// as VPMADD52LUQ and VPMADD52HUQ do. Shift counts are below 64; lane
// indices in [0, 8).
// IfmaEmulated serves tests and fuzzing on any processor: its operations
// are left for the compiler to inline or not (forced inline, as the native
// ones are, each unit that ran the engine on it took minutes to compile).
struct IfmaEmulated {
  using Vec = std::array<std::uint64_t, 8>;
  using Mask = std::uint8_t;

  static Vec zero() { return Vec{}; }
  static Vec set1(std::uint64_t x) {
    Vec r;
    r.fill(x);
    return r;
  }
  // p needs no alignment.
  static Vec load(const std::uint64_t* p) {
    Vec r;
    for (std::size_t i = 0; i < r.size(); ++i) r[i] = p[i];
    return r;
  }
  static void store(std::uint64_t* p, Vec a) {
    for (std::size_t i = 0; i < a.size(); ++i) p[i] = a[i];
  }

  static Vec madd52lo(Vec a, Vec b, Vec c) {
    return map([](std::uint64_t x, std::uint64_t y, std::uint64_t z) {
      return x + (static_cast<std::uint64_t>(product52(y, z)) & low52);
    }, a, b, c);
  }
  static Vec madd52hi(Vec a, Vec b, Vec c) {
    // The product is below 2^104, so its bits from 52 up are 52 bits.
    return map([](std::uint64_t x, std::uint64_t y, std::uint64_t z) {
      return x + static_cast<std::uint64_t>(product52(y, z) >> 52);
    }, a, b, c);
  }

  static Vec add(Vec a, Vec b) {
    return map([](std::uint64_t x, std::uint64_t y) { return x + y; }, a, b);
  }
  static Vec sub(Vec a, Vec b) {
    return map([](std::uint64_t x, std::uint64_t y) { return x - y; }, a, b);
  }
  static Vec and_(Vec a, Vec b) {
    return map([](std::uint64_t x, std::uint64_t y) { return x & y; }, a, b);
  }
  static Vec or_(Vec a, Vec b) {
    return map([](std::uint64_t x, std::uint64_t y) { return x | y; }, a, b);
  }
  static Vec xor_(Vec a, Vec b) {
    return map([](std::uint64_t x, std::uint64_t y) { return x ^ y; }, a, b);
  }
  template <unsigned bits>
  static Vec srli(Vec a) {
    static_assert(bits < 64);
    return map([](std::uint64_t x) { return x >> bits; }, a);
  }
  template <unsigned bits>
  static Vec slli(Vec a) {
    static_assert(bits < 64);
    return map([](std::uint64_t x) { return x << bits; }, a);
  }
  static Vec min(Vec a, Vec b) {
    return map([](std::uint64_t x, std::uint64_t y) { return y < x ? y : x; }, a, b);
  }

  static Mask cmplt(Vec a, Vec b) {
    Mask m = 0;
    for (std::size_t i = 0; i < a.size(); ++i) m = static_cast<Mask>(m | (a[i] < b[i]) << i);
    return m;
  }
  static Mask cmpeq(Vec a, Vec b) {
    Mask m = 0;
    for (std::size_t i = 0; i < a.size(); ++i) m = static_cast<Mask>(m | (a[i] == b[i]) << i);
    return m;
  }
  // Lanes of b where m has the bit set, else lanes of a.
  static Vec blend(Mask m, Vec a, Vec b) {
    for (std::size_t i = 0; i < a.size(); ++i)
      if ((m >> i) & 1) a[i] = b[i];
    return a;
  }

  static std::uint64_t lane(Vec a, int i) {
    FACTORS_ASSERT(i >= 0 && i < 8);
    return a[static_cast<std::size_t>(i)];
  }
  static Vec with_lane(Vec a, int i, std::uint64_t x) {
    FACTORS_ASSERT(i >= 0 && i < 8);
    a[static_cast<std::size_t>(i)] = x;
    return a;
  }

 private:
  static constexpr std::uint64_t low52 = (std::uint64_t{1} << 52) - 1;

  static unsigned __int128 product52(std::uint64_t b, std::uint64_t c) {
    return static_cast<unsigned __int128>(b & low52) * (c & low52);
  }
  // f applied to lane i of each operand, for each i.
  template <class F, class... More>
  static Vec map(F f, Vec a, More... more) {
    for (std::size_t i = 0; i < a.size(); ++i) a[i] = f(a[i], more[i]...);
    return a;
  }
};

#if defined(__AVX512F__) && defined(__AVX512IFMA__)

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
