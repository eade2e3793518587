// The textbook program for bench/compare: least divisor by trial division
// from 2, one getline/atoll/printf per line. Timed on even values only.
#define _POSIX_C_SOURCE 200809L
#include <stdio.h>
#include <stdlib.h>

int main(int argc, char **argv) {
  FILE *in = argc == 2 ? fopen(argv[1], "r") : NULL;
  if (in == NULL) return 1;
  char *line = NULL;
  size_t capacity = 0;
  while (getline(&line, &capacity, in) != -1) {
    long long v = atoll(line);
    unsigned long long m = v < 0 ? 0 - (unsigned long long)v : (unsigned long long)v;
    if (m == 1) continue;
    unsigned long long d = 2;
    while (d <= m / d && m % d != 0) ++d;
    if (m % d != 0) d = m;
    printf("%lld=%lld*%lld\n", v, v / (long long)d, (long long)d);
  }
  return 0;
}
