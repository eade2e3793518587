// The primes in [trial_bound, further_trial_bound), a chunk at a time, on
// this level's divisibility kernel (nt/further_trial_table.hpp).
#include "nt/further_trial.hpp"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>

#include "nt/further_trial_table.hpp"
#include "nt/plan.hpp"

namespace factors {
FACTORS_LEVEL_BEGIN
namespace {

using Kernel = detail::FurtherTrialKernel;
constexpr const auto& table = detail::further_table;
constexpr std::size_t padded = table.entries;

// The least prime in chunk [start, start + further_chunk) of the table
// that divides n, or 0: the chunk's outcomes in one mask, one branch.
u64 divisor_in_chunk(const Kernel::Digits& digits, std::size_t start) {
  unsigned mask = 0;
  for (std::size_t j = 0; j < further_chunk; j += Kernel::width)
    mask |= Kernel::hits(digits, table, start + j) << j;
  return mask == 0 ? 0 : table.prime[start + static_cast<std::size_t>(std::countr_zero(mask))];
}

// The chunk that holds the first prime from `from` up.
std::size_t first_chunk(std::uint32_t from) {
  if (from <= trial_bound) return 0;
  const auto first = std::lower_bound(table.prime.begin(), table.prime.end(), from);
  return static_cast<std::size_t>(first - table.prime.begin()) / further_chunk * further_chunk;
}

}  // namespace

std::uint64_t further_trial_divide(std::uint64_t n, std::uint32_t from, std::uint32_t below,
                                   bool to_cube_root) {
  const Kernel::Digits digits(n);
  for (std::size_t start = first_chunk(from); start < padded; start += further_chunk) {
    if (const u64 d = divisor_in_chunk(digits, start); d != 0) return d;
    const u64 last = table.prime[start + further_chunk - 1];
    if (last * last > n) return n;
    // last^3 < 2^43: no overflow.
    if (last >= below || (to_cube_root && last * last * last > n)) return 0;
  }
  return 0;
}

FACTORS_LEVEL_END
}  // namespace factors
