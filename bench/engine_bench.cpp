// The search per input class, from values that trial division settles to
// the 63-bit semiprimes that need ECM's longest runs: one value at a time
// (smallest_prime_factor) and the whole input as one batch
// (least_prime_factors), in the copy the program would run on this
// processor. Reported time is per value.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <span>
#include <vector>

#include "cpu.hpp"
#include "inputs.hpp"
#include "kernels.hpp"

namespace factors::bench {
namespace {

void one_value(benchmark::State& state, const std::vector<std::uint64_t>& inputs) {
  const auto smallest_prime_factor = kernels(best_isa()).smallest_prime_factor;
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(smallest_prime_factor(inputs[i]));
    i = (i + 1) % input_count;
  }
  state.SetItemsProcessed(state.iterations());
}

void batch(benchmark::State& state, const std::vector<std::uint64_t>& inputs) {
  const auto least_prime_factors = kernels(best_isa()).least_prime_factors;
  std::vector<std::uint64_t> out(inputs.size());
  for (auto _ : state) {
    least_prime_factors(inputs, out);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(inputs.size()));
}

// Each input class, as one value at a time and as a batch.
#define FACTORS_ENGINE_BENCH(name, ...)                                          \
  void name(benchmark::State& state) { one_value(state, __VA_ARGS__); }         \
  BENCHMARK(name);                                                               \
  void name##_batch(benchmark::State& state) { batch(state, __VA_ARGS__); }     \
  BENCHMARK(name##_batch)

FACTORS_ENGINE_BENCH(small_values, uniform_values(0, (std::uint64_t{1} << 20) - 1, 1));
FACTORS_ENGINE_BENCH(random_below_2_32, uniform_values(0, (std::uint64_t{1} << 32) - 1, 4));
FACTORS_ENGINE_BENCH(random_64_bit, uniform_values(0, ~std::uint64_t{0}, 2));
FACTORS_ENGINE_BENCH(random_2_62_to_2_63,
                     uniform_values(std::uint64_t{1} << 62, (std::uint64_t{1} << 63) - 1, 5));
FACTORS_ENGINE_BENCH(primes_near_2_63, primes_below_2_63());

void balanced_semiprime(benchmark::State& state) {
  const auto bits = static_cast<unsigned>(state.range(0));
  one_value(state, balanced_semiprimes(bits, 3 + bits));
}
BENCHMARK(balanced_semiprime)->ArgName("bits")->Arg(32)->Arg(40)->Arg(48)->Arg(56)->Arg(62)->Arg(63);

void balanced_semiprime_batch(benchmark::State& state) {
  const auto bits = static_cast<unsigned>(state.range(0));
  batch(state, balanced_semiprimes(bits, 3 + bits));
}
BENCHMARK(balanced_semiprime_batch)->ArgName("bits")->Arg(32)->Arg(40)->Arg(48)->Arg(56)->Arg(62)->Arg(63);

}  // namespace
}  // namespace factors::bench
