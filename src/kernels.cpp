// One level's copy of the search's and the text's entries, compiled once
// per instruction-set level, for kernels().
#include "kernels.hpp"

#include "level.hpp"
#include "nt/primality.hpp"
#include "nt/smallest_factor.hpp"
#include "text/lines.hpp"

namespace factors {
FACTORS_LEVEL_BEGIN

// Looked up by kernels() under this level's namespace.
extern const Kernels level_kernels;
const Kernels level_kernels = {smallest_prime_factor, least_prime_factors, is_prime,
                               parse_lines, result_lines, FACTORS_LEVEL_NAME};

FACTORS_LEVEL_END
}  // namespace factors
