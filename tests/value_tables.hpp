// Seeded tables of products of primes with their least prime factor, shared
// by the engine's and the C library's tests.
#pragma once

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "reference.hpp"

namespace factors::testing {

struct Least {
  std::uint64_t n;
  std::uint64_t least;  // its least prime factor
};

// Four products of two primes of half the bits each for every size from 34
// to 63 bits.
inline std::vector<Least> balanced_semiprimes() {
  using u64 = std::uint64_t;
  std::mt19937_64 rng(34);
  std::vector<Least> table;
  for (int bits = 34; bits <= 63; ++bits) {
    const int low = bits / 2, high = bits - low;
    for (int i = 0; i < 4; ++i) {
      // Top bit set in each factor; the product has bits or bits-1 bits.
      const u64 p = prime_at_or_below((u64{1} << (low - 1)) | (rng() >> (65 - low)));
      const u64 q = prime_at_or_below((u64{1} << (high - 1)) | (rng() >> (65 - high)));
      table.push_back({p * q, std::min(p, q)});
    }
  }
  return table;
}

// Squares and cubes of primes of 11 to 20 bits, and their products with
// primes of 22 and 31 bits.
inline std::vector<Least> prime_powers_and_unbalanced_products() {
  using u64 = std::uint64_t;
  std::mt19937_64 rng(3);
  std::vector<Least> table;
  for (int i = 0; i < 40; ++i) {
    const u64 p = prime_at_or_below((u64{1} << 11) + (rng() >> 44));
    const u64 q = prime_at_or_below((u64{1} << 30) + (rng() >> 34));
    const u64 r = prime_at_or_below((u64{1} << 21) + (rng() >> 43));
    table.push_back({p * p, p});
    table.push_back({p * p * p, p});
    table.push_back({p * q, p});
    table.push_back({p * p * r, std::min(p, r)});
    table.push_back({r * r * p, std::min(p, r)});
  }
  return table;
}

}  // namespace factors::testing
