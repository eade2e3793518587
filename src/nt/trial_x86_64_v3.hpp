// The trial-division kernel of x86-64-v3 (AVX2), as nt/trial.hpp declares
// it: eight 32-bit lanes at a time. The AVX-512 levels use it too.
#pragma once

#include <immintrin.h>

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

}  // namespace detail
FACTORS_LEVEL_END
}  // namespace factors
