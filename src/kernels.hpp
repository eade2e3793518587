// The search and the text entries of one instruction-set level behind
// plain function pointers, and kernels(), which hands out those of a level:
// the library takes the best level once, at its first call; tests take
// each level in turn. (The program's read and write loop has a table of
// its own, app/stream.hpp.)
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "cpu.hpp"

namespace factors {

struct Kernels {
  // The least prime factor of n (2 for 0, 1 for 1). As smallest_prime_factor()
  // in nt/smallest_factor.hpp.
  std::uint64_t (*smallest_prime_factor)(std::uint64_t n);

  // The least prime factors of many values at once; as
  // least_prime_factors() in nt/smallest_factor.hpp.
  void (*least_prime_factors)(std::span<const std::uint64_t> values,
                              std::span<std::uint64_t> out);

  // Whether n is prime; as is_prime() in nt/primality.hpp.
  bool (*is_prime)(std::uint64_t n);

  // One value a line, and result lines; as parse_lines() and
  // result_lines() in text/lines.hpp.
  std::size_t (*parse_lines)(const char* data, std::size_t size, std::int64_t* values,
                             std::size_t capacity);
  std::size_t (*result_lines)(const std::int64_t* values, std::size_t count, char* text,
                              std::size_t capacity);

  // The level's name, as isa_name() gives it: "x86_64", "avx512_ifma", ...
  const char* name;
};

// The kernels of the highest level built that is not above isa: those of
// isa itself, unless this is a build of one level (FACTORS_ONE_LEVEL,
// FACTORS_NATIVE), which holds that level and the x86-64 baseline alone;
// tuned for this processor's cores where the build holds such a copy. Only
// call them when cpu_supports(isa).
const Kernels& kernels(Isa isa);

// The copy of isa with that tuning, or null when this build has none.
// Every level built has a generic copy; some also one tuned for Zen.
const Kernels* kernels_copy(Isa isa, Tuning tuning);

// Whether this build holds the kernels of isa itself.
bool kernels_built(Isa isa);

}  // namespace factors
