// Result lines "value=quotient*divisor\n": format_result(), hot, over the
// kernels of this instruction-set level (format_x86_64*.hpp, over
// format_base.hpp), and format_even_result(), theirs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "level.hpp"
#include "text/format_base.hpp"

#include "text/format_x86_64.hpp"
#include "text/format_x86_64_v3.hpp"

namespace factors {
FACTORS_LEVEL_BEGIN

// This level's formatting kernels: the x86-64-v3 ones wherever AVX2 is
// there (the AVX-512 levels too), else the baseline's.
using FormatKernels = ByIsa<FormatX86_64, FormatX86_64V3>;

// Writes "value=quotient*divisor\n" in plain decimal at out; returns the
// end. value_text, when not empty, is value already in plain decimal (at
// most 20 bytes, with value_text_readable bytes readable) and is copied.
// Room for format_room bytes is the caller's.
inline char* format_result(char* out, std::int64_t value, std::int64_t quotient,
                           std::uint64_t divisor, std::string_view value_text = {}) {
  out = value_text.empty() ? detail::write_signed(out, value)
                           : FormatKernels::copy_number(out, value_text);
  *out++ = '=';
  out = detail::write_signed(out, quotient);
  *out++ = '*';
  // Most divisors are a single digit.
  if (divisor < 10) {
    out[0] = static_cast<char>('0' + divisor);
    out[1] = '\n';
    return out + 2;
  }
  out = detail::write_unsigned(out, divisor);
  *out++ = '\n';
  return out;
}

// For an even value written as value_text (plain decimal, see
// format_result): writes "value=value/2*2\n", halving the text digit by
// digit instead of converting and formatting. Room as for format_result.
// Not for text longer than 20 bytes; value_text_readable bytes from its
// start must be readable.
inline char* format_even_result(char* out, std::string_view value_text) {
  return FormatKernels::format_even_result(out, value_text);
}

FACTORS_LEVEL_END
}  // namespace factors
