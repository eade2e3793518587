// IfmaEmulated: the back end of Ifma (nt/ifma_ops.hpp) in plain C++, eight
// lanes, bit-identical to the native one, for tests and fuzzing on any
// processor.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "level.hpp"
#include "nt/assert.hpp"
#include "nt/ifma_ops.hpp"

namespace factors {
FACTORS_LEVEL_BEGIN

// IfmaEmulated serves tests and fuzzing on any processor: its operations
// are left for the compiler to inline or not (forced inline, as the native
// ones are, each unit that ran the engine on it took minutes to compile).
struct IfmaEmulated {
  using Vec = std::array<std::uint64_t, 8>;
  using Mask = std::uint8_t;

  static Vec zero() { return Vec{}; }
  static Vec set1(std::uint64_t x) {
    Vec r;
    r.fill(x);
    return r;
  }
  // p needs no alignment.
  static Vec load(const std::uint64_t* p) {
    Vec r;
    for (std::size_t i = 0; i < r.size(); ++i) r[i] = p[i];
    return r;
  }
  static void store(std::uint64_t* p, Vec a) {
    for (std::size_t i = 0; i < a.size(); ++i) p[i] = a[i];
  }

  static Vec madd52lo(Vec a, Vec b, Vec c) {
    return map([](std::uint64_t x, std::uint64_t y, std::uint64_t z) {
      return x + (static_cast<std::uint64_t>(product52(y, z)) & low52);
    }, a, b, c);
  }
  static Vec madd52hi(Vec a, Vec b, Vec c) {
    // The product is below 2^104, so its bits from 52 up are 52 bits.
    return map([](std::uint64_t x, std::uint64_t y, std::uint64_t z) {
      return x + static_cast<std::uint64_t>(product52(y, z) >> 52);
    }, a, b, c);
  }

  static Vec add(Vec a, Vec b) {
    return map([](std::uint64_t x, std::uint64_t y) { return x + y; }, a, b);
  }
  static Vec sub(Vec a, Vec b) {
    return map([](std::uint64_t x, std::uint64_t y) { return x - y; }, a, b);
  }
  static Vec and_(Vec a, Vec b) {
    return map([](std::uint64_t x, std::uint64_t y) { return x & y; }, a, b);
  }
  static Vec or_(Vec a, Vec b) {
    return map([](std::uint64_t x, std::uint64_t y) { return x | y; }, a, b);
  }
  static Vec xor_(Vec a, Vec b) {
    return map([](std::uint64_t x, std::uint64_t y) { return x ^ y; }, a, b);
  }
  template <unsigned bits>
  static Vec srli(Vec a) {
    static_assert(bits < 64);
    return map([](std::uint64_t x) { return x >> bits; }, a);
  }
  template <unsigned bits>
  static Vec slli(Vec a) {
    static_assert(bits < 64);
    return map([](std::uint64_t x) { return x << bits; }, a);
  }
  static Vec min(Vec a, Vec b) {
    return map([](std::uint64_t x, std::uint64_t y) { return y < x ? y : x; }, a, b);
  }

  static Mask cmplt(Vec a, Vec b) {
    Mask m = 0;
    for (std::size_t i = 0; i < a.size(); ++i) m = static_cast<Mask>(m | (a[i] < b[i]) << i);
    return m;
  }
  static Mask cmpeq(Vec a, Vec b) {
    Mask m = 0;
    for (std::size_t i = 0; i < a.size(); ++i) m = static_cast<Mask>(m | (a[i] == b[i]) << i);
    return m;
  }
  // Lanes of b where m has the bit set, else lanes of a.
  static Vec blend(Mask m, Vec a, Vec b) {
    for (std::size_t i = 0; i < a.size(); ++i)
      if ((m >> i) & 1) a[i] = b[i];
    return a;
  }
  // By an unsigned minimum: a - b + m - m wraps to a huge value exactly
  // when a < b.
  static Vec mod_sub(Vec a, Vec b, Vec m) {
    const Vec d = add(sub(a, b), m);
    return min(d, sub(d, m));
  }
  static Vec mod_sub_wide(Vec a, Vec b, Vec m) {
    const Vec d = sub(a, b);
    return blend(cmplt(a, b), d, add(d, m));
  }

  static std::uint64_t lane(Vec a, int i) {
    FACTORS_ASSERT(i >= 0 && i < 8);
    return a[static_cast<std::size_t>(i)];
  }
  static Vec with_lane(Vec a, int i, std::uint64_t x) {
    FACTORS_ASSERT(i >= 0 && i < 8);
    a[static_cast<std::size_t>(i)] = x;
    return a;
  }

 private:
  static constexpr std::uint64_t low52 = (std::uint64_t{1} << 52) - 1;

  static unsigned __int128 product52(std::uint64_t b, std::uint64_t c) {
    return static_cast<unsigned __int128>(b & low52) * (c & low52);
  }
  // f applied to lane i of each operand, for each i.
  template <class F, class... More>
  static Vec map(F f, Vec a, More... more) {
    for (std::size_t i = 0; i < a.size(); ++i) a[i] = f(a[i], more[i]...);
    return a;
  }
};

FACTORS_LEVEL_END
}  // namespace factors
