// Montgomery arithmetic modulo an odd 64-bit modulus, with REDC on a 128-bit
// product, in three variants by the size of the modulus. mul() and sqr()
// are the innermost operations of every primality test and factor search.
#pragma once

#include <cstddef>
#include <cstdint>

#include "level.hpp"
#include "nt/assert.hpp"
#include "nt/residues.hpp"

namespace factors {
FACTORS_LEVEL_BEGIN

// n^-1 mod 2^64 for odd n. Newton's iteration doubles the number of correct
// low bits each step; n*n == 1 (mod 8) gives the first 3, so five steps give 96.
constexpr u64 inverse_mod_2_64(u64 n) {
  u64 x = n;
  for (int i = 0; i < 5; ++i) x *= 2 - n * x;
  return x;
}

// Residues are a*R mod n in Montgomery form, R = 2^64, in the ranges of
// nt/residues.hpp (masks also measured faster than selects in ECM with
// GCC 12).

template <ModulusRange range>
class Montgomery {
  using Rules = Residues<range>;
  static constexpr bool lazy = Rules::lazy;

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
        bound_(Rules::bound(n)),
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
  Mask equal(u64 a, u64 b) const { return Rules::template equal<ScalarResidues>(a, b, n_); }

  // a < n -> a*R mod n.
  u64 to(u64 a) const { return mul(a, r2_); }
  // A residue -> its value in [0, n).
  u64 from(u64 a) const {
    return Rules::template canonical<ScalarResidues>(redc(a), n_);
  }

  // a*b*R^-1 mod n for residues a and b.
  u64 mul(u64 a, u64 b) const { return redc(static_cast<u128>(a) * b); }
  u64 sqr(u64 a) const { return mul(a, a); }

  u64 add(u64 a, u64 b) const { return Rules::template add<ScalarResidues>(a, b, n_, bound_); }
  u64 sub(u64 a, u64 b) const { return Rules::template sub<ScalarResidues>(a, b, n_, bound_); }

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
