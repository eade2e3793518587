// The trial-division kernels of x86-64-v3 (AVX2), as nt/trial.hpp declares
// them: eight 32-bit lanes at a time. The AVX-512 levels use them too.
#pragma once

#include <immintrin.h>

#include <bit>
#include <cstddef>
#include <cstdint>

#include "level.hpp"
#include "nt/trial.hpp"

namespace factors {
FACTORS_LEVEL_BEGIN
namespace detail {

inline unsigned chunk_hits(std::uint32_t n, std::size_t start) {
  const auto& t = trial_table;
  // Unsigned x <= limit as max(x, limit) == limit: AVX2 compares signed.
  const __m256i nv = _mm256_set1_epi32(static_cast<int>(n));
  unsigned hits = 0;
  for (std::size_t j = 0; j < small_chunk; j += 8) {
    const __m256i inverse =
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(&t.inverse32[start + j]));
    const __m256i limit =
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(&t.limit32[start + j]));
    const __m256i x = _mm256_mullo_epi32(nv, inverse);
    const __m256i hit = _mm256_cmpeq_epi32(_mm256_max_epu32(x, limit), limit);
    hits |= static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(hit))) << j;
  }
  return hits;
}

inline u64 first_divisor_wide(u64 n) {
#if defined(__AVX512DQ__)
  // AVX-512 multiplies 64-bit lanes, and the plain loop vectorises as it
  // stands (faster there than the fold).
  return first_divisor(n, trial_count);
#else
  const auto& t = wide_table;
  const __m256i a = _mm256_set1_epi32(static_cast<int>(n >> 43));
  const __m256i b = _mm256_set1_epi32(static_cast<int>((n >> 22) & 0x1fffff));
  const __m256i c = _mm256_set1_epi32(static_cast<int>(n & 0x3fffff));
  const auto load = [](const std::uint32_t* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  };
  for (std::size_t i = 0; i < wide_padded; i += 8) {
    const __m256i folded =
        _mm256_add_epi32(_mm256_add_epi32(_mm256_mullo_epi32(a, load(&t.fold43[i])),
                                          _mm256_mullo_epi32(b, load(&t.fold22[i]))),
                         c);
    const __m256i limit = load(&t.limit[i]);
    const __m256i x = _mm256_mullo_epi32(folded, load(&t.inverse[i]));
    const __m256i hit = _mm256_cmpeq_epi32(_mm256_max_epu32(x, limit), limit);
    const unsigned hits = static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(hit)));
    if (hits != 0) return t.prime[i + static_cast<std::size_t>(std::countr_zero(hits))];
  }
  return 0;
#endif
}

}  // namespace detail
FACTORS_LEVEL_END
}  // namespace factors
