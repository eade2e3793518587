// The least prime factor of a 64-bit value, the answer plain trial division
// from 2 would give, found without its up to 2^63 steps: the engine of
// nt/engine.hpp, with the lane arithmetic this level runs best.
#include "nt/smallest_factor.hpp"

#include "nt/engine.hpp"
#include "nt/families.hpp"

namespace factors {
FACTORS_LEVEL_BEGIN
namespace {

// The batch's lanes: eight per vector where the level has AVX-512 IFMA;
// where it has AVX2 and FMA, four doubles per vector below 2^50 and
// scalar registers above; else scalar registers.
#if defined(__AVX512F__) && defined(__AVX512IFMA__)
using BatchLanes = IfmaLanes<IfmaNative>;
#elif defined(__AVX2__) && defined(__FMA__)
using BatchLanes = FmaLanes<FmaNative>;
#else
using BatchLanes = InterleavedLanes<4>;
#endif

}  // namespace

std::uint64_t smallest_prime_factor(std::uint64_t n) {
  FACTORS_ASSERT(n != 1);
  if ((n & 1) == 0) return 2;
  const u64 t = trial_divide(n);
  if (t != 0) return t;
  u64 d = 0;
  Engine<OneValueLanes>().run({&n, 1}, {&d, 1});
  return d;
}

void least_prime_factors(std::span<const std::uint64_t> values, std::span<std::uint64_t> out) {
  Engine<BatchLanes>().run(values, out);
}

FACTORS_LEVEL_END
}  // namespace factors
