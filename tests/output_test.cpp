#include "output.hpp"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <string>

namespace factors {
namespace {

std::string formatted(std::int64_t v, std::int64_t q, std::uint64_t d) {
  char buffer[64];  // the sweep also formats 20-digit divisors
  return std::string(buffer, format_result(buffer, v, q, d));
}

std::string printf_reference(std::int64_t v, std::int64_t q, std::uint64_t d) {
  char buffer[100];
  const int n = std::snprintf(buffer, sizeof buffer, "%" PRId64 "=%" PRId64 "*%" PRIu64 "\n", v, q, d);
  return std::string(buffer, static_cast<std::size_t>(n));
}

TEST(FormatResult, MatchesPrintfAtEveryPowerOfTen) {
  std::vector<std::uint64_t> magnitudes = {0, 1, 9223372036854775807u,
                                           9223372036854775808u, ~std::uint64_t{0}};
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
  EXPECT_EQ(formatted(min, min, 9223372036854775783u).size(), max_result_length);
}

}  // namespace
}  // namespace factors
