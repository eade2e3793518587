// Four-lane double-precision operations for modular arithmetic on integers
// held exactly in doubles, in two back ends with one static interface:
// FmaNative (AVX2 and FMA intrinsics) and FmaEmulated (plain C++ over four
// doubles, any level). Every operation is one correctly rounded IEEE
// operation per lane, or integer work on the lanes' bits, so the two give
// bit-identical results.
#pragma once

#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>

#if defined(__AVX2__) && defined(__FMA__)
#include <immintrin.h>
#endif

#include "level.hpp"
#include "nt/force_inline.hpp"

namespace factors {
FACTORS_LEVEL_BEGIN

// Whether FmaNative exists in this translation unit: it does where the
// level's flags allow AVX2 and FMA instructions.
constexpr bool fma_native_available() {
#if defined(__AVX2__) && defined(__FMA__)
  return true;
#else
  return false;
#endif
}

namespace detail {
// 1.5 * 2^52: a double in [2^52, 2^53), where the spacing is 1, plus an
// integer x with |x| < 2^51 is exactly that double, and its bits are the
// bits of the constant plus x as a 64-bit integer.
inline constexpr double round_shift = 6755399441055744.0;
inline constexpr std::int64_t round_shift_bits = 0x4338000000000000;
}  // namespace detail

// Both back ends: Vec holds four doubles; a mask has bit i for lane i.
// fmadd(a, b, c) = a b + c, fmsub(a, b, c) = a b - c and
// fnmadd(a, b, c) = c - a b, each rounded once. load() and store() move
// signed 64-bit integers of magnitude below 2^51 in and out of lanes
// exactly (load() also takes doubles as they are); bit(a, b) has bit i set
// where bit b of lane i's integer, so converted, is set.
struct FmaEmulated {
  using Vec = std::array<double, 4>;

  static Vec zero() { return Vec{}; }
  static Vec set1(double x) { return {x, x, x, x}; }
  static Vec load(const std::uint64_t* p) {
    Vec r;
    for (std::size_t i = 0; i < 4; ++i)
      r[i] = std::bit_cast<double>(p[i] + std::uint64_t{detail::round_shift_bits}) -
             detail::round_shift;
    return r;
  }
  static Vec load(const double* p) { return {p[0], p[1], p[2], p[3]}; }
  static void store(std::uint64_t* p, const Vec& a) {
    for (std::size_t i = 0; i < 4; ++i)
      p[i] = std::bit_cast<std::uint64_t>(a[i] + detail::round_shift) -
             std::uint64_t{detail::round_shift_bits};
  }

  static Vec add(const Vec& a, const Vec& b) {
    return map([](double x, double y) { return x + y; }, a, b);
  }
  static Vec sub(const Vec& a, const Vec& b) {
    return map([](double x, double y) { return x - y; }, a, b);
  }
  static Vec mul(const Vec& a, const Vec& b) {
    return map([](double x, double y) { return x * y; }, a, b);
  }
  static Vec fmadd(const Vec& a, const Vec& b, const Vec& c) {
    return map([](double x, double y, double z) { return std::fma(x, y, z); }, a, b, c);
  }
  static Vec fmsub(const Vec& a, const Vec& b, const Vec& c) {
    return map([](double x, double y, double z) { return std::fma(x, y, -z); }, a, b, c);
  }
  static Vec fnmadd(const Vec& a, const Vec& b, const Vec& c) {
    return map([](double x, double y, double z) { return std::fma(-x, y, z); }, a, b, c);
  }
  // a + b in the lanes where a < 0, else a.
  static Vec add_if_negative(const Vec& a, const Vec& b) {
    return map([](double x, double y) { return x < 0 ? x + y : x; }, a, b);
  }
  static unsigned cmpeq(const Vec& a, const Vec& b) {
    unsigned m = 0;
    for (std::size_t i = 0; i < 4; ++i) m |= (a[i] == b[i] ? 1u : 0u) << i;
    return m;
  }
  // Lanes of b where m has the bit set, else lanes of a.
  static Vec blend(unsigned m, Vec a, const Vec& b) {
    for (std::size_t i = 0; i < 4; ++i)
      if ((m >> i) & 1) a[i] = b[i];
    return a;
  }
  static unsigned bit(const Vec& a, int b) {
    std::array<std::uint64_t, 4> w;
    store(w.data(), a);
    unsigned m = 0;
    for (std::size_t i = 0; i < 4; ++i) m |= static_cast<unsigned>((w[i] >> b) & 1) << i;
    return m;
  }

 private:
  template <class F, class... More>
  static Vec map(F f, Vec a, const More&... more) {
    for (std::size_t i = 0; i < 4; ++i) a[i] = f(a[i], more[i]...);
    return a;
  }
};

#if defined(__AVX2__) && defined(__FMA__)

struct FmaNative {
  using Vec = __m256d;

  FACTORS_FORCE_INLINE static Vec zero() { return _mm256_setzero_pd(); }
  FACTORS_FORCE_INLINE static Vec set1(double x) { return _mm256_set1_pd(x); }
  FACTORS_FORCE_INLINE static Vec load(const std::uint64_t* p) {
    const __m256i w = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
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
    return static_cast<unsigned>(_mm256_movemask_pd(_mm256_cmp_pd(a, b, _CMP_EQ_OQ)));
  }
  FACTORS_FORCE_INLINE static Vec blend(unsigned m, Vec a, Vec b) {
    const __m256i lane_bits = _mm256_setr_epi64x(1, 2, 4, 8);
    const __m256i picked = _mm256_and_si256(_mm256_set1_epi64x(m), lane_bits);
    return _mm256_blendv_pd(a, b, _mm256_castsi256_pd(_mm256_cmpeq_epi64(picked, lane_bits)));
  }
  FACTORS_FORCE_INLINE static unsigned bit(Vec a, int b) {
    const __m256i one_bit = _mm256_set1_epi64x(std::int64_t{1} << b);
    const __m256i set = _mm256_cmpeq_epi64(_mm256_and_si256(integers(a), one_bit), one_bit);
    return static_cast<unsigned>(_mm256_movemask_pd(_mm256_castsi256_pd(set)));
  }

 private:
  FACTORS_FORCE_INLINE static __m256i shift_bits() {
    return _mm256_set1_epi64x(detail::round_shift_bits);
  }
  FACTORS_FORCE_INLINE static __m256i integers(Vec a) {
    return _mm256_sub_epi64(
        _mm256_castpd_si256(_mm256_add_pd(a, _mm256_set1_pd(detail::round_shift))),
        shift_bits());
  }
};

#endif

FACTORS_LEVEL_END
}  // namespace factors
