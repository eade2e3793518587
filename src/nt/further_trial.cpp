// The primes in [trial_bound, further_trial_bound), a chunk at a time, on
// this level's divisibility kernel (nt/divisibility_*.hpp): AVX-512's
// 64-bit multiplies where the level has them, else 32-bit folds of n.
#include "nt/further_trial.hpp"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>

#include "nt/divisibility.hpp"
#include "nt/divisibility_avx512.hpp"
#include "nt/divisibility_avx512_ifma.hpp"
#include "nt/divisibility_x86_64.hpp"
#include "nt/divisibility_x86_64_v3.hpp"
#include "nt/plan.hpp"

namespace factors {
FACTORS_LEVEL_BEGIN
namespace {

using Kernel = ByIsa<detail::DivisibilityX86_64, detail::DivisibilityX86_64V3,
                             detail::DivisibilityAvx512, detail::DivisibilityAvx512Ifma>;
static_assert(further_chunk % Kernel::width == 0);

constexpr std::size_t prime_count = detail::count_odd_primes_below(further_trial_bound) -
                                    detail::count_odd_primes_below(trial_bound);
constexpr std::size_t padded = (prime_count + further_chunk - 1) / further_chunk * further_chunk;
constexpr auto table = Kernel::Table<padded>::of(trial_bound, further_trial_bound);
static_assert(table.folds_fit());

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
