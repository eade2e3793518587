// Lenstra's elliptic-curve method on Montgomery curves, sized for 64-bit
// composites whose least prime factor has 15 to 32 bits.
#pragma once

#include <cstdint>

#include "level.hpp"

namespace factors {
FACTORS_LEVEL_BEGIN

// For an odd composite n > 2^20 with no prime factor below 1024 and not a
// perfect square: a factor f with 1 < f < n. Runs a fixed sequence of
// Suyama curves with bounds chosen by the size of n.
std::uint64_t ecm_factor(std::uint64_t n);

FACTORS_LEVEL_END
}  // namespace factors
