// Fma<Ops>: modular arithmetic on four moduli below 2^50 at once, one per
// double of a 256-bit vector, with fused multiply-adds (Ops:
// nt/fma_ops.hpp's back ends). Hot: mul().
//
// Residues are integers in (-n, n), held exactly, with no Montgomery form:
// to() and from() only move between that range and [0, n). A product
// a b, |a|, |b| < n, is h + l with h = fl(a b) and l = a b - h exact (a
// fused multiply-subtract); q = a b / n rounded to the nearest integer, up
// to a relative error of 2^-52 from h and fl(1/n), is off from the true
// quotient by less than 3/4, since |a b / n| < n < 2^50; so
// r = (h - q n) + l lies in (-n, n). h - q n is below 2^53 in magnitude
// and an integer, so the fused multiply-add that forms it is exact, as is
// adding l. Sums and differences, in (-2n, 2n), come back by the same
// rounded quotient, now in {-2, ..., 2}.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "level.hpp"
#include "nt/force_inline.hpp"
#include "nt/assert.hpp"
#include "nt/fma_ops.hpp"
#include "nt/lanes.hpp"
#include "nt/montgomery.hpp"

namespace factors {
FACTORS_LEVEL_BEGIN

template <class Ops>
class Fma {
 public:
  static constexpr std::size_t width = 4;
  using Value = typename Ops::Vec;
  using Mask = unsigned;

  static Value load(const u64* p) { return Ops::load(p); }
  static void store(u64* p, const Value& v) { Ops::store(p, v); }

  explicit Fma(const u64* moduli) {
    // Exact: every integer below 2^53 is a double.
    std::array<double, width> n{}, inverse{};
    for (std::size_t i = 0; i < width; ++i) {
      FACTORS_ASSERT(moduli[i] > 1 && moduli[i] < (u64{1} << 50));
      n[i] = static_cast<double>(moduli[i]);
      inverse[i] = 1.0 / n[i];
    }
    n_ = Ops::load(n.data());
    inverse_ = Ops::load(inverse.data());
    shift_ = Ops::set1(detail::round_shift);
  }

  // Residues in [0, n) are already in range.
  FACTORS_FORCE_INLINE Value to(const Value& a) const { return a; }
  FACTORS_FORCE_INLINE Value from(const Value& a) const { return Ops::add_if_negative(a, n_); }

  FACTORS_FORCE_INLINE Value mul(const Value& a, const Value& b) const {
    const Value h = Ops::mul(a, b);
    const Value l = Ops::fmsub(a, b, h);
    return Ops::add(Ops::fnmadd(quotient(h), n_, h), l);
  }
  FACTORS_FORCE_INLINE Value sqr(const Value& a) const { return mul(a, a); }
  FACTORS_FORCE_INLINE Value add(const Value& a, const Value& b) const {
    return reduce(Ops::add(a, b));
  }
  FACTORS_FORCE_INLINE Value sub(const Value& a, const Value& b) const {
    return reduce(Ops::sub(a, b));
  }
  FACTORS_FORCE_INLINE static Value select(Mask m, const Value& a, const Value& b) {
    return Ops::blend(m, b, a);
  }
  FACTORS_FORCE_INLINE Mask equal(const Value& a, const Value& b) const {
    return Ops::cmpeq(from(a), from(b));
  }
  FACTORS_FORCE_INLINE static Mask bit(const Value& a, int b) { return Ops::bit(a, b); }
  Value zero() const { return Ops::zero(); }
  Value one() const { return Ops::set1(1.0); }

 private:
  // x / n rounded to the nearest integer, for |x / n| < 2^50: adding the
  // shift leaves no fraction bits.
  FACTORS_FORCE_INLINE Value quotient(const Value& x) const {
    return Ops::sub(Ops::fmadd(x, inverse_, shift_), shift_);
  }
  // |x| < 2n -> (-n, n).
  FACTORS_FORCE_INLINE Value reduce(const Value& x) const {
    return Ops::fnmadd(quotient(x), n_, x);
  }

  Value n_, inverse_, shift_;
};

FACTORS_LEVEL_END
}  // namespace factors
