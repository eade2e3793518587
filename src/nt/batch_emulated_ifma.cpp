// The batch engine on IfmaLanes<IfmaEmulated>, compiled once, here.
#include "nt/emulated.hpp"
#include "nt/engine.hpp"
#include "nt/families.hpp"
#include "nt/ifma_ops_emulated.hpp"

namespace factors {
FACTORS_LEVEL_BEGIN

void least_prime_factors_emulated_ifma(std::span<const std::uint64_t> values,
                                       std::span<std::uint64_t> out) {
  run_batch<IfmaLanes<IfmaEmulated>>(values, out);
}

FACTORS_LEVEL_END
}  // namespace factors
