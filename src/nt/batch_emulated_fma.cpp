// The batch engine on FmaLanes<FmaEmulated>, compiled once, here.
#include "nt/emulated.hpp"
#include "nt/engine.hpp"
#include "nt/families.hpp"
#include "nt/fma_ops_emulated.hpp"
#include "nt/mul32_ops_emulated.hpp"

namespace factors {
FACTORS_LEVEL_BEGIN

void least_prime_factors_emulated_fma(std::span<const std::uint64_t> values,
                                      std::span<std::uint64_t> out) {
  run_batch<FmaLanes<FmaEmulated, Mul32Emulated>>(values, out);
}

FACTORS_LEVEL_END
}  // namespace factors
