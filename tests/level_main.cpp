// main() of a test built for one instruction-set level above the lowest
// (FACTORS_TEST_LEVEL): on a processor without that level the whole program
// is skipped before any of its code runs.
#include <gtest/gtest.h>

#include <cstdio>

#include "cpu.hpp"

int main(int argc, char** argv) {
  constexpr factors::Isa level = factors::Isa::FACTORS_TEST_LEVEL;
  if (!factors::cpu_supports(level)) {
    std::printf("skipped: this processor cannot run the %s code\n",
                factors::isa_name(level));
    return 77;
  }
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
