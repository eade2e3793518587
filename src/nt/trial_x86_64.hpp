// The trial-division kernels of the x86-64 baseline, as nt/trial.hpp
// declares them: branch-free loops, which the compiler may vectorise with
// SSE2.
#pragma once

#include <cstddef>
#include <cstdint>

#include "level.hpp"
#include "nt/trial.hpp"

namespace factors {
FACTORS_LEVEL_BEGIN
namespace detail {

inline unsigned chunk_hits(std::uint32_t n, std::size_t start) {
  const auto& t = trial_table;
  unsigned hits = 0;
  for (std::size_t j = 0; j < small_chunk; ++j)
    hits |= (n * t.inverse32[start + j] <= t.limit32[start + j] ? 1u : 0u) << j;
  return hits;
}

inline u64 first_divisor_wide(u64 n) { return first_divisor(n, trial_count); }

}  // namespace detail
FACTORS_LEVEL_END
}  // namespace factors
