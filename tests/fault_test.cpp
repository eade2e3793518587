// The program when the system fails it: reads and writes that fail part-way
// (injected by the LD_PRELOAD shim fault_shim.c), a closed standard output,
// a pipe whose reader goes away, a file it may not read.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/line_reader.hpp"
#include "run_program.hpp"

namespace factors::testing {
namespace {

const std::string exe = FACTORS_EXE;

// Enough lines for several input blocks and several output blocks, so failures can strike at and between block boundaries.
std::string many_lines() {
  std::string text;
  std::uint64_t x = 88172645463325252u;
  for (int i = 0; i < 60000; ++i) {
    x ^= x << 13;  // xorshift64: a fixed, varied sequence
    x ^= x >> 7;
    x ^= x << 17;
    text += std::to_string(static_cast<std::int64_t>(x % 2000000000000u) - 1000000000000) + "\n";
  }
  return text;
}

// got == want, reported by sizes and the first difference rather than by
// megabytes of text.
::testing::AssertionResult same_output(const std::string& got, const std::string& want) {
  if (got == want) return ::testing::AssertionSuccess();
  std::size_t at = 0;
  while (at < got.size() && at < want.size() && got[at] == want[at]) ++at;
  return ::testing::AssertionFailure()
         << got.size() << " bytes, wanted " << want.size() << "; first difference at byte "
         << at << ": \"" << got.substr(at, 40) << "\" instead of \"" << want.substr(at, 40) << "\"";
}

// The environment that loads the shim with the given settings.
std::vector<std::string> with_shim(std::vector<std::string> settings) {
  settings.push_back(std::string("LD_PRELOAD=") + FACTORS_FAULT_SHIM);
  // A GCC AddressSanitizer build loads its runtime as a shared library and
  // refuses to start unless that comes first; the shim's read and write
  // still pass through the runtime's own, found next.
  const char* asan = std::getenv("ASAN_OPTIONS");
  settings.push_back(std::string("ASAN_OPTIONS=") + (asan != nullptr ? asan : "") +
                     ":verify_asan_link_order=0");
  return settings;
}

RunResult run_with_shim(const std::string& input_path, std::vector<std::string> settings) {
  RunOptions options;
  options.env = with_shim(std::move(settings));
  return run_program(exe, {"factors", input_path}, options);
}

TEST(Fault, ReadFailureWritesTheResultsOfCompleteLinesFirst) {
  struct Case {
    std::string_view name;
    std::size_t read_bytes;  // bytes read before the failure
  };
  const Case cases[] = {
      {"at once", 0},
      {"inside the first line", 5},
      {"inside a later line", 4000},
      {"after exactly one block", LineReader::block_size},
      {"inside a line of the second block", LineReader::block_size + 34567},
  };
  TempDir dir;
  const std::string input = many_lines();
  const std::string path = dir.file("input");
  write_file(path, input);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The lines that a line feed completes within the bytes read.
    const std::string complete = input.substr(0, input.rfind('\n', c.read_bytes - 1) + 1);
    const RunResult run =
        run_with_shim(path, {"FACTORS_FAULT_READ_BYTES=" + std::to_string(c.read_bytes)});
    EXPECT_TRUE(same_output(run.out, c.read_bytes == 0 ? "" : output_for(exe, complete)));
    EXPECT_EQ(run.err, "read: Input/output error\n");
    EXPECT_EQ(run.status, 1);
  }
}

TEST(Fault, WriteFailureStopsAtOnce) {
  struct Case {
    std::string_view name;
    std::string fault;   // the shim setting that places the failure
    int error;
    std::string_view want_err;
    bool at_block_boundary;
  };
  const Case cases[] = {
      {"first write, disk full", "FACTORS_FAULT_WRITE_CALLS=0", ENOSPC,
       "write: No space left on device\n", true},
      {"second block, device error", "FACTORS_FAULT_WRITE_CALLS=1", EIO,
       "write: Input/output error\n", true},
      {"inside a line", "FACTORS_FAULT_WRITE_BYTES=1000", ENOSPC,
       "write: No space left on device\n", false},
      {"inside the second block", "FACTORS_FAULT_WRITE_BYTES=300001", EIO,
       "write: Input/output error\n", false},
  };
  TempDir dir;
  const std::string input = many_lines();
  const std::string path = dir.file("input");
  write_file(path, input);
  const std::string full = output_for(exe, input);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The shim aborts the program if it writes again after the failure,
    // which shows as a status other than 1.
    const RunResult run =
        run_with_shim(path, {c.fault, "FACTORS_FAULT_WRITE_ERRNO=" + std::to_string(c.error)});
    EXPECT_EQ(run.err, c.want_err);
    EXPECT_EQ(run.status, 1);
    ASSERT_LT(run.out.size(), full.size());
    EXPECT_TRUE(same_output(run.out, full.substr(0, run.out.size())));
    if (c.at_block_boundary) {
      EXPECT_TRUE(run.out.empty() || run.out.back() == '\n');
    } else {
      const auto bytes = c.fault.substr(c.fault.find('=') + 1);
      EXPECT_EQ(run.out.size(), std::stoul(bytes));
    }
  }
}

// `yes 15 | factors /dev/stdin > /dev/full`: an input without end must not
// keep the program reading after its first failed write. The pipe holds
// many blocks before the program starts, and stays open for writing in no
// process, so a program that read on would reach its end: what is left in
// the pipe shows how much was read.
TEST(Fault, WriteFailureStopsReadingAPipe) {
  int ends[2];
  ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
  const int capacity = 1 << 20;
  ASSERT_GE(::fcntl(ends[1], F_SETPIPE_SZ, capacity), capacity);
  std::string lines;
  while (lines.size() + 3 <= static_cast<std::size_t>(capacity)) lines += "15\n";
  ASSERT_EQ(::write(ends[1], lines.data(), lines.size()), static_cast<ssize_t>(lines.size()));
  ::close(ends[1]);
  TempDir dir;
  const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
  const int err = ::open(dir.file("err").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  ChildSetup setup;
  setup.stdin_fd = ends[0];
  setup.stdout_fd = full;
  setup.stderr_fd = err;
  const pid_t pid = start_program(exe, {"factors", "/dev/stdin"}, setup);
  ::close(full);
  ::close(err);
  EXPECT_EQ(wait_program(pid), 1);
  EXPECT_EQ(read_file(dir.file("err")), "write: No space left on device\n");
  int left = 0;
  ASSERT_EQ(::ioctl(ends[0], FIONREAD, &left), 0);
  ::close(ends[0]);
  // One read, whose results were the first write.
  EXPECT_LE(lines.size() - static_cast<std::size_t>(left), LineReader::block_size);
}

// When the results before a failed read cannot be written either, the write
// failure is the one reported. The input's first block holds one result,
// which waits in the buffer until the read after it fails.
TEST(Fault, FailedFlushAfterAFailedReadReportsTheWrite) {
  TempDir dir;
  const std::size_t block = LineReader::block_size;
  std::string input = "6\n";
  while (input.size() < block) input += "1\n";  // 1 writes nothing
  write_file(dir.file("input"), input + "15\n");
  const RunResult run =
      run_with_shim(dir.file("input"), {"FACTORS_FAULT_READ_BYTES=" + std::to_string(block),
                                        "FACTORS_FAULT_WRITE_CALLS=0"});
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "write: No space left on device\n");
  EXPECT_EQ(run.status, 1);
}

// write(2) may take fewer bytes than asked without failing: the rest must
// still go out.
TEST(Fault, ShortWriteIsCompleted) {
  TempDir dir;
  const std::string input = many_lines();
  const std::string path = dir.file("input");
  write_file(path, input);
  const RunResult run = run_with_shim(path, {"FACTORS_FAULT_WRITE_SHORT=3"});
  EXPECT_TRUE(same_output(run.out, output_for(exe, input)));
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.status, 0);
}

// On a terminal every result goes out as soon as it is known, whatever the
// input is and however its reads come back: here the input is a file whose
// first read fills a whole block and whose next read stalls, and standard
// input is not a terminal.
TEST(Fault, TerminalSeesResultsWhileTheInputStalls) {
  TempDir dir;
  const std::string input = many_lines();
  const std::string path = dir.file("input");
  write_file(path, input);
  const std::string gate = dir.file("gate");
  ASSERT_EQ(::mkfifo(gate.c_str(), 0600), 0);
  // Opened for reading too, so that opening it does not wait for the
  // program, which may be blocked writing to the terminal by then.
  const int gate_writer = ::open(gate.c_str(), O_RDWR | O_CLOEXEC);
  const std::size_t first_block = LineReader::block_size;
  const std::string want_early =
      output_for(exe, input.substr(0, input.rfind('\n', first_block - 1) + 1));

  struct termios raw {};
  ::cfmakeraw(&raw);  // no \n -> \r\n translation on the way out
  int terminal, program_end;
  ASSERT_EQ(::openpty(&terminal, &program_end, nullptr, &raw, nullptr), 0);
  const int err = ::open(dir.file("err").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  ChildSetup setup;
  setup.stdout_fd = program_end;
  setup.stderr_fd = err;
  setup.env = with_shim({"FACTORS_FAULT_READ_GATE=" + gate});
  const pid_t pid = start_program(exe, {"factors", path}, setup);
  ::close(program_end);
  ::close(err);

  std::string shown = read_at_least(terminal, want_early.size(), 30000);
  EXPECT_TRUE(same_output(shown, want_early));

  // Let every later read through, and read the rest.
  ASSERT_EQ(::write(gate_writer, std::string(64, 'x').data(), 64), 64);
  ::close(gate_writer);
  shown += read_at_least(terminal, std::string::npos, 30000);
  ::close(terminal);
  EXPECT_EQ(wait_program(pid), 0);
  EXPECT_TRUE(same_output(shown, output_for(exe, input)));
}

TEST(Fault, ClosedStandardOutput) {
  TempDir dir;
  write_file(dir.file("input"), "6\n");
  RunOptions options;
  options.close_stdout = true;
  const RunResult run = run_program(exe, {"factors", dir.file("input")}, options);
  EXPECT_EQ(run.err, "write: Bad file descriptor\n");
  EXPECT_EQ(run.status, 1);
}

// `factors big | head -1`: once the reader is gone the program must end,
// killed by SIGPIPE as from a shell, or with EPIPE where the signal is
// ignored; otherwise it would block on the full pipe until the timeout.
TEST(Fault, PipeClosedByItsReader) {
  struct Case {
    std::string_view name;
    bool ignore_sigpipe;
    int want_status;
    std::string_view want_err;
  };
  const Case cases[] = {
      {"SIGPIPE by default", false, 128 + SIGPIPE, ""},
      {"SIGPIPE ignored", true, 1, "write: Broken pipe\n"},
  };
  TempDir dir;
  const std::string input = many_lines();
  write_file(dir.file("input"), input);
  const std::string first_line = output_for(exe, input.substr(0, input.find('\n') + 1));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int pipe_fds[2];
    ASSERT_EQ(::pipe2(pipe_fds, O_CLOEXEC), 0);
    const int err = ::open(dir.file("err").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ChildSetup setup;
    setup.stdout_fd = pipe_fds[1];
    setup.stderr_fd = err;
    setup.ignore_sigpipe = c.ignore_sigpipe;
    const pid_t pid = start_program(exe, {"factors", dir.file("input")}, setup);
    ::close(pipe_fds[1]);
    ::close(err);
    std::string got;
    char byte;
    while (got.find('\n') == std::string::npos && ::read(pipe_fds[0], &byte, 1) == 1)
      got += byte;
    ::close(pipe_fds[0]);
    EXPECT_EQ(got, first_line);
    EXPECT_EQ(wait_program(pid), c.want_status);
    EXPECT_EQ(read_file(dir.file("err")), c.want_err);
  }
}

TEST(Fault, UnreadableFile) {
  TempDir dir;
  const std::string path = dir.file("secret");
  write_file(path, "6\n");
  ASSERT_EQ(::chmod(path.c_str(), 0), 0);
  // The directory must stay searchable for the unprivileged child, and the
  // program reachable: the build tree may sit in a home directory that
  // other users cannot enter.
  ASSERT_EQ(::chmod(dir.file("").c_str(), 0755), 0);
  const std::string program = dir.file("factors");
  write_file(program, read_file(exe));
  ASSERT_EQ(::chmod(program.c_str(), 0755), 0);
  RunOptions options;
  options.as_nobody = true;
  const RunResult run = run_program(program, {"factors", path}, options);
  if (run.status == 126 && run.err.empty())
    GTEST_SKIP() << "root could not switch to user 65534 here";
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "fopen: Permission denied\n");
  EXPECT_EQ(run.status, 1);
}

}  // namespace
}  // namespace factors::testing
