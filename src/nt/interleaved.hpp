// Interleaved<M, N>: N moduli in scalar registers, each lane a one-modulus
// Montgomery arithmetic M. The lanes' steps are independent, so the
// multiplier starts one while others wait out its latency: the batch path
// of processors without AVX-512 IFMA.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "level.hpp"
#include "nt/lanes.hpp"
#include "nt/montgomery.hpp"

namespace factors {
FACTORS_LEVEL_BEGIN

template <class M, std::size_t N>
class Interleaved {
 public:
  static constexpr std::size_t width = N;
  using Value = std::array<u64, N>;
  using Mask = unsigned;

  explicit Interleaved(const u64* moduli) : m_(make(moduli, std::make_index_sequence<N>())) {}

  static Value load(const u64* p) {
    Value v;
    for (std::size_t i = 0; i < N; ++i) v[i] = p[i];
    return v;
  }
  static void store(u64* p, const Value& v) {
    for (std::size_t i = 0; i < N; ++i) p[i] = v[i];
  }

  Value to(const Value& a) const { return each([&](std::size_t i) { return m_[i].to(a[i]); }); }
  Value from(const Value& a) const {
    return each([&](std::size_t i) { return m_[i].from(a[i]); });
  }
  Value mul(const Value& a, const Value& b) const {
    return each([&](std::size_t i) { return m_[i].mul(a[i], b[i]); });
  }
  Value sqr(const Value& a) const { return mul(a, a); }
  Value add(const Value& a, const Value& b) const {
    return each([&](std::size_t i) { return m_[i].add(a[i], b[i]); });
  }
  Value sub(const Value& a, const Value& b) const {
    return each([&](std::size_t i) { return m_[i].sub(a[i], b[i]); });
  }
  static Value select(Mask mask, const Value& a, const Value& b) {
    return each([&](std::size_t i) { return (mask >> i) & 1 ? a[i] : b[i]; });
  }
  Mask equal(const Value& a, const Value& b) const {
    Mask mask = 0;
    for (std::size_t i = 0; i < N; ++i) mask |= m_[i].equal(a[i], b[i]) << i;
    return mask;
  }
  Value zero() const { return Value{}; }
  Value one() const { return each([&](std::size_t i) { return m_[i].one(); }); }

 private:
  template <std::size_t... i>
  static std::array<M, N> make(const u64* moduli, std::index_sequence<i...>) {
    return {M(moduli[i])...};
  }

  template <class F>
  [[gnu::always_inline]] static Value each(F&& f) {
    Value r;
    for (std::size_t i = 0; i < N; ++i) r[i] = f(i);
    return r;
  }

  std::array<M, N> m_;
};

FACTORS_LEVEL_END
}  // namespace factors
