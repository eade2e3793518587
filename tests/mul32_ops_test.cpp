// Built for x86-64-v3 only: the 64-bit integer lane arithmetic on the
// native AVX2 instructions against the same on the emulation, bit for bit,
// on edge and random moduli and operands. The emulation itself is checked
// against 128-bit remainders in lanes_test.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>

#include "nt/mul32.hpp"
#include "nt/mul32_ops_emulated.hpp"
#include "nt/mul32_ops_x86_64_v3.hpp"

namespace factors {
namespace {

static_assert(mul32_native_available(), "this test is built for processors with AVX2");

using Words = std::array<u64, 4>;

template <class A>
Words words(const typename A::Value& v) {
  Words w{};
  A::store(w.data(), v);
  return w;
}

template <ModulusRange range>
void native_agrees_with_emulated(u64 bound) {
  using Native = Mul32<Mul32Native, range>;
  using Emulated = Mul32<Mul32Emulated, range>;
  std::mt19937_64 rng(2026);
  const u64 edge_moduli[] = {3, 5, (u64{1} << 32) - 5, (u64{1} << 32) + 1, (u64{1} << 50) + 1,
                             (u64{1} << 61) - 1, (u64{1} << 62) - 57, (u64{1} << 62) + 135,
                             (u64{1} << 63) - 25, (u64{1} << 63) - 259};
  std::size_t edge = 0;
  for (int set = 0; set < 64; ++set) {
    Words n{};
    for (u64& m : n) {
      while (edge < std::size(edge_moduli) && edge_moduli[edge] >= bound) ++edge;
      m = edge < std::size(edge_moduli) ? edge_moduli[edge++] : ((rng() >> (rng() % 62)) | 3) % bound | 1;
    }
    const Native native(n.data());
    const Emulated emulated(n.data());
    ASSERT_EQ(words<Native>(native.one()), words<Emulated>(emulated.one()));
    // Operands at the ends of [0, n) and random ones, in Montgomery form;
    // a chain of operations keeps the representatives a lazy range allows
    // in play.
    auto xn = native.one();
    auto xe = emulated.one();
    for (int round = 0; round < 400; ++round) {
      Words y{};
      for (std::size_t i = 0; i < 4; ++i)
        y[i] = round % 4 == 0 ? n[i] - 1 - rng() % 2 : round % 4 == 1 ? rng() % 2 : rng() % n[i];
      const auto yn = native.to(Native::load(y.data()));
      const auto ye = emulated.to(Emulated::load(y.data()));
      ASSERT_EQ(words<Native>(yn), words<Emulated>(ye));
      ASSERT_EQ(words<Native>(native.mul(xn, yn)), words<Emulated>(emulated.mul(xe, ye)));
      ASSERT_EQ(words<Native>(native.sqr(xn)), words<Emulated>(emulated.sqr(xe)));
      ASSERT_EQ(words<Native>(native.add(xn, yn)), words<Emulated>(emulated.add(xe, ye)));
      ASSERT_EQ(words<Native>(native.sub(xn, yn)), words<Emulated>(emulated.sub(xe, ye)));
      ASSERT_EQ(words<Native>(native.from(xn)), words<Emulated>(emulated.from(xe)));
      ASSERT_EQ(native.equal(xn, yn), emulated.equal(xe, ye));
      const auto m = static_cast<unsigned>(rng() & 15);
      ASSERT_EQ(words<Native>(Native::select(m, xn, yn)),
                words<Emulated>(Emulated::select(m, xe, ye)));
      const int b = static_cast<int>(rng() % 64);
      ASSERT_EQ(Native::bit(xn, b), Emulated::bit(xe, b));
      ASSERT_EQ(words<Native>(Native::select_bit(xn, b, xn, yn)),
                words<Emulated>(Emulated::select_bit(xe, b, xe, ye)));
      xn = native.mul(native.sub(xn, yn), native.add(yn, xn));
      xe = emulated.mul(emulated.sub(xe, ye), emulated.add(ye, xe));
      ASSERT_EQ(words<Native>(xn), words<Emulated>(xe)) << round;
    }
  }
}

TEST(Mul32Lanes, NativeAgreesWithEmulatedBelow2To62) {
  native_agrees_with_emulated<ModulusRange::below_2_62>(u64{1} << 62);
}

TEST(Mul32Lanes, NativeAgreesWithEmulatedBelow2To63) {
  native_agrees_with_emulated<ModulusRange::below_2_63>(u64{1} << 63);
}

}  // namespace
}  // namespace factors
