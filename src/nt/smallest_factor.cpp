// The least prime factor of a 64-bit value, the answer plain trial division
// from 2 would give, found without its up to 2^63 steps: the engine of
// nt/engine.hpp, with the lane arithmetic this level runs best.
#include "nt/smallest_factor.hpp"

#include "nt/engine.hpp"
#include "nt/interleaved.hpp"
#include "nt/montgomery.hpp"

namespace factors {
FACTORS_LEVEL_BEGIN
namespace {

// The one-lane arithmetic for a modulus class.
template <ModulusClass c>
using Scalar = std::conditional_t<c == ModulusClass::below_2_63, Montgomery63, Montgomery62>;

// One value: its primality test on one lane; two of its curves at once,
// whose steps fill each other's multiplication waits.
struct OneValue {
  template <ModulusClass c>
  using Prime = Scalar<c>;
  template <ModulusClass c>
  using Curves = Interleaved<Scalar<c>, 2>;
};

// Many values: interleaved in scalar registers.
struct Batch {
  static constexpr std::size_t lanes = 4;
  template <ModulusClass c>
  using Prime = Interleaved<Scalar<c>, lanes>;
  template <ModulusClass c>
  using Curves = Interleaved<Scalar<c>, lanes>;
};

}  // namespace

std::uint64_t smallest_prime_factor(std::uint64_t n) {
  FACTORS_ASSERT(n != 1);
  if ((n & 1) == 0) return 2;
  const u64 t = trial_divide(n);
  if (t != 0) return t;
  u64 d = 0;
  Engine<OneValue>().run({&n, 1}, {&d, 1});
  return d;
}

void least_prime_factors(std::span<const std::uint64_t> values, std::span<std::uint64_t> out) {
  Engine<Batch>().run(values, out);
}

FACTORS_LEVEL_END
}  // namespace factors
