// Baillie-PSW: a strong probable-prime test to base 2 followed by Baillie's
// extra strong Lucas test (P = 3, 4, 5, ..., Q = 1). No composite below 2^64
// passes both: every base-2 strong pseudoprime below 2^64 (Feitsma and
// Gilchrist's list) has been checked against the Lucas test. Costs about three
// modular exponentiations for a prime, one for most composites.
#include "nt/primality.hpp"

#include <bit>
#include <cmath>

namespace factors {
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

bool strong_probable_prime_base2(const Montgomery64& m) {
  const u64 n = m.modulus();
  const int s = std::countr_zero(n - 1);
  const u64 d = (n - 1) >> s;
  const u64 minus_one = m.minus_one();
  // Left-to-right powering where multiplying by 2 is a modular doubling.
  u64 x = m.one();
  for (int bit = 63 - std::countl_zero(d); bit >= 0; --bit) {
    x = m.sqr(x);
    if ((d >> bit) & 1) x = m.add(x, x);
  }
  if (x == m.one() || x == minus_one) return true;
  for (int r = 1; r < s; ++r) {
    x = m.sqr(x);
    if (x == minus_one) return true;
    if (x == m.one()) return false;
  }
  return false;
}

bool extra_strong_lucas(const Montgomery64& m) {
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
  const u64 np1 = n + 1;
  const int s = std::countr_zero(np1);
  const u64 d = np1 >> s;

  const u64 two = m.add(m.one(), m.one());
  const u64 pm = m.to(p % n);
  // Lucas chain over the bits of d, keeping (V_k, V_{k+1}):
  // V_2k = V_k^2 - 2, V_2k+1 = V_k V_k+1 - P.
  u64 v = two;
  u64 w = pm;
  for (int bit = 63 - std::countl_zero(d); bit >= 0; --bit) {
    if ((d >> bit) & 1) {
      v = m.sub(m.mul(v, w), pm);
      w = m.sub(m.sqr(w), two);
    } else {
      w = m.sub(m.mul(v, w), pm);
      v = m.sub(m.sqr(v), two);
    }
  }
  // U_d = 0 exactly when 2 V_d+1 = P V_d, since D U_d = 2 V_d+1 - P V_d and
  // gcd(D, n) = 1.
  if (v == two || v == m.sub(0, two)) {
    if (m.add(w, w) == m.mul(pm, v)) return true;
  }
  for (int r = 0; r < s - 1; ++r) {
    if (v == 0) return true;
    v = m.sub(m.sqr(v), two);
  }
  return false;
}

}  // namespace

std::uint64_t isqrt(std::uint64_t n) {
  // The double estimate is within one of the root; fix it up exactly.
  auto r = static_cast<u64>(std::sqrt(static_cast<double>(n)));
  if (r > 0xFFFFFFFFu) r = 0xFFFFFFFFu;
  while (r * r > n) --r;
  while (r < 0xFFFFFFFFu && (r + 1) * (r + 1) <= n) ++r;
  return r;
}

bool is_prime_odd(const Montgomery64& m) {
  return strong_probable_prime_base2(m) && extra_strong_lucas(m);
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
  return is_prime_odd(Montgomery64(n));
}

}  // namespace factors
