// Small integer helpers shared by the number-theory core.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <utility>

#include "level.hpp"

namespace factors {
FACTORS_LEVEL_BEGIN

// gcd(a, b) by Stein's binary method.
inline std::uint64_t gcd(std::uint64_t a, std::uint64_t b) {
  if (a == 0) return b;
  if (b == 0) return a;
  const int shift = std::countr_zero(a | b);
  a >>= std::countr_zero(a);
  while (b != 0) {
    b >>= std::countr_zero(b);
    if (a > b) std::swap(a, b);
    b -= a;
  }
  return a << shift;
}

// floor(sqrt(n)), exact for every 64-bit n.
inline std::uint64_t isqrt(std::uint64_t n) {
  // The double estimate is within one of the root; fix it up exactly.
  auto r = static_cast<std::uint64_t>(std::sqrt(static_cast<double>(n)));
  if (r > 0xFFFFFFFFu) r = 0xFFFFFFFFu;
  while (r * r > n) --r;
  while (r < 0xFFFFFFFFu && (r + 1) * (r + 1) <= n) ++r;
  return r;
}

// floor(cbrt(n)) for any 64-bit n.
inline std::uint64_t icbrt(std::uint64_t n) {
  // The largest cube below 2^64 is 2642245^3; the double estimate is within
  // one of the root.
  constexpr std::uint64_t max_root = 2642245;
  auto r = static_cast<std::uint64_t>(std::cbrt(static_cast<double>(n)));
  if (r > max_root) r = max_root;
  while (r * r * r > n) --r;
  while (r < max_root && (r + 1) * (r + 1) * (r + 1) <= n) ++r;
  return r;
}

FACTORS_LEVEL_END
}  // namespace factors
