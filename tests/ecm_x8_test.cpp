#include "nt/ecm_x8.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "cpu.hpp"
#include "kernels.hpp"

namespace factors {
namespace {

using u64 = std::uint64_t;
using u128 = unsigned __int128;

// The x-only Montgomery ladder in plain 128-bit arithmetic: k * (x0 : 1)
// on By^2 = x^3 + Ax^2 + x with a24 = (A + 2) / 4, projective (x, z).
struct Projective {
  u64 x, z;
};

Projective reference_multiply(u64 n, u64 a24, u64 x0,
                              const std::vector<u64>& k, int k_bits) {
  auto mul = [n](u64 a, u64 b) { return static_cast<u64>(u128{a} * b % n); };
  auto add = [n](u64 a, u64 b) { return static_cast<u64>((u128{a} + b) % n); };
  auto sub = [n](u64 a, u64 b) {
    return static_cast<u64>((u128{a} + n - b) % n);
  };
  auto dbl = [&](Projective p) {
    const u64 s = mul(add(p.x, p.z), add(p.x, p.z));
    const u64 d = mul(sub(p.x, p.z), sub(p.x, p.z));
    const u64 t = sub(s, d);
    return Projective{mul(s, d), mul(t, add(d, mul(a24, t)))};
  };
  auto sum = [&](Projective p, Projective q) {  // p - q = (x0 : 1)
    const u64 u = mul(sub(p.x, p.z), add(q.x, q.z));
    const u64 v = mul(add(p.x, p.z), sub(q.x, q.z));
    return Projective{mul(add(u, v), add(u, v)),
                      mul(x0, mul(sub(u, v), sub(u, v)))};
  };
  Projective r0{x0, 1}, r1 = dbl(r0);
  for (int i = k_bits - 2; i >= 0; --i) {
    if ((k[static_cast<std::size_t>(i) / 64] >> (i % 64)) & 1) {
      r0 = sum(r1, r0);
      r1 = dbl(r1);
    } else {
      r1 = sum(r1, r0);
      r0 = dbl(r0);
    }
  }
  return r0;
}

// Each lane against the reference, as projective points (x z' = x' z),
// for prime and composite moduli on both sides of 2^50 (one or two 52-bit
// digits) up to just below 2^63, and multipliers of one to three words.
TEST(EcmStage1x8, EachLaneMatchesThePlainLadder) {
  // The program's own copy, built for processors with AVX-512 IFMA.
  if (!cpu_supports(Isa::avx512_ifma)) GTEST_SKIP() << "this processor has no AVX-512 IFMA";
  const auto ecm_stage1_x8 = kernels(Isa::avx512_ifma).ecm_stage1_x8;
  ASSERT_NE(ecm_stage1_x8, nullptr);
  std::mt19937_64 rng(8);
  const u64 moduli[] = {1'000'003,
                        1'000'003ull * 1'000'033,
                        16'777'213ull * 16'777'199,
                        (u64{1} << 50) - 27,
                        (u64{1} << 50) - 1,  // last of one 52-bit digit
                        (u64{1} << 50) + 1,  // first of two
                        (u64{1} << 52) + 1,
                        (u64{1} << 62) - 57,
                        3037000493ull * 3037000453,
                        (u64{1} << 63) - 25,
                        (u64{1} << 63) - 1};
  for (const u64 n : moduli) {
    SCOPED_TRACE(n);
    for (const int k_bits : {2, 3, 64, 100, 190}) {
      std::vector<u64> k(3);
      for (auto& w : k) w = rng();
      const std::size_t top = static_cast<std::size_t>(k_bits - 1);
      for (std::size_t i = top + 1; i < 192; ++i)
        k[i / 64] &= ~(u64{1} << (i % 64));
      k[top / 64] |= u64{1} << (top % 64);
      Lanes a24{}, x0{}, x{}, z{};
      for (std::size_t i = 0; i < a24.size(); ++i) {
        a24[i] = rng() % n;
        x0[i] = i == 0 ? n - 1 : rng() % n;  // one lane at the top of the range
      }
      ecm_stage1_x8(n, a24, x0, k.data(), k_bits, x, z);
      for (std::size_t i = 0; i < a24.size(); ++i) {
        const Projective want = reference_multiply(n, a24[i], x0[i], k, k_bits);
        ASSERT_LT(x[i], n);
        ASSERT_LT(z[i], n);
        EXPECT_EQ(u128{x[i]} * want.z % n, u128{want.x} * z[i] % n)
            << "lane " << i << ", " << k_bits << " bits";
      }
    }
  }
}

}  // namespace
}  // namespace factors
