// Ifma<Ops, digits, range>: Montgomery arithmetic on eight moduli at once, one
// per 64-bit lane of a 512-bit vector, with the 52-bit multiply-adds of
// AVX-512 IFMA (Ops: nt/ifma_ops.hpp's back ends). Hot: mul().
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "level.hpp"
#include "nt/force_inline.hpp"
#include "nt/assert.hpp"
#include "nt/lanes.hpp"
#include "nt/montgomery.hpp"
#include "nt/residues.hpp"

namespace factors {
FACTORS_LEVEL_BEGIN

// digits is the number of 52-bit digits of R: 1 (R = 2^52) for n < 2^50, so
// that 4n^2 < n R, or 2 (R = 2^104). range below_2_62: lazy residues in
// [0, 2n): a product of two is below n R, so REDC ends in [0, 2n) without
// a correction, and a sum of two must stay below 2^64, hence n < 2^62.
// below_2_63: residues in [0, n), and each product takes a correction.
// below_2_64: residues in [0, n) too, but a sum, and REDC's result for n
// near 2^64, may pass 2^64: the carry joins the comparison with n, at an
// instruction or two more an operation than below 2^63, where this range
// would otherwise run in scalar registers at a third of the speed. Sums and
// differences follow nt/residues.hpp.
template <class Ops, int digits, ModulusRange range>
class Ifma {
  using Rules = Residues<range>;
  static constexpr bool lazy = Rules::lazy;
  static constexpr bool wide = Rules::wide;
  static_assert(digits == 2 || range == ModulusRange::below_2_62, "one digit is for n < 2^50");

 public:
  static constexpr std::size_t width = 8;
  using Value = typename Ops::Vec;
  using Mask = unsigned;

  FACTORS_FORCE_INLINE static Value load(const u64* p) { return Ops::load(p); }
  FACTORS_FORCE_INLINE static void store(u64* p, const Value& v) { Ops::store(p, v); }

  explicit Ifma(const u64* moduli) {
    std::array<u64, width> lo{}, hi{}, bound{}, neg_inv{}, r2{}, one{};
    for (std::size_t i = 0; i < width; ++i) {
      const u64 n = moduli[i];
      FACTORS_ASSERT((n & 1) == 1 && n > 1);
      FACTORS_ASSERT(digits == 2 || n < (u64{1} << 50));
      FACTORS_ASSERT(wide || n < (lazy ? u64{1} << 62 : u64{1} << 63));
      lo[i] = n & low52;
      hi[i] = n >> 52;
      bound[i] = Rules::bound(n);
      // -n^-1 mod 2^52, so that t + m n is divisible by 2^52.
      neg_inv[i] = (0 - inverse_mod_2_64(n)) & low52;
      const u64 r = static_cast<u64>((u128{1} << (52 * digits)) % n);
      one[i] = r;
      r2[i] = static_cast<u64>(u128{r} * r % n);
    }
    n_ = Ops::load(moduli);
    n_lo_ = Ops::load(lo.data());
    n_hi_ = Ops::load(hi.data());
    bound_ = Ops::load(bound.data());
    neg_inv_ = Ops::load(neg_inv.data());
    r2_ = Ops::load(r2.data());
    one_ = Ops::load(one.data());
  }

  // Plain residues in [0, n) -> Montgomery form.
  FACTORS_FORCE_INLINE Value to(const Value& a) const { return mul(a, r2_); }
  // Montgomery form -> plain residues in [0, n).
  FACTORS_FORCE_INLINE Value from(const Value& a) const {
    return Rules::template canonical<Ops>(mul(a, Ops::set1(1)), n_);
  }

  FACTORS_FORCE_INLINE Value mul(const Value& a, const Value& b) const {
    return redc_product(a, b);
  }
  FACTORS_FORCE_INLINE Value sqr(const Value& a) const { return mul(a, a); }
  FACTORS_FORCE_INLINE Value add(const Value& a, const Value& b) const {
    return Rules::template add<Ops>(a, b, n_, bound_);
  }
  FACTORS_FORCE_INLINE Value sub(const Value& a, const Value& b) const {
    return Rules::template sub<Ops>(a, b, n_, bound_);
  }
  FACTORS_FORCE_INLINE static Value select(Mask m, const Value& a, const Value& b) {
    return Ops::blend(static_cast<typename Ops::Mask>(m), b, a);
  }
  FACTORS_FORCE_INLINE Mask equal(const Value& a, const Value& b) const {
    return Rules::template equal<Ops>(a, b, n_);
  }
  FACTORS_FORCE_INLINE static Mask bit(const Value& a, int b) {
    const Value one_bit = Ops::set1(u64{1} << b);
    return Ops::cmpeq(Ops::and_(a, one_bit), one_bit);
  }
  Value zero() const { return Ops::zero(); }
  Value one() const { return one_; }

 private:
  static constexpr u64 low52 = (u64{1} << 52) - 1;

  // a b R^-1 mod n for a b < n R: in [0, 2n) for lazy residues, in [0, n)
  // for the others.
  FACTORS_FORCE_INLINE Value redc_product(const Value& a, const Value& b) const {
    const Value zero = Ops::zero();
    if constexpr (digits == 1) {
      const Value lo = Ops::madd52lo(zero, a, b);
      const Value hi = Ops::madd52hi(zero, a, b);
      const Value m = Ops::madd52lo(zero, lo, neg_inv_);
      // lo + low52(m n) is 0 or exactly 2^52: its bit 52 is the carry.
      const Value carry = Ops::template srli<52>(Ops::madd52lo(lo, m, n_));
      return Ops::add(Ops::madd52hi(hi, m, n_), carry);
    } else {
      // a b = t0 + t1 B + t2 B^2 with B = 2^52; the high digits of a, b
      // and n have at most 12 bits, so several products fit one digit.
      const Value mask = Ops::set1(low52);
      const Value a0 = Ops::and_(a, mask), a1 = Ops::template srli<52>(a);
      const Value b0 = Ops::and_(b, mask), b1 = Ops::template srli<52>(b);
      const Value t0 = Ops::madd52lo(zero, a0, b0);
      Value t1 = Ops::madd52lo(Ops::madd52lo(Ops::madd52hi(zero, a0, b0), a0, b1), a1, b0);
      Value t2 = Ops::madd52lo(Ops::madd52hi(Ops::madd52hi(zero, a0, b1), a1, b0), a1, b1);
      // First digit of REDC: add m0 n, drop t0 (now 0 mod B).
      const Value m0 = Ops::madd52lo(zero, t0, neg_inv_);
      const Value c0 = Ops::template srli<52>(Ops::madd52lo(t0, m0, n_lo_));
      t1 = Ops::add(Ops::madd52lo(Ops::madd52hi(t1, m0, n_lo_), m0, n_hi_), c0);
      t2 = Ops::add(Ops::madd52hi(t2, m0, n_hi_), Ops::template srli<52>(t1));
      t1 = Ops::and_(t1, mask);
      // Second digit: the same on t1.
      const Value m1 = Ops::madd52lo(zero, t1, neg_inv_);
      const Value c1 = Ops::template srli<52>(Ops::madd52lo(t1, m1, n_lo_));
      t2 = Ops::add(Ops::madd52lo(Ops::madd52hi(t2, m1, n_lo_), m1, n_hi_), c1);
      const Value t3 = Ops::madd52hi(zero, m1, n_hi_);
      const Value r = Ops::add(t2, Ops::template slli<52>(t3));
      if constexpr (lazy) return r;
      if constexpr (wide) {
        // r = t2 + t3 2^52 < n + n^2 / R, which passes 2^64 only for n
        // within 2^24 of it: then the top digits' sum shows the carry.
        const Value top = Ops::add(Ops::template srli<52>(t2), t3);
        const auto over = static_cast<typename Ops::Mask>(
            ~Ops::cmplt(top, Ops::set1(u64{1} << 12)) | ~Ops::cmplt(r, n_));
        return Ops::blend(over, r, Ops::sub(r, n_));
      }
      return Ops::mod_sub(r, n_, n_);
    }
  }

  Value n_, n_lo_, n_hi_, bound_, neg_inv_, r2_, one_;
};

FACTORS_LEVEL_END
}  // namespace factors
