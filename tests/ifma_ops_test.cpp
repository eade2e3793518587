// IfmaEmulated against 128-bit arithmetic on a table of edge operands
// crossed with seeded random ones; in the copy built for AVX-512 IFMA, also
// IfmaNative against IfmaEmulated, bit for bit, on the same operands.
#include "nt/ifma_ops_avx512_ifma.hpp"
#include "nt/ifma_ops_emulated.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace factors {
namespace {

using u64 = std::uint64_t;
using u128 = unsigned __int128;
using Lanes = std::array<u64, 8>;

#ifdef FACTORS_TEST_IFMA_NATIVE
static_assert(ifma_native_available(), "the copy for AVX-512 IFMA must test IfmaNative");
#endif

constexpr u128 two52 = u128{1} << 52;
constexpr u128 two64 = u128{1} << 64;

// The ends of a 52-bit digit and of the word, the digit's top bit, and
// values with junk above bit 52, which the multiply-adds must ignore.
constexpr u64 edges[] = {0,
                         1,
                         2,
                         u64{1} << 51,
                         (u64{1} << 52) - 1,
                         u64{1} << 52,
                         (u64{1} << 52) + 1,
                         u64{1} << 63,
                         ~u64{0},
                         0xFFF0'0000'0000'0001,
                         0x5A5F'FFFF'FFFF'FFFF};

// Operands sit 8 bytes past a 64-byte boundary, as load() allows.
struct alignas(64) Chunk {
  u64 misalign;
  Lanes a, b, c;
};

// Operand triples (a, b, c), eight to a chunk: every pair of edges as
// (b, c) with an edge as a; each edge in each place among random values;
// random triples, half with b == c so that equality comes up.
const std::vector<Chunk>& operand_chunks() {
  static const std::vector<Chunk> chunks = [] {
    std::mt19937_64 rng(52);
    std::vector<std::array<u64, 3>> triples;
    const std::size_t n = std::size(edges);
    for (std::size_t i = 0; i < n; ++i)
      for (std::size_t j = 0; j < n; ++j)
        triples.push_back({edges[(i + j) % n], edges[i], edges[j]});
    for (const u64 x : edges) {
      for (int k = 0; k < 8; ++k) {
        triples.push_back({x, rng(), rng()});
        triples.push_back({rng(), x, rng()});
        triples.push_back({rng(), rng(), x});
      }
    }
    for (int k = 0; k < 1000; ++k) {
      triples.push_back({rng(), rng(), rng()});
      const u64 r = rng();
      triples.push_back({rng(), r, r});
    }
    std::vector<Chunk> out((triples.size() + 7) / 8);
    for (std::size_t t = 0; t < out.size() * 8; ++t) {
      const auto& [a, b, c] = triples[t % triples.size()];
      Chunk& chunk = out[t / 8];
      chunk.a[t % 8] = a;
      chunk.b[t % 8] = b;
      chunk.c[t % 8] = c;
    }
    return out;
  }();
  return chunks;
}

// op on the back end Ops, its result as lanes; a mask becomes 0 or 1 a lane.
template <class Ops, class Op>
Lanes run(Op op, const Chunk& in) {
  const auto out = op(Ops{}, Ops::load(in.a.data()), Ops::load(in.b.data()),
                      Ops::load(in.c.data()));
  Lanes lanes;
  if constexpr (std::is_same_v<decltype(out), const typename Ops::Mask>) {
    for (std::size_t i = 0; i < lanes.size(); ++i) lanes[i] = static_cast<u64>((out >> i) & 1);
  } else {
    // Stored 8 bytes past a 64-byte boundary, as store() allows.
    Chunk stored;
    Ops::store(stored.a.data(), out);
    lanes = stored.a;
  }
  return lanes;
}

// A reference that takes lane i of each operand to lane i of the result.
template <class F>
auto lanewise(F f) {
  return [f](const Chunk& in) {
    Lanes r;
    for (std::size_t i = 0; i < r.size(); ++i)
      r[i] = static_cast<u64>(f(in.a[i], in.b[i], in.c[i]));
    return r;
  };
}

std::string operands(const Chunk& in) {
  using ::testing::PrintToString;
  return "a " + PrintToString(in.a) + "\nb " + PrintToString(in.b) + "\nc " + PrintToString(in.c);
}

// op, given a back end and three vectors, on every chunk of operands:
// IfmaEmulated must give want(chunk), and IfmaNative, where this copy has
// it, the same bits as IfmaEmulated.
template <class Op, class Want>
void expect_op(std::string_view name, Op op, Want want) {
  SCOPED_TRACE(name);
  for (const Chunk& in : operand_chunks()) {
    const Lanes emulated = run<IfmaEmulated>(op, in);
    ASSERT_EQ(emulated, want(in)) << operands(in);
#ifdef FACTORS_TEST_IFMA_NATIVE
    ASSERT_EQ(run<IfmaNative>(op, in), emulated) << operands(in);
#endif
  }
}

TEST(IfmaOps, MultiplyAddsTakeTheLow52BitsOfEachFactor) {
  auto product = [](u64 b, u64 c) { return (b % two52) * (c % two52); };
  expect_op(
      "madd52lo", [](auto ops, auto a, auto b, auto c) { return ops.madd52lo(a, b, c); },
      lanewise([&](u64 a, u64 b, u64 c) { return (a + product(b, c) % two52) % two64; }));
  expect_op(
      "madd52hi", [](auto ops, auto a, auto b, auto c) { return ops.madd52hi(a, b, c); },
      lanewise([&](u64 a, u64 b, u64 c) { return (a + product(b, c) / two52) % two64; }));
}

TEST(IfmaOps, AddAndSubWrapModulo2To64) {
  expect_op(
      "add", [](auto ops, auto, auto b, auto c) { return ops.add(b, c); },
      lanewise([](u64, u64 b, u64 c) { return (u128{b} + c) % two64; }));
  expect_op(
      "sub", [](auto ops, auto, auto b, auto c) { return ops.sub(b, c); },
      lanewise([](u64, u64 b, u64 c) { return (u128{b} + two64 - c) % two64; }));
}

TEST(IfmaOps, BitwiseOperations) {
  expect_op(
      "and", [](auto ops, auto, auto b, auto c) { return ops.and_(b, c); },
      lanewise([](u64, u64 b, u64 c) { return b & c; }));
  expect_op(
      "or", [](auto ops, auto, auto b, auto c) { return ops.or_(b, c); },
      lanewise([](u64, u64 b, u64 c) { return b | c; }));
  expect_op(
      "xor", [](auto ops, auto, auto b, auto c) { return ops.xor_(b, c); },
      lanewise([](u64, u64 b, u64 c) { return b ^ c; }));
}

// Logical shifts by bits: zeros come in, bits moved past either end are lost.
template <unsigned bits>
void expect_shifts() {
  expect_op(
      "srli " + std::to_string(bits),
      [](auto ops, auto, auto b, auto) { return decltype(ops)::template srli<bits>(b); },
      lanewise([](u64, u64 b, u64) { return b / (u128{1} << bits); }));
  expect_op(
      "slli " + std::to_string(bits),
      [](auto ops, auto, auto b, auto) { return decltype(ops)::template slli<bits>(b); },
      lanewise([](u64, u64 b, u64) { return u128{b} * (u128{1} << bits) % two64; }));
}

TEST(IfmaOps, ShiftsAreLogical) {
  expect_shifts<0>();
  expect_shifts<1>();
  expect_shifts<12>();
  expect_shifts<51>();
  expect_shifts<52>();
  expect_shifts<63>();
}

// Unsigned throughout: 2^63 and above are large, not negative.
TEST(IfmaOps, MinAndComparesAreUnsigned) {
  expect_op(
      "min", [](auto ops, auto, auto b, auto c) { return ops.min(b, c); },
      lanewise([](u64, u64 b, u64 c) { return std::min(b, c); }));
  expect_op(
      "cmplt", [](auto ops, auto, auto b, auto c) { return ops.cmplt(b, c); },
      lanewise([](u64, u64 b, u64 c) { return b < c; }));
  expect_op(
      "cmpeq", [](auto ops, auto, auto b, auto c) { return ops.cmpeq(b, c); },
      lanewise([](u64, u64 b, u64 c) { return b == c; }));
}

TEST(IfmaOps, BlendTakesTheSecondOperandWhereTheMaskBitIsSet) {
  for (unsigned m = 0; m < 256; ++m) {
    const auto mask = static_cast<std::uint8_t>(m);
    expect_op(
        "blend " + std::to_string(m),
        [mask](auto ops, auto a, auto b, auto) { return ops.blend(mask, a, b); },
        [mask](const Chunk& in) {
          Lanes r;
          for (std::size_t i = 0; i < r.size(); ++i) r[i] = (mask >> i) & 1 ? in.b[i] : in.a[i];
          return r;
        });
  }
}

// set1 and lane() spread and read single lanes; with_lane() writes one lane
// and leaves the others: the even lanes of a take b's lanes in reverse.
TEST(IfmaOps, SetAndSingleLanes) {
  expect_op(
      "zero", [](auto ops, auto, auto, auto) { return ops.zero(); },
      lanewise([](u64, u64, u64) { return 0; }));
  expect_op(
      "set1", [](auto ops, auto, auto, auto c) { return ops.set1(ops.lane(c, 3)); },
      [](const Chunk& in) {
        Lanes r;
        r.fill(in.c[3]);
        return r;
      });
  expect_op(
      "lane, with_lane",
      [](auto ops, auto a, auto b, auto) {
        for (int i = 0; i < 8; i += 2) a = ops.with_lane(a, i, ops.lane(b, 7 - i));
        return a;
      },
      [](const Chunk& in) {
        Lanes r = in.a;
        for (std::size_t i = 0; i < r.size(); i += 2) r[i] = in.b[7 - i];
        return r;
      });
}

}  // namespace
}  // namespace factors
