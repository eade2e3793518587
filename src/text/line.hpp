// The line recognisers of this instruction-set level: the kernels the
// level takes (line_x86_64*.hpp, over line_base.hpp), Line::value(), and
// fast_line(), which takes one common line. Both are hot; LineParser
// (parse.hpp) falls back to its byte-wise state machine for every other
// line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "level.hpp"
#include "text/line_base.hpp"

#include "text/line_x86_64.hpp"
#include "text/line_x86_64_v3.hpp"

namespace factors {
FACTORS_LEVEL_BEGIN

// This level's line kernels: the x86-64-v3 ones wherever AVX2 is there (the
// AVX-512 levels too), else the baseline's.
using LineKernels = ByIsa<LineX86_64, LineX86_64V3>;

namespace detail {

// The value of the 1 to 19 digits [digits, end); may read back to first.
inline std::uint64_t magnitude(const char* first, const char* digits, const char* end) {
  const auto n = static_cast<int>(end - digits);
  if (n <= 8) return digits_value(load8(digits), n);
  return LineKernels::long_digits_value(first, digits, end);
}

}  // namespace detail

inline std::int64_t Line::value() const {
  return digits_ == nullptr ? value_
                            : detail::to_int64(negative_, detail::magnitude(first_, digits_, end_));
}

namespace detail {

// The common line: an optional sign, 1 to 19 digits, then LF or CR LF.
// Sets line (its text when plain) and returns the start of the next line;
// returns nullptr for any other line (which the byte-wise path handles).
// Needs fast_window bytes at p; may also read back to first.
inline const char* fast_line(const char* first, const char* p, Line& line) {
  const char* const start = p;
  const bool negative = *p == '-';
  const bool plus = *p == '+';
  if (negative || plus) ++p;
  const char* const digits = p;
  const int n = LineKernels::count_digits(p);
  if (n == 0 || n > 19) return nullptr;
  p += n;
  const char* const end = p;
  if (*p == '\r') ++p;
  if (*p != '\n') return nullptr;
  line = Line(first, digits, end, negative,
              std::string_view(start, plain(plus, negative, digits, n)
                                          ? static_cast<std::size_t>(end - start)
                                          : 0));
  return p + 1;
}

}  // namespace detail

FACTORS_LEVEL_END
}  // namespace factors
