// smallest_prime_factor(): the one entry point of the number-theory core,
// and its batch, least_prime_factors().
#pragma once

#include <cstdint>
#include <span>

#include "level.hpp"
#include "nt/trial.hpp"

namespace factors {
FACTORS_LEVEL_BEGIN

// For n >= 2: the least prime that divides n. For n = 0: 2.
// For n = 1, which has no prime factor: 1. Runs in microseconds for every
// 64-bit n.
std::uint64_t smallest_prime_factor(std::uint64_t n);

// out[i] = smallest_prime_factor(values[i]) for every i, the values taken
// together so that the slow ones share the vector units and the multiplier.
// A value 1 gets 1. out may be values itself, but may not otherwise
// overlap it. Precondition: out.size() == values.size().
void least_prime_factors(std::span<const std::uint64_t> values,
                         std::span<std::uint64_t> out);

// |value| as an unsigned 64-bit value, exact for INT64_MIN too.
inline std::uint64_t magnitude_of(std::int64_t value) {
  return value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
}

FACTORS_LEVEL_END
}  // namespace factors
