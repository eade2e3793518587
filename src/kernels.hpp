// The hot paths of one instruction-set level behind plain function
// pointers, and kernels(), which hands out those of a level. The program
// takes the best level once, at start-up; tests take each level in turn.
#pragma once

#include <cstdint>
#include <span>

#include "cpu.hpp"

namespace factors {

// How factor_stream() ended.
struct StreamResult {
  enum class Status { done, read_failed, write_failed };
  Status status;
  int error;  // the errno of the failed read or write; 0 when done
};

struct Kernels {
  // The least prime factor of n (2 for 0, 1 for 1). As smallest_prime_factor()
  // in nt/smallest_factor.hpp.
  std::uint64_t (*smallest_prime_factor)(std::uint64_t n);

  // Reads in_fd to its end and writes the result line of each of its lines
  // to out_fd, after every line when line_buffered, else in large blocks
  // (and before every read that may wait for more input).
  // The results of the lines before a failed read are written before it
  // returns; after a failed write it writes nothing more.
  StreamResult (*factor_stream)(int in_fd, int out_fd, bool line_buffered);

  // The least prime factors of many values at once; as
  // least_prime_factors() in nt/smallest_factor.hpp.
  void (*least_prime_factors)(std::span<const std::uint64_t> values,
                              std::span<std::uint64_t> out);

  // Whether n is prime; as is_prime() in nt/primality.hpp.
  bool (*is_prime)(std::uint64_t n);

  // The level's name, as isa_name() gives it: "x86_64", "avx512_ifma", ...
  const char* name;
};

// The kernels built for isa. Only call them when cpu_supports(isa). A build
// of one level (FACTORS_NATIVE, FACTORS_ONE_LEVEL) has that level alone,
// given for every isa.
const Kernels& kernels(Isa isa);

}  // namespace factors
