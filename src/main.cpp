// factors FILE: for each line of FILE, "value=quotient*divisor" with the
// least divisor >= 2. The only place that prints messages and picks the
// exit status.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

#include <fcntl.h>
#include <unistd.h>

#include "line_reader.hpp"
#include "nt/smallest_factor.hpp"
#include "output.hpp"

namespace {

int fail(const char* what, int error) {
  std::fprintf(stderr, "%s: %s\n", what, std::strerror(error));
  return 1;
}

int run(int fd) {
  using factors::LineReader;
  LineReader reader(fd);
  factors::OutputBuffer out(STDOUT_FILENO, ::isatty(STDOUT_FILENO) == 1);
  bool written = true;
  auto emit = [&](std::int64_t value, std::string_view text) {
    if (!written) return;
    // Half of all values are even: their quotient comes from the text.
    if (!text.empty() && (text.back() & 1) == 0) {
      written = out.put_even(text);
      return;
    }
    if (const auto s = factors::split(value))
      written = out.put(value, s->quotient, s->divisor, text);
  };
  for (;;) {
    const LineReader::Status status = reader.read_block(emit);
    if (!written) return fail("write", out.error());
    switch (status) {
      case LineReader::Status::more:
        break;
      case LineReader::Status::drained:
        // The input may pause here (a pipe or FIFO): let the results of the
        // lines read so far go out rather than wait for a full block.
        if (!out.flush()) return fail("write", out.error());
        break;
      case LineReader::Status::end:
        if (!out.flush()) return fail("write", out.error());
        return 0;
      case LineReader::Status::error:
        if (!out.flush()) return fail("write", out.error());
        return fail("read", reader.error());
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    // Started with no argument vector at all, Linux passes one empty string.
    const bool named = argc > 0 && argv[0] != nullptr && argv[0][0] != '\0';
    std::fprintf(stderr, "Usage: %s <file>\n", named ? argv[0] : "factors");
    return 1;
  }
  const int fd = ::open(argv[1], O_RDONLY | O_CLOEXEC);
  if (fd < 0) return fail("fopen", errno);
  const int status = run(fd);
  ::close(fd);
  return status;
}
