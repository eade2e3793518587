// Trial division by small odd primes, one multiplication and one comparison
// per prime (hot for random input and small values: most end here).
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

#include "level.hpp"
#include "nt/montgomery.hpp"

namespace factors {
FACTORS_LEVEL_BEGIN

// Every prime factor below this bound is found by trial division; a value
// below trial_bound^2 with none is prime.
inline constexpr std::uint32_t trial_bound = 1024;

// Values below small_bound^2 (2^22) are settled by trial division alone, by
// the primes below small_bound: cheaper there than a primality test.
inline constexpr std::uint32_t small_bound = 2048;

namespace detail {

// p divides n exactly when n * p^-1 mod 2^64 <= floor((2^64 - 1) / p):
// multiplying by the inverse maps the multiples of p onto [0, (2^64-1)/p]
// and everything else above it (Granlund and Montgomery 1994; Warren,
// Hacker's Delight, 10-17). The table is split by field, so that the
// inverses and limits lie in arrays that vector loads can take.
constexpr bool is_odd_prime(std::uint32_t p) {
  if (p < 3 || (p & 1) == 0) return false;
  for (std::uint32_t q = 3; q * q <= p; q += 2)
    if (p % q == 0) return false;
  return true;
}

constexpr std::size_t count_odd_primes_below(std::uint32_t bound) {
  std::size_t count = 0;
  for (std::uint32_t p = 3; p < bound; p += 2)
    if (is_odd_prime(p)) ++count;
  return count;
}

// The first few primes divide most values that have a small factor, so
// they are tested one by one with an early exit; the rest are tested in one
// branch-free pass that the compiler can turn into vector multiplies and
// compares.
inline constexpr std::size_t trial_early = 8;
inline constexpr std::size_t trial_count = count_odd_primes_below(trial_bound);
inline constexpr std::size_t small_count = count_odd_primes_below(small_bound);

// Values below small_bound^2 fit in 32 bits, where the same test takes
// 32-bit inverses: twice the lanes per vector, and a native vector
// multiply on AVX2 (vpmulld; 64-bit lanes have one only with AVX-512).
// They are tested a chunk of primes at a time, stopping at the first hit
// or once the primes pass sqrt(n), since most have a small factor or are
// far below 2^22. The table is padded to whole chunks with entries that
// never divide (inverse 1, limit 0).
inline constexpr std::size_t small_chunk = 16;
inline constexpr std::size_t small_padded =
    (small_count - trial_early + small_chunk - 1) / small_chunk * small_chunk + trial_early;

struct TrialTable {
  std::array<u64, small_count> inverse{};
  std::array<u64, small_count> limit{};
  std::array<std::uint32_t, small_padded> prime{};
  std::array<std::uint32_t, small_padded> inverse32{};
  std::array<std::uint32_t, small_padded> limit32{};
};

constexpr TrialTable make_trial_table() {
  TrialTable table;
  table.inverse32.fill(1);
  std::size_t i = 0;
  for (std::uint32_t p = 3; p < small_bound; p += 2) {
    if (!is_odd_prime(p)) continue;
    table.inverse[i] = inverse_mod_2_64(p);
    table.limit[i] = ~u64{0} / p;
    table.prime[i] = p;
    table.inverse32[i] = static_cast<std::uint32_t>(table.inverse[i]);
    table.limit32[i] = ~std::uint32_t{0} / p;
    ++i;
  }
  return table;
}

inline constexpr TrialTable trial_table = make_trial_table();

// Values from small_bound^2 up, where the test above needs 64-bit products,
// which AVX2 lacks, fold to 32 bits first: with n = a 2^43 + b 2^22 + c
// (a, b below 2^21, c below 2^22) and p below 2^10,
// a (2^43 mod p) + b (2^22 mod p) + c is below 2^32 and congruent to n, so
// the 32-bit test applies. Entries [trial_early, trial_count) of the trial
// table, padded to whole vectors with copies of the last, so a padding
// entry divides only where that prime does.
inline constexpr std::size_t wide_count = trial_count - trial_early;
inline constexpr std::size_t wide_padded = (wide_count + 7) / 8 * 8;

struct WideTable {
  std::array<std::uint32_t, wide_padded> prime{};
  std::array<std::uint32_t, wide_padded> inverse{};
  std::array<std::uint32_t, wide_padded> limit{};
  std::array<std::uint32_t, wide_padded> fold22{};
  std::array<std::uint32_t, wide_padded> fold43{};
};

constexpr WideTable make_wide_table() {
  WideTable table;
  for (std::size_t i = 0; i < wide_padded; ++i) {
    const std::size_t j = trial_early + (i < wide_count ? i : wide_count - 1);
    const std::uint32_t p = trial_table.prime[j];
    table.prime[i] = p;
    table.inverse[i] = trial_table.inverse32[j];
    table.limit[i] = trial_table.limit32[j];
    table.fold22[i] = static_cast<std::uint32_t>((u64{1} << 22) % p);
    table.fold43[i] = static_cast<std::uint32_t>((u64{1} << 43) % p);
  }
  return table;
}

inline constexpr WideTable wide_table = make_wide_table();
static_assert(trial_bound <= 1024, "the fold's sum must stay below 2^32");

constexpr bool divides(std::size_t i, u64 n) {
  return n * trial_table.inverse[i] <= trial_table.limit[i];
}

// The least prime among table entries [trial_early, end) that divides n,
// or 0.
constexpr u64 first_divisor(u64 n, std::size_t end) {
  unsigned hits = 0;
  for (std::size_t i = trial_early; i < end; ++i)
    hits |= divides(i, n) ? 1u : 0u;
  if (hits == 0) return 0;
  for (std::size_t i = trial_early;; ++i)
    if (divides(i, n)) return trial_table.prime[i];
}

// Bit j set when table entry start + j divides n, for a chunk of entries.
// Each level has its own (the ladder at the end of this file).
inline unsigned chunk_hits(std::uint32_t n, std::size_t start);

// For n >= small_bound^2: the least prime in [trial_early, trial_count) of
// the table that divides n, or 0. Each level has its own.
inline u64 first_divisor_wide(u64 n);

// For odd n < small_bound^2 with no factor among the first trial_early
// primes: its least prime factor (n itself for a prime).
inline u64 least_factor_small(std::uint32_t n) {
  const auto& t = trial_table;
  for (std::size_t start = trial_early; start < small_padded; start += small_chunk) {
    const unsigned hits = chunk_hits(n, start);
    if (hits != 0) return t.prime[start + static_cast<std::size_t>(std::countr_zero(hits))];
    // No factor up to the chunk's last prime p: with p^2 >= n, n is prime
    // (a padded last chunk only comes after the largest prime, whose square
    // exceeds every n here).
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
  for (std::size_t i = 0; i < detail::trial_early; ++i)
    if (detail::divides(i, n)) return detail::trial_table.prime[i];
  if (n < u64{small_bound} * small_bound)
    return detail::least_factor_small(static_cast<std::uint32_t>(n));
  return detail::first_divisor_wide(n);
}

FACTORS_LEVEL_END
}  // namespace factors

// One ladder picks the level's kernels: the x86-64-v3 ones wherever AVX2 is
// there (the AVX-512 levels too), else the baseline's.
#if defined(__AVX2__)
#include "nt/trial_x86_64_v3.hpp"
#else
#include "nt/trial_x86_64.hpp"
#endif
