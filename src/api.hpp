// The C library's functions (factors.h) over the hot paths of a given level,
// so that tests can run them on every level the processor has; the C
// functions take the best level.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kernels.hpp"

namespace factors::c_api {

// The kernels of the best level this processor runs, picked at the first
// call and never changed after.
const Kernels& best();

// As factors_least_prime_factor(): 1 for 1, else k.smallest_prime_factor.
std::uint64_t least_prime_factor(const Kernels& k, std::uint64_t n);

// As factors_least_prime_factors(); out may be values.
void least_prime_factors(const Kernels& k, const std::uint64_t* values, std::uint64_t* out,
                         std::size_t count);

// As factors_factorize().
std::size_t factorize(const Kernels& k, std::uint64_t n, std::uint64_t primes[64]);

// As factors_parse_lines().
std::size_t parse_lines(const Kernels& k, const char* data, std::size_t size,
                        std::int64_t* values, std::size_t capacity);

// As factors_result_lines(): SIZE_MAX, and nothing written, when capacity
// is below FACTORS_RESULT_LINES_CAPACITY(count).
std::size_t result_lines(const Kernels& k, const std::int64_t* values, std::size_t count,
                         char* text, std::size_t capacity);

}  // namespace factors::c_api
