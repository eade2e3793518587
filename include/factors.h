/* libfactors: the least prime factor, primality and the factorization of
 * unsigned 64-bit integers, one value at a time or many at once, every
 * value of the range answered in microseconds; and the factors program's
 * text: the value of each line of a file, and its result lines. Plain C99;
 * usable from C++ unchanged. Every function may be called from many threads at once. None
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
#define FACTORS_VERSION_MINOR 2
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

/* The factors program's text, in the program's own code (added in 1.2):
 * for the bytes of a file, factors_parse_lines() gives the value of each
 * line, and factors_result_lines() on those values writes what
 * `factors FILE` writes. */

/* The value of every line of data[0..size), by the factors program's
 * rules. A line ends after each line feed; the bytes after the last line
 * feed, if any, are one more line. Its value: white space (space, \t, \v,
 * \f, \r) is skipped, then one optional sign, + or -, is taken, then the
 * decimal digits up to the first other byte (a NUL byte too); the rest of
 * the line is ignored. No digits, as on a blank line or in "- 5", give 0;
 * a value beyond the int64 range saturates to INT64_MIN or INT64_MAX, as
 * strtoll(3) does in base 10. So "12.9" is 12, "+007" is 7, and
 * "99999999999999999999" is INT64_MAX.
 * Writes the values of the first min(lines, capacity) lines to values and
 * returns the number of lines, all of them: with capacity 0 it only
 * counts them, and values may be null. data may be null when size is 0,
 * which has no lines. */
FACTORS_API size_t factors_parse_lines(const char *data, size_t size, int64_t *values,
                                       size_t capacity) FACTORS_NOEXCEPT;

/* The room factors_result_lines() needs for count values: 44 bytes each,
 * the longest line ("-9223372036854775808=-4611686018427387904*2\n"), and
 * 32 more. */
#define FACTORS_RESULT_LINES_CAPACITY(count) ((size_t)(count) * 44u + 32u)

/* Writes to text the factors program's result line for each of
 * values[0..count), in order, byte for byte as the program writes them:
 * "value=quotient*divisor\n" in plain decimal, where the divisor is the
 * least prime factor of |value| (2 for 0) and the quotient takes the
 * value's sign: 91 gives "91=13*7\n", -9 "-9=-3*3\n", 0 "0=0*2\n".
 * 1 and -1, which no integer of 2 or more divides, give no line. Returns
 * the number of bytes written; no NUL is added. The values are factored
 * together, as by factors_least_prime_factors().
 * capacity, the size of text, must be at least
 * FACTORS_RESULT_LINES_CAPACITY(count): the bytes past the lines serve as
 * scratch, and what they hold afterwards is unspecified. With less room it
 * returns SIZE_MAX and writes nothing. text must not overlap values. With
 * count 0 it returns 0 and writes nothing, and both pointers may be null. */
FACTORS_API size_t factors_result_lines(const int64_t *values, size_t count, char *text,
                                        size_t capacity) FACTORS_NOEXCEPT;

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
