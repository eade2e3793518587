// Baillie-PSW: a strong probable-prime test to base 2 and Baillie's
// extra strong Lucas test (P = 3, 4, 5, ..., Q = 1). No composite below 2^64
// passes both: every base-2 strong pseudoprime below 2^64 (Feitsma and
// Gilchrist's list) has been checked against the Lucas test. The two run
// interleaved: about 1.5 exponentiations of latency for any n.
#include "nt/primality.hpp"

#include <algorithm>
#include <bit>
#include <cmath>

#include "nt/arith.hpp"
#include "nt/montgomery.hpp"

namespace factors {
FACTORS_LEVEL_BEGIN
namespace {

// Jacobi symbol (a/n) for odd n > 0.
int jacobi(u64 a, u64 n) {
  int t = 1;
  a %= n;
  while (a != 0) {
    const int z = std::countr_zero(a);
    a >>= z;
    // (2/n) = -1 when n = 3, 5 (mod 8).
    if ((z & 1) != 0 && ((n & 7) == 3 || (n & 7) == 5)) t = -t;
    // Quadratic reciprocity: sign flips when both are 3 (mod 4).
    if ((a & 3) == 3 && (n & 3) == 3) t = -t;
    const u64 r = n % a;
    n = a;
    a = r;
  }
  return n == 1 ? t : 0;
}

// a when mask is all ones, b when it is zero.
u64 select(u64 mask, u64 a, u64 b) { return (a & mask) | (b & ~mask); }

u64 bit_mask(u64 value, int bit) { return 0 - ((value >> bit) & 1); }

// Both tests of Baillie-PSW for an odd n >= 2^20. The base-2 powering and
// the Lucas chain are independent, so they run in one loop and overlap
// their multiplications; each step is branch-free, since the bits of n
// would mispredict half the time.
template <class M>
bool baillie_psw(const M& m) {
  const u64 n = m.modulus();
  // A square n makes (D/n) never -1; squares are composite anyway.
  const u64 root = isqrt(n);
  if (root * root == n) return false;
  // 2^64 - 1 = 3 * 5 * 17 * ... is composite, and n + 1 would wrap below.
  if (n == ~u64{0}) return false;

  // Baillie's parameters: the least P >= 3 with (P^2 - 4 / n) = -1. For a
  // non-square n that P is small, far below sqrt(n) for n >= 2^20, so a zero
  // symbol means a proper common factor.
  u64 p = 3;
  for (;; ++p) {
    const int j = jacobi(p * p - 4, n);
    if (j == -1) break;
    if (j == 0) return false;
  }

  // Strong test: 2^d with n - 1 = d 2^s, left to right, where multiplying
  // by the base is a doubling.
  const int s = std::countr_zero(n - 1);
  const u64 d = (n - 1) >> s;
  const int d_bits = static_cast<int>(std::bit_width(d));
  // Lucas: V_e with n + 1 = e 2^t, from the pair (V_k, V_k+1) by
  // V_2k = V_k^2 - 2, V_2k+1 = V_k V_k+1 - P. The pair is kept unordered as
  // (sq, pr), the square-derived and the product-derived term: which one
  // is V_k follows from the last bit, so only the term to square is
  // selected and the product never waits for a select.
  const int t = std::countr_zero(n + 1);
  const u64 e = (n + 1) >> t;
  const int e_bits = static_cast<int>(std::bit_width(e));

  const u64 one = m.one();
  const u64 minus_one = m.minus_one();
  const u64 two = m.add(one, one);
  const u64 pm = m.to(p % n);
  u64 x = one;
  u64 sq = two;  // V_0
  u64 pr = pm;   // V_1
  u64 last = 0;  // mask of the previous Lucas bit; (V_0, V_1) is "bit 0"
  // In this loop, corrections as selects measured faster than the masked
  // ones of the Montgomery class (which suit ECM better), with GCC 12.
  auto sub = [n](u64 a, u64 b) {
    const u64 diff = a - b;
    return a < b ? diff + n : diff;
  };
  for (int bit = std::max(d_bits, e_bits) - 1; bit >= 0; --bit) {
    if (bit < d_bits) {
      x = m.sqr(x);
      const u64 addend = x & bit_mask(d, bit);
      x = x >= n - addend ? x - (n - addend) : x + addend;
    }
    if (bit < e_bits) {
      // Bit clear: square V_k; set: square V_k+1. V_k is sq after a clear
      // bit and pr after a set one, so the choice flips with the bit.
      const u64 mask = bit_mask(e, bit);
      const u64 base = select(mask ^ last, pr, sq);
      pr = sub(m.mul(sq, pr), pm);
      sq = sub(m.sqr(base), two);
      last = mask;
    }
  }
  // Bit clear: (V_k, V_k+1) = (sq, pr); set: (pr, sq).
  u64 v = select(last, pr, sq);
  const u64 w = select(last, sq, pr);

  bool strong = x == one || x == minus_one;
  for (int r = 1; r < s && !strong; ++r) {
    x = m.sqr(x);
    if (x == one) return false;
    strong = x == minus_one;
  }
  if (!strong) return false;

  // U_e = 0 exactly when 2 V_e+1 = P V_e, since D U_e = 2 V_e+1 - P V_e and
  // gcd(D, n) = 1.
  if ((v == two || v == m.sub(0, two)) && m.add(w, w) == m.mul(pm, v))
    return true;
  for (int r = 0; r < t - 1; ++r) {
    if (v == 0) return true;
    v = m.sub(m.sqr(v), two);
  }
  return false;
}

}  // namespace

bool is_prime_odd(std::uint64_t n) {
  return n < (u64{1} << 63) ? baillie_psw(Montgomery63(n))
                            : baillie_psw(Montgomery64(n));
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
