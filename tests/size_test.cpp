// Inputs far larger than memory should need: one 200 MB line, and a sparse
// file past 4 GiB. The results must be right and the peak resident memory
// of the program flat (it reads through one fixed block).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "run_program.hpp"

namespace factors::testing {
namespace {

const std::string exe = FACTORS_EXE;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool address_sanitizer = true;
#elif defined(__has_feature)
constexpr bool address_sanitizer = __has_feature(address_sanitizer);
#else
constexpr bool address_sanitizer = false;
#endif

constexpr long rss_bound_kib = 16 * 1024;

struct Measured {
  RunResult run;
  long peak_rss_kib;
};

// Runs the program on path, measuring its peak resident set size.
Measured run_measured(const TempDir& dir, const std::string& path) {
  const int out = ::open(dir.file("out").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  const int err = ::open(dir.file("err").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  ChildSetup setup;
  setup.stdout_fd = out;
  setup.stderr_fd = err;
  const pid_t pid = start_program(exe, {"factors", path}, setup);
  ::close(out);
  ::close(err);
  Measured m;
  struct rusage usage {};
  m.run.status = wait_program(pid, &usage);
  m.run.out = read_file(dir.file("out"));
  m.run.err = read_file(dir.file("err"));
  m.peak_rss_kib = usage.ru_maxrss;
  return m;
}

void append(int fd, const std::string& bytes) {
  ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
}

void long_blank_line(int fd) {
  const std::string blanks(std::size_t{1} << 20, ' ');
  for (int i = 0; i < 200; ++i) append(fd, blanks);
  append(fd, "9223372036854775783\n15\n");
}

// The hole reads as NUL bytes: one line whose value is 0, since a NUL
// ends the number before it has a digit.
void hole_past_4_gib(int fd) {
  ASSERT_EQ(::ftruncate(fd, (off_t{1} << 32) + 5), 0);
  ASSERT_GE(::lseek(fd, 0, SEEK_END), 0);
  append(fd, "\n42\n");
}

TEST(Size, HugeLinesInFlatMemory) {
  struct Case {
    std::string_view name;
    std::string key;  // names the recorded peak
    std::function<void(int)> make;
    std::string_view want;
  };
  const Case cases[] = {
      {"200 MB of blanks before the digits", "long_line_peak_rss_kib", long_blank_line,
       "9223372036854775783=1*9223372036854775783\n15=5*3\n"},
      {"sparse file past 4 GiB", "sparse_file_peak_rss_kib", hole_past_4_gib, "0=0*2\n42=21*2\n"},
  };
  TempDir dir;
  const std::string path = dir.file("input");
  // AddressSanitizer's runtime alone takes more than the bound; there the
  // bound applies to the growth over a run on a one-line file.
  long baseline_kib = 0;
  if (address_sanitizer) {
    write_file(path, "6\n");
    baseline_kib = run_measured(dir, path).peak_rss_kib;
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    c.make(fd);
    ::close(fd);
    if (HasFatalFailure()) return;
    const Measured m = run_measured(dir, path);
    ::unlink(path.c_str());
    EXPECT_EQ(m.run.status, 0);
    EXPECT_EQ(m.run.out, c.want);
    EXPECT_EQ(m.run.err, "");
    EXPECT_LT(m.peak_rss_kib - baseline_kib, rss_bound_kib);
    RecordProperty(c.key, std::to_string(m.peak_rss_kib));
  }
}

}  // namespace
}  // namespace factors::testing
