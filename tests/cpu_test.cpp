// The choice of instruction-set level on this processor: no level it has is
// denied, and the per-level test runner runs every level it has. What the
// processor has comes from outside the program: the flags the kernel lists
// in /proc/cpuinfo and, in GCC builds, libgcc's own CPUID check.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cpu.hpp"
#include "run_program.hpp"

namespace factors::testing {
namespace {

// The flags of the first "flags" line of /proc/cpuinfo; empty where there
// is none.
std::set<std::string> kernel_flags() {
  std::ifstream in("/proc/cpuinfo");
  std::set<std::string> flags;
  for (std::string line; std::getline(in, line);) {
    if (!line.starts_with("flags")) continue;
    std::istringstream words(line.substr(line.find(':') + 1));
    for (std::string flag; words >> flag;) flags.insert(flag);
    break;
  }
  return flags;
}

struct LevelFlags {
  Isa level;
  // The /proc/cpuinfo names of what the level adds to the one before: the
  // features -march=x86-64-v3 or -v4 lets the compiler use (LZCNT is
  // "abm"), and AVX-512 IFMA.
  std::vector<std::string> adds;
};

const LevelFlags level_flags[] = {
    {Isa::x86_64, {}},
    {Isa::x86_64_v3,
     {"pni", "ssse3", "cx16", "sse4_1", "sse4_2", "popcnt", "lahf_lm", "avx", "avx2", "bmi1",
      "bmi2", "fma", "f16c", "movbe", "abm"}},
    {Isa::avx512, {"avx512f", "avx512bw", "avx512cd", "avx512dq", "avx512vl"}},
    {Isa::avx512_ifma, {"avx512ifma"}},
};

// The highest level whose flags the kernel lists all of. A kernel may list
// fewer than the processor has (a hypervisor can hide flags from the kernel
// alone), never more.
Isa level_listed_by_kernel() {
  const std::set<std::string> flags = kernel_flags();
  Isa listed = Isa::x86_64;
  for (const LevelFlags& l : level_flags) {
    for (const std::string& flag : l.adds)
      if (!flags.contains(flag)) return listed;
    listed = l.level;
  }
  return listed;
}

// The highest level libgcc finds by its own reading of CPUID and XGETBV
// (GCC 12 names the x86-64 levels); the baseline where it cannot say.
Isa level_found_by_libgcc() {
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ >= 12
  __builtin_cpu_init();
  if (__builtin_cpu_supports("x86-64-v4"))
    return __builtin_cpu_supports("avx512ifma") ? Isa::avx512_ifma : Isa::avx512;
  if (__builtin_cpu_supports("x86-64-v3")) return Isa::x86_64_v3;
#endif
  return Isa::x86_64;
}

Isa level_the_processor_has() {
  return std::max(level_listed_by_kernel(), level_found_by_libgcc());
}

// A detection that read a feature from the wrong CPUID leaf or bit would
// quietly give this processor slower code; here it fails.
TEST(Cpu, NoLevelTheProcessorHasIsDenied) {
  const Isa has = level_the_processor_has();
  SCOPED_TRACE(std::string("the processor has ") + isa_name(has) + ", the kernel lists " +
               isa_name(level_listed_by_kernel()));
  for (const Isa level : all_isas) {
    if (level > has) break;
    EXPECT_TRUE(cpu_supports(level)) << isa_name(level) << " denied";
  }
  EXPECT_GE(best_isa(), has) << "best level " << isa_name(best_isa());
  EXPECT_TRUE(cpu_supports(best_isa()));
}

// The per-level tests run through level_run, which skips a level only where
// the processor lacks it: a runner that skipped a level this processor has
// would let that level's tests pass unseen.
TEST(Cpu, LevelRunRunsEveryLevelTheProcessorHas) {
  for (const Isa level : all_isas) {
    SCOPED_TRACE(isa_name(level));
    const RunResult run = run_program(FACTORS_LEVEL_RUN, {"level_run", isa_name(level), "/bin/sh",
                                                          "-c", "echo ran"});
    if (cpu_supports(level)) {
      EXPECT_EQ(run.status, 0);
      EXPECT_EQ(run.out, "ran\n");
    } else {
      EXPECT_EQ(run.status, 77);
    }
  }
}

}  // namespace
}  // namespace factors::testing
