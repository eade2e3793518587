// level_run LEVEL PROGRAM [ARG...]: runs PROGRAM, a test built for one
// instruction-set level, when this processor has that level; otherwise
// exits with 77, which ctest counts as skipped. The check has to come from
// outside: a program built for a level may use its instructions before
// main(), in its static initializers (sanitizer builds do).
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

#include <unistd.h>

#include "cpu.hpp"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: level_run LEVEL PROGRAM [ARG...]\n");
    return 2;
  }
  const std::string_view name = argv[1];
  for (const factors::Isa level : factors::all_isas) {
    if (name != factors::isa_name(level)) continue;
    if (!factors::cpu_supports(level)) {
      std::printf("skipped: this processor cannot run the %s code\n", argv[1]);
      return 77;
    }
    ::execv(argv[2], argv + 2);
    std::fprintf(stderr, "level_run: %s: %s\n", argv[2], std::strerror(errno));
    return 2;
  }
  std::fprintf(stderr, "level_run: no level named %s\n", argv[1]);
  return 2;
}
