// Pollard-Brent rho in Montgomery form: splits a composite whose prime
// factors are all fairly small compared to its size.
#pragma once

#include <cstdint>

#include "level.hpp"
#include "nt/montgomery.hpp"

namespace factors {
FACTORS_LEVEL_BEGIN

// For an odd composite n that is not a perfect square: a factor f with
// 1 < f < n. Tries the maps x^2 + c for c = 1, 2, ... until one splits n.
std::uint64_t pollard_brent(const Montgomery64& m);

FACTORS_LEVEL_END
}  // namespace factors
