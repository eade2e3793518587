// Mul32<Ops, range>: Montgomery arithmetic (R = 2^64) on four moduli below
// 2^63 at once, one per 64-bit lane of a 256-bit vector, from the 32 x 32 ->
// 64-bit multiplies of AVX2 (Ops: nt/mul32_ops.hpp's back ends).
// Hot: mul().
//
// Processors without AVX-512 multiply one 64 x 64 -> 128-bit product at a
// time in scalar registers, a Montgomery product every three or more
// cycles, and in scalar code the adds, selects and moves around each
// product cost more than the multiplies; VPMULUDQ forms four 64-bit
// products at a time, two instructions a cycle on Zen 3, and a product
// here is ten of them and some twenty adds and shifts for four lanes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "level.hpp"
#include "nt/assert.hpp"
#include "nt/force_inline.hpp"
#include "nt/lanes.hpp"
#include "nt/montgomery.hpp"
#include "nt/residues.hpp"

namespace factors {
FACTORS_LEVEL_BEGIN

// range below_2_62: residues lie in [0, 2n), where a product of two is
// below n R and REDC ends in [0, 2n) without a correction. below_2_63:
// residues lie in [0, n), and each product takes a correction. In both,
// operands stay below 2^63, which every bound below relies on. Sums and
// differences follow nt/residues.hpp.
template <class Ops, ModulusRange range>
class Mul32 {
  static_assert(range != ModulusRange::below_2_64, "operands must stay below 2^63");
  using Rules = Residues<range>;
  static constexpr bool lazy = Rules::lazy;

 public:
  static constexpr std::size_t width = Ops::width;
  using Value = typename Ops::Vec;
  using Mask = unsigned;

  FACTORS_FORCE_INLINE static Value load(const u64* p) { return Ops::load(p); }
  FACTORS_FORCE_INLINE static void store(u64* p, const Value& v) { Ops::store(p, v); }

  explicit Mul32(const u64* moduli) {
    std::array<u64, width> n_hi{}, neg_inv{}, bound{}, one{};
    for (std::size_t i = 0; i < width; ++i) {
      const u64 n = moduli[i];
      FACTORS_ASSERT((n & 1) == 1 && n > 1);
      FACTORS_ASSERT(n < (lazy ? u64{1} << 62 : u64{1} << 63));
      n_hi[i] = n >> 32;
      // -n^-1 mod 2^32, so that t + q n is divisible by 2^32.
      neg_inv[i] = (0 - inverse_mod_2_64(n)) & low32;
      bound[i] = Rules::bound(n);
      one[i] = (0 - n) % n;  // 2^64 mod n
    }
    n_ = Ops::load(moduli);
    n_hi_ = Ops::load(n_hi.data());
    neg_inv_ = Ops::load(neg_inv.data());
    bound_ = Ops::load(bound.data());
    one_ = Ops::load(one.data());
    // R^2 mod n, the Montgomery form of 2^64, from that of 1 by eight
    // doublings (2^8) and three squarings: four lanes' worth of vector
    // work, where a 128-bit remainder a lane costs a division each.
    Value x = one_;
    for (int i = 0; i < 8; ++i) x = add(x, x);
    for (int i = 0; i < 3; ++i) x = sqr(x);
    r2_ = x;
  }

  // Plain residues in [0, n) -> Montgomery form.
  FACTORS_FORCE_INLINE Value to(const Value& a) const { return mul(a, r2_); }
  // Montgomery form -> plain residues in [0, n).
  FACTORS_FORCE_INLINE Value from(const Value& a) const {
    return Rules::template canonical<Ops>(redc(a, Ops::zero(), Ops::zero()), n_);
  }

  FACTORS_FORCE_INLINE Value mul(const Value& a, const Value& b) const {
    // a b = p00 + (p01 + p10) 2^32 + p11 2^64, 32-bit halves a = a0 + a1 2^32;
    // a1, b1 < 2^31, so p01 + p10 < 2^64.
    const Value a1 = Ops::template srli<32>(a);
    const Value b1 = Ops::template srli<32>(b);
    const Value p00 = Ops::mul32(a, b);
    const Value mid = Ops::add(Ops::mul32(a, b1), Ops::mul32(a1, b));
    return redc(p00, mid, Ops::mul32(a1, b1));
  }
  FACTORS_FORCE_INLINE Value sqr(const Value& a) const {
    const Value a1 = Ops::template srli<32>(a);
    const Value p01 = Ops::mul32(a, a1);
    return redc(Ops::mul32(a, a), Ops::add(p01, p01), Ops::mul32(a1, a1));
  }
  FACTORS_FORCE_INLINE Value add(const Value& a, const Value& b) const {
    return Rules::template add<Ops>(a, b, n_, bound_);
  }
  FACTORS_FORCE_INLINE Value sub(const Value& a, const Value& b) const {
    return Rules::template sub<Ops>(a, b, n_, bound_);
  }
  FACTORS_FORCE_INLINE static Value select(Mask m, const Value& a, const Value& b) {
    return Ops::blend(m, b, a);
  }
  FACTORS_FORCE_INLINE static Value select_bit(const Value& bits, int k, const Value& a,
                                               const Value& b) {
    return Ops::select_bit(bits, k, a, b);
  }
  FACTORS_FORCE_INLINE Mask equal(const Value& a, const Value& b) const {
    return Rules::template equal<Ops>(a, b, n_);
  }
  FACTORS_FORCE_INLINE static Mask bit(const Value& a, int k) { return Ops::bit(a, k); }
  Value zero() const { return Ops::zero(); }
  Value one() const { return one_; }

 private:
  static constexpr u64 low32 = 0xFFFFFFFF;

  // t R^-1 mod n for t = p00 + mid 2^32 + p11 2^64 < n R (p00, mid < 2^64,
  // p11 < 2^62): two rounds of word-by-word REDC, each adding q n with q
  // 32 bits wide so that the low word vanishes, then dropping it. Every
  // sum below stays under 2^64: (x mod 2^32) + q n0 <= 2^64 - 2^32, and
  // q n1 < 2^63 since n < 2^63. The result, (t + Q n) / R with Q < R, is
  // below t / R + n: in [0, 2n) for lazy residues, in [0, 1.5 n) for
  // strict ones, which one subtraction brings into [0, n).
  FACTORS_FORCE_INLINE Value redc(const Value& p00, const Value& mid, const Value& p11) const {
    const Value mask = Ops::set1(low32);
    // t = t0 + w1 2^32 + hi 2^64, t0 < 2^32, w1 < 2^33, hi < 2^63.
    const Value w1 = Ops::add(Ops::template srli<32>(p00), Ops::and_(mid, mask));
    const Value hi = Ops::add(p11, Ops::template srli<32>(mid));
    // The low half of p00 is t0's; mul32 reads only that.
    const Value q0 = Ops::mul32(p00, neg_inv_);
    const Value c0 = Ops::template srli<32>(Ops::add(Ops::and_(p00, mask), Ops::mul32(q0, n_)));
    // (t + q0 n) / 2^32 = w + hi 2^32, w < 2^64.
    const Value w = Ops::add(Ops::add(w1, c0), Ops::mul32(q0, n_hi_));
    const Value q1 = Ops::mul32(w, neg_inv_);
    const Value c1 = Ops::template srli<32>(Ops::add(Ops::and_(w, mask), Ops::mul32(q1, n_)));
    const Value r = Ops::add(Ops::add(hi, Ops::template srli<32>(w)),
                             Ops::add(c1, Ops::mul32(q1, n_hi_)));
    if constexpr (lazy) return r;
    // r < 1.5 n: r - n wraps past 2^63 exactly when r < n.
    return Ops::mod_sub(r, n_, n_);
  }

  Value n_, n_hi_, neg_inv_, bound_, one_, r2_;
};

FACTORS_LEVEL_END
}  // namespace factors
