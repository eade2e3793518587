// Pollard's rho with Brent's cycle detection (Brent 1980). The differences
// are multiplied together and one gcd is taken per batch, so the cost is
// about two Montgomery multiplications per step.
#include "nt/rho.hpp"

#include "nt/arith.hpp"
#include "nt/plan.hpp"

#include <algorithm>
#include <bit>

namespace factors {
FACTORS_LEVEL_BEGIN
namespace {

// The walk x -> x^2 + c from x = 2 for at most `budget` steps (all of them
// counted against it): a factor of n above 1 (n itself when the walk closed
// on every prime at once), or 1 when the budget ran out first.
u64 walk(const Montgomery64& m, u64 c, u64& budget) {
  const u64 n = m.modulus();
  constexpr u64 batch = rho_gcd_steps;  // plan.hpp
  const u64 cm = m.to(c % n);
  auto step = [&](u64 v) { return m.add(m.sqr(v), cm); };
  u64 y = m.to(2 % n);
  u64 x = y;
  u64 saved = y;
  u64 q = m.one();
  u64 g = 1;
  for (u64 r = 1; g == 1; r *= 2) {
    if (budget < 2 * r) return 1;
    budget -= 2 * r;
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
  return g;
}

}  // namespace

std::uint64_t pollard_brent(const Montgomery64& m) {
  for (u64 c = 1;; ++c) {
    u64 budget = ~u64{0};
    const u64 g = walk(m, c, budget);
    if (g != m.modulus()) return g;
  }
}

std::uint64_t pollard_brent_within(const Montgomery64& m, std::uint64_t max_steps) {
  u64 budget = max_steps;
  for (u64 c = 1;; ++c) {
    const u64 g = walk(m, c, budget);
    if (g == 1) return 0;
    if (g != m.modulus()) return g;
  }
}

FACTORS_LEVEL_END
}  // namespace factors
