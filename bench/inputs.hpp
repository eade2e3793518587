// Fixed, seeded inputs for the micro-benchmarks: random values, primes of a
// given size and balanced semiprimes. Built once, outside the timed loops.
#pragma once

#ifndef NDEBUG
#error "benchmarks need assertions off: configure with the bench preset (Release)"
#endif

#include <bit>
#include <cstdint>
#include <random>
#include <vector>

#include "nt/primality.hpp"

namespace factors::bench {

// Enough distinct values that a benchmark does not just replay a few
// branches the predictor has learned; a power of two so cycling is a mask.
inline constexpr std::size_t input_count = 1024;

// Values drawn uniformly from [lo, hi], never 1 (the core's one excluded
// input).
inline std::vector<std::uint64_t> uniform_values(std::uint64_t lo, std::uint64_t hi,
                                                 std::uint64_t seed) {
  std::mt19937_64 rng(seed);
  std::uniform_int_distribution<std::uint64_t> dist(lo, hi);
  std::vector<std::uint64_t> v;
  while (v.size() < input_count) {
    const std::uint64_t n = dist(rng);
    if (n != 1) v.push_back(n);
  }
  return v;
}

// Signed values of every length from 1 to 19 digits, with either sign:
// uniform over bit widths rather than over values, which would be nearly
// all 19 digits long.
inline std::vector<std::int64_t> mixed_length_values(std::size_t count, std::uint64_t seed) {
  std::mt19937_64 rng(seed);
  std::vector<std::int64_t> v(count);
  for (auto& x : v) {
    const std::uint64_t r = rng();
    const auto magnitude = static_cast<std::int64_t>((rng() >> 1) >> (r % 63));
    x = (r >> 32) & 1 ? -magnitude : magnitude;
  }
  return v;
}

// A prime of exactly `bits` bits (2 <= bits <= 63).
inline std::uint64_t random_prime(unsigned bits, std::mt19937_64& rng) {
  const std::uint64_t lo = std::uint64_t{1} << (bits - 1);
  std::uniform_int_distribution<std::uint64_t> dist(lo, 2 * lo - 1);
  for (;;) {
    const std::uint64_t n = dist(rng) | 1;
    if (is_prime(n)) return n;
  }
}

// Products p * q of exactly `bits` bits of two primes of bits/2 bits each
// (for odd `bits`, of floor and ceiling of bits/2).
inline std::vector<std::uint64_t> balanced_semiprimes(unsigned bits, std::uint64_t seed) {
  std::mt19937_64 rng(seed);
  std::vector<std::uint64_t> v;
  while (v.size() < input_count) {
    const std::uint64_t n = random_prime(bits / 2, rng) * random_prime(bits - bits / 2, rng);
    if (static_cast<unsigned>(std::bit_width(n)) == bits) v.push_back(n);
  }
  return v;
}

// The input_count largest primes below 2^63, descending.
inline std::vector<std::uint64_t> primes_below_2_63() {
  std::vector<std::uint64_t> v;
  for (std::uint64_t n = (std::uint64_t{1} << 63) - 1; v.size() < input_count; n -= 2)
    if (is_prime(n)) v.push_back(n);
  return v;
}

}  // namespace factors::bench
