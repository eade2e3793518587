// Eight Montgomery-curve ladders in the lanes of 512-bit vectors. With
// R = 2^52 and n < 2^50, residues stay lazily in [0, 2n): a product of two
// is below 4n^2 < n R, so REDC ends in [0, 2n) without a correction, and
// sums are brought back by an unsigned minimum. Where the scalar ladder is
// bound by the 64-bit multiplier, this one uses the vector units, which
// scalar code leaves idle.
#include "nt/ecm_x8.hpp"

#if defined(__AVX512F__) && defined(__AVX512IFMA__)

#include <immintrin.h>

#include <cstddef>

#include "nt/assert.hpp"
#include "nt/montgomery.hpp"

namespace factors {
namespace {

using Vec = __m512i;

// The unmasked forms of some intrinsics start from an undefined vector,
// which GCC 12 reports as uninitialised; masking with all lanes set is the
// same instruction without the warning.
constexpr __mmask8 all = 0xFF;

Vec min(Vec a, Vec b) { return _mm512_maskz_min_epu64(all, a, b); }

class Ifma52 {
 public:
  explicit Ifma52(u64 n)
      : n_(_mm512_set1_epi64(static_cast<long long>(n))),
        two_n_(_mm512_set1_epi64(static_cast<long long>(2 * n))),
        // -n^-1 mod 2^52, so that t + m n is divisible by 2^52.
        neg_inv_(_mm512_set1_epi64(static_cast<long long>(
            (0 - inverse_mod_2_64(n)) & low52))),
        r2_(_mm512_set1_epi64(static_cast<long long>(
            (static_cast<u128>(1) << 104) % n))) {
    FACTORS_ASSERT(n < (u64{1} << 50) && (n & 1) == 1);
  }

  // Plain residues in [0, n) -> Montgomery form.
  Vec to(Vec a) const { return mul(a, r2_); }
  // Montgomery form -> plain residues in [0, n).
  Vec from(Vec a) const {
    const Vec r = mul(a, _mm512_set1_epi64(1));
    return min(r, _mm512_sub_epi64(r, n_));
  }

  Vec mul(Vec a, Vec b) const {
    const Vec zero = _mm512_setzero_si512();
    const Vec lo = _mm512_madd52lo_epu64(zero, a, b);
    const Vec hi = _mm512_madd52hi_epu64(zero, a, b);
    const Vec m = _mm512_madd52lo_epu64(zero, lo, neg_inv_);
    // lo + low52(m n) is 0 or exactly 2^52: its bit 52 is the carry.
    const Vec carry =
        _mm512_maskz_srli_epi64(all, _mm512_madd52lo_epu64(lo, m, n_), 52);
    return _mm512_add_epi64(_mm512_madd52hi_epu64(hi, m, n_), carry);
  }
  Vec sqr(Vec a) const { return mul(a, a); }
  Vec add(Vec a, Vec b) const {
    const Vec s = _mm512_add_epi64(a, b);
    return min(s, _mm512_sub_epi64(s, two_n_));
  }
  Vec sub(Vec a, Vec b) const {
    const Vec d = _mm512_add_epi64(_mm512_sub_epi64(a, b), two_n_);
    return min(d, _mm512_sub_epi64(d, two_n_));
  }

 private:
  static constexpr u64 low52 = (u64{1} << 52) - 1;
  Vec n_;
  Vec two_n_;
  Vec neg_inv_;
  Vec r2_;
};

struct Points {
  Vec x;
  Vec z;
};

Vec load(const Lanes& lanes) { return _mm512_loadu_si512(lanes.data()); }

void store(Vec v, Lanes& lanes) { _mm512_storeu_si512(lanes.data(), v); }

}  // namespace

void ecm_stage1_x8(std::uint64_t n, const Lanes& a24_plain,
                   const Lanes& x0_plain, const std::uint64_t* k, int k_bits,
                   Lanes& x, Lanes& z) {
  const Ifma52 m(n);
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

}  // namespace factors

#else

namespace factors {

void ecm_stage1_x8(std::uint64_t, const Lanes&, const Lanes&,
                   const std::uint64_t*, int, Lanes&, Lanes&) {}

}  // namespace factors

#endif
