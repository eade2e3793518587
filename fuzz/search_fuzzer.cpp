// Fuzz target: the least-divisor search, judged by GMP. Any 64-bit value:
// the divisor divides it, is prime, and no smaller prime below 2^16 divides
// it. Products of fuzzer-chosen primes: the divisor is the least of them.
// The values of one input together, as a batch on every level and on
// emulated AVX-512 IFMA and double-precision vectors: the same divisors as
// one at a time.
#include <fuzzer/FuzzedDataProvider.h>
#include <gmp.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "check.hpp"
#include "cpu.hpp"
#include "kernels.hpp"
#include "nt/emulated.hpp"
#include "nt/smallest_factor.hpp"
#include "text/split.hpp"

namespace {

using u64 = std::uint64_t;
using u128 = unsigned __int128;

constexpr u64 below_2_63 = (u64{1} << 63) - 1;

const std::vector<u64>& primes_below_2_16() {
  static const std::vector<u64> primes = [] {
    std::vector<bool> composite(1 << 16);
    std::vector<u64> found;
    for (u64 p = 2; p < composite.size(); ++p) {
      if (composite[p]) continue;
      found.push_back(p);
      for (u64 k = p * p; k < composite.size(); k += p) composite[k] = true;
    }
    return found;
  }();
  return primes;
}

// unsigned long is 64 bits on x86-64 GNU/Linux, so a u64 passes whole.
bool gmp_is_prime(u64 n) {
  mpz_t z;
  mpz_init_set_ui(z, n);
  const bool prime = mpz_probab_prime_p(z, 50) != 0;
  mpz_clear(z);
  return prime;
}

// The least prime above start, or 0 if it does not fit in 64 bits.
u64 next_prime(u64 start) {
  mpz_t z;
  mpz_init_set_ui(z, start);
  mpz_nextprime(z, z);
  const u64 p = mpz_fits_ulong_p(z) ? mpz_get_ui(z) : 0;
  mpz_clear(z);
  return p;
}

// A prime below about 2^bits (nextprime may step just past it).
u64 prime_of_bits(FuzzedDataProvider& in, int bits) {
  const u64 top = bits >= 64 ? ~u64{0} : (u64{1} << bits) - 1;
  return next_prime(in.ConsumeIntegralInRange<u64>(0, top));
}

// The values an input has checked one at a time, to be checked again as
// one batch.
std::vector<u64>& batch() {
  static std::vector<u64> values;
  return values;
}

// The batch through every level this processor runs, and through the
// engine on emulated AVX-512 IFMA and on emulated double-precision vectors,
// against the one-value search.
void check_batch(const std::vector<u64>& values) {
  std::vector<u64> want(values.size()), got(values.size());
  for (std::size_t i = 0; i < values.size(); ++i) want[i] = factors::smallest_prime_factor(values[i]);
  for (const factors::Isa isa : factors::all_isas) {
    if (!factors::cpu_supports(isa) || !factors::kernels_built(isa)) continue;
    std::fill(got.begin(), got.end(), 0);
    factors::kernels(isa).least_prime_factors(values, got);
    FACTORS_FUZZ_CHECK(got == want);
  }
  std::fill(got.begin(), got.end(), 0);
  factors::least_prime_factors_emulated_ifma(values, got);
  FACTORS_FUZZ_CHECK(got == want);
  std::fill(got.begin(), got.end(), 0);
  factors::least_prime_factors_emulated_fma(values, got);
  FACTORS_FUZZ_CHECK(got == want);
}

// split(value) writes value = quotient * divisor with the least prime
// factor of |value|, or nothing for 1 and -1.
void check_split(std::int64_t value, u64 least) {
  const auto s = factors::split(value);
  FACTORS_FUZZ_CHECK(s.has_value());
  FACTORS_FUZZ_CHECK(s->divisor == least);
  FACTORS_FUZZ_CHECK(static_cast<__int128>(s->quotient) * s->divisor == value);
}

void check_any_value(u64 n) {
  if (n == 1) return;  // no divisor >= 2; smallest_prime_factor excludes it
  batch().push_back(n);
  const u64 d = factors::smallest_prime_factor(n);
  if (n == 0) {
    FACTORS_FUZZ_CHECK(d == 2);
  } else {
    FACTORS_FUZZ_CHECK(d >= 2 && n % d == 0);
    FACTORS_FUZZ_CHECK(gmp_is_prime(d));
    for (const u64 p : primes_below_2_16()) {
      if (p >= d) break;
      FACTORS_FUZZ_CHECK(n % p != 0);
    }
  }
  const auto value = static_cast<std::int64_t>(n);
  if (value == -1) {
    FACTORS_FUZZ_CHECK(!factors::split(value).has_value());
  } else if (n <= below_2_63 || value == INT64_MIN) {
    // The magnitude of the signed reading is n itself.
    check_split(value, d);
    if (value != INT64_MIN) check_split(-value, d);
  }
}

// p * q, p^k or p^2 * q for primes from the input, below 2^63; the search
// must find the least prime exactly.
void check_product(FuzzedDataProvider& in, int shape) {
  u128 n = 0;
  u64 least = 0;
  if (shape == 0 || shape == 2) {
    const int power = shape == 0 ? 1 : 2;
    const u64 p = prime_of_bits(in, in.ConsumeIntegralInRange(1, 62 / power));
    if (p == 0) return;
    const u128 pk = power == 1 ? u128{p} : u128{p} * p;
    if (pk > below_2_63) return;
    const u64 q = next_prime(in.ConsumeIntegralInRange<u64>(
        0, static_cast<u64>(below_2_63 / pk)));
    n = pk * q;
    least = std::min(p, q);
  } else {
    const int k = in.ConsumeIntegralInRange(2, 62);
    const u64 p = prime_of_bits(in, 62 / k);
    n = 1;
    for (int i = 0; i < k && n <= below_2_63; ++i) n *= p;
    least = p;
  }
  if (least == 0 || n > below_2_63) return;
  const auto m = static_cast<u64>(n);
  batch().push_back(m);
  FACTORS_FUZZ_CHECK(factors::smallest_prime_factor(m) == least);
  check_split(static_cast<std::int64_t>(m), least);
  check_split(-static_cast<std::int64_t>(m), least);
}

}  // namespace

// Values of fuzzer-chosen shapes, each checked alone, then all of them as
// one batch.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  batch().clear();
  do {
    const int shape = in.ConsumeIntegralInRange(0, 3);
    if (shape == 3)
      check_any_value(in.ConsumeIntegral<u64>());
    else
      check_product(in, shape);
  } while (in.remaining_bytes() > 0 && batch().size() < 40);
  check_batch(batch());
  return 0;
}
