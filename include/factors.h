/* libfactors: the least prime factor, primality and the factorization of
 * unsigned 64-bit integers, one value at a time or many at once, every
 * value of the range answered in microseconds. Plain C99; usable from C++
 * unchanged. Every function may be called from many threads at once. None
 * prints, exits or aborts, or allocates memory from the heap: a batch
 * works in one of eight 400 KiB buffers of the library's static memory,
 * lent to one call at a time, or on the stack, and no call takes more than
 * about 160 KiB of its thread's stack (one value about 23 KiB, or as much
 * as a batch if it needs many curves).
 * The first call picks the code for the best instruction set the
 * processor has (CPUID); see factors(3). */
#ifndef FACTORS_H
#define FACTORS_H

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#define FACTORS_VERSION_MAJOR 1
#define FACTORS_VERSION_MINOR 1
#define FACTORS_VERSION_PATCH 0

#if defined(__GNUC__)
#define FACTORS_API __attribute__((visibility("default")))
#else
#define FACTORS_API
#endif

/* C++ callers may rely on it: no function throws. */
#ifdef __cplusplus
#define FACTORS_NOEXCEPT noexcept
#else
#define FACTORS_NOEXCEPT
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* The least prime that divides n; 2 for n = 0 (as 2 divides 0), and 1 for
 * n = 1, which has no prime factor. n itself when n is prime. */
FACTORS_API uint64_t factors_least_prime_factor(uint64_t n) FACTORS_NOEXCEPT;

/* out[i] = factors_least_prime_factor(values[i]) for i < count. The values
 * are worked on together, the hard ones spread over the vector lanes, which
 * for large primes and products of large primes is several times faster
 * per value than one call each. out may be values itself (the results
 * replace the values) but must not otherwise overlap it. With count 0 both
 * pointers may be null. */
FACTORS_API void factors_least_prime_factors(const uint64_t *values, uint64_t *out,
                                             size_t count) FACTORS_NOEXCEPT;

/* True iff n is prime; false for 0 and 1. Exact for every 64-bit n. */
FACTORS_API bool factors_is_prime(uint64_t n) FACTORS_NOEXCEPT;

/* Writes the prime factors of n to primes[0..k) in ascending order, each
 * as often as it divides n, and returns k (at most 64, as 2^64 > n). For
 * n < 2, which has no prime factors, returns 0 and writes nothing. */
FACTORS_API size_t factors_factorize(uint64_t n, uint64_t primes[64]) FACTORS_NOEXCEPT;

/* The library's version, "MAJOR.MINOR.PATCH", as FACTORS_VERSION_* were
 * when it was built. */
FACTORS_API const char *factors_version(void) FACTORS_NOEXCEPT;

/* The name of the code this processor runs: "x86_64", "x86_64_v3",
 * "avx512" or "avx512_ifma". */
FACTORS_API const char *factors_code_path(void) FACTORS_NOEXCEPT;

#ifdef __cplusplus
}
#endif

#endif /* FACTORS_H */
