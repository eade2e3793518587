// Trial division by the primes below small_bound, one multiplication and
// one comparison a prime (hot for random input and small values: most end
// here): loops over this level's divisibility kernels (nt/divisibility_*.hpp).
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

#include "level.hpp"
#include "nt/divisibility.hpp"
#include "nt/divisibility_avx512_ifma.hpp"
#include "nt/divisibility_x86_64.hpp"
#include "nt/divisibility_x86_64_v3.hpp"
#include "nt/plan.hpp"

namespace factors {
FACTORS_LEVEL_BEGIN
namespace detail {

// The kernels of the first primes: for values below small_bound^2 the
// 32-bit test, AVX2's from x86-64-v3 up; for the others AVX2's fold from
// x86-64-v3 up, faster than the avx512 level's 64-bit multiplies in 256-bit
// registers, and the 512-bit multiplies with IFMA, faster than the fold
// (bench/README.md); else SSE2's.
using SmallValues = ByIsa<DivisibilityX86_64, DivisibilityX86_64V3>;
using FirstPrimes = ByIsa<DivisibilityX86_64, DivisibilityX86_64V3, DivisibilityX86_64V3,
                          DivisibilityAvx512Ifma>;

// The odd primes below small_bound. The first trial_early are tested one by
// one with an early exit; the rest, for values below small_bound^2, a
// chunk of small_chunk at a time on 32-bit words (twice the lanes a vector,
// and a native multiply on AVX2), stopping at the first hit or once the
// primes pass sqrt(n), since most such values have a small factor or are
// far below 2^22.
inline constexpr std::size_t small_count = count_odd_primes_below(small_bound);
inline constexpr std::size_t small_padded =
    (small_count - trial_early + small_chunk - 1) / small_chunk * small_chunk + trial_early;
inline constexpr auto small_table = SmallValues::Table<small_padded>::of(3, small_bound);

// The primes from the (trial_early + 1)-th up to trial_bound, for values
// from small_bound^2 up: padded to whole chunks.
inline constexpr std::size_t wide_count = count_odd_primes_below(trial_bound) - trial_early;
inline constexpr std::size_t wide_padded = (wide_count + wide_chunk - 1) / wide_chunk * wide_chunk;
static_assert(wide_chunk % FirstPrimes::width == 0);
inline constexpr auto wide_table =
    FirstPrimes::Table<wide_padded>::of(small_table.prime[trial_early], trial_bound);
static_assert(wide_table.folds_fit());

// For n >= small_bound^2: the least prime of the wide table that divides n,
// or 0, a branch a chunk.
inline u64 first_divisor_wide(u64 n) {
  const FirstPrimes::Digits digits(n);
  for (std::size_t i = 0; i < wide_padded; i += wide_chunk) {
    unsigned hits = 0;
    for (std::size_t j = 0; j < wide_chunk; j += FirstPrimes::width)
      hits |= FirstPrimes::hits(digits, wide_table, i + j) << j;
    if (hits != 0) [[unlikely]]
      return wide_table.prime[i + static_cast<std::size_t>(std::countr_zero(hits))];
  }
  return 0;
}

// For odd n < small_bound^2 with no factor among the first trial_early
// primes: its least prime factor (n itself for a prime).
inline u64 least_factor_small(std::uint32_t n) {
  const auto& t = small_table;
  for (std::size_t start = trial_early; start < small_padded; start += small_chunk) {
    const unsigned hits = SmallValues::hits32<small_chunk>(n, t, start);
    if (hits != 0) return t.prime[start + static_cast<std::size_t>(std::countr_zero(hits))];
    // No factor up to the chunk's last prime p: with p^2 >= n, n is prime
    // (padding, whose prime is small_bound, only comes after the largest
    // prime, and small_bound^2 exceeds every n here).
    const u64 last = t.prime[start + small_chunk - 1];
    if (last * last >= n) return n;
  }
  return n;
}

}  // namespace detail

// For odd n > 1: the least prime factor of n if it is below trial_bound, or
// n itself if n is a prime below trial_bound^2; otherwise 0. Values below
// small_bound^2 always get their least prime factor.
inline std::uint64_t trial_divide(std::uint64_t n) {
  for (std::size_t i = 0; i < trial_early; ++i)
    if (detail::divides(detail::small_table, i, n)) return detail::small_table.prime[i];
  if (n < u64{small_bound} * small_bound)
    return detail::least_factor_small(static_cast<std::uint32_t>(n));
  return detail::first_divisor_wide(n);
}

FACTORS_LEVEL_END
}  // namespace factors
