// FmaEmulated: the back end of Fma (nt/fma_ops.hpp) in plain C++ over four
// doubles, for tests on any processor.
#pragma once

#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "level.hpp"
#include "nt/fma_ops.hpp"

namespace factors {
// Runs each operation lane by lane in scalar C++: the arithmetic goes through map(), and std::fma
// gives the fused forms their single rounding. Integers enter and leave the lanes by way of
// round_shift's bit pattern, and bit() reads its integers through store(). No state is kept
// between calls.
FACTORS_LEVEL_BEGIN

struct FmaEmulated {
  using Vec = std::array<double, 4>;

  static Vec zero() { return Vec{}; }
  static Vec set1(double x) { return {x, x, x, x}; }
  static Vec load(const std::uint64_t* p) {
    Vec r;
    // The integer sum is already the bit pattern of round_shift + p[i], so the subtraction is
    // exact: 5 gives 0x4338000000000005, then 5.0. A negative integer in two's complement wraps to
    // a pattern below the constant and comes out negative.
    for (std::size_t i = 0; i < 4; ++i)
      r[i] = std::bit_cast<double>(p[i] + std::uint64_t{detail::round_shift_bits}) -
             detail::round_shift;
    return r;
  }
  static Vec load(const double* p) { return {p[0], p[1], p[2], p[3]}; }
  static void store(std::uint64_t* p, const Vec& a) {
    // The inverse of load(): -3.0 is stored as 2^64 - 3. A lane must hold an integer, since the
    // addition would round a fraction away.
    for (std::size_t i = 0; i < 4; ++i)
      p[i] = std::bit_cast<std::uint64_t>(a[i] + detail::round_shift) -
             std::uint64_t{detail::round_shift_bits};
  }

  static Vec add(const Vec& a, const Vec& b) {
    return map([](double x, double y) { return x + y; }, a, b);
  }
  static Vec sub(const Vec& a, const Vec& b) {
    return map([](double x, double y) { return x - y; }, a, b);
  }
  static Vec mul(const Vec& a, const Vec& b) {
    return map([](double x, double y) { return x * y; }, a, b);
  }
  static Vec fmadd(const Vec& a, const Vec& b, const Vec& c) {
    return map([](double x, double y, double z) { return std::fma(x, y, z); }, a, b, c);
  }
  static Vec fmsub(const Vec& a, const Vec& b, const Vec& c) {
    // Negating z is exact, so the result is still rounded once.
    return map([](double x, double y, double z) { return std::fma(x, y, -z); }, a, b, c);
  }
  static Vec fnmadd(const Vec& a, const Vec& b, const Vec& c) {
    return map([](double x, double y, double z) { return std::fma(-x, y, z); }, a, b, c);
  }
  // a + b in the lanes where a < 0, else a.
  static Vec add_if_negative(const Vec& a, const Vec& b) {
    return map([](double x, double y) { return x < 0 ? x + y : x; }, a, b);
  }
  static unsigned cmpeq(const Vec& a, const Vec& b) {
    unsigned m = 0;
    for (std::size_t i = 0; i < 4; ++i) m |= (a[i] == b[i] ? 1u : 0u) << i;
    return m;
  }
  // Lanes of b where m has the bit set, else lanes of a.
  static Vec blend(unsigned m, Vec a, const Vec& b) {
    for (std::size_t i = 0; i < 4; ++i)
      if ((m >> i) & 1) a[i] = b[i];
    return a;
  }
  static unsigned bit(const Vec& a, int b) {
    std::array<std::uint64_t, 4> w;
    store(w.data(), a);
    unsigned m = 0;
    // A negative lane is tested in two's complement: -1.0 has every bit set.
    for (std::size_t i = 0; i < 4; ++i) m |= static_cast<unsigned>((w[i] >> b) & 1) << i;
    return m;
  }

 private:
  template <class F, class... More>
  static Vec map(F f, Vec a, const More&... more) {
    // a is the function's own copy, so it can hold the results without touching the caller's
    // vector.
    for (std::size_t i = 0; i < 4; ++i) a[i] = f(a[i], more[i]...);
    return a;
  }
};

FACTORS_LEVEL_END
}  // namespace factors
