// The divisibility kernel of the avx512_ifma level, for the first primes
// from small_bound^2 and the trial past them: the 64-bit test of
// nt/divisibility.hpp, eight primes a 512-bit vector.
#pragma once

#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "level.hpp"
#include "nt/divisibility.hpp"

namespace factors {
FACTORS_LEVEL_BEGIN
namespace detail {

struct DivisibilityAvx512Ifma;

#if FACTORS_HAS_AVX512_IFMA
// The processors with IFMA keep their clock for 512-bit multiplies, where
// the 256-bit test made the whole program slower (bench/README.md).
struct DivisibilityAvx512Ifma {
  static constexpr unsigned digit_bits = 13;  // the table's folds go unused
  static constexpr std::size_t width = 8;
  template <std::size_t size>
  using Table = DivisorTable<size, digit_bits>;

  struct Digits {
    __m512i n;
    explicit Digits(u64 value) : n(_mm512_set1_epi64(static_cast<long long>(value))) {}
  };

  // Bit j set where entry at + j of t divides n, for j below width.
  template <class T>
  static unsigned hits(const Digits& n, const T& t, std::size_t at) {
    static_assert(T::entries % width == 0);
    const __m512i product =
        _mm512_mullo_epi64(n.n, _mm512_loadu_si512(static_cast<const void*>(&t.inverse[at])));
    return static_cast<unsigned>(_mm512_cmple_epu64_mask(
        product, _mm512_loadu_si512(static_cast<const void*>(&t.limit[at]))));
  }
};
#endif

}  // namespace detail
FACTORS_LEVEL_END
}  // namespace factors
