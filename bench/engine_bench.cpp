// smallest_prime_factor() per input class, from values that trial division
// settles to the 63-bit semiprimes that need ECM's longest runs, in the
// copy the program would run on this processor. Reported time is per value.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "cpu.hpp"
#include "inputs.hpp"
#include "kernels.hpp"

namespace factors::bench {
namespace {

void run(benchmark::State& state, const std::vector<std::uint64_t>& inputs) {
  const auto smallest_prime_factor = kernels(best_isa()).smallest_prime_factor;
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(smallest_prime_factor(inputs[i]));
    i = (i + 1) % input_count;
  }
  state.SetItemsProcessed(state.iterations());
}

void small_values(benchmark::State& state) {
  run(state, uniform_values(0, (std::uint64_t{1} << 20) - 1, 1));
}
BENCHMARK(small_values);

void random_64_bit(benchmark::State& state) {
  run(state, uniform_values(0, ~std::uint64_t{0}, 2));
}
BENCHMARK(random_64_bit);

void balanced_semiprime(benchmark::State& state) {
  const auto bits = static_cast<unsigned>(state.range(0));
  run(state, balanced_semiprimes(bits, 3 + bits));
}
BENCHMARK(balanced_semiprime)->ArgName("bits")->Arg(32)->Arg(40)->Arg(48)->Arg(56)->Arg(62)->Arg(63);

void primes_near_2_63(benchmark::State& state) { run(state, primes_below_2_63()); }
BENCHMARK(primes_near_2_63);

}  // namespace
}  // namespace factors::bench
