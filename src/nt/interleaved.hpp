// Interleaved<M, N>: N copies of the lane arithmetic M side by side, each
// with moduli of its own, N * M::width lanes in all. Their steps are
// independent, so the multiplier starts one while others wait out its
// latency: with M one-lane Montgomery, the batch path of processors
// without AVX-512 IFMA; with M a vector arithmetic, two chains of vector
// multiplications where one would leave the units idle.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "level.hpp"
#include "nt/force_inline.hpp"
#include "nt/lanes.hpp"
#include "nt/montgomery.hpp"

namespace factors {
FACTORS_LEVEL_BEGIN

// Every operation is forced inline, the per-part lambdas too: left to
// itself, GCC kept some of them out of line, a call per part per product,
// wherever the engine's unit was small enough for its growth limits to
// bite.
template <LaneArithmetic M, std::size_t N>
class Interleaved {
  static constexpr std::size_t w = M::width;

 public:
  static constexpr std::size_t width = N * w;
  // A plain array: a vector type as a template argument loses its
  // alignment attribute.
  struct Value {
    typename M::Value part[N];
  };
  using Mask = unsigned;

  explicit Interleaved(const u64* moduli)
      : m_(make(moduli, std::make_index_sequence<N>())) {}

  FACTORS_FORCE_INLINE static Value load(const u64* p) {
    return each_static([&](std::size_t k) FACTORS_FORCE_INLINE_LAMBDA { return M::load(p + k * w); });
  }
  FACTORS_FORCE_INLINE static void store(u64* p, const Value& v) {
    for (std::size_t k = 0; k < N; ++k) M::store(p + k * w, v.part[k]);
  }

  FACTORS_FORCE_INLINE Value to(const Value& a) const {
    return each([&](std::size_t k) FACTORS_FORCE_INLINE_LAMBDA { return m_[k].to(a.part[k]); });
  }
  FACTORS_FORCE_INLINE Value from(const Value& a) const {
    return each([&](std::size_t k) FACTORS_FORCE_INLINE_LAMBDA { return m_[k].from(a.part[k]); });
  }
  FACTORS_FORCE_INLINE Value mul(const Value& a, const Value& b) const {
    return each([&](std::size_t k) FACTORS_FORCE_INLINE_LAMBDA { return m_[k].mul(a.part[k], b.part[k]); });
  }
  FACTORS_FORCE_INLINE Value sqr(const Value& a) const { return mul(a, a); }
  FACTORS_FORCE_INLINE Value add(const Value& a, const Value& b) const {
    return each([&](std::size_t k) FACTORS_FORCE_INLINE_LAMBDA { return m_[k].add(a.part[k], b.part[k]); });
  }
  FACTORS_FORCE_INLINE Value sub(const Value& a, const Value& b) const {
    return each([&](std::size_t k) FACTORS_FORCE_INLINE_LAMBDA { return m_[k].sub(a.part[k], b.part[k]); });
  }
  FACTORS_FORCE_INLINE static Value select(Mask mask, const Value& a, const Value& b) {
    return each_static([&](std::size_t k) FACTORS_FORCE_INLINE_LAMBDA {
      return M::select(part_mask(mask, k), a.part[k], b.part[k]);
    });
  }
  // Parts in scalar registers select without a branch: the bits of an
  // exponent are as good as random, and with several lanes under way a
  // mispredicted branch costs more than the work it skips (Baillie-PSW of
  // 62-bit primes on two to four lanes measured faster; one lane alone,
  // whose chains wait on their products, does better speculating).
  FACTORS_FORCE_INLINE static Value select_bit(const Value& bits, int b, const Value& x,
                                               const Value& y) {
    return each_static([&](std::size_t k) FACTORS_FORCE_INLINE_LAMBDA {
      return pick(bits.part[k], b, x.part[k], y.part[k]);
    });
  }
  FACTORS_FORCE_INLINE Mask equal(const Value& a, const Value& b) const {
    Mask mask = 0;
    for (std::size_t k = 0; k < N; ++k) mask |= m_[k].equal(a.part[k], b.part[k]) << (k * w);
    return mask;
  }
  FACTORS_FORCE_INLINE static Mask bit(const Value& a, int b) {
    Mask mask = 0;
    for (std::size_t k = 0; k < N; ++k) mask |= M::bit(a.part[k], b) << (k * w);
    return mask;
  }
  Value zero() const {
    return each([&](std::size_t k) FACTORS_FORCE_INLINE_LAMBDA { return m_[k].zero(); });
  }
  Value one() const {
    return each([&](std::size_t k) FACTORS_FORCE_INLINE_LAMBDA { return m_[k].one(); });
  }

 private:
  FACTORS_FORCE_INLINE static u64 pick(u64 bits, int b, u64 x, u64 y) {
    return y ^ ((x ^ y) & mask_if(((bits >> b) & 1) != 0));
  }
  template <class V>
  FACTORS_FORCE_INLINE static V pick(const V& bits, int b, const V& x, const V& y) {
    return factors::select_bit<M>(bits, b, x, y);
  }

  static Mask part_mask(Mask mask, std::size_t k) {
    return (mask >> (k * w)) & all_lanes<M>;
  }

  template <std::size_t... k>
  static std::array<M, N> make(const u64* moduli, std::index_sequence<k...>) {
    return {M(moduli + k * w)...};
  }

  template <class F>
  FACTORS_FORCE_INLINE static Value each_static(F&& f) {
    Value r;
    for (std::size_t k = 0; k < N; ++k) r.part[k] = f(k);
    return r;
  }
  template <class F>
  FACTORS_FORCE_INLINE Value each(F&& f) const {
    return each_static(f);
  }

  std::array<M, N> m_;
};

FACTORS_LEVEL_END
}  // namespace factors
