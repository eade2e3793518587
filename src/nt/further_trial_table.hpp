// The table and the kernel of further_trial_divide() (nt/further_trial.cpp)
// on this level: the primes in [trial_bound, further_trial_bound), tested
// by AVX-512's 64-bit multiplies where the level has them, else on 32-bit
// folds of n (nt/divisibility_*.hpp). For that file and its tests alone:
// the table is built at compile time wherever this is included.
#pragma once

#include <cstddef>

#include "level.hpp"
#include "nt/divisibility.hpp"
#include "nt/divisibility_avx512.hpp"
#include "nt/divisibility_avx512_ifma.hpp"
#include "nt/divisibility_x86_64.hpp"
#include "nt/divisibility_x86_64_v3.hpp"
#include "nt/plan.hpp"

namespace factors {
FACTORS_LEVEL_BEGIN
namespace detail {

using FurtherTrialKernel = ByIsa<DivisibilityX86_64, DivisibilityX86_64V3, DivisibilityAvx512,
                                 DivisibilityAvx512Ifma>;
static_assert(further_chunk % FurtherTrialKernel::width == 0);

inline constexpr std::size_t further_count =
    count_odd_primes_below(further_trial_bound) - count_odd_primes_below(trial_bound);
inline constexpr auto further_table =
    FurtherTrialKernel::Table<(further_count + further_chunk - 1) / further_chunk *
                              further_chunk>::of(trial_bound, further_trial_bound);
static_assert(further_table.folds_fit());

}  // namespace detail
FACTORS_LEVEL_END
}  // namespace factors
