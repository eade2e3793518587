// The batch engine on emulated vector arithmetics, plain C++ that runs on
// every processor, for tests and fuzzing: the logic of the IFMA and FMA
// batches checked where the processor lacks those instructions.
#pragma once

#include <cstdint>
#include <span>

#include "level.hpp"

namespace factors {
FACTORS_LEVEL_BEGIN

// As least_prime_factors() in nt/smallest_factor.hpp, with the lanes of
// IfmaLanes<IfmaEmulated> and of FmaLanes<FmaEmulated>.
void least_prime_factors_emulated_ifma(std::span<const std::uint64_t> values,
                                       std::span<std::uint64_t> out);
void least_prime_factors_emulated_fma(std::span<const std::uint64_t> values,
                                      std::span<std::uint64_t> out);

FACTORS_LEVEL_END
}  // namespace factors
