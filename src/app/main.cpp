// factors FILE: for each line of FILE, "value=quotient*divisor" with the
// least divisor >= 2. The only place that prints messages and picks the
// exit status.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/stream.hpp"
#include "cpu.hpp"

namespace {

int fail(const char* what, int error) {
  std::fprintf(stderr, "%s: %s\n", what, std::strerror(error));
  return 1;
}

// True when standard output is the input file itself with input left to
// read, as in `factors f >> f`: every result written would be read back as
// a line, and the file would grow until the disk is full. (After
// `factors f > f` the shell has emptied f: nothing is left to read.)
bool output_is_input(int fd) {
  // Started with standard output closed, the input itself gets its number.
  if (fd == STDOUT_FILENO) return false;
  struct stat in, out;
  if (::fstat(fd, &in) != 0 || ::fstat(STDOUT_FILENO, &out) != 0) return false;
  return S_ISREG(out.st_mode) && in.st_dev == out.st_dev && in.st_ino == out.st_ino &&
         ::lseek(fd, 0, SEEK_CUR) < in.st_size;
}

int run(int fd, factors::FactorStream factor_stream) {
  const factors::StreamResult result =
      factor_stream(fd, STDOUT_FILENO, ::isatty(STDOUT_FILENO) == 1);
  switch (result.status) {
    case factors::StreamResult::Status::done:
      return 0;
    case factors::StreamResult::Status::read_failed:
      return fail("read", result.error);
    case factors::StreamResult::Status::write_failed:
      return fail("write", result.error);
  }
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    // Started with no argument vector at all, Linux passes one empty string.
    const bool named = argc > 0 && argv[0] != nullptr && argv[0][0] != '\0';
    std::fprintf(stderr, "Usage: %s <file>\n", named ? argv[0] : "factors");
    return 1;
  }
  // The hot paths as compiled for the best instruction set this processor
  // has, chosen once. Only a build of one level for measuring (see
  // FACTORS_ONE_LEVEL) may have none this processor can run.
  const factors::FactorStream factor_stream = factors::factor_stream_for(factors::best_isa());
  if (factor_stream == nullptr) {
    for (const factors::Isa isa : factors::all_isas) {
      if (factors::factor_stream_of(isa) == nullptr) continue;
      std::fprintf(stderr, "factors: this build runs %s code only, which this processor cannot run\n",
                   factors::isa_name(isa));
      break;
    }
    return 1;
  }
  const int fd = ::open(argv[1], O_RDONLY | O_CLOEXEC);
  if (fd < 0) return fail("fopen", errno);
  if (output_is_input(fd)) {
    std::fputs("fopen: input file is output file\n", stderr);
    ::close(fd);
    return 1;
  }
  const int status = run(fd, factor_stream);
  ::close(fd);
  return status;
}
