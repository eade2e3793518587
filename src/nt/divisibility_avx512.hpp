// The divisibility kernel of the avx512 level (AVX-512 without IFMA): the
// 64-bit test of nt/divisibility.hpp, four primes a 256-bit vector.
#pragma once

#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "level.hpp"
#include "nt/divisibility.hpp"

namespace factors {
FACTORS_LEVEL_BEGIN
namespace detail {

struct DivisibilityAvx512;

#if FACTORS_HAS_AVX512
// AVX-512 multiplies 64-bit lanes (VPMULLQ), so n needs no fold; in 256-bit
// registers, as the Skylake and Cascade Lake servers that take this level
// lower the clock for 512-bit multiplies.
struct DivisibilityAvx512 {
  static constexpr unsigned digit_bits = 13;  // the table's folds go unused
  static constexpr std::size_t width = 4;
  template <std::size_t size>
  using Table = DivisorTable<size, digit_bits>;

  struct Digits {
    __m256i n;
    explicit Digits(u64 value) : n(_mm256_set1_epi64x(static_cast<long long>(value))) {}
  };

  // Bit j set where entry at + j of t divides n, for j below width.
  template <class T>
  static unsigned hits(const Digits& n, const T& t, std::size_t at) {
    static_assert(T::entries % width == 0);
    const __m256i product = _mm256_mullo_epi64(
        n.n, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(&t.inverse[at])));
    return static_cast<unsigned>(_mm256_cmple_epu64_mask(
        product, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(&t.limit[at]))));
  }
};
#endif

}  // namespace detail
FACTORS_LEVEL_END
}  // namespace factors
