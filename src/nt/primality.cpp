// is_prime() for one value: trial division first, then Baillie-PSW.
#include "nt/primality.hpp"

#include "nt/arith.hpp"
#include "nt/bpsw.hpp"
#include "nt/montgomery.hpp"
#include "nt/plan.hpp"
#include "nt/trial.hpp"

namespace factors {
FACTORS_LEVEL_BEGIN

bool is_prime_odd(std::uint64_t n) {
  // A square n makes (D/n) never -1; squares are composite anyway.
  const u64 root = isqrt(n);
  if (root * root == n) return false;
  // 2^64 - 1 = 3 * 5 * 17 * ... is composite, and n + 1 would wrap.
  if (n == ~u64{0}) return false;
  // The one-lane arithmetics of the classes from 2^62 (nt/plan.hpp), the
  // strict one below 2^63 for any n there.
  return n < (u64{1} << 63) ? baillie_psw(Scalar<ModulusClass::below_2_63>(n), &n) != 0
                            : baillie_psw(Scalar<ModulusClass::below_2_64>(n), &n) != 0;
}

bool is_prime(std::uint64_t n) {
  if (n < 4) return n >= 2;
  if ((n & 1) == 0) return false;
  // Trial division settles every value below small_bound^2 and the many
  // composites with a prime factor below trial_bound, at a fraction of the
  // test's cost.
  const u64 t = trial_divide(n);
  if (t != 0) return t == n;
  return is_prime_odd(n);
}

FACTORS_LEVEL_END
}  // namespace factors
