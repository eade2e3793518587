/* Microseconds a value through the C library, as a program linked with
 * libfactors calls it: per class of values, the batch entry on the whole
 * array and one call of factors_least_prime_factor() a value, each the
 * median of several rounds. A class's cost rests on its few hardest
 * values (random values: the composites with no prime below 20,000, a
 * few in a hundred), so large classes give steadier figures than the
 * engine benchmarks' 1,024 values: 20,000 or more.
 *
 *   factors_library_classes [COUNT [ROUNDS [CLASS]]]
 *
 * COUNT values a class (20,000), ROUNDS rounds (5); CLASS picks the
 * classes whose names contain it. A one-level build
 * (-DFACTORS_ONE_LEVEL=x86_64_v3) measures that path on any processor
 * that has it. */
#include <factors.h>

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

static uint64_t state = 0x9e3779b97f4a7c15u;

/* splitmix64 */
static uint64_t next_random(void) {
  uint64_t z = (state += 0x9e3779b97f4a7c15u);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9u;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebu;
  return z ^ (z >> 31);
}

/* Uniform in [lo, hi], hi - lo + 1 a power of two or close enough. */
static uint64_t in_range(uint64_t lo, uint64_t hi) {
  return lo + next_random() % (hi - lo + 1);
}

static uint64_t prime_in(uint64_t lo, uint64_t hi) {
  for (;;) {
    const uint64_t n = in_range(lo, hi) | 1;
    if (n <= hi && factors_is_prime(n)) return n;
  }
}

static const uint64_t b62 = UINT64_C(1) << 62, b63 = UINT64_C(1) << 63;
static const uint64_t p31 = UINT64_C(1) << 31, p31_5 = UINT64_C(3037000500), p32 = UINT64_C(1) << 32;

static uint64_t random_low(void) { return in_range(b62, b63 - 1); }
static uint64_t random_high(void) { return in_range(b63, UINT64_MAX); }
static uint64_t primes_low(void) { return prime_in(b62, b63 - 1); }
static uint64_t primes_high(void) { return prime_in(b63, UINT64_MAX); }
static uint64_t random_composite(void) {
  for (;;) {
    const uint64_t n = random_low();
    const uint64_t p = factors_least_prime_factor(n);
    if (p > 1024 && p != n) return n;
  }
}
static uint64_t balanced_62(void) {
  for (;;) {
    const uint64_t n = prime_in(1u << 30, p31 - 1) * prime_in(1u << 30, p31 - 1);
    if (n >> 61 == 1) return n;
  }
}
static uint64_t products_low(void) { return prime_in(p31, p31_5 - 1) * prime_in(p31, p31_5 - 1); }
static uint64_t products_high(void) { return prime_in(p31_5, p32 - 1) * prime_in(p31_5, p32 - 1); }

static const struct {
  const char* name;
  uint64_t (*make)(void);
} classes[] = {
    {"random in [2^62, 2^63)", random_low},
    {"random in [2^63, 2^64)", random_high},
    {"random composites in [2^62, 2^63), least prime > 1024", random_composite},
    {"primes in [2^62, 2^63)", primes_low},
    {"primes in [2^63, 2^64)", primes_high},
    {"balanced products, 62 bits", balanced_62},
    {"products of two primes in [2^31, 2^31.5)", products_low},
    {"products of two primes in [2^31.5, 2^32)", products_high},
};

static double now_us(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (double)t.tv_sec * 1e6 + (double)t.tv_nsec / 1e3;
}

static int by_value(const void* a, const void* b) {
  const double x = *(const double*)a, y = *(const double*)b;
  return (x > y) - (x < y);
}

int main(int argc, char** argv) {
  const size_t count = argc > 1 ? strtoul(argv[1], NULL, 10) : 20000;
  const size_t rounds = argc > 2 ? strtoul(argv[2], NULL, 10) : 5;
  const char* only = argc > 3 ? argv[3] : "";
  if (count == 0 || rounds == 0) {
    fprintf(stderr, "usage: %s [COUNT [ROUNDS [CLASS]]]\n", argv[0]);
    return 2;
  }
  uint64_t* values = malloc(count * sizeof *values);
  uint64_t* out = malloc(count * sizeof *out);
  double* batch = malloc(rounds * sizeof *batch);
  double* one = malloc(rounds * sizeof *one);
  if (!values || !out || !batch || !one) {
    fputs("out of memory\n", stderr);
    return 1;
  }
  printf("%s, %zu values a class, medians of %zu rounds, microseconds a value\n\n",
         factors_code_path(), count, rounds);
  printf("| class | batch | one call each | one call / batch |\n|---|---:|---:|---:|\n");
  uint64_t sink = 0;
  for (size_t c = 0; c < sizeof classes / sizeof classes[0]; ++c) {
    if (!strstr(classes[c].name, only)) continue;
    for (size_t i = 0; i < count; ++i) values[i] = classes[c].make();
    for (size_t r = 0; r < rounds; ++r) {
      const double t0 = now_us();
      factors_least_prime_factors(values, out, count);
      const double t1 = now_us();
      for (size_t i = 0; i < count; ++i) sink += factors_least_prime_factor(values[i]);
      const double t2 = now_us();
      batch[r] = (t1 - t0) / (double)count;
      one[r] = (t2 - t1) / (double)count;
      sink += out[r % count];
    }
    qsort(batch, rounds, sizeof *batch, by_value);
    qsort(one, rounds, sizeof *one, by_value);
    const double b = batch[rounds / 2], o = one[rounds / 2];
    printf("| %s | %.3f | %.3f | %.2f |\n", classes[c].name, b, o, o / b);
    fflush(stdout);
  }
  free(values);
  free(out);
  free(batch);
  free(one);
  return sink == 42 ? 3 : 0;
}
