/* factorize N...: each decimal argument as the product of its primes, and
 * "(prime)" where it is its own least prime factor, from one batch call.
 * Build: cc factorize.c $(pkg-config --cflags --libs factors) -o factorize */
#include <errno.h>
#include <inttypes.h>
#include <stdio.h>
#include <stdlib.h>

#include <factors.h>

/* Digits only (strtoull would also take blanks and a sign), up to 2^64-1. */
static int parse(const char *s, uint64_t *n)
{
    char *end;
    if (*s < '0' || *s > '9')
        return 0;
    errno = 0;
    *n = strtoull(s, &end, 10);
    return errno == 0 && *end == '\0';
}

int main(int argc, char **argv)
{
    if (argc < 2) {
        fprintf(stderr, "usage: %s N...\n", argv[0]);
        return 1;
    }
    size_t count = (size_t)argc - 1;
    uint64_t *values = malloc(2 * count * sizeof *values);
    if (values == NULL) {
        fprintf(stderr, "%s: out of memory\n", argv[0]);
        return 1;
    }
    for (size_t i = 0; i < count; i++) {
        if (!parse(argv[i + 1], &values[i])) {
            fprintf(stderr, "%s: not a number from 0 to 18446744073709551615: %s\n",
                    argv[0], argv[i + 1]);
            return 1;
        }
    }

    /* One call for all the values: those without a small factor are worked
     * on side by side in vector registers, faster than one call each. */
    uint64_t *least = values + count;
    factors_least_prime_factors(values, least, count);

    for (size_t i = 0; i < count; i++) {
        uint64_t primes[64]; /* enough for any 64-bit value */
        size_t k = factors_factorize(values[i], primes);
        if (k == 0) {
            printf("%" PRIu64 " has no prime factors\n", values[i]);
            continue;
        }
        printf("%" PRIu64 " =", values[i]);
        for (size_t j = 0; j < k; j++)
            printf("%s %" PRIu64, j > 0 ? " *" : "", primes[j]);
        printf("%s\n", least[i] == values[i] ? " (prime)" : "");
    }
    free(values);
    if (fflush(stdout) != 0 || ferror(stdout)) {
        fprintf(stderr, "%s: write error\n", argv[0]);
        return 1;
    }
    return 0;
}
