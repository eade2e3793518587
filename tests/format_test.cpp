/*
 * Compares the text written by format_result and format_even_result with what snprintf prints for
 * the same numbers. Two helpers build the strings, one through the formatter and one through
 * printf, and the tests feed both the same input. Powers of ten and their neighbours exercise each
 * change of digit count, and seeded random values mix lengths and signs. Some calls also hand over
 * the value's own decimal text.
 */
#include "text/format.hpp"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <random>
#include <string>

namespace factors {
namespace {

std::string formatted(std::int64_t v, std::int64_t q, std::uint64_t d) {
  char buffer[format_room + 1];  // the sweep also formats 20-digit divisors
  return std::string(buffer, format_result(buffer, v, q, d));
}

// snprintf's count leaves out the terminating zero, so it is the string's length. Three numbers of
// at most 20 characters and three separators make 63, which fits.
std::string printf_reference(std::int64_t v, std::int64_t q, std::uint64_t d) {
  char buffer[100];
  const int n = std::snprintf(buffer, sizeof buffer, "%" PRId64 "=%" PRId64 "*%" PRIu64 "\n", v, q, d);
  return std::string(buffer, static_cast<std::size_t>(n));
}

TEST(FormatResult, MatchesPrintfAtEveryPowerOfTen) {
  std::vector<std::uint64_t> magnitudes = {0, 1, 9223372036854775807u,
                                           9223372036854775808u, ~std::uint64_t{0}};
  // The step after 10^18 gives 10^19, which still fits in 64 bits and ends the loop; a bound of
  // 10^19 would let p wrap.
  for (std::uint64_t p = 10; p <= 1000000000000000000u; p *= 10) {
    magnitudes.insert(magnitudes.end(), {p - 1, p, p + 1});
  }
  magnitudes.push_back(10000000000000000000u);
  for (const std::uint64_t m : magnitudes) {
    // Both signs; the casts wrap for m >= 2^63.
    const auto pos = static_cast<std::int64_t>(m);
    const auto neg = static_cast<std::int64_t>(0 - m);
    SCOPED_TRACE(m);
    EXPECT_EQ(formatted(pos, neg, m), printf_reference(pos, neg, m));
    EXPECT_EQ(formatted(neg, pos, 2), printf_reference(neg, pos, 2));
  }
  const std::int64_t min = INT64_MIN;
  EXPECT_EQ(formatted(min, min / 2, 2), "-9223372036854775808=-4611686018427387904*2\n");
  // Two 20-character minimums, a 19-digit divisor, '=', '*' and the newline: 62 characters.
  EXPECT_EQ(formatted(min, min, 9223372036854775783u).size(), max_result_length);
}

TEST(FormatResult, MatchesPrintfOnRandomValuesAndCopiesText) {
  std::mt19937_64 rng(11);
  for (int i = 0; i < 100000; ++i) {
    // Every length from 1 to 19 digits, both signs.
    const auto v = static_cast<std::int64_t>(rng() >> (rng() % 64));
    const std::int64_t value = i % 2 ? v : -v;
    const auto q = static_cast<std::int64_t>(rng() >> (rng() % 64));
    // Shifting by at least 1 keeps d below 2^63, so it has at most 19 digits.
    const std::uint64_t d = rng() >> (1 + rng() % 63);
    const std::string want = printf_reference(value, q, d);
    ASSERT_EQ(formatted(value, q, d), want);
    char buffer[format_room + 1];
    // The text is read past its end: pad it as the parser's blocks are.
    std::string text = std::to_string(value);
    const std::size_t length = text.size();
    text.resize(length + value_text_readable, '\n');
    ASSERT_EQ(std::string(buffer, format_result(buffer, value, q, d, {text.data(), length})),
              want);
  }
}

TEST(FormatEvenResult, HalvesTheTextLikeDivision) {
  std::vector<std::int64_t> values = {0, 2, -2, 10, -10, 18, 100, 998, 1000000000000000000,
                                      9223372036854775806, -9223372036854775806,
                                      -9223372036854775807 - 1};
  std::mt19937_64 rng(5);
  for (int i = 0; i < 100000; ++i) {
    // Clearing the low bit makes v even, so the reference's v / 2 is exact.
    const auto v = static_cast<std::int64_t>((rng() >> (rng() % 64)) & ~std::uint64_t{1});
    values.push_back(i % 2 ? v : -v);
  }
  for (const std::int64_t v : values) {
    char buffer[format_room + 1];
    // The text is read past its end: pad it as the parser's blocks are.
    std::string text = std::to_string(v);
    const std::size_t length = text.size();
    text.resize(length + value_text_readable, '\n');
    ASSERT_EQ(std::string(buffer, format_even_result(buffer, {text.data(), length})),
              printf_reference(v, v / 2, 2));
  }
}

}  // namespace
}  // namespace factors
