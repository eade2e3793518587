// Input that arrives in pieces through a FIFO or a terminal: the results
// equal those for the whole file, and each line's result shows, on a
// terminal or a pipe, before the next line arrives.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "app/line_reader.hpp"
#include "hard_numbers.hpp"
#include "run_program.hpp"

namespace factors::testing {
namespace {

const std::string exe = FACTORS_EXE;

class Arrival : public ::testing::Test {
 protected:
  void SetUp() override {
    // A child that dies early should fail the test, not kill it.
    ::signal(SIGPIPE, SIG_IGN);
    fifo_ = dir_.file("fifo");
    ASSERT_EQ(::mkfifo(fifo_.c_str(), 0600), 0);
  }

  // Starts the program on the FIFO with the given standard output and
  // opens the FIFO's writing end, which waits for the program to open it.
  // With terminal_input, the program reads a pseudo-terminal instead, as
  // typed lines, and writer_ is the keyboard's end.
  pid_t start(int stdout_fd, bool terminal_input = false) {
    std::string input = fifo_;
    if (terminal_input) {
      // Canonical mode, as at a shell prompt, without echo.
      struct termios typed {};
      ::cfmakeraw(&typed);
      typed.c_lflag |= ICANON;
      typed.c_cc[VEOF] = end_of_typing;
      EXPECT_EQ(::openpty(&writer_, &terminal_input_, nullptr, &typed, nullptr), 0);
      input = ::ttyname(terminal_input_);
    }
    err_ = ::open(dir_.file("err").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ChildSetup setup;
    setup.stdout_fd = stdout_fd;
    setup.stderr_fd = err_;
    const pid_t pid = start_program(exe, {"factors", input}, setup);
    ::close(err_);
    if (!terminal_input) writer_ = ::open(fifo_.c_str(), O_WRONLY | O_CLOEXEC);
    return pid;
  }

  // The end of the input: end of file for the program's next read.
  void end_input() {
    if (terminal_input_ < 0) {
      ::close(writer_);
      writer_ = -1;
    } else {
      send(std::string(1, end_of_typing));
    }
  }

  // After the program has ended: closes what is left of its input.
  void close_input() {
    for (int* fd : {&writer_, &terminal_input_}) {
      if (*fd >= 0) ::close(*fd);
      *fd = -1;
    }
  }

  void send(const std::string& bytes) {
    ASSERT_EQ(::write(writer_, bytes.data(), bytes.size()),
              static_cast<ssize_t>(bytes.size()));
  }

  std::string err() const { return read_file(dir_.file("err")); }

  // A pipe, or a terminal in raw mode (no \n -> \r\n on the way out):
  // ends[0] the test's reading end, ends[1] the program's standard output.
  static void open_output(bool terminal, int (&ends)[2]) {
    if (terminal) {
      struct termios raw {};
      ::cfmakeraw(&raw);
      ASSERT_EQ(::openpty(&ends[0], &ends[1], nullptr, &raw, nullptr), 0);
    } else {
      ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    }
  }

  // Ctrl-D at the start of a line: a read on the terminal returns 0.
  static constexpr char end_of_typing = 4;

  TempDir dir_;
  std::string fifo_;
  int err_ = -1;
  int writer_ = -1;
  int terminal_input_ = -1;  // the input terminal's end that the program reads
};

TEST_F(Arrival, PiecesCutAnywhereGiveTheWholeFileResults) {
  std::string input = "  +007\r\n12.9\n- 5\n99999999999999999999\n-9223372036854775808\n\n";
  input += std::string(20000, ' ') + "-1000000007 and some text\n";
  for (const auto& h : hard_numbers) input += std::to_string(h.value) + "\n";
  for (std::int64_t i = 2; i < 3000; i += 7) input += std::to_string(i * 1000003) + "\n";
  input += "91";  // no final line feed
  const std::string want = output_for(exe, input);

  const int out = ::open(dir_.file("out").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  const pid_t pid = start(out);
  ::close(out);
  std::mt19937 rng(2024);
  for (std::size_t at = 0; at < input.size();) {
    const std::size_t piece = std::uniform_int_distribution<std::size_t>(1, 300)(rng);
    send(input.substr(at, piece));
    at += piece;
    // A pause long enough for the program to read what is there, so
    // that its reads end inside lines and inside numbers.
    ::usleep(std::uniform_int_distribution<unsigned>(0, 1500)(rng));
  }
  ::close(writer_);
  EXPECT_EQ(wait_program(pid), 0);
  EXPECT_EQ(err(), "");
  EXPECT_EQ(read_file(dir_.file("out")), want);
}

// The program writes out what it has before every read that may wait (on
// a FIFO or a terminal), and after every line on a terminal: either way,
// the results of the lines of a piece must show before the next piece is
// sent. A piece of several lines arrives in one read from a FIFO: the
// lines after a hard value in it wait for it, and a line it leaves
// unfinished waits for the next piece.
TEST_F(Arrival, EachResultShowsBeforeTheNextPieceIsSent) {
  const std::vector<std::string> pieces = {
      "91\n", "-9\n", "9223372036854775783\n", "0\n", "9223371994482243049\n",
      "4611686014132420609\n", "12\n9223371873002223329\n-1\n15\n4611686014132420609\n77",
      "7\n-9223372036854775643\n"};
  struct Case {
    std::string_view name;
    bool terminal_input;
    bool terminal_output;
  };
  const Case cases[] = {
      {"FIFO to terminal", false, true},
      {"FIFO to pipe", false, false},
      {"terminal to terminal", true, true},
      {"terminal to pipe", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int ends[2];
    open_output(c.terminal_output, ends);
    const pid_t pid = start(ends[1], c.terminal_input);
    ::close(ends[1]);
    std::string sent;
    std::string shown;
    for (const std::string& piece : pieces) {
      SCOPED_TRACE(piece);
      send(piece);
      sent += piece;
      const std::string want = output_for(exe, sent.substr(0, sent.rfind('\n') + 1));
      // A program that held results back would leave this waiting: give up
      // after 20 seconds rather than hang.
      char buffer[256];
      while (shown.size() < want.size()) {
        struct pollfd ready = {ends[0], POLLIN, 0};
        if (::poll(&ready, 1, 20000) != 1) break;
        const ssize_t n = ::read(ends[0], buffer, sizeof buffer);
        if (n <= 0) break;
        shown.append(buffer, static_cast<std::size_t>(n));
      }
      EXPECT_EQ(shown, want);
      if (shown != want) break;
    }
    end_input();
    EXPECT_EQ(wait_program(pid), 0);
    close_input();
    ::close(ends[0]);
    EXPECT_EQ(err(), "");
  }
}

// A producer that enlarges its pipe, sends exactly one or two whole input
// blocks and then pauses: every result must show during the pause, although
// each read filled a whole block and gave no sign of a pause.
TEST_F(Arrival, ResultsShowWhenTheInputPausesAfterWholeBlocks) {
  const std::size_t block = LineReader::block_size;
  std::string one_block;
  while (one_block.size() + 11 < block) one_block += "1000000007\n";
  one_block += std::string(block - one_block.size() - 3, '0') + "99\n";
  ASSERT_EQ(one_block.size(), block);
  // Four blocks are the 262,144 bytes of the first report of this fault.
  for (const int blocks : {1, 2, 4}) {
    std::string input;
    for (int i = 0; i < blocks; ++i) input += one_block;
    const std::string want = output_for(exe, input);
    for (const bool terminal : {false, true}) {
      SCOPED_TRACE(std::to_string(blocks) + (terminal ? " blocks, terminal" : " blocks, pipe"));
      // The input is in the enlarged pipe before the program starts, so
      // that its reads come back full. Opened for reading too, so that the
      // open does not wait for the program.
      writer_ = ::open(fifo_.c_str(), O_RDWR | O_CLOEXEC);
      ASSERT_GE(::fcntl(writer_, F_SETPIPE_SZ, 1 << 20), 1 << 20);
      send(input);
      int ends[2];
      open_output(terminal, ends);
      err_ = ::open(dir_.file("err").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
      ChildSetup setup;
      setup.stdout_fd = ends[1];
      setup.stderr_fd = err_;
      const pid_t pid = start_program(exe, {"factors", fifo_}, setup);
      ::close(ends[1]);
      ::close(err_);
      const std::string shown = read_at_least(ends[0], want.size());
      EXPECT_EQ(shown.size(), want.size());
      EXPECT_TRUE(shown == want);
      ::close(writer_);  // the end of the pause: end of input
      EXPECT_EQ(wait_program(pid), 0);
      ::close(ends[0]);
      EXPECT_EQ(err(), "");
    }
  }
}

}  // namespace
}  // namespace factors::testing
