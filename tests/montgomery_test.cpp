#include "nt/montgomery.hpp"

#include <gtest/gtest.h>

#include <random>

namespace factors {
namespace {

u64 mulmod(u64 a, u64 b, u64 n) {
  return static_cast<u64>(static_cast<u128>(a) * b % n);
}

static_assert(inverse_mod_2_64(3) * 3 == 1);
static_assert(inverse_mod_2_64(~u64{0}) * ~u64{0} == 1);

// mul, add and sub of one variant against 128-bit remainders, with
// residues mixed from uniform values and ones at the top and bottom of the
// range; results are compared through from(), since Montgomery62 keeps
// residues only below 2n. Chained products keep lazy inputs in play.
template <class M>
void check_against_wide_remainder(u64 n, std::mt19937_64& rng) {
  SCOPED_TRACE(n);
  const M m(n);
  EXPECT_EQ(m.from(m.one()), 1 % n);
  u64 chain = m.one(), chain_want = 1 % n;
  for (int i = 0; i < 2000; ++i) {
    u64 a = rng() % n, b = rng() % n;
    if (i % 4 == 1) a = n - 1 - (a % 3);
    if (i % 4 == 2) b = b % 3;
    const u64 am = m.to(a), bm = m.to(b);
    ASSERT_EQ(m.from(am), a);
    ASSERT_EQ(m.from(m.mul(am, bm)), mulmod(a, b, n)) << a << " * " << b;
    ASSERT_EQ(m.from(m.add(am, bm)), static_cast<u64>((u128{a} + b) % n));
    ASSERT_EQ(m.from(m.sub(am, bm)), static_cast<u64>((u128{a} + n - b) % n));
    chain = m.mul(m.add(chain, am), m.sub(bm, chain));
    chain_want = mulmod(static_cast<u64>((u128{chain_want} + a) % n),
                        static_cast<u64>((u128{b} + n - chain_want) % n), n);
    ASSERT_EQ(m.from(chain), chain_want) << i;
  }
}

// Each modulus runs through every variant that accepts it.
TEST(Montgomery, AgreesWithWideRemainderOnEdgeModuli) {
  const u64 moduli[] = {3,
                        5,
                        1'000'003,
                        (u64{1} << 32) - 5,
                        (u64{1} << 32) + 1,
                        (u64{1} << 61) - 1,
                        (u64{1} << 62) - 57,
                        (u64{1} << 62) - 1,
                        (u64{1} << 62) + 135,
                        (u64{1} << 63) - 25,
                        (u64{1} << 63) - 1,
                        (u64{1} << 63) + 29,
                        ~u64{0} - 58,
                        ~u64{0}};
  std::mt19937_64 rng(20261216);
  for (const u64 n : moduli) {
    check_against_wide_remainder<Montgomery64>(n, rng);
    if (n < (u64{1} << 63)) check_against_wide_remainder<Montgomery63>(n, rng);
    if (n < (u64{1} << 62)) check_against_wide_remainder<Montgomery62>(n, rng);
    const Montgomery64 m(n);
    EXPECT_EQ(m.from(m.minus_one()), n - 1);
    const u64 base = rng() % n;
    const u64 e = rng();
    u64 want = 1 % n;
    for (u64 k = e, x = base; k != 0; k >>= 1, x = mulmod(x, x, n))
      if (k & 1) want = mulmod(want, x, n);
    EXPECT_EQ(m.from(m.pow(m.to(base), e)), want);
  }
}

}  // namespace
}  // namespace factors
