// is_prime() for one value: trial division below 2^20, Baillie-PSW above.
#include "nt/primality.hpp"

#include "nt/arith.hpp"
#include "nt/bpsw.hpp"
#include "nt/montgomery.hpp"

namespace factors {
FACTORS_LEVEL_BEGIN

bool is_prime_odd(std::uint64_t n) {
  // A square n makes (D/n) never -1; squares are composite anyway.
  const u64 root = isqrt(n);
  if (root * root == n) return false;
  // 2^64 - 1 = 3 * 5 * 17 * ... is composite, and n + 1 would wrap.
  if (n == ~u64{0}) return false;
  return n < (u64{1} << 63) ? baillie_psw(Montgomery63(n), &n) != 0
                            : baillie_psw(Montgomery64(n), &n) != 0;
}

bool is_prime(std::uint64_t n) {
  if (n < 4) return n >= 2;
  if ((n & 1) == 0) return false;
  // Below 2^20 trial division is cheap, and the Lucas step needs n large.
  if (n < (u64{1} << 20)) {
    for (u64 q = 3; q * q <= n; q += 2)
      if (n % q == 0) return false;
    return true;
  }
  return is_prime_odd(n);
}

FACTORS_LEVEL_END
}  // namespace factors
