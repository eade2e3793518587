// The whole read, convert, search and write loop of each instruction-set
// level, on files: odd lines, every number length, hard values, and both
// output modes, against results built independently of the code.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "app/line_reader.hpp"
#include "app/stream.hpp"
#include "each_level.hpp"
#include "hard_numbers.hpp"
#include "reference.hpp"
#include "run_program.hpp"

namespace factors::testing {
namespace {

using u64 = std::uint64_t;

struct Expected {
  std::string input;
  std::string output;
};

// Adds a line and, unless its value is 1 or -1, the line the program must
// write for it, with divisor d: the least prime factor of the value's
// magnitude, or 0 to find it by trial division (for values whose least
// factor is small).
void add(Expected& e, const std::string& line, u64 d = 0) {
  e.input += line + "\n";
  errno = 0;
  const long long value = std::strtoll(line.c_str(), nullptr, 10);
  const u64 magnitude = value < 0 ? 0 - static_cast<u64>(value) : static_cast<u64>(value);
  if (magnitude == 1) return;
  if (d == 0) d = trial_division_reference(magnitude);
  const auto quotient = static_cast<std::int64_t>(magnitude / d);
  e.output += std::to_string(value) + "=" + std::to_string(value < 0 ? -quotient : quotient) +
              "*" + std::to_string(d) + "\n";
}

Expected cases() {
  Expected e;
  for (const char* line : {"91", "-9", "0", "1", "-1", "  +007", "\t-0012", "12.9", "1e3",
                           "- 5", "+-5", "abc", "", "15\r", "-7\r", "000000000000000000000091",
                           "99999999999999999999", "-99999999999999999999",
                           "-9223372036854775807", "123456789012345678901234567890"})
    add(e, line);
  // Every length of number, quotient and divisor text, both signs: 10^k and
  // 10^k - 1 have the least factors 2 and 3; 2 * 3^j and 3^j run the even
  // and odd paths through every length.
  u64 power = 1;
  for (int k = 1; k <= 18; ++k) {
    power *= 10;
    for (const u64 v : {power, power - 1, power + 2}) {
      add(e, std::to_string(v));
      add(e, std::to_string(-static_cast<std::int64_t>(v)));
    }
  }
  for (u64 t = 3; t <= u64{1} << 61; t *= 3) {
    add(e, std::to_string(t));
    add(e, std::to_string(2 * t));
  }
  for (const auto& h : hard_numbers) add(e, std::to_string(h.value), h.divisor);
  // A line cut by the end of the input.
  e.input += "-45";
  e.output += "-45=-15*3\n";
  return e;
}

// Inputs for lines after a hard value (one that trial division leaves to
// the batch), which wait for it. Hard values among easy lines, 1 and -1,
// and last in the input:
Expected interleaved() {
  Expected e;
  for (const char* line : {"6", "9"}) add(e, line);
  add(e, "9223372036854775783", 9223372036854775783u);
  for (const char* line : {"12", "1", "91", "-1", "+14"}) add(e, line);
  add(e, "-9223371873002223329", 3037000453u);
  for (const char* line : {"", "15\r", "  -9", "-1"}) add(e, line);
  add(e, "1000000007", 1000000007u);
  for (const char* line : {"1", "10"}) add(e, line);
  // A hard last line without a line feed.
  add(e, "4611686014132420609", 2147483647u);
  e.input.pop_back();
  return e;
}

// Hard lines at the end and the start of a block, one that two reads
// complete, and one block whose lines all wait behind its first:
Expected block_boundaries() {
  const std::size_t block = LineReader::block_size;
  Expected e;
  // Even lines, and an empty one for an odd byte, up to offset to.
  const auto fill_to = [&](std::size_t to) {
    while (e.input.size() + 2 <= to) add(e, "8");
    if (e.input.size() < to) add(e, "");
  };
  fill_to(block - 20);
  add(e, "9223372036854775783", 9223372036854775783u);
  EXPECT_EQ(e.input.size(), block);
  add(e, "-9223371873002223329", 3037000453u);
  for (const char* line : {"1", "123456789012", "-1", "91", "", "15"}) add(e, line);
  // A hard line whose digits the second and third blocks share.
  fill_to(2 * block - 10);
  add(e, "9223371994482243049", 3037000493u);
  for (const char* line : {"-4", "15"}) add(e, line);
  add(e, "4611686014132420609", 2147483647u);
  add(e, "-9223372036854775643", 9223372036854775643u);
  e.input.pop_back();
  return e;
}

// Nothing but hard values, both signs: a block of them and the start of
// another.
Expected only_hard_values() {
  // Above 2^22 and without a prime factor below 1031: trial division
  // settles none of them.
  std::vector<HardNumber> hard;
  for (const auto& h : hard_numbers)
    if (h.divisor >= 1031 && h.value > (std::int64_t{1} << 22)) hard.push_back(h);
  EXPECT_GE(hard.size(), 10u);
  Expected e;
  for (std::size_t i = 0; e.input.size() < LineReader::block_size + 500; ++i) {
    const HardNumber& h = hard[i % hard.size()];
    add(e, std::to_string((i / hard.size()) % 2 == 0 ? h.value : -h.value), h.divisor);
  }
  return e;
}

// On a mismatch, the first line that differs rather than two outputs of a
// megabyte.
::testing::AssertionResult same_output(const std::string& got, const std::string& want) {
  if (got == want) return ::testing::AssertionSuccess();
  std::size_t at = 0;
  while (at < got.size() && at < want.size() && got[at] == want[at]) ++at;
  const std::size_t line = want.rfind('\n', at == 0 ? 0 : at - 1);
  const std::size_t from = line == std::string::npos ? 0 : line + 1;
  return ::testing::AssertionFailure()
         << "outputs differ at byte " << at << " of " << want.size() << " (got " << got.size()
         << "): got \"" << got.substr(from, 60) << "\", want \"" << want.substr(from, 60)
         << "\"";
}

class Stream : public EachLevel {
 protected:
  void SetUp() override {
    EachLevel::SetUp();
    if (factor_stream_of(GetParam()) == nullptr)
      GTEST_SKIP() << "the program is not built for " << isa_name(GetParam());
  }

  StreamResult run(int in, int out, bool line_buffered) const {
    return factor_stream_of(GetParam())(in, out, line_buffered);
  }

  // Runs factor_stream on e.input as a file, buffered both ways.
  void expect_output(const Expected& e) const {
    TempDir dir;
    write_file(dir.file("in"), e.input);
    for (const bool line_buffered : {false, true}) {
      SCOPED_TRACE(line_buffered ? "line buffered" : "block buffered");
      const int in = ::open(dir.file("in").c_str(), O_RDONLY | O_CLOEXEC);
      const int out =
          ::open(dir.file("out").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
      ASSERT_GE(in, 0);
      ASSERT_GE(out, 0);
      const StreamResult result = run(in, out, line_buffered);
      ::close(in);
      ::close(out);
      EXPECT_EQ(result.status, StreamResult::Status::done);
      EXPECT_TRUE(same_output(read_file(dir.file("out")), e.output));
    }
  }
};
FACTORS_EACH_LEVEL(Stream);

TEST_P(Stream, WritesTheResultOfEveryLine) { expect_output(cases()); }

// A block's hard values are settled together once it has been read; the
// results still come out in input order.
TEST_P(Stream, LinesAfterAHardValueKeepTheirOrder) {
  const struct {
    std::string_view name;
    Expected (*make)();
  } inputs[] = {{"interleaved", interleaved},
                {"at block boundaries", block_boundaries},
                {"only hard values", only_hard_values}};
  for (const auto& input : inputs) {
    SCOPED_TRACE(input.name);
    expect_output(input.make());
  }
}

TEST_P(Stream, ReportsFailedReadsAndWrites) {
  TempDir dir;
  write_file(dir.file("in"), "6\n");
  const int out = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
  const int in = ::open(dir.file("in").c_str(), O_RDONLY | O_CLOEXEC);
  const StreamResult full = run(in, out, false);
  EXPECT_EQ(full.status, StreamResult::Status::write_failed);
  EXPECT_EQ(full.error, ENOSPC);
  ::close(in);
  const int directory = ::open(dir.file("").c_str(), O_RDONLY | O_CLOEXEC);
  const StreamResult unreadable = run(directory, out, false);
  EXPECT_EQ(unreadable.status, StreamResult::Status::read_failed);
  EXPECT_EQ(unreadable.error, EISDIR);
  ::close(directory);
  ::close(out);
}

}  // namespace
}  // namespace factors::testing
