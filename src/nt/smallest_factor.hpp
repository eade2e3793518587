// smallest_prime_factor(): the one entry point of the number-theory core,
// and split(), which turns a signed value into quotient * divisor.
#pragma once

#include <cstdint>
#include <optional>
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

struct Split {
  std::int64_t quotient;
  std::uint64_t divisor;
  bool operator==(const Split&) const = default;
};

// split() with the divisor already found: value = quotient * divisor, for
// divisor the least prime factor of |value| (2 for 0); the quotient keeps
// the sign of value. value is not 1 or -1.
inline Split split_by(std::int64_t value, std::uint64_t divisor) {
  const std::uint64_t magnitude = magnitude_of(value);
  // |quotient| <= 2^62, so the negation below cannot overflow.
  const std::uint64_t q = divisor == 2 ? magnitude >> 1 : magnitude / divisor;
  return Split{value < 0 ? -static_cast<std::int64_t>(q) : static_cast<std::int64_t>(q),
               divisor};
}

// value = quotient * divisor with divisor the least integer >= 2 dividing
// value (the least prime factor of |value|; 2 for 0). The quotient keeps the
// sign of value. None for 1 and -1, which have no such divisor.
inline std::optional<Split> split(std::int64_t value) {
  const std::uint64_t magnitude = magnitude_of(value);
  if (magnitude == 1) return std::nullopt;
  // Small odd values are settled by trial division here, inline: they are
  // common (counts, sequences), and their search is shorter than a call.
  const std::uint64_t d =
      (magnitude & 1) != 0 && magnitude < u64{small_bound} * small_bound
          ? trial_divide(magnitude)
          : smallest_prime_factor(magnitude);
  return split_by(value, d);
}

FACTORS_LEVEL_END
}  // namespace factors
