// The program as a whole: input bytes and arguments -> exact standard
// output, standard error and exit status.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "hard_numbers.hpp"
#include "run_program.hpp"

namespace factors::testing {
namespace {

const std::string exe = FACTORS_EXE;

struct CliCase {
  std::string_view name;
  std::vector<std::string> argv;  // "INPUT" stands for the input file's path
  std::string input;              // the input file's bytes
  std::string stdout_path;        // empty: captured; "INPUT": the input file,
                                  // which must hold want_out afterwards
  std::string want_out;
  std::string want_err;
  int want_status;
  bool append = false;            // standard output opened as by `>>`
};

const CliCase cli_cases[] = {
    {"no argument", {"./factors"}, "", "", "", "Usage: ./factors <file>\n", 1},
    {"two arguments", {"fx", "INPUT", "INPUT"}, "6\n", "", "", "Usage: fx <file>\n", 1},
    {"empty argument vector", {}, "", "", "", "Usage: factors <file>\n", 1},
    {"missing file", {"factors", "INPUT-missing"}, "", "", "",
     "fopen: No such file or directory\n", 1},
    {"path through a plain file", {"factors", "INPUT/x"}, "6\n", "", "",
     "fopen: Not a directory\n", 1},
    {"empty file", {"factors", "INPUT"}, "", "", "", "", 0},
    {"three lines", {"factors", "INPUT"}, "91\n-9\n0\n", "", "91=13*7\n-9=-3*3\n0=0*2\n", "", 0},
    {"no final line feed", {"factors", "INPUT"}, "91\n-9\n0", "", "91=13*7\n-9=-3*3\n0=0*2\n", "", 0},
    {"carriage returns", {"factors", "INPUT"}, "15\r\n-7\r\n", "", "15=5*3\n-7=-1*7\n", "", 0},
    // Enough bytes after it for the whole-line path, which copies the
    // number's text: never its carriage return.
    {"carriage return inside a block", {"factors", "INPUT"},
     "15\r\n000000000000000000000000000091\n", "", "15=5*3\n91=13*7\n", "", 0},
    {"one and minus one write nothing", {"factors", "INPUT"}, "1\n-1\n+1\n 001\n4\n", "",
     "4=2*2\n", "", 0},
    {"odd lines", {"factors", "INPUT"}, "  +007\n12.9\n- 5\nabc\n\n99999999999999999999\n", "",
     "7=1*7\n12=6*2\n0=0*2\n0=0*2\n0=0*2\n9223372036854775807=1317624576693539401*7\n", "", 0},
    {"limits", {"factors", "INPUT"}, "-9223372036854775808\n-99999999999999999999\n", "",
     "-9223372036854775808=-4611686018427387904*2\n"
     "-9223372036854775808=-4611686018427387904*2\n", "", 0},
    {"full disk", {"factors", "INPUT"}, "6\n", "/dev/full", "", "write: No space left on device\n", 1},
    // Here the only write is the final one, after the last line.
    {"full disk at the end", {"factors", "INPUT"}, "6", "/dev/full", "",
     "write: No space left on device\n", 1},
    // `factors f >> f` would read its own results back without end: refused,
    // and f left as it was. `factors f > f` finds f emptied by the shell.
    {"output appended to the input", {"factors", "INPUT"}, "91\n15\n", "INPUT", "91\n15\n",
     "fopen: input file is output file\n", 1, true},
    {"output written over the input", {"factors", "INPUT"}, "91\n15\n", "INPUT", "", "", 0},
};

TEST(Cli, Cases) {
  for (const CliCase& c : cli_cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string input = dir.file("input");
    write_file(input, c.input);
    std::vector<std::string> argv = c.argv;
    for (auto& a : argv)
      if (a.starts_with("INPUT")) a = input + a.substr(5);
    RunOptions options;
    options.stdout_path = c.stdout_path == "INPUT" ? input : c.stdout_path;
    options.append_stdout = c.append;
    const RunResult run = run_program(exe, argv, options);
    EXPECT_EQ(c.stdout_path == "INPUT" ? read_file(input) : run.out, c.want_out);
    EXPECT_EQ(run.err, c.want_err);
    EXPECT_EQ(run.status, c.want_status);
  }
}

// Refusing to read its own output is for regular files: a terminal that is
// both the input and standard output (`factors /dev/pts/N` typed at that
// terminal) is read like any other.
TEST(Cli, OwnTerminalAsInput) {
  // Canonical mode, as at a shell prompt, without echo or output changes.
  struct termios typed {};
  ::cfmakeraw(&typed);
  typed.c_lflag |= ICANON;
  typed.c_cc[VEOF] = 4;  // Ctrl-D
  int keyboard, terminal;
  ASSERT_EQ(::openpty(&keyboard, &terminal, nullptr, &typed, nullptr), 0);
  TempDir dir;
  const int err = ::open(dir.file("err").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  ChildSetup setup;
  setup.stdout_fd = terminal;
  setup.stderr_fd = err;
  const pid_t pid = start_program(exe, {"factors", ::ttyname(terminal)}, setup);
  // The program's standard output holds the terminal open from here on.
  ::close(terminal);
  ::close(err);
  const std::string typing = "91\n15\n\4";
  ASSERT_EQ(::write(keyboard, typing.data(), typing.size()), static_cast<ssize_t>(typing.size()));
  const std::string want = "91=13*7\n15=5*3\n";
  const std::string shown = read_at_least(keyboard, want.size());
  EXPECT_EQ(wait_program(pid), 0);
  ::close(keyboard);
  EXPECT_EQ(shown, want);
  EXPECT_EQ(read_file(dir.file("err")), "");
}

// A small tmpfs mounted on a directory for the object's lifetime.
class Tmpfs {
 public:
  explicit Tmpfs(std::string dir) : dir_(std::move(dir)) {
    if (::mkdir(dir_.c_str(), 0700) == 0 &&
        ::mount("tmpfs", dir_.c_str(), "tmpfs", 0, "size=64k") == 0)
      mounted_ = true;
    else
      error_ = errno;
  }
  ~Tmpfs() {
    if (mounted_) ::umount(dir_.c_str());
  }
  Tmpfs(const Tmpfs&) = delete;
  Tmpfs& operator=(const Tmpfs&) = delete;

  int error() const { return error_; }  // why it is not mounted, or 0
  std::string file(const std::string& name) const { return dir_ + "/" + name; }

 private:
  std::string dir_;
  bool mounted_ = false;
  int error_ = 0;
};

// The same file is the same inode on the same device: two fresh tmpfs
// number their first files alike, and `factors a >> b` with one on each
// must run. The mounts are made in a mount namespace of this process.
TEST(Cli, EqualInodeNumbersOnTwoFileSystems) {
  if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
    GTEST_SKIP() << "may not make a mount namespace here: " << std::strerror(errno);
  TempDir dir;
  const Tmpfs in(dir.file("in")), out(dir.file("out"));
  for (const Tmpfs* fs : {&in, &out})
    if (fs->error() != 0) GTEST_SKIP() << "may not mount a tmpfs here: " << std::strerror(fs->error());
  write_file(in.file("a"), "91\n");
  write_file(out.file("b"), "");
  struct stat a, b;
  ASSERT_EQ(::stat(in.file("a").c_str(), &a), 0);
  ASSERT_EQ(::stat(out.file("b").c_str(), &b), 0);
  if (a.st_ino != b.st_ino) GTEST_SKIP() << "the two tmpfs numbered their first files differently";
  RunOptions options;
  options.stdout_path = out.file("b");
  options.append_stdout = true;
  const RunResult run = run_program(exe, {"factors", in.file("a")}, options);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(read_file(out.file("b")), "91=13*7\n");
}

TEST(Cli, DirectoryIsAReadError) {
  TempDir dir;
  const RunResult run = run_program(exe, {"factors", dir.file("")});
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "read: Is a directory\n");
  EXPECT_EQ(run.status, 1);
}

TEST(Cli, ArgumentsStartingWithAHyphenAreFileNames) {
  TempDir dir;
  write_file(dir.file("-"), "10\n");
  write_file(dir.file("--help"), "21\n");
  EXPECT_EQ(run_program(exe, {"factors", "-"}, "", dir.file("")).out, "10=5*2\n");
  EXPECT_EQ(run_program(exe, {"factors", "--help"}, "", dir.file("")).out, "21=7*3\n");
}

TEST(Cli, HardValuesAnsweredInOrder) {
  TempDir dir;
  std::string input, want;
  for (const auto& h : hard_numbers) {
    input += std::to_string(h.value) + "\n";
    const auto d = static_cast<std::int64_t>(h.divisor);
    want += std::to_string(h.value) + "=" + std::to_string(h.value / d) + "*" +
            std::to_string(h.divisor) + "\n";
  }
  write_file(dir.file("hard"), input);
  const RunResult run = run_program(exe, {"factors", dir.file("hard")});
  EXPECT_EQ(run.out, want);
  EXPECT_EQ(run.status, 0);
}

}  // namespace
}  // namespace factors::testing
