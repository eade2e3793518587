// The C library's entry points (factors.h), over the hot paths of the best
// level this processor runs. The batch entry and the result lines are the
// hot ones. None
// allocates: the engines hold their lists in themselves, at capacities
// fixed at compile time, on the stack or in a buffer of the library's
// (nt/engine.hpp, engine_storage.hpp).
#include "factors.h"

#include <cstddef>
#include <cstdint>
#include <span>

#include "api.hpp"
#include "cpu.hpp"
#include "text/lines.hpp"

static_assert(FACTORS_VERSION_MAJOR == FACTORS_PROJECT_VERSION_MAJOR &&
                  FACTORS_VERSION_MINOR == FACTORS_PROJECT_VERSION_MINOR &&
                  FACTORS_VERSION_PATCH == FACTORS_PROJECT_VERSION_PATCH,
              "factors.h and the project disagree on the version");
static_assert(FACTORS_RESULT_LINES_CAPACITY(3) == factors::result_lines_capacity(3),
              "factors.h and the formatter disagree on the room result lines take");

namespace factors::c_api {

const Kernels& best() {
  // C++ makes this first initialisation safe when several threads make it
  // at once.
  static const Kernels& chosen = kernels(best_isa());
  return chosen;
}

std::uint64_t least_prime_factor(const Kernels& k, std::uint64_t n) {
  return k.smallest_prime_factor(n);
}

void least_prime_factors(const Kernels& k, const std::uint64_t* values, std::uint64_t* out,
                         std::size_t count) {
  // out may be values: the engine reads each value before it writes its
  // answer, and never looks at it again. It takes any count, a chunk of
  // hard values at a time.
  k.least_prime_factors({values, count}, {out, count});
}

std::size_t factorize(const Kernels& k, std::uint64_t n, std::uint64_t primes[64]) {
  std::size_t count = 0;
  // Powers of 2 by a shift; then each least prime factor of what is left,
  // as often as it divides.
  for (; n != 0 && (n & 1) == 0; n >>= 1) primes[count++] = 2;
  while (n > 1) {
    const std::uint64_t p = k.smallest_prime_factor(n);
    do {
      primes[count++] = p;
      n /= p;
    } while (n % p == 0);
    // Every prime of what is left is above p: below p^2, it is prime.
    if (n > 1 && n / p < p) {
      primes[count++] = n;
      break;
    }
  }
  return count;
}

std::size_t parse_lines(const Kernels& k, const char* data, std::size_t size,
                        std::int64_t* values, std::size_t capacity) {
  return k.parse_lines(data, size, values, capacity);
}

std::size_t result_lines(const Kernels& k, const std::int64_t* values, std::size_t count,
                         char* text, std::size_t capacity) {
  if (count == 0) return 0;
  // A count whose capacity would not fit in a size_t cannot be given room.
  constexpr std::size_t most = (SIZE_MAX - result_lines_capacity(0)) / longest_result_line;
  if (count > most || capacity < result_lines_capacity(count)) return SIZE_MAX;
  return k.result_lines(values, count, text, capacity);
}

}  // namespace factors::c_api

extern "C" {

using factors::c_api::best;

uint64_t factors_least_prime_factor(uint64_t n) noexcept {
  return factors::c_api::least_prime_factor(best(), n);
}

void factors_least_prime_factors(const uint64_t* values, uint64_t* out, size_t count) noexcept {
  factors::c_api::least_prime_factors(best(), values, out, count);
}

bool factors_is_prime(uint64_t n) noexcept { return best().is_prime(n); }

size_t factors_factorize(uint64_t n, uint64_t primes[64]) noexcept {
  return factors::c_api::factorize(best(), n, primes);
}

size_t factors_parse_lines(const char* data, size_t size, int64_t* values,
                           size_t capacity) noexcept {
  return factors::c_api::parse_lines(best(), data, size, values, capacity);
}

size_t factors_result_lines(const int64_t* values, size_t count, char* text,
                            size_t capacity) noexcept {
  return factors::c_api::result_lines(best(), values, count, text, capacity);
}

const char* factors_version(void) noexcept { return FACTORS_PROJECT_VERSION; }

const char* factors_code_path(void) noexcept { return best().name; }

}  // extern "C"
