// Montgomery arithmetic modulo an odd 64-bit modulus, with REDC on a 128-bit
// product. mul() and sqr() are the innermost operations of every primality
// test and factor search.
#pragma once

#include <cstdint>

#include "nt/assert.hpp"

namespace factors {

using u64 = std::uint64_t;
using u128 = unsigned __int128;

// n^-1 mod 2^64 for odd n. Newton's iteration doubles the number of correct
// low bits each step; n*n == 1 (mod 8) gives the first 3, so five steps give 96.
constexpr u64 inverse_mod_2_64(u64 n) {
  u64 x = n;
  for (int i = 0; i < 5; ++i) x *= 2 - n * x;
  return x;
}

// (a + b) mod m and (a - b) mod m for a, b < m, written with masks, not
// branches: in ECM and rho the conditions are random, and a mispredicted
// branch costs more than a whole multiplication. a + b may pass 2^64 when
// m > 2^63, so add() compares against m - b instead.
constexpr u64 add_mod(u64 a, u64 b, u64 m) {
  const u64 gap = m - b;
  return a - gap + (m & (0 - static_cast<u64>(a < gap)));
}
constexpr u64 sub_mod(u64 a, u64 b, u64 m) {
  return a - b + (m & (0 - static_cast<u64>(a < b)));
}

// Residues are kept in Montgomery form, a*R mod n with R = 2^64, fully
// reduced to [0, n). Valid for every odd modulus 1 < n < 2^64.
class Montgomery64 {
 public:
  explicit Montgomery64(u64 n)
      : n_(n),
        inv_(inverse_mod_2_64(n)),
        one_((0 - n) % n),
        r2_(static_cast<u64>((static_cast<u128>(one_) * one_) % n)) {
    FACTORS_ASSERT(n > 1 && (n & 1) == 1);
  }

  u64 modulus() const { return n_; }
  u64 one() const { return one_; }
  u64 minus_one() const { return n_ - one_; }

  // a < n -> a*R mod n.
  u64 to(u64 a) const { return mul(a, r2_); }
  // a*R mod n -> a.
  u64 from(u64 a) const { return redc(a); }

  // For a, b < n: a*b*R^-1 mod n, in [0, n).
  u64 mul(u64 a, u64 b) const { return redc(static_cast<u128>(a) * b); }
  u64 sqr(u64 a) const { return mul(a, a); }

  u64 add(u64 a, u64 b) const { return add_mod(a, b, n_); }
  u64 sub(u64 a, u64 b) const { return sub_mod(a, b, n_); }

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
  // lies in (-n, n): one conditional add corrects it.
  u64 redc(u128 t) const {
    const u64 m = static_cast<u64>(t) * inv_;
    const u64 mn_hi = static_cast<u64>((static_cast<u128>(m) * n_) >> 64);
    const u64 t_hi = static_cast<u64>(t >> 64);
    const u64 r = t_hi - mn_hi;
    return t_hi < mn_hi ? r + n_ : r;
  }

  u64 n_;
  u64 inv_;
  u64 one_;
  u64 r2_;
};

// The same for odd moduli n < 2^62 with residues kept lazily in [0, 2n):
// products of such residues stay below n*2^64, so REDC needs no final
// correction and mul() is a step shorter on the critical path. Equal
// residues may differ by n; compare through from().
class Montgomery62 {
 public:
  explicit Montgomery62(u64 n)
      : n_(n),
        two_n_(2 * n),
        inv_(inverse_mod_2_64(n)),
        one_((0 - n) % n),
        r2_(static_cast<u64>((static_cast<u128>(one_) * one_) % n)) {
    FACTORS_ASSERT(n > 1 && (n & 1) == 1 && n < (u64{1} << 62));
  }

  u64 modulus() const { return n_; }
  u64 one() const { return one_; }

  // a < 2n -> a*R mod n, in [0, 2n).
  u64 to(u64 a) const { return mul(a, r2_); }
  // Residue -> its value in [0, n).
  u64 from(u64 a) const {
    const u64 r = redc(a);
    return r >= n_ ? r - n_ : r;
  }

  // For a, b < 2n: a*b*R^-1 mod n, in [0, 2n).
  u64 mul(u64 a, u64 b) const { return redc(static_cast<u128>(a) * b); }
  u64 sqr(u64 a) const { return mul(a, a); }

  u64 add(u64 a, u64 b) const { return add_mod(a, b, two_n_); }
  u64 sub(u64 a, u64 b) const { return sub_mod(a, b, two_n_); }

 private:
  // t < n*2^64 -> t*R^-1 mod n in (0, 2n): the exact quotient lies in
  // (-n, n), and adding n unconditionally keeps it non-negative.
  u64 redc(u128 t) const {
    const u64 m = static_cast<u64>(t) * inv_;
    const u64 mn_hi = static_cast<u64>((static_cast<u128>(m) * n_) >> 64);
    return static_cast<u64>(t >> 64) - mn_hi + n_;
  }

  u64 n_;
  u64 two_n_;
  u64 inv_;
  u64 one_;
  u64 r2_;
};

}  // namespace factors
