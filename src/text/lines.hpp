// The program's text rules on whole buffers, for the C entries
// factors_parse_lines() and factors_result_lines(): one value a line by
// LineParser, and the result lines of many values from one batch.
// Compiled once per instruction-set level (lines.cpp), reached through
// Kernels.
#pragma once

#include <cstddef>
#include <cstdint>

#include "level.hpp"

namespace factors {

// The longest result line, "-9223372036854775808=-4611686018427387904*2\n":
// a value of s sign bytes and D <= 19 digits, then its quotient and
// divisor, whose digits number at most D + 1 together (their product is
// the value) and whose sign is the value's, and '=', '*' and the line feed:
// 2s + 2D + 4 <= 44 bytes.
inline constexpr std::size_t longest_result_line = 44;

// The text buffer result_lines() needs for count values: the lines, and
// room for the formatter's stores past the last one and for the scratch
// (see lines.cpp). As FACTORS_RESULT_LINES_CAPACITY in factors.h.
constexpr std::size_t result_lines_capacity(std::size_t count) {
  return count * longest_result_line + 32;
}

FACTORS_LEVEL_BEGIN

// The value of each line of [data, data + size), by the program's rules
// (LineParser): writes the first min(lines, capacity) of them to values and
// returns the number of lines. data may be null when size is 0, values when
// capacity is 0.
std::size_t parse_lines(const char* data, std::size_t size, std::int64_t* values,
                        std::size_t capacity);

// Writes the program's result lines for values[0, count) to text and
// returns their length. The bytes of text past the lines, up to capacity,
// are scratch. Precondition: count >= 1, capacity >= result_lines_capacity(count),
// and text does not overlap values.
std::size_t result_lines(const std::int64_t* values, std::size_t count, char* text,
                         std::size_t capacity);

FACTORS_LEVEL_END
}  // namespace factors
