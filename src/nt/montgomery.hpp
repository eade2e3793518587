// Montgomery arithmetic modulo an odd 64-bit modulus, with REDC on a 128-bit
// product, in three variants by the size of the modulus. mul() and sqr()
// are the innermost operations of every primality test and factor search.
#pragma once

#include <cstddef>
#include <cstdint>

#include "level.hpp"
#include "nt/assert.hpp"

namespace factors {
FACTORS_LEVEL_BEGIN

using u64 = std::uint64_t;
using u128 = unsigned __int128;

// n^-1 mod 2^64 for odd n. Newton's iteration doubles the number of correct
// low bits each step; n*n == 1 (mod 8) gives the first 3, so five steps give 96.
constexpr u64 inverse_mod_2_64(u64 n) {
  u64 x = n;
  for (int i = 0; i < 5; ++i) x *= 2 - n * x;
  return x;
}

// Which moduli a Montgomery context accepts. Smaller ones allow cheaper
// steps: below 2^63 a sum of two residues cannot wrap, and below 2^62
// residues may stay in [0, 2n), since products of those are below n*2^64
// and REDC needs no final correction.
enum class ModulusRange { below_2_64, below_2_63, below_2_62 };

// All ones when c holds, else zero.
constexpr u64 mask_if(bool c) { return 0 - static_cast<u64>(c); }

// Residues are a*R mod n in Montgomery form, R = 2^64, kept in [0, n) or,
// for below_2_62, in [0, 2n), where equal residues may differ by n: compare
// those through from(). add() and sub() correct with masks, not branches:
// in ECM the conditions are random, and a mispredicted branch costs more
// than a whole multiplication (masks also measured faster than selects in
// ECM with GCC 12).

template <ModulusRange range>
class Montgomery {
  static constexpr bool lazy = range == ModulusRange::below_2_62;

 public:
  // As a lane arithmetic (nt/lanes.hpp): one lane, one modulus.
  static constexpr std::size_t width = 1;
  using Value = u64;
  using Mask = unsigned;

  static Value load(const u64* p) { return *p; }
  static void store(u64* p, Value a) { *p = a; }

  explicit Montgomery(const u64* moduli) : Montgomery(*moduli) {}

  explicit Montgomery(u64 n)
      : n_(n),
        bound_(lazy ? 2 * n : n),
        inv_(inverse_mod_2_64(n)),
        one_((0 - n) % n),
        r2_(static_cast<u64>((static_cast<u128>(one_) * one_) % n)) {
    FACTORS_ASSERT(n > 1 && (n & 1) == 1);
    FACTORS_ASSERT(range != ModulusRange::below_2_63 || n < (u64{1} << 63));
    FACTORS_ASSERT(!lazy || n < (u64{1} << 62));
  }

  u64 modulus() const { return n_; }
  u64 zero() const { return 0; }
  u64 one() const { return one_; }
  u64 minus_one() const { return n_ - one_; }

  // a where the mask is set, else b.
  static u64 select(Mask mask, u64 a, u64 b) { return mask != 0 ? a : b; }
  static Mask bit(u64 a, int b) { return static_cast<Mask>((a >> b) & 1); }
  // Whether a and b are the same residue.
  Mask equal(u64 a, u64 b) const { return canonical(a) == canonical(b) ? 1u : 0u; }

  // a < n -> a*R mod n.
  u64 to(u64 a) const { return mul(a, r2_); }
  // A residue -> its value in [0, n).
  u64 from(u64 a) const {
    const u64 r = redc(a);
    if constexpr (lazy) return r >= n_ ? r - n_ : r;
    return r;
  }

  // a*b*R^-1 mod n for residues a and b.
  u64 mul(u64 a, u64 b) const { return redc(static_cast<u128>(a) * b); }
  u64 sqr(u64 a) const { return mul(a, a); }

  u64 add(u64 a, u64 b) const {
    if constexpr (range == ModulusRange::below_2_64) {
      // a + b may pass 2^64: compare against n - b instead.
      const u64 gap = n_ - b;
      return a - gap + (n_ & mask_if(a < gap));
    } else {
      const u64 sum = a + b;
      return sum - bound_ + (bound_ & mask_if(sum < bound_));
    }
  }
  u64 sub(u64 a, u64 b) const { return a - b + (bound_ & mask_if(a < b)); }

  // base^e, base and result in Montgomery form.
  u64 pow(u64 base, u64 e) const {
    u64 result = one_;
    while (e != 0) {
      if (e & 1) result = mul(result, base);
      base = sqr(base);
      e >>= 1;
    }
    return result;
  }

 private:
  u64 canonical(u64 a) const {
    if constexpr (lazy) return a >= n_ ? a - n_ : a;
    return a;
  }

  // t < n*2^64 -> t*R^-1 mod n. The low words of t and m*n agree by the
  // choice of m, so the high-word difference is the exact quotient, and it
  // lies in (-n, n): one conditional add corrects it, or, for lazy
  // residues, an unconditional one puts it in (0, 2n).
  u64 redc(u128 t) const {
    const u64 m = static_cast<u64>(t) * inv_;
    const u64 mn_hi = static_cast<u64>((static_cast<u128>(m) * n_) >> 64);
    const u64 t_hi = static_cast<u64>(t >> 64);
    const u64 r = t_hi - mn_hi;
    if constexpr (lazy) return r + n_;
    return t_hi < mn_hi ? r + n_ : r;
  }

  u64 n_;
  u64 bound_;
  u64 inv_;
  u64 one_;
  u64 r2_;
};

using Montgomery64 = Montgomery<ModulusRange::below_2_64>;
using Montgomery63 = Montgomery<ModulusRange::below_2_63>;
using Montgomery62 = Montgomery<ModulusRange::below_2_62>;

FACTORS_LEVEL_END
}  // namespace factors
