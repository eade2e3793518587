// FACTORS_FUZZ_CHECK: a property a fuzz target insists on, live in every
// build type (assert is off in Release, where the corpus replays too).
#pragma once

#include <cstdio>
#include <cstdlib>

#define FACTORS_FUZZ_CHECK(cond)                                          \
  do {                                                                    \
    if (!(cond)) {                                                        \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, \
                   #cond);                                                \
      std::abort();                                                       \
    }                                                                     \
  } while (false)
