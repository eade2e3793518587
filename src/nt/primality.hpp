// Deterministic primality for 64-bit values: Baillie-PSW in Montgomery form.
#pragma once

#include <cstdint>

#include "level.hpp"

namespace factors {
FACTORS_LEVEL_BEGIN

// True iff n is prime. Exact for every 64-bit n (no probable-prime caveat).
bool is_prime(std::uint64_t n);

// The same test for an odd n >= 2^20.
bool is_prime_odd(std::uint64_t n);

FACTORS_LEVEL_END
}  // namespace factors
