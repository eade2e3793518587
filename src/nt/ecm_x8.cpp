// Eight Montgomery-curve ladders in the lanes of 512-bit vectors, with
// Montgomery arithmetic on 52-bit digits. Where the scalar ladder is bound
// by the 64-bit multiplier, this one uses the vector units, which scalar
// code leaves idle.
#include "nt/ecm_x8.hpp"

#if defined(__AVX512F__) && defined(__AVX512IFMA__)

#include <immintrin.h>

#include <cstddef>

#include "nt/assert.hpp"
#include "nt/montgomery.hpp"

namespace factors {
FACTORS_LEVEL_BEGIN
namespace {

using Vec = __m512i;

// The unmasked forms of some intrinsics start from an undefined vector,
// which GCC 12 reports as uninitialised; masking with all lanes set is the
// same instruction without the warning.
constexpr __mmask8 all = 0xFF;

Vec min(Vec a, Vec b) { return _mm512_maskz_min_epu64(all, a, b); }

Vec set(u64 v) { return _mm512_set1_epi64(static_cast<long long>(v)); }
Vec shift_right(Vec v, unsigned bits) {
  return _mm512_maskz_srli_epi64(all, v, bits);
}
Vec lo52(Vec a, Vec b, Vec c) { return _mm512_madd52lo_epu64(a, b, c); }
Vec hi52(Vec a, Vec b, Vec c) { return _mm512_madd52hi_epu64(a, b, c); }

constexpr u64 low52 = (u64{1} << 52) - 1;

// Residues in 64-bit lanes. Limbs is the number of 52-bit digits of R:
// 1 (R = 2^52) for n < 2^50, so that 4n^2 < n R, or 2 (R = 2^104). Lazy
// residues lie in [0, 2n): a product of two is below n R, so REDC ends in
// [0, 2n) without a correction, and a sum of two must stay below 2^64,
// hence n < 2^62. Otherwise (n < 2^63) they lie in [0, n) and each product
// takes a correction. Sums come back into range by an unsigned minimum.
template <int limbs, bool lazy>
class Ifma {
 public:
  explicit Ifma(u64 n)
      : n_(set(n)),
        n_lo_(set(n & low52)),
        n_hi_(set(n >> 52)),
        bound_(set(lazy ? 2 * n : n)),
        // -n^-1 mod 2^52, so that t + m n is divisible by 2^52.
        neg_inv_(set((0 - inverse_mod_2_64(n)) & low52)),
        r2_(set(r_squared(n))) {
    FACTORS_ASSERT((n & 1) == 1);
    FACTORS_ASSERT(limbs == 2 || n < (u64{1} << 50));
    FACTORS_ASSERT(n < (lazy ? u64{1} << 62 : u64{1} << 63));
  }

  // Plain residues in [0, n) -> Montgomery form.
  Vec to(Vec a) const { return mul(a, r2_); }
  // Montgomery form -> plain residues in [0, n).
  Vec from(Vec a) const {
    const Vec r = mul(a, set(1));
    return min(r, _mm512_sub_epi64(r, n_));
  }

  Vec mul(Vec a, Vec b) const {
    const Vec r = redc_product(a, b);
    if constexpr (lazy) return r;
    return min(r, _mm512_sub_epi64(r, n_));
  }
  Vec sqr(Vec a) const { return mul(a, a); }
  Vec add(Vec a, Vec b) const {
    const Vec s = _mm512_add_epi64(a, b);
    return min(s, _mm512_sub_epi64(s, bound_));
  }
  Vec sub(Vec a, Vec b) const {
    const Vec d = _mm512_add_epi64(_mm512_sub_epi64(a, b), bound_);
    return min(d, _mm512_sub_epi64(d, bound_));
  }

 private:
  // a b R^-1 mod n, in [0, 2n), for a b < n R.
  Vec redc_product(Vec a, Vec b) const {
    const Vec zero = _mm512_setzero_si512();
    if constexpr (limbs == 1) {
      const Vec lo = lo52(zero, a, b);
      const Vec hi = hi52(zero, a, b);
      const Vec m = lo52(zero, lo, neg_inv_);
      // lo + low52(m n) is 0 or exactly 2^52: its bit 52 is the carry.
      const Vec carry = shift_right(lo52(lo, m, n_), 52);
      return _mm512_add_epi64(hi52(hi, m, n_), carry);
    } else {
      // a b = t0 + t1 B + t2 B^2 with B = 2^52; the high digits of a, b
      // and n have at most 12 bits, so several products fit one digit.
      const Vec mask = set(low52);
      const Vec a0 = _mm512_and_si512(a, mask), a1 = shift_right(a, 52);
      const Vec b0 = _mm512_and_si512(b, mask), b1 = shift_right(b, 52);
      const Vec t0 = lo52(zero, a0, b0);
      Vec t1 = lo52(lo52(hi52(zero, a0, b0), a0, b1), a1, b0);
      Vec t2 = lo52(hi52(hi52(zero, a0, b1), a1, b0), a1, b1);
      // First digit of REDC: add m0 n, drop t0 (now 0 mod B).
      const Vec m0 = lo52(zero, t0, neg_inv_);
      const Vec c0 = shift_right(lo52(t0, m0, n_lo_), 52);
      t1 = _mm512_add_epi64(lo52(hi52(t1, m0, n_lo_), m0, n_hi_), c0);
      t2 = _mm512_add_epi64(hi52(t2, m0, n_hi_), shift_right(t1, 52));
      t1 = _mm512_and_si512(t1, mask);
      // Second digit: the same on t1.
      const Vec m1 = lo52(zero, t1, neg_inv_);
      const Vec c1 = shift_right(lo52(t1, m1, n_lo_), 52);
      t2 = _mm512_add_epi64(lo52(hi52(t2, m1, n_lo_), m1, n_hi_), c1);
      const Vec t3 = hi52(zero, m1, n_hi_);
      return _mm512_add_epi64(t2, _mm512_maskz_slli_epi64(all, t3, 52));
    }
  }

  // R^2 mod n, R = 2^(52 limbs).
  static u64 r_squared(u64 n) {
    const u64 r = static_cast<u64>((static_cast<u128>(1) << (52 * limbs)) % n);
    return static_cast<u64>(static_cast<u128>(r) * r % n);
  }

  Vec n_;
  Vec n_lo_;
  Vec n_hi_;
  Vec bound_;
  Vec neg_inv_;
  Vec r2_;
};

struct Points {
  Vec x;
  Vec z;
};

Vec load(const Lanes& lanes) { return _mm512_loadu_si512(lanes.data()); }

void store(Vec v, Lanes& lanes) { _mm512_storeu_si512(lanes.data(), v); }

template <class M>
void ladder(const M& m, const Lanes& a24_plain, const Lanes& x0_plain,
            const std::uint64_t* k, int k_bits, Lanes& x, Lanes& z) {
  const Vec a24 = m.to(load(a24_plain));
  const Vec x0 = m.to(load(x0_plain));
  const Vec one = m.to(_mm512_set1_epi64(1));
  auto dbl = [&](Points p) {
    const Vec s = m.sqr(m.add(p.x, p.z));
    const Vec d = m.sqr(m.sub(p.x, p.z));
    const Vec t = m.sub(s, d);
    return Points{m.mul(s, d), m.mul(t, m.add(d, m.mul(a24, t)))};
  };
  // p + q where p - q is the start point (x0 : 1).
  auto add = [&](Points p, Points q) {
    const Vec u = m.mul(m.sub(p.x, p.z), m.add(q.x, q.z));
    const Vec v = m.mul(m.add(p.x, p.z), m.sub(q.x, q.z));
    return Points{m.sqr(m.add(u, v)), m.mul(x0, m.sqr(m.sub(u, v)))};
  };
  // Every lane takes the same bit, so the swap is one mask for all.
  auto swap_if = [](Points& a, Points& b, Vec mask) {
    const Vec dx = _mm512_and_si512(_mm512_xor_si512(a.x, b.x), mask);
    const Vec dz = _mm512_and_si512(_mm512_xor_si512(a.z, b.z), mask);
    a.x = _mm512_xor_si512(a.x, dx);
    a.z = _mm512_xor_si512(a.z, dz);
    b.x = _mm512_xor_si512(b.x, dx);
    b.z = _mm512_xor_si512(b.z, dz);
  };
  Points r0{x0, one};
  Points r1 = dbl(r0);
  for (int i = k_bits - 2; i >= 0; --i) {
    const u64 bit = (k[static_cast<std::size_t>(i) / 64] >> (i % 64)) & 1;
    const Vec mask = _mm512_set1_epi64(-static_cast<long long>(bit));
    swap_if(r0, r1, mask);
    r1 = add(r0, r1);
    r0 = dbl(r0);
    swap_if(r0, r1, mask);
  }
  store(m.from(r0.x), x);
  store(m.from(r0.z), z);
}

}  // namespace

void ecm_stage1_x8(std::uint64_t n, const Lanes& a24, const Lanes& x0,
                   const std::uint64_t* k, int k_bits, Lanes& x, Lanes& z) {
  if (n < (u64{1} << 50))
    ladder(Ifma<1, true>(n), a24, x0, k, k_bits, x, z);
  else if (n < (u64{1} << 62))
    ladder(Ifma<2, true>(n), a24, x0, k, k_bits, x, z);
  else
    ladder(Ifma<2, false>(n), a24, x0, k, k_bits, x, z);
}

FACTORS_LEVEL_END
}  // namespace factors

#else

namespace factors {
FACTORS_LEVEL_BEGIN

void ecm_stage1_x8(std::uint64_t, const Lanes&, const Lanes&,
                   const std::uint64_t*, int, Lanes&, Lanes&) {}

FACTORS_LEVEL_END
}  // namespace factors

#endif
