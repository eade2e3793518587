#include "text/parse.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace factors {
namespace {

constexpr std::int64_t int64_max = 9223372036854775807;
constexpr std::int64_t int64_min = -int64_max - 1;

// All values of input, handed to the parser cut at the given points.
std::vector<std::int64_t> parse_all(std::string_view input,
                                    const std::vector<std::size_t>& cuts = {}) {
  std::vector<std::int64_t> values;
  auto emit = [&](std::int64_t v) { values.push_back(v); };
  LineParser parser;
  std::size_t from = 0;
  for (std::size_t cut : cuts) {
    parser.feed(input.data() + from, input.data() + cut, emit);
    from = cut;
  }
  parser.feed(input.data() + from, input.data() + input.size(), emit);
  parser.finish(emit);
  return values;
}

struct Case {
  std::string_view line;
  std::int64_t want;
};

// One line each, without its line feed.
constexpr Case cases[] = {
    {"91", 91},
    {"-91", -91},
    {"", 0},
    {"   \t ", 0},
    {"abc", 0},
    {"+", 0},
    {"-", 0},
    {"  +007", 7},
    {"\t\v\f\r 42", 42},
    {"12.9", 12},
    {"1e3", 1},
    {"0x1A", 0},
    {"12 34", 12},
    {"- 5", 0},
    {"+-5", 0},
    {"--5", 0},
    {"5\r", 5},
    {"000000000000000000000000000042", 42},
    {"9223372036854775807", int64_max},
    {"9223372036854775808", int64_max},
    {"-9223372036854775808", int64_min},
    {"-9223372036854775807", int64_min + 1},
    {"-9223372036854775809", int64_min},
    {"123456789", 123456789},
    {"-4294967296", -4294967296},
    {"100000000000", 100000000000},
    {"9876543210123", 9876543210123},
    {"-1000000000000001", -1000000000000001},
    {"98765432109876543", 98765432109876543},
    {"999999999999999999", 999999999999999999},
    {"1000000000000000000", 1000000000000000000},
    {"9999999999999999999", int64_max},
    {"10000000000000000000", int64_max},
    {"18446744073709551616", int64_max},
    {"99999999999999999999", int64_max},
    {"-99999999999999999999", int64_min},
    {"123456789012345678901234567890", int64_max},
};

TEST(LineParser, ConvertsLikeStrtoll) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    for (const char* end : {"\n", "\r\n", ""}) {
      if (c.line.empty() && *end == '\0') continue;  // no bytes: no line
      const std::string line = std::string(c.line) + end;
      EXPECT_EQ(parse_all(line), std::vector<std::int64_t>{c.want}) << "end " << end;
      // Followed by more input, a line takes the whole-line fast path; after
      // a long line, also conversions that read back into the bytes before.
      if (*end != '\0') {
        const std::string more(64, ' ');
        EXPECT_EQ(parse_all(line + more), (std::vector<std::int64_t>{c.want, 0}));
        EXPECT_EQ(parse_all(more + "\n" + line + more),
                  (std::vector<std::int64_t>{0, c.want, 0}));
      }
      // Strtoll on the line itself must agree.
      EXPECT_EQ(std::strtoll(line.c_str(), nullptr, 10), c.want);
    }
  }
}

// The text handed along with a value must be exactly how it is written,
// since the output copies it instead of formatting the value.
TEST(LineParser, NumberTextIsThePlainDecimalValue) {
  struct TextCase {
    std::string_view line;
    bool has_text;
  };
  constexpr TextCase text_cases[] = {
      {"91", true},    {"-91", true},   {"0", true},    {"9223372036854775807", true},
      {"+91", false},  {"091", false},  {"-0", false},  {"00", false},
      {" 91", false},  {"9223372036854775808", false},  {"12345678901234567890", false},
      // Out of range or not, decided at each of the 19 digits' places.
      {"8999999999999999999", true},   {"9300000000000000000", false},
      {"9223372036799999999", true},   {"9223372037000000000", false},
      {"9223372036854775799", true},   {"9223372036854775900", false},
      {"-9223372036854775807", true},  {"-9223372036854775808", false},
  };
  for (const TextCase& c : text_cases) for (const std::size_t before : {0u, 40u}) {
    SCOPED_TRACE(c.line);
    // Enough bytes after the line for the whole-line path; with a line
    // before, also conversions that read back.
    const std::string input = std::string(before, ' ') + (before ? "\n" : "") +
                              std::string(c.line) + "\n" + std::string(64, '\n');
    std::vector<std::string> texts;
    std::vector<std::int64_t> values;
    LineParser parser;
    parser.feed(input.data(), input.data() + input.size(),
                [&](std::int64_t v, std::string_view text) {
                  values.push_back(v);
                  texts.emplace_back(text);
                });
    const std::size_t at = before ? 1 : 0;
    ASSERT_GT(texts.size(), at);
    EXPECT_EQ(texts[at].empty(), !c.has_text) << "after " << before;
    for (std::size_t i = 0; i < texts.size(); ++i) {
      if (!texts[i].empty()) {
        EXPECT_EQ(texts[i], std::to_string(values[i]));
      }
    }
  }
}

TEST(LineParser, NulByteEndsTheNumber) {
  using namespace std::string_literals;
  EXPECT_EQ(parse_all("12\0" "34\n"s), std::vector<std::int64_t>{12});
  EXPECT_EQ(parse_all("\0" "34\n"s), std::vector<std::int64_t>{0});
  EXPECT_EQ(parse_all(" -\0" "7\n9"s), (std::vector<std::int64_t>{0, 9}));
}

TEST(LineParser, LinesAndTheLastLineFeed) {
  EXPECT_EQ(parse_all(""), std::vector<std::int64_t>{});
  EXPECT_EQ(parse_all("\n"), std::vector<std::int64_t>{0});
  EXPECT_EQ(parse_all("1\n2\n3\n"), (std::vector<std::int64_t>{1, 2, 3}));
  EXPECT_EQ(parse_all("1\n2\n3"), (std::vector<std::int64_t>{1, 2, 3}));
  EXPECT_EQ(parse_all("\n\n7"), (std::vector<std::int64_t>{0, 0, 7}));
  EXPECT_EQ(parse_all(std::string(1'000'000, ' ') + "6\n"), std::vector<std::int64_t>{6});
}

// Every way of cutting a tricky input in two or three pieces gives the same
// values as the whole: state must survive a cut anywhere.
TEST(LineParser, CutsAnywhereChangeNothing) {
  const std::string input =
      "  +007\r\n-9223372036854775808\n99999999999999999999 x\n\n\t-\n12.9\n"
      "-0\n 5 6\r\n1234567890123456789";
  const auto whole = parse_all(input);
  ASSERT_EQ(whole, (std::vector<std::int64_t>{7, int64_min, int64_max, 0, 0, 12,
                                              0, 5, 1234567890123456789}));
  for (std::size_t i = 0; i <= input.size(); ++i) {
    ASSERT_EQ(parse_all(input, {i}), whole) << "cut at " << i;
    for (std::size_t j = i; j <= input.size(); j += 3)
      ASSERT_EQ(parse_all(input, {i, j}), whole) << "cuts at " << i << ", " << j;
  }
}

}  // namespace
}  // namespace factors
