// Pollard's rho with Brent's cycle detection (Brent 1980). The differences
// are multiplied together and one gcd is taken per batch, so the cost is
// about two Montgomery multiplications per step.
#include "nt/rho.hpp"

#include "nt/arith.hpp"

#include <algorithm>
#include <bit>

namespace factors {
FACTORS_LEVEL_BEGIN

std::uint64_t pollard_brent(const Montgomery64& m) {
  const u64 n = m.modulus();
  // Steps between gcds: large enough to amortise the gcd, small enough that
  // backtracking after an overshoot stays cheap.
  constexpr u64 batch = 128;
  for (u64 c = 1;; ++c) {
    const u64 cm = m.to(c % n);
    auto step = [&](u64 v) { return m.add(m.sqr(v), cm); };
    u64 y = m.to(2 % n);
    u64 x = y;
    u64 saved = y;
    u64 q = m.one();
    u64 g = 1;
    for (u64 r = 1; g == 1; r *= 2) {
      x = y;
      for (u64 i = 0; i < r; ++i) y = step(y);
      for (u64 k = 0; k < r && g == 1; k += batch) {
        saved = y;
        const u64 steps = std::min(batch, r - k);
        for (u64 i = 0; i < steps; ++i) {
          y = step(y);
          q = m.mul(q, m.sub(x, y));
        }
        g = gcd(q, n);
      }
    }
    if (g == n) {
      // The batch overshot (or the product hit 0): redo it one step at a
      // time from its start.
      do {
        saved = step(saved);
        g = gcd(m.sub(x, saved), n);
      } while (g == 1);
    }
    if (g != n) return g;
  }
}

FACTORS_LEVEL_END
}  // namespace factors
