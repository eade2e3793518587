// The test that trial division runs, p | n exactly when n * p^-1 <= limit,
// and its one table type: the primes of a range with their inverses, limits
// and fold powers, which every level's kernel (nt/divisibility_<isa>.hpp)
// reads. Beneath the kernels and the loops over them (trial.hpp,
// further_trial.cpp).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "level.hpp"
#include "nt/montgomery.hpp"

namespace factors {
FACTORS_LEVEL_BEGIN
namespace detail {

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

// p divides n exactly when n * p^-1 mod 2^w <= floor((2^w - 1) / p):
// multiplying by the inverse maps the multiples of p onto [0, (2^w-1)/p]
// and everything else above it (Granlund and Montgomery 1994; Warren,
// Hacker's Delight, 10-17), for words of w = 64 bits and, once n is folded
// below 2^32, of 32.
//
// The fold: with n = d0 + d1 B + ... + d4 B^4 in digits of digit_bits
// bits (B = 2^digit_bits, 13 <= digit_bits <= 15, so that five digits
// hold 64 bits and each fits a signed 16-bit half), the sum
// d0 + d1 (B mod p) + ... + d4 (B^4 mod p) is congruent to n and, for p
// below 2^15, below 2^32 (checked for each table below): PMADDWD and
// VPMADDWD multiply a word of two digits by a word of two powers and add
// the halves' products, two instructions for the four products.
//
// The table is split by field, so that vector loads take consecutive
// entries. Entries past the range's primes are padding, which never
// divides an odd n: inverse 1 and limit 0 (n * 1 <= 0 fails), powers 0
// (the fold is d0, odd), prime the range's end.
template <std::size_t size, unsigned digit_bits>
struct DivisorTable {
  static_assert(digit_bits >= 13 && digit_bits <= 15, "five digits, each a signed 16-bit half");
  static constexpr std::size_t entries = size;

  std::array<std::uint32_t, size> prime{};
  std::array<u64, size> inverse{};
  std::array<u64, size> limit{};
  std::array<std::uint32_t, size> inverse32{};
  std::array<std::uint32_t, size> limit32{};
  // limit32 with its top bit flipped, for kernels whose compare is signed.
  std::array<std::uint32_t, size> signed_limit32{};
  std::array<std::uint32_t, size> powers12{};  // B and B^2 mod p, low and high half
  std::array<std::uint32_t, size> powers34{};  // B^3 and B^4 mod p

  // The odd primes in [from, below), below 2^15, then padding.
  static constexpr DivisorTable of(std::uint32_t from, std::uint32_t below) {
    DivisorTable t;
    std::size_t i = 0;
    for (std::uint32_t p = from | 1; p < below && i < size; p += 2) {
      if (!is_odd_prime(p)) continue;
      const auto power = [&](unsigned k) {
        return static_cast<std::uint32_t>((u64{1} << (digit_bits * k)) % p);
      };
      t.prime[i] = p;
      t.inverse[i] = inverse_mod_2_64(p);
      t.limit[i] = ~u64{0} / p;
      t.inverse32[i] = static_cast<std::uint32_t>(t.inverse[i]);
      t.limit32[i] = ~std::uint32_t{0} / p;
      t.signed_limit32[i] = t.limit32[i] ^ 0x80000000u;
      t.powers12[i] = power(1) | power(2) << 16;
      t.powers34[i] = power(3) | power(4) << 16;
      ++i;
    }
    for (; i < size; ++i) {
      t.prime[i] = below;
      t.inverse[i] = 1;
      t.inverse32[i] = 1;
      t.signed_limit32[i] = 0x80000000u;
    }
    return t;
  }

  // Whether every fold stays below 2^32: the largest digits times each
  // entry's powers, the top digit holding what is left of 64 bits.
  constexpr bool folds_fit() const {
    constexpr u64 digit = (u64{1} << digit_bits) - 1;
    constexpr u64 top = (~u64{0}) >> (4 * digit_bits);
    for (std::size_t i = 0; i < size; ++i) {
      const u64 sum = digit + digit * ((powers12[i] & 0xffff) + (powers12[i] >> 16) +
                                       (powers34[i] & 0xffff)) +
                      top * (powers34[i] >> 16);
      if (sum >> 32 != 0 || prime[i] >= 1u << 15) return false;
    }
    return true;
  }
};

// Whether entry i of table t divides n, by the 64-bit test.
template <class Table>
constexpr bool divides(const Table& t, std::size_t i, u64 n) {
  return n * t.inverse[i] <= t.limit[i];
}

}  // namespace detail
FACTORS_LEVEL_END
}  // namespace factors
