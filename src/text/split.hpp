// Split: a result line's quotient and divisor. split_by() makes it from a
// value and its least prime factor; split() finds the factor itself.
#pragma once

#include <cstdint>
#include <optional>

#include "level.hpp"
#include "nt/smallest_factor.hpp"
#include "nt/trial.hpp"

namespace factors {
FACTORS_LEVEL_BEGIN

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
