// The least prime factor of a 64-bit value, the answer plain trial division
// from 2 would give, found without its up to 2^63 steps.
//
// Algorithm:
//  (1) 0 and even values: 2.
//  (2) Trial division by small odd primes, a multiplication by the inverse
//      each: values below small_bound^2 = 2^22 are settled by the primes
//      below small_bound; larger ones are tested against the primes below
//      trial_bound, and the first that divides is the answer.
//  (3) Otherwise every prime factor exceeds trial_bound, so a value (or a
//      cofactor from (4)) below trial_bound^2 is prime. Baillie-PSW decides
//      whether a larger one is prime; a perfect square recurses on its
//      root, since the splitting methods can cycle on squares.
//  (4) A composite is split into a * b: by Pollard-Brent below 2^30, where
//      its few hundred steps beat a curve, and by ECM above (stage 1 on
//      eight curves at once where the target has AVX-512 IFMA). Its least
//      prime factor is the smaller of the least prime factors of a and b,
//      each found by (3) and (4) again. At most six prime factors above
//      trial_bound fit in 64 bits, so the recursion stays shallow.
#include "nt/smallest_factor.hpp"

#include <algorithm>

#include "nt/arith.hpp"
#include "nt/assert.hpp"
#include "nt/ecm.hpp"
#include "nt/montgomery.hpp"
#include "nt/primality.hpp"
#include "nt/rho.hpp"
#include "nt/trial.hpp"

namespace factors {
FACTORS_LEVEL_BEGIN
namespace {

// Where ECM overtakes Pollard-Brent on balanced semiprimes.
constexpr u64 ecm_threshold = u64{1} << 30;

// n > 1 odd, with no prime factor below trial_bound.
u64 smallest_large_factor(u64 n) {
  if (n < u64{trial_bound} * trial_bound) return n;
  if (is_prime_odd(n)) return n;
  const u64 root = isqrt(n);
  if (root * root == n) return smallest_large_factor(root);
  const u64 f =
      n < ecm_threshold ? pollard_brent(Montgomery64(n)) : ecm_factor(n);
  const u64 a = smallest_large_factor(f);
  const u64 b = smallest_large_factor(n / f);
  return std::min(a, b);
}

}  // namespace

std::uint64_t smallest_prime_factor(std::uint64_t n) {
  FACTORS_ASSERT(n != 1);
  if ((n & 1) == 0) return 2;
  const u64 t = trial_divide(n);
  if (t != 0) return t;
  return smallest_large_factor(n);
}

void least_prime_factors(std::span<const std::uint64_t> values,
                         std::span<std::uint64_t> out) {
  FACTORS_ASSERT(values.size() == out.size());
  for (std::size_t i = 0; i < values.size(); ++i) out[i] = smallest_prime_factor(values[i]);
}

FACTORS_LEVEL_END
}  // namespace factors
