// Mul32Emulated: the back end of Mul32 (nt/mul32_ops.hpp) in plain C++,
// four lanes, bit-identical to the native one, for tests on any processor.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "level.hpp"
#include "nt/mul32_ops.hpp"

namespace factors {
FACTORS_LEVEL_BEGIN

struct Mul32Emulated {
  static constexpr std::size_t width = 4;
  using Vec = std::array<std::uint64_t, 4>;

  static Vec zero() { return Vec{}; }
  static Vec set1(std::uint64_t x) { return {x, x, x, x}; }
  // p needs no alignment.
  static Vec load(const std::uint64_t* p) { return {p[0], p[1], p[2], p[3]}; }
  static void store(std::uint64_t* p, const Vec& a) {
    for (std::size_t i = 0; i < 4; ++i) p[i] = a[i];
  }

  static Vec add(const Vec& a, const Vec& b) {
    return map([](std::uint64_t x, std::uint64_t y) { return x + y; }, a, b);
  }
  static Vec sub(const Vec& a, const Vec& b) {
    return map([](std::uint64_t x, std::uint64_t y) { return x - y; }, a, b);
  }
  static Vec and_(const Vec& a, const Vec& b) {
    return map([](std::uint64_t x, std::uint64_t y) { return x & y; }, a, b);
  }
  template <unsigned bits>
  static Vec srli(const Vec& a) {
    static_assert(bits < 64);
    return map([](std::uint64_t x) { return x >> bits; }, a);
  }
  static Vec mul32(const Vec& a, const Vec& b) {
    return map([](std::uint64_t x, std::uint64_t y) { return (x & low32) * (y & low32); }, a, b);
  }

  static Vec mod_sub(const Vec& a, const Vec& b, const Vec& m) {
    const Vec d = sub(a, b);
    return if_negative(d, add(d, m), d);
  }
  static Vec if_negative(const Vec& s, const Vec& a, const Vec& b) {
    Vec r;
    for (std::size_t i = 0; i < 4; ++i) r[i] = (s[i] >> 63) != 0 ? a[i] : b[i];
    return r;
  }
  static Vec select_bit(const Vec& s, int k, const Vec& a, const Vec& b) {
    Vec r;
    for (std::size_t i = 0; i < 4; ++i) r[i] = ((s[i] >> k) & 1) != 0 ? a[i] : b[i];
    return r;
  }
  static unsigned cmpeq(const Vec& a, const Vec& b) {
    unsigned m = 0;
    for (std::size_t i = 0; i < 4; ++i) m |= (a[i] == b[i] ? 1u : 0u) << i;
    return m;
  }
  static Vec blend(unsigned m, Vec a, const Vec& b) {
    for (std::size_t i = 0; i < 4; ++i)
      if ((m >> i) & 1) a[i] = b[i];
    return a;
  }
  static unsigned bit(const Vec& a, int k) {
    unsigned m = 0;
    for (std::size_t i = 0; i < 4; ++i) m |= static_cast<unsigned>((a[i] >> k) & 1) << i;
    return m;
  }

 private:
  static constexpr std::uint64_t low32 = 0xFFFFFFFF;

  template <class F, class... More>
  static Vec map(F f, Vec a, const More&... more) {
    for (std::size_t i = 0; i < 4; ++i) a[i] = f(a[i], more[i]...);
    return a;
  }
};

FACTORS_LEVEL_END
}  // namespace factors
