// The primes in [trial_bound, further_trial_bound), tested a chunk at a
// time by the multiply-by-inverse test of nt/trial.hpp: branch-free within
// a chunk, so that the compiler can use vector multiplies where the level
// has 64-bit ones.
#include "nt/further_trial.hpp"

#include <array>
#include <bit>
#include <cstddef>

#include "nt/montgomery.hpp"
#include "nt/trial.hpp"

namespace factors {
FACTORS_LEVEL_BEGIN
namespace {

constexpr std::size_t chunk = 16;

// The odd primes in [lo, hi) by a sieve, counted or listed.
template <std::uint32_t lo, std::uint32_t hi>
struct PrimesBetween {
  std::array<bool, hi> composite{};
  constexpr PrimesBetween() {
    for (std::uint32_t p = 2; p * p < hi; ++p)
      if (!composite[p])
        for (std::uint32_t m = p * p; m < hi; m += p) composite[m] = true;
  }
  constexpr std::size_t count() const {
    std::size_t c = 0;
    for (std::uint32_t n = lo | 1; n < hi; n += 2) c += composite[n] ? 0u : 1u;
    return c;
  }
};

constexpr std::size_t prime_count = PrimesBetween<trial_bound, further_trial_bound>().count();
constexpr std::size_t padded = (prime_count + chunk - 1) / chunk * chunk;

// Padding entries never divide an odd n: n * 1 <= 0 fails.
struct Table {
  std::array<u64, padded> inverse{};
  std::array<u64, padded> limit{};
  std::array<std::uint32_t, padded> prime{};
};

constexpr Table make_table() {
  const PrimesBetween<trial_bound, further_trial_bound> sieve;
  Table t;
  t.inverse.fill(1);
  t.prime.fill(further_trial_bound);
  std::size_t i = 0;
  for (std::uint32_t p = trial_bound | 1; p < further_trial_bound; p += 2) {
    if (sieve.composite[p]) continue;
    t.inverse[i] = inverse_mod_2_64(p);
    t.limit[i] = ~u64{0} / p;
    t.prime[i] = p;
    ++i;
  }
  return t;
}

constexpr Table table = make_table();

}  // namespace

std::uint64_t further_trial_divide(std::uint64_t n) {
  for (std::size_t start = 0; start < padded; start += chunk) {
    unsigned hits = 0;
    for (std::size_t j = 0; j < chunk; ++j)
      hits |= (n * table.inverse[start + j] <= table.limit[start + j] ? 1u : 0u) << j;
    if (hits != 0) return table.prime[start + static_cast<std::size_t>(std::countr_zero(hits))];
    const u64 last = table.prime[start + chunk - 1];
    if (last * last > n) return n;
  }
  return 0;
}

FACTORS_LEVEL_END
}  // namespace factors
