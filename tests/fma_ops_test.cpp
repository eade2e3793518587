// Built for x86-64-v3 only: the double-precision lane arithmetic on the
// native AVX2 and FMA instructions against the same on the emulation, bit
// for bit, on edge and random moduli and operands. The emulation itself is
// checked against 128-bit remainders in lanes_test.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>

#include "nt/fma.hpp"
#include "nt/fma_ops_emulated.hpp"
#include "nt/fma_ops_x86_64_v3.hpp"

namespace factors {
namespace {

static_assert(fma_native_available(), "this test is built for processors with AVX2 and FMA");

using Native = Fma<FmaNative>;
using Emulated = Fma<FmaEmulated>;
using Words = std::array<u64, 4>;

template <class A>
Words words(const typename A::Value& v) {
  Words w{};
  A::store(w.data(), v);
  return w;
}

TEST(FmaLanes, NativeAgreesWithEmulated) {
  std::mt19937_64 rng(2026);
  const u64 edge_moduli[] = {3, 5, (u64{1} << 32) + 1, (u64{1} << 49) + 1, (u64{1} << 50) - 27,
                             (u64{1} << 50) - 1, (u64{1} << 50) - 3, (u64{1} << 48) - 59};
  for (int set = 0; set < 64; ++set) {
    Words n{};
    for (std::size_t i = 0; i < 4; ++i) {
      const std::size_t k = static_cast<std::size_t>(set) * 4 + i;
      n[i] = k < std::size(edge_moduli) ? edge_moduli[k]
                                        : (rng() >> (14 + rng() % 45)) | 3;
    }
    const Native native(n.data());
    const Emulated emulated(n.data());
    // Operands in (-n, n), the range the arithmetic keeps: the ends, and
    // random ones; a chain of operations keeps the results in play.
    auto xn = native.one();
    auto xe = emulated.one();
    for (int round = 0; round < 400; ++round) {
      Words y{};
      for (std::size_t i = 0; i < 4; ++i) {
        const u64 r = round % 4 == 0 ? n[i] - 1 - rng() % 2 : rng() % n[i];
        y[i] = round % 2 == 0 ? r : 0 - r;
      }
      const auto yn = Native::load(y.data());
      const auto ye = Emulated::load(y.data());
      ASSERT_EQ(words<Native>(yn), y);
      ASSERT_EQ(words<Native>(native.mul(xn, yn)), words<Emulated>(emulated.mul(xe, ye)));
      ASSERT_EQ(words<Native>(native.add(xn, yn)), words<Emulated>(emulated.add(xe, ye)));
      ASSERT_EQ(words<Native>(native.sub(xn, yn)), words<Emulated>(emulated.sub(xe, ye)));
      ASSERT_EQ(words<Native>(native.from(yn)), words<Emulated>(emulated.from(ye)));
      ASSERT_EQ(native.equal(xn, yn), emulated.equal(xe, ye));
      const auto m = static_cast<unsigned>(rng() & 15);
      ASSERT_EQ(words<Native>(Native::select(m, xn, yn)),
                words<Emulated>(Emulated::select(m, xe, ye)));
      const int b = static_cast<int>(rng() % 64);
      ASSERT_EQ(Native::bit(yn, b), Emulated::bit(ye, b));
      xn = native.mul(native.sub(xn, yn), native.add(yn, xn));
      xe = emulated.mul(emulated.sub(xe, ye), emulated.add(ye, xe));
      ASSERT_EQ(words<Native>(xn), words<Emulated>(xe)) << round;
    }
  }
}

}  // namespace
}  // namespace factors
