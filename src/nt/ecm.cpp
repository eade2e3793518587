// ECM with x-only arithmetic on Montgomery curves By^2 = x^3 + Ax^2 + x.
// Stage 1 multiplies by lcm(1..B1) with a Montgomery ladder (hot: ten
// multiplications per bit), one curve at a time or eight at once in
// ecm_x8; stage 2 is a baby-step giant-step pass over the primes in
// (B1, B2].
#include "nt/ecm.hpp"

#include <array>
#include <bit>
#include <cstddef>
#include <tuple>
#include <utility>

#include "nt/arith.hpp"
#include "nt/ecm_plan.hpp"
#include "nt/ecm_x8.hpp"
#include "nt/montgomery.hpp"
#include "nt/rho.hpp"

namespace factors {
FACTORS_LEVEL_BEGIN
namespace {

using detail::EcmPlan;

struct Point {
  u64 x;
  u64 z;
};

// x-only arithmetic on one curve, given (A + 2) / 4 in Montgomery form.
template <class M>
class Curve {
 public:
  Curve() = default;
  Curve(const M& m, u64 a24) : m_(&m), a24_(a24) {}

  u64 a24() const { return a24_; }

  Point dbl(Point p) const {
    const M& m = *m_;
    const u64 s = m.sqr(m.add(p.x, p.z));
    const u64 d = m.sqr(m.sub(p.x, p.z));
    const u64 t = m.sub(s, d);  // 4xz
    return {m.mul(s, d), m.mul(t, m.add(d, m.mul(a24_, t)))};
  }

  // p + q from p - q.
  Point add(Point p, Point q, Point diff) const {
    const M& m = *m_;
    const u64 u = m.mul(m.sub(p.x, p.z), m.add(q.x, q.z));
    const u64 v = m.mul(m.add(p.x, p.z), m.sub(q.x, q.z));
    return {m.mul(diff.z, m.sqr(m.add(u, v))),
            m.mul(diff.x, m.sqr(m.sub(u, v)))};
  }

  // The same with p - q = (diff_x : 1), saving a multiplication.
  Point add_affine(Point p, Point q, u64 diff_x) const {
    const M& m = *m_;
    const u64 u = m.mul(m.sub(p.x, p.z), m.add(q.x, q.z));
    const u64 v = m.mul(m.add(p.x, p.z), m.sub(q.x, q.z));
    return {m.sqr(m.add(u, v)), m.mul(diff_x, m.sqr(m.sub(u, v)))};
  }

 private:
  const M* m_ = nullptr;
  u64 a24_ = 0;
};

// Swaps a and b when mask is all ones; leaves them when it is zero.
void conditional_swap(Point& a, Point& b, u64 mask) {
  const u64 dx = (a.x ^ b.x) & mask;
  const u64 dz = (a.z ^ b.z) & mask;
  a.x ^= dx, a.z ^= dz, b.x ^= dx, b.z ^= dz;
}

// A curve ready for stage 1: the curve and the x of its start point (z = 1).
template <class M>
struct Start {
  Curve<M> curve;
  u64 x0 = 0;
};

// k * (x0 : 1) on each of several curves at once. The ladder keeps
// (j P, (j+1) P), whose difference is always P; the swaps are branch-free
// because the bits of k follow no pattern the predictor could learn within
// one curve. A single curve's ladder waits on the latency of each
// multiplication; the steps of independent curves fill those waits.
template <class M, std::size_t L>
std::array<Point, L> multiply(const std::array<Start<M>, L>& starts, u64 one,
                              const EcmPlan& plan) {
  std::array<Point, L> r0, r1;
  for (std::size_t l = 0; l < L; ++l) {
    r0[l] = {starts[l].x0, one};
    r1[l] = starts[l].curve.dbl(r0[l]);
  }
  for (int i = plan.k_bits - 2; i >= 0; --i) {
    const u64 bit = (plan.k[static_cast<std::size_t>(i) / 64] >> (i % 64)) & 1;
    const u64 mask = 0 - bit;
    for (std::size_t l = 0; l < L; ++l) {
      conditional_swap(r0[l], r1[l], mask);
      r1[l] = starts[l].curve.add_affine(r0[l], r1[l], starts[l].x0);
      r0[l] = starts[l].curve.dbl(r0[l]);
      conditional_swap(r0[l], r1[l], mask);
    }
  }
  return r0;
}

struct InverseResult {
  u64 gcd;
  u64 inverse;  // valid when gcd == 1
};

// Extended Euclid on magnitudes: the Bezout coefficients of a alternate in
// sign, so only the sign of the last one needs tracking.
InverseResult inverse_mod(u64 a, u64 n) {
  u64 r0 = n, r1 = a, t0 = 0, t1 = 1;
  bool t1_negative = false;
  while (r1 != 0) {
    const u64 q = r0 / r1;
    const u64 r2 = r0 - q * r1;
    r0 = r1;
    r1 = r2;
    const u64 t2 = t0 + q * t1;
    t0 = t1;
    t1 = t2;
    t1_negative = !t1_negative;
  }
  return {r0, t1_negative ? t0 : n - t0};
}

// Stage 2 on q = k P: gcd(n, prod (x(m d q) - x(j q))) over the planned
// pairs, with every point brought to z = 1 by one shared inversion so that
// each pair costs a single multiplication. Returns 1 when nothing was found,
// n when the primes of n all fell out at once.
template <class M>
u64 stage2(const M& m, const Curve<M>& c, Point q, const EcmPlan& plan) {
  constexpr std::size_t max_points = 32 + 128;
  std::array<Point, max_points> pts{};
  const std::uint32_t babies = plan.baby_count;
  // Every baby j is prime to 6, as d is a multiple of 6: two chains,
  // j = 1, 7, 13, ... and j = 5, 11, 17, ..., by P(j + 6) = P(j) + 6Q with
  // difference P(j - 6), reach them all in a third of the odd steps.
  // P(-j) has the x of P(j), which starts both chains.
  std::array<Point, 128> chain{};  // chain[j]: j Q for j = +-1 (mod 6)
  const Point q2 = c.dbl(q);
  const Point q3 = c.add(q2, q, q);
  const Point q6 = c.dbl(q3);
  chain[1] = q;
  chain[5] = c.add(q3, q2, q);
  const std::uint32_t top = plan.d / 2 + 2;
  for (std::uint32_t j = 1; j + 6 <= top; j += 6) {
    chain[j + 6] = c.add(chain[j], q6, chain[j == 1 ? 5 : j - 6]);
    if (j + 10 <= top)
      chain[j + 10] = c.add(chain[j + 4], q6, chain[j == 1 ? 1 : j - 2]);
  }
  for (std::uint32_t i = 0; i < babies; ++i) pts[i] = chain[plan.babies[i]];
  // d Q as the sum of two chain points around d/2: d/2 = 0 (mod 6) takes
  // d/2 +- 1 (difference 2Q), d/2 = 3 (mod 6) takes d/2 +- 2 (4Q).
  const std::uint32_t half = plan.d / 2;
  const Point giant =
      half % 6 == 0 ? c.add(chain[half + 1], chain[half - 1], q2)
                    : c.add(chain[half + 2], chain[half - 2], c.dbl(q2));
  Point g = giant;
  Point g_next = c.dbl(giant);
  for (std::uint32_t k = 1; k <= plan.m_last; ++k) {
    pts[babies + k - 1] = g;
    const Point after = c.add(g_next, giant, g);
    g = g_next;
    g_next = after;
  }

  // Montgomery's batch inversion: prefix products, one inverse, and two
  // multiplications per point on the way back.
  const std::uint32_t count = babies + plan.m_last;
  std::array<u64, max_points> prefix{};
  u64 running = m.one();
  for (std::uint32_t i = 0; i < count; ++i) {
    running = m.mul(running, pts[i].z);
    prefix[i] = running;
  }
  const InverseResult inv = inverse_mod(m.from(running), m.modulus());
  if (inv.gcd != 1) return inv.gcd;
  u64 inverse = m.to(inv.inverse);
  std::array<u64, max_points> x{};
  for (std::uint32_t i = count; i-- > 1;) {
    x[i] = m.mul(pts[i].x, m.mul(inverse, prefix[i - 1]));
    inverse = m.mul(inverse, pts[i].z);
  }
  x[0] = m.mul(pts[0].x, inverse);

  // Two running products halve the dependency chain of the pair loop.
  std::array<u64, 129> row_products{};
  u64 acc[2] = {m.one(), m.one()};
  for (std::uint32_t k = 1; k <= plan.m_last; ++k) {
    const u64 xg = x[babies + k - 1];
    std::uint32_t bits = plan.masks[k];
    for (; bits != 0; bits &= bits - 1) {
      const u64 xb = x[static_cast<std::size_t>(std::countr_zero(bits))];
      acc[0] = m.mul(acc[0], m.sub(xg, xb));
      std::swap(acc[0], acc[1]);
    }
    row_products[k] = m.mul(acc[0], acc[1]);
  }
  const u64 n = m.modulus();
  const u64 found = gcd(row_products[plan.m_last], n);
  if (found != n) return found;
  // Every prime of n divides the product: the first row where one does
  // usually separates them.
  for (std::uint32_t k = 1; k <= plan.m_last; ++k) {
    const u64 f = gcd(row_products[k], n);
    if (f != 1) return f;
  }
  return found;
}

// Suyama's parametrisation for sigma >= 6: u = sigma^2 - 5, v = 4 sigma,
// start x0 = u^3 / v^3, (A + 2) / 4 = (v - u)^3 (3u + v) / (16 u^3 v). Its
// group orders are divisible by 12, which makes them likelier smooth. One
// inversion of den = 16 u^3 v^4 serves both denominators.
template <class M>
class Suyama {
 public:
  Suyama(const M& m, u64 sigma) : m_(&m) {
    const u64 s = m.to(sigma);
    u_ = m.sub(m.sqr(s), m.to(5));
    v_ = m.add(m.add(s, s), m.add(s, s));
    u3_ = m.mul(m.sqr(u_), u_);
    v3_ = m.mul(m.sqr(v_), v_);
    sixteen_u3_v_ = m.mul(m.mul(m.to(16), u3_), v_);
  }

  u64 denominator() const { return m_->mul(sixteen_u3_v_, v3_); }

  // The curve, given 1 / denominator() in Montgomery form.
  Start<M> start(u64 inverse) const {
    const M& m = *m_;
    const u64 v_minus_u = m.sub(v_, u_);
    const u64 a24 = m.mul(m.mul(m.mul(m.sqr(v_minus_u), v_minus_u),
                                m.add(m.add(u_, u_), m.add(u_, v_))),
                          m.mul(inverse, v3_));
    return {Curve<M>(m, a24), m.mul(u3_, m.mul(inverse, sixteen_u3_v_))};
  }

 private:
  const M* m_;
  u64 u_, v_, u3_, v3_, sixteen_u3_v_;
};

// Returns gcd(denominator, n), and the curve in start when that is 1.
template <class M>
u64 suyama_curve(const M& m, u64 sigma, Start<M>& start) {
  const Suyama<M> curve(m, sigma);
  const InverseResult inv =
      inverse_mod(m.from(curve.denominator()), m.modulus());
  if (inv.gcd != 1) return inv.gcd;
  start = curve.start(m.to(inv.inverse));
  return 1;
}

// Enough curves that a failure means bad luck beyond reason; the caller
// then falls back to Pollard-Brent so the result never depends on them.
constexpr u64 last_sigma = 400;

// A factor of n, or 0 when every curve (sigma from 6 below sigma_end)
// failed.
template <std::size_t L, class M>
u64 ecm_with(const M& m, const EcmPlan& plan, u64 sigma_begin = 6,
             u64 sigma_end = last_sigma) {
  const u64 n = m.modulus();
  for (u64 sigma = sigma_begin; sigma < sigma_end;) {
    std::array<Start<M>, L> starts;
    for (auto& start : starts) {
      // A denominator sharing all of n's primes only skips that sigma.
      u64 g;
      while ((g = suyama_curve(m, sigma++, start)) == n) {
      }
      if (g != 1) return g;
    }
    const std::array<Point, L> q = multiply(starts, m.one(), plan);
    for (std::size_t l = 0; l < L; ++l) {
      u64 g = gcd(q[l].z, n);
      if (g == 1) g = stage2(m, starts[l].curve, q[l], plan);
      if (g != 1 && g != n) return g;
    }
  }
  return 0;
}

// The same with stage 1 run on eight curves at once by the vector ladder,
// for n < 2^63; stage 2 then runs per curve, in order, until one succeeds.
template <class M>
u64 ecm_x8_with(const M& m, const EcmPlan& plan) {
  const u64 n = m.modulus();
  constexpr std::size_t lanes = std::tuple_size_v<Lanes>;
  for (u64 sigma = 6; sigma < last_sigma; sigma += lanes) {
    // The eight denominators share one inversion (Montgomery's trick);
    // should it meet a factor of n, the curves are set up one by one.
    std::array<Suyama<M>, lanes> curves{
        Suyama(m, sigma), Suyama(m, sigma + 1), Suyama(m, sigma + 2),
        Suyama(m, sigma + 3), Suyama(m, sigma + 4), Suyama(m, sigma + 5),
        Suyama(m, sigma + 6), Suyama(m, sigma + 7)};
    std::array<u64, lanes> prefix{};
    u64 running = m.one();
    for (std::size_t i = 0; i < lanes; ++i) {
      prefix[i] = running;
      running = m.mul(running, curves[i].denominator());
    }
    const InverseResult inv = inverse_mod(m.from(running), n);
    if (inv.gcd != 1) return ecm_with<1>(m, plan);
    std::array<Start<M>, lanes> starts;
    u64 inverse = m.to(inv.inverse);
    Lanes a24{}, x0{};
    for (std::size_t i = lanes; i-- > 0;) {
      starts[i] = curves[i].start(m.mul(inverse, prefix[i]));
      inverse = m.mul(inverse, curves[i].denominator());
      a24[i] = m.from(starts[i].curve.a24());
      x0[i] = m.from(starts[i].x0);
    }
    Lanes x{}, z{};
    ecm_stage1_x8(n, a24, x0, plan.k.data(), plan.k_bits, x, z);
    // Stage 1 rarely succeeds outright: one gcd of the product of the z
    // tells whether any lane needs its own.
    std::array<u64, lanes> g1{};
    g1.fill(1);
    u64 product = m.one();
    for (const u64 zi : z) product = m.mul(product, m.to(zi));
    if (gcd(product, n) != 1) {
      for (std::size_t i = 0; i < lanes; ++i) {
        g1[i] = gcd(z[i], n);
        if (g1[i] != 1 && g1[i] != n) return g1[i];
      }
    }
    for (std::size_t i = 0; i < lanes; ++i) {
      if (g1[i] != 1) continue;
      const Point q{m.to(x[i]), m.to(z[i])};
      const u64 g = stage2(m, starts[i].curve, q, plan);
      if (g != 1 && g != n) return g;
    }
  }
  return 0;
}

}  // namespace

std::uint64_t ecm_factor(std::uint64_t n) {
  const EcmPlan& plan = detail::plan_for(n);
  u64 f;
  // The vector stage 1 pays where it replaces enough scalar work: with one
  // 52-bit digit below 2^50, and with two only near the top, where curves
  // cost the most (measured on balanced semiprimes).
  const bool x8 = ecm_x8_available() &&
                  (n < (u64{1} << 50) || n >= (u64{1} << 61));
  // Eight big curves are wasted on a factor that one small curve finds:
  // near the top, where they cost the most, one goes first.
  // From 2^52 on, after a first curve alone (which settles most values
  // with an unbalanced factor), the scalar ladder runs curves in pairs: a
  // second curve's steps fill the waits of the first one's, which costs
  // less than the pair wastes when one curve would have done. Measured on
  // Zen 3: balanced semiprimes 5 to 9% faster at 56 to 63 bits; below
  // 2^52 pairs lost (4% at 48 bits, 18% at 32).
  const bool pairs = n >= (u64{1} << 52);
  const auto scalar = [&](const auto& m) {
    if (!pairs) return ecm_with<1>(m, plan);
    const u64 first = ecm_with<1>(m, plan, 6, 7);
    return first != 0 ? first : ecm_with<2>(m, plan, 7);
  };
  const auto run = [&](const auto& m) {
    if (!x8) return scalar(m);
    if (n >= (u64{1} << 61)) {
      const u64 small = ecm_with<1>(m, detail::plan_42, 6, 7);
      if (small != 0) return small;
    }
    return ecm_x8_with(m, plan);
  };
  if (n < (u64{1} << 62))
    f = run(Montgomery62(n));
  else if (n < (u64{1} << 63))
    f = run(Montgomery63(n));
  else
    f = scalar(Montgomery64(n));
  return f != 0 ? f : pollard_brent(Montgomery64(n));
}

FACTORS_LEVEL_END
}  // namespace factors
