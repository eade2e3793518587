// Runs the factors program as a child process and captures what it does.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace factors::testing {

struct RunResult {
  std::string out;
  std::string err;
  int status = -1;  // exit status, or 128 + signal number
};

inline std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// A scratch directory, removed with its contents at scope end.
class TempDir {
 public:
  TempDir() {
    char name[] = "/tmp/factors-test-XXXXXX";
    path_ = ::mkdtemp(name);
  }
  ~TempDir() { std::system(("rm -rf '" + path_ + "'").c_str()); }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// How a child started by start_program is set up. Descriptors above 2 are
// not inherited.
struct ChildSetup {
  int stdin_fd = -1;              // the child's standard input; -1: /dev/null
  int stdout_fd = -1;             // the child's standard output; -1: closed
  int stderr_fd = -1;             // the child's standard error; -1: closed
  std::vector<std::string> env;   // "NAME=value", added to the environment
  std::string cwd;                // where the child starts; empty: here
  bool ignore_sigpipe = false;    // else SIGPIPE has its default action, as from a shell
  bool as_nobody = false;         // run as user and group 65534 if started as root
};

// Forks and executes exe with argv (argv[0] included; empty for none).
// Returns the child's pid, for wait_program.
inline pid_t start_program(const std::string& exe, const std::vector<std::string>& argv,
                           const ChildSetup& setup) {
  const pid_t pid = ::fork();
  if (pid != 0) return pid;
  // Move the chosen descriptors above 2 first, so that dup2 below cannot
  // overwrite one of them before it is used.
  const int in = setup.stdin_fd < 0 ? ::open("/dev/null", O_RDONLY)
                                    : ::fcntl(setup.stdin_fd, F_DUPFD, 10);
  const int out = setup.stdout_fd < 0 ? -1 : ::fcntl(setup.stdout_fd, F_DUPFD, 10);
  const int err = setup.stderr_fd < 0 ? -1 : ::fcntl(setup.stderr_fd, F_DUPFD, 10);
  ::dup2(in, 0);
  if (out < 0) ::close(1); else ::dup2(out, 1);
  if (err < 0) ::close(2); else ::dup2(err, 2);
  ::close_range(3, ~0u, 0);
  for (const std::string& e : setup.env) {
    const auto eq = e.find('=');
    ::setenv(e.substr(0, eq).c_str(), e.substr(eq + 1).c_str(), 1);
  }
  ::signal(SIGPIPE, setup.ignore_sigpipe ? SIG_IGN : SIG_DFL);
  if (!setup.cwd.empty() && ::chdir(setup.cwd.c_str()) != 0) ::_exit(126);
  if (setup.as_nobody && ::getuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
    ::_exit(126);
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  ::execv(exe.c_str(), args.data());
  ::_exit(127);
}

// Waits for the child pid; returns its exit status, or 128 + the number of
// the signal that ended it. usage, when given, receives the child's own
// resource use (wait4 counts that child only).
inline int wait_program(pid_t pid, struct rusage* usage = nullptr) {
  int wstatus = 0;
  struct rusage ignored;
  while (::wait4(pid, &wstatus, 0, usage != nullptr ? usage : &ignored) < 0 && errno == EINTR) {
  }
  return WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
}

struct RunOptions {
  std::string stdout_path;        // empty: captured into RunResult::out
  bool append_stdout = false;     // open stdout_path as `>>` does, not `>`
  std::string cwd;                // empty: here
  std::vector<std::string> env;   // "NAME=value", added to the environment
  bool close_stdout = false;      // start with standard output closed
  bool as_nobody = false;         // see ChildSetup
};

// Runs exe with argv to its end and captures its standard error, and its
// standard output unless sent elsewhere.
inline RunResult run_program(const std::string& exe, const std::vector<std::string>& argv,
                             const RunOptions& options) {
  TempDir dir;
  const std::string out_path =
      options.stdout_path.empty() ? dir.file("out") : options.stdout_path;
  const std::string err_path = dir.file("err");
  const int out = options.close_stdout
                      ? -1
                      : ::open(out_path.c_str(),
                               O_WRONLY | O_CREAT | O_CLOEXEC |
                                   (options.append_stdout ? O_APPEND : O_TRUNC),
                               0600);
  const int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  ChildSetup setup;
  setup.stdout_fd = out;
  setup.stderr_fd = err;
  setup.env = options.env;
  setup.cwd = options.cwd;
  setup.as_nobody = options.as_nobody;
  const pid_t pid = start_program(exe, argv, setup);
  if (out >= 0) ::close(out);
  ::close(err);
  RunResult run;
  run.status = wait_program(pid);
  if (options.stdout_path.empty() && !options.close_stdout) run.out = read_file(out_path);
  run.err = read_file(err_path);
  return run;
}

// As above, with standard output to stdout_path when given, else captured,
// starting in cwd when given.
inline RunResult run_program(const std::string& exe, const std::vector<std::string>& argv,
                             const std::string& stdout_path = "", const std::string& cwd = "") {
  RunOptions options;
  options.stdout_path = stdout_path;
  options.cwd = cwd;
  return run_program(exe, argv, options);
}

// Reads fd until size bytes have come, it ends, or nothing comes for
// timeout_ms; returns what came. A program that holds its output back then
// shows as a short result, not as a test that waits for ever.
inline std::string read_at_least(int fd, std::size_t size, int timeout_ms = 20000) {
  std::string got;
  std::vector<char> buffer(1 << 16);
  while (got.size() < size) {
    struct pollfd ready = {fd, POLLIN, 0};
    if (::poll(&ready, 1, timeout_ms) != 1) break;
    const ssize_t n = ::read(fd, buffer.data(), buffer.size());
    if (n <= 0) break;
    got.append(buffer.data(), static_cast<std::size_t>(n));
  }
  return got;
}

// The standard output of a plain run of exe on a file holding input.
inline std::string output_for(const std::string& exe, const std::string& input) {
  TempDir dir;
  write_file(dir.file("input"), input);
  return run_program(exe, {"factors", dir.file("input")}).out;
}

}  // namespace factors::testing
