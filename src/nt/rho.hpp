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

// The same, but for about max_steps steps in all: 0 when they did not
// split n. Cheap where every prime of n is small (a walk meets a cycle
// modulo p in about sqrt(p) steps), and bounded where one is not.
std::uint64_t pollard_brent_within(const Montgomery64& m, std::uint64_t max_steps);

FACTORS_LEVEL_END
}  // namespace factors
