// Every lane arithmetic against 128-bit remainders, and what is written
// once over them (Baillie-PSW, the ECM ladder and curves) on each: lanes
// with moduli of their own, edge moduli beside random ones. Built at the
// lowest level, with IFMA and the double-precision vectors emulated, and
// for AVX-512 IFMA with the native instructions too.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>
#include <random>
#include <tuple>
#include <vector>

#include "lane_kit.hpp"
#include "lane_models.hpp"
#include "nt/ifma.hpp"
#include "nt/ifma_ops_emulated.hpp"
#include "nt/lanes.hpp"
#include "nt/plan.hpp"
#include "reference.hpp"

namespace factors {
namespace {

u64 mulmod(u64 a, u64 b, u64 n) { return static_cast<u64>(u128{a} * b % n); }

// gtest's list of the models.
template <class Tuple>
struct TypesOf;
template <class... M>
struct TypesOf<std::tuple<M...>> {
  using type = ::testing::Types<M...>;
};
using Models = TypesOf<LaneModels>::type;
static_assert(std::tuple_size_v<LaneModels> == FACTORS_LANE_MODELS,
              "tests/CMakeLists.txt builds a kit for each model");

template <class M>
class Lanes : public ::testing::Test {
 protected:
  using A = typename M::Arithmetic;
  static constexpr std::size_t width = A::width;
  static const LaneKit& kit() { return lane_kit<A>(); }
  using Words = std::array<u64, width>;

  // Moduli for the lanes: the edge ones the model takes, then random ones
  // of every size, each lane a different one.
  static std::vector<Words> moduli_sets() {
    std::vector<u64> edge = {3, 5, 1'000'003, (u64{1} << 32) - 5, (u64{1} << 32) + 1,
                             (u64{1} << 50) - 27, (u64{1} << 50) - 1, (u64{1} << 50) + 1,
                             (u64{1} << 52) + 1, (u64{1} << 61) - 1, (u64{1} << 62) - 57,
                             (u64{1} << 62) + 135, (u64{1} << 63) - 25, (u64{1} << 63) + 29,
                             ~u64{0}};
    std::erase_if(edge, [](u64 n) { return n >= M::bound; });
    std::mt19937_64 rng(width);
    std::vector<Words> sets;
    for (std::size_t s = 0; s < 12; ++s) {
      Words n{};
      for (std::size_t i = 0; i < width; ++i) {
        const std::size_t k = s * width + i;
        n[i] = k < edge.size() ? edge[k] : ((rng() >> (rng() % 60)) | 1) % M::bound | 1;
        if (n[i] < 3) n[i] = 3;
      }
      sets.push_back(n);
    }
    return sets;
  }
};
TYPED_TEST_SUITE(Lanes, Models);

TYPED_TEST(Lanes, ArithmeticAgreesWithWideRemainders) {
  using W = typename TestFixture::Words;
  constexpr std::size_t lanes = TestFixture::width;
  constexpr unsigned all = (1u << lanes) - 1;
  const LaneKit& kit = this->kit();
  std::mt19937_64 rng(20261217);
  for (const W& n : this->moduli_sets()) {
    W one{}, chain{}, got_one{};
    for (std::size_t i = 0; i < lanes; ++i) one[i] = 1 % n[i];
    kit.one(n.data(), chain.data(), got_one.data());
    ASSERT_EQ(got_one, one);
    W chain_want = one;
    for (int round = 0; round < 300; ++round) {
      W x{}, y{}, prod{}, sq{}, sum_want{}, diff{};
      for (std::size_t i = 0; i < lanes; ++i) {
        x[i] = round % 3 == 1 ? n[i] - 1 - rng() % std::min<u64>(n[i], 3) : rng() % n[i];
        y[i] = round % 3 == 2 ? rng() % std::min<u64>(n[i], 3) : rng() % n[i];
        prod[i] = mulmod(x[i], y[i], n[i]);
        sq[i] = mulmod(x[i], x[i], n[i]);
        sum_want[i] = static_cast<u64>((u128{x[i]} + y[i]) % n[i]);
        diff[i] = static_cast<u64>((u128{x[i]} + n[i] - y[i]) % n[i]);
      }
      const auto m = static_cast<unsigned>(rng()) & all;
      const int b = static_cast<int>(rng() % 64);
      std::array<W, arithmetic_words> got{};
      std::array<unsigned, 3> masks{};
      kit.arithmetic_round(n.data(), x.data(), y.data(), m, b, chain.data(), got[0].data(),
                           masks.data());
      ASSERT_EQ(got[from_x], x);
      ASSERT_EQ(got[product], prod);
      ASSERT_EQ(got[square], sq);
      ASSERT_EQ(got[sum], sum_want);
      ASSERT_EQ(got[difference], diff);
      // Lazy models may hold another representative: equal() sees through.
      ASSERT_EQ(masks[0], all);
      unsigned want_equal = 0;
      for (std::size_t i = 0; i < lanes; ++i) want_equal |= (x[i] == y[i] ? 1u : 0u) << i;
      ASSERT_EQ(masks[1], want_equal);
      // Chained products keep lazy representatives in play.
      for (std::size_t i = 0; i < lanes; ++i)
        chain_want[i] = mulmod(static_cast<u64>((u128{chain_want[i]} + x[i]) % n[i]),
                               static_cast<u64>((u128{y[i]} + n[i] - chain_want[i]) % n[i]), n[i]);
      ASSERT_EQ(got[chain_value], chain_want) << round;
      // select() and bit() by lane.
      for (std::size_t i = 0; i < lanes; ++i) ASSERT_EQ(got[picked][i], (m >> i) & 1 ? x[i] : y[i]);
      unsigned bits = 0;
      for (std::size_t i = 0; i < lanes; ++i) bits |= static_cast<unsigned>((x[i] >> b) & 1) << i;
      ASSERT_EQ(masks[2], bits);
      for (std::size_t i = 0; i < lanes; ++i)
        ASSERT_EQ(got[by_bit][i], (bits >> i) & 1 ? x[i] : y[i]);
    }
  }
}

// Below 2^64 a product's REDC can reach 2^64 itself, for moduli within 2^24
// of it, once in about 2^40 products: operands found for it (with Python's
// integers), whose raw product a b R^-1 mod n is known.
TEST(IfmaFullRange, ReductionsPastTwoTo64) {
  using A = Ifma<IfmaEmulated, 2, ModulusRange::below_2_64>;
  struct Case {
    u64 n, a, b, want;
  };
  for (const Case& c : {Case{~u64{0}, 1884320292959u, 10763780276355532994u, 1},
                        Case{18446744073709551557u, 98202646129909u, 12185640754121321801u, 59}}) {
    std::array<u64, 8> n, a, b, got;
    n.fill(c.n);
    a.fill(c.a);
    b.fill(c.b);
    const A arithmetic(n.data());
    A::store(got.data(), arithmetic.mul(A::load(a.data()), A::load(b.data())));
    for (const u64 g : got) EXPECT_EQ(g, c.want) << c.n;
  }
}

// Primes, composites and base-2 strong pseudoprimes side by side, in every
// lane position.
TYPED_TEST(Lanes, BailliePswSeparatesPrimesFromComposites) {
  constexpr std::size_t lanes = TestFixture::width;
  std::vector<u64> values = {1'000'003ull * 1'000'033, 3825123056546413051u, 1'048'573,
                             (u64{1} << 50) - 27,      (u64{1} << 61) - 1,   (u64{1} << 62) - 57,
                             (u64{1} << 63) - 25,      4611686014132420609u, 18446744073709551557u,
                             3215031751u,              (u64{1} << 31) - 1,
                             // base-2 strong pseudoprimes above 2^63
                             14656129355502933301u,    16010677641918600961u, 16347710622029323951u,
                             11489833978123957789u};
  std::mt19937_64 rng(7);
  for (int i = 0; i < 200; ++i) values.push_back((rng() >> (rng() % 44)) | (u64{1} << 20) | 1);
  std::erase_if(values, [](u64 n) {
    const u64 r = static_cast<u64>(std::sqrt(static_cast<double>(n)));
    for (u64 s = r > 2 ? r - 2 : 0; s <= r + 2; ++s)
      if (s * s == n) return true;
    return n >= TypeParam::bound || n < (u64{1} << 20);
  });
  for (std::size_t start = 0; start < values.size(); ++start) {
    std::array<u64, lanes> n{};
    for (std::size_t i = 0; i < lanes; ++i) n[i] = values[(start + i * 7) % values.size()];
    const unsigned prime = this->kit().baillie_psw(n.data());
    for (std::size_t i = 0; i < lanes; ++i)
      ASSERT_EQ((prime >> i) & 1, testing::reference_is_prime(n[i]) ? 1u : 0u)
          << n[i] << " in lane " << i;
  }
}

// The x-only Montgomery ladder in plain 128-bit arithmetic: k (x0 : z0) on
// By^2 = x^3 + Ax^2 + x with a24 = (A + 2) / 4, projective (x, z).
struct Projective {
  u64 x, z;
};

Projective reference_stage1(u64 n, u64 a24, Projective start, const EcmPlan& plan) {
  auto mul = [n](u64 a, u64 b) { return mulmod(a, b, n); };
  auto add = [n](u64 a, u64 b) { return static_cast<u64>((u128{a} + b) % n); };
  auto sub = [n](u64 a, u64 b) { return static_cast<u64>((u128{a} + n - b) % n); };
  auto dbl = [&](Projective p) {
    const u64 s = mul(add(p.x, p.z), add(p.x, p.z)), d = mul(sub(p.x, p.z), sub(p.x, p.z));
    const u64 t = sub(s, d);
    return Projective{mul(s, d), mul(t, add(d, mul(a24, t)))};
  };
  auto sum = [&](Projective p, Projective q) {  // p - q = start
    const u64 u = mul(sub(p.x, p.z), add(q.x, q.z)), v = mul(add(p.x, p.z), sub(q.x, q.z));
    return Projective{mul(start.z, mul(add(u, v), add(u, v))),
                      mul(start.x, mul(sub(u, v), sub(u, v)))};
  };
  Projective r0 = start, r1 = dbl(r0);
  for (int i = plan.k_bits - 2; i >= 0; --i) {
    if ((plan.k[static_cast<std::size_t>(i) / 64] >> (i % 64)) & 1) {
      r0 = sum(r1, r0);
      r1 = dbl(r1);
    } else {
      r1 = sum(r1, r0);
      r0 = dbl(r0);
    }
  }
  return r0;
}

// Each lane against the reference, as projective points (x z' = x' z), on
// every plan: the ladder from (x0 : 1) with (A + 2) / 4 a value, and from
// (x0 : z0) with (A + 2) / 4 = num / den.
TYPED_TEST(Lanes, LadderMatchesThePlainOne) {
  using W = typename TestFixture::Words;
  constexpr std::size_t lanes = TestFixture::width;
  std::mt19937_64 rng(8);
  for (const W& n : this->moduli_sets()) {
    for (const EcmPlan& plan : vector_plans) {
      W a24{}, x0{}, z0{}, den{}, num{}, one{};
      for (std::size_t i = 0; i < lanes; ++i) {
        a24[i] = rng() % n[i];
        x0[i] = rng() % n[i];
        z0[i] = rng() % n[i];
        den[i] = rng() % n[i];
        num[i] = mulmod(a24[i], den[i], n[i]);
        one[i] = 1 % n[i];
      }
      W affine_x{}, affine_z{}, fraction_x{}, fraction_z{};
      this->kit().stage1(n.data(), a24.data(), x0.data(), plan, affine_x.data(), affine_z.data());
      this->kit().stage1_fraction(n.data(), num.data(), den.data(), x0.data(), z0.data(), plan,
                                  fraction_x.data(), fraction_z.data());
      for (const auto& [x, z, z_start] :
           {std::tuple{affine_x, affine_z, one}, std::tuple{fraction_x, fraction_z, z0}}) {
        for (std::size_t i = 0; i < lanes; ++i) {
          const Projective want = reference_stage1(n[i], a24[i], {x0[i], z_start[i]}, plan);
          ASSERT_EQ(mulmod(x[i], want.z, n[i]), mulmod(want.x, z[i], n[i]))
              << "lane " << i << ", n " << n[i] << ", " << plan.k_bits << " bits, start z "
              << z_start[i];
        }
      }
    }
  }
}

// Suyama's curves have group orders divisible by 12, which is what makes
// them worth their inversion. Over small primes the order of the group that
// holds the start point (the curve y^2 = x^3 + Ax^2 + x or its twist) is
// counted point by point: p + 1 plus the sum of the Legendre symbols of the
// right-hand side, negated on the twist.
TYPED_TEST(Lanes, SuyamaCurvesHaveOrdersDivisibleByTwelve) {
  using W = typename TestFixture::Words;
  constexpr std::size_t lanes = TestFixture::width;
  const std::array<u64, 8> primes = {1009, 1307, 2003, 2767, 3001, 4001, 4733, 5003};
  W n{};
  for (std::size_t i = 0; i < lanes; ++i) n[i] = primes[i % primes.size()];
  auto legendre = [](u64 x, u64 p) {
    u64 r = 1, b = x % p;
    for (u64 e = (p - 1) / 2; e != 0; e >>= 1, b = mulmod(b, b, p))
      if (e & 1) r = mulmod(r, b, p);
    return r == 0 ? 0 : r == 1 ? 1 : -1;
  };
  for (u64 sigma = 6; sigma < 10; ++sigma) {
    W s{}, failed{}, a24_w{}, x0_w{};
    for (std::size_t i = 0; i < lanes; ++i) s[i] = sigma + 3 * i;
    this->kit().suyama_curves(n.data(), s.data(), a24_w.data(), x0_w.data(), failed.data());
    for (std::size_t i = 0; i < lanes; ++i) {
      if (failed[i] != 1) continue;
      const u64 p = n[i];
      const u64 big_a = (4 * a24_w[i] + p - 2) % p;
      auto rhs = [&](u64 x) { return (mulmod(mulmod(x, x, p), x + big_a, p) + x) % p; };
      long long sum = 0;
      for (u64 x = 0; x < p; ++x) sum += legendre(rhs(x), p);
      const int side = legendre(rhs(x0_w[i]), p);
      ASSERT_NE(side, 0) << "sigma " << s[i] << " mod " << p;
      const long long order = static_cast<long long>(p) + 1 + side * sum;
      EXPECT_EQ(order % 12, 0) << "sigma " << s[i] << " mod " << p << ": order " << order;
    }
  }
}

// Pollard's rho, a walk a lane, on products of two primes of 11 to 15 bits:
// each walk meets a cycle within a few thousand steps, and its product then
// shares a proper factor with its composite (or, rarely, all of it).
TYPED_TEST(Lanes, WalksSplitProducts) {
  using W = typename TestFixture::Words;
  constexpr std::size_t lanes = TestFixture::width;
  std::mt19937_64 rng(30);
  W n{};
  for (std::size_t i = 0; i < lanes; ++i)
    n[i] = testing::prime_at_or_below(1024 + rng() % 31000) *
           testing::prime_at_or_below(1024 + rng() % 31000);
  constexpr int blocks = 400;
  std::vector<u64> products(blocks * lanes);
  this->kit().walks(n.data(), blocks, 16, products.data());
  W found{};
  std::size_t proper = 0;
  for (std::size_t block = 0; block < blocks; ++block) {
    for (std::size_t i = 0; i < lanes; ++i) {
      if (found[i] != 0) continue;
      const u64 g = std::gcd(products[block * lanes + i], n[i]);
      if (g == 1) continue;
      found[i] = g;
      if (g != n[i]) ++proper;
    }
  }
  for (std::size_t i = 0; i < lanes; ++i) EXPECT_NE(found[i], 0u) << n[i];
  EXPECT_GE(proper, lanes - lanes / 4);
}

// The plan a composite's curves run on until it splits.
std::size_t main_plan(u64 n) {
  for (const EcmStep step : split_route(n).steps)
    if (step.curves == 0) return step.plan;
  return 0;
}

// Products of two primes of 16 to 31 bits, and of three, on every plan's
// size: within a few dozen curves each lane finds a proper factor.
TYPED_TEST(Lanes, CurvesSplitProducts) {
  using W = typename TestFixture::Words;
  constexpr std::size_t lanes = TestFixture::width;
  std::mt19937_64 rng(2026);
  std::vector<u64> composites;
  for (int bits = 16; bits <= 31; ++bits) {
    const u64 top = u64{1} << (bits - 1);
    const u64 p = testing::prime_at_or_below(top + (rng() >> (65 - bits)));
    const u64 q = testing::prime_at_or_below(top + (rng() >> (65 - bits)) - 64);
    const u64 r = testing::prime_at_or_below((u64{1} << 19) | (rng() >> 46));
    composites.push_back(p * q);
    if (bits <= 22) composites.push_back(p * q * r);
  }
  std::erase_if(composites, [](u64 n) { return n >= TypeParam::bound || n < rho_below; });
  for (std::size_t start = 0; start < composites.size(); start += lanes) {
    W n{};
    for (std::size_t i = 0; i < lanes; ++i) n[i] = composites[(start + i) % composites.size()];
    W found{};
    found.fill(1);
    for (u64 sigma = 2; sigma < 60; ++sigma) {
      W s{}, f{};
      for (std::size_t i = 0; i < lanes; ++i) s[i] = sigma + i;
      const auto& plans = sigma % 2 == 0 ? vector_plans : scalar_plans;
      this->kit().ecm_curves(n.data(), s.data(), plans[main_plan(n[0])], f.data());
      for (std::size_t i = 0; i < lanes; ++i) {
        ASSERT_TRUE(f[i] == n[i] || n[i] % f[i] == 0) << n[i] << " gave " << f[i];
        if (found[i] == 1 && f[i] != n[i]) found[i] = f[i];
      }
    }
    for (std::size_t i = 0; i < lanes; ++i) EXPECT_NE(found[i], 1u) << n[i];
  }
}

}  // namespace
}  // namespace factors
