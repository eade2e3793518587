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

class FactorStream : public EachLevel {};
FACTORS_EACH_LEVEL(FactorStream);

TEST_P(FactorStream, WritesTheResultOfEveryLine) {
  const Expected e = cases();
  TempDir dir;
  write_file(dir.file("in"), e.input);
  for (const bool line_buffered : {false, true}) {
    SCOPED_TRACE(line_buffered ? "line buffered" : "block buffered");
    const int in = ::open(dir.file("in").c_str(), O_RDONLY | O_CLOEXEC);
    const int out = ::open(dir.file("out").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(in, 0);
    ASSERT_GE(out, 0);
    const StreamResult result = level().factor_stream(in, out, line_buffered);
    ::close(in);
    ::close(out);
    EXPECT_EQ(result.status, StreamResult::Status::done);
    EXPECT_EQ(read_file(dir.file("out")), e.output);
  }
}

TEST_P(FactorStream, ReportsFailedReadsAndWrites) {
  TempDir dir;
  write_file(dir.file("in"), "6\n");
  const int out = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
  const int in = ::open(dir.file("in").c_str(), O_RDONLY | O_CLOEXEC);
  const StreamResult full = level().factor_stream(in, out, false);
  EXPECT_EQ(full.status, StreamResult::Status::write_failed);
  EXPECT_EQ(full.error, ENOSPC);
  ::close(in);
  const int directory = ::open(dir.file("").c_str(), O_RDONLY | O_CLOEXEC);
  const StreamResult unreadable = level().factor_stream(directory, out, false);
  EXPECT_EQ(unreadable.status, StreamResult::Status::read_failed);
  EXPECT_EQ(unreadable.error, EISDIR);
  ::close(directory);
  ::close(out);
}

}  // namespace
}  // namespace factors::testing
