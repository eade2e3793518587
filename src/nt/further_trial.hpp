// Trial division past trial_bound, for composites likely to have only small
// primes (a curve found them all at once): cheaper there than any
// splitting method, and it gives the least prime directly.
#pragma once

#include <cstdint>

#include "level.hpp"

namespace factors {
FACTORS_LEVEL_BEGIN

// For odd n with no prime factor below from (at least trial_bound): its
// least prime factor if that is below further_trial_bound (nt/plan.hpp; n
// itself if n is a prime below further_trial_bound^2), else 0. Primes are
// tried in ascending order, so the cost grows with the factor found. They
// stop, give or take a few, past below, and with to_cube_root past the
// cube root of n: a least prime factor past that may go unfound (0).
std::uint64_t further_trial_divide(std::uint64_t n, std::uint32_t from, std::uint32_t below,
                                   bool to_cube_root = false);

FACTORS_LEVEL_END
}  // namespace factors
