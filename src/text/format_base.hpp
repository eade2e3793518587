// What the formatting kernels of every level (format_x86_64*.hpp) and
// their dispatcher (format.hpp) share: decimal lengths, eight digits at a
// time (SWAR), and the room a result line takes.
//
// Each level's kernels are a type (FormatX86_64, FormatX86_64V3) with:
//   static char* copy_number(char* out, std::string_view text): copies the
//     1 to 20 bytes of text to out and returns the end; 32 bytes from the
//     text's start must be readable and 32 at out writable.
//   static char* format_even_result(char* out, std::string_view
//     value_text): as format_even_result() in format.hpp.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "level.hpp"

namespace factors {
FACTORS_LEVEL_BEGIN

namespace detail {

inline constexpr std::uint64_t powers_of_10[] = {
    1u, 10u, 100u, 1000u, 10000u, 100000u, 1000000u, 10000000u, 100000000u,
    1000000000u, 10000000000u, 100000000000u, 1000000000000u,
    10000000000000u, 100000000000000u, 1000000000000000u,
    10000000000000000u, 100000000000000000u, 1000000000000000000u,
    10000000000000000000u};

// Number of decimal digits of v (1 for 0). bit_width * 1233 / 4096 is
// floor(log10(2^bit_width)) for bit widths up to 64; one comparison with a
// power of ten corrects it. v | 1 has the same length and counts 0 as 1.
constexpr int decimal_length(std::uint64_t v) {
  v |= 1;
  const int t = static_cast<int>((std::bit_width(v) * 1233) >> 12);
  return t + (v >= powers_of_10[t] ? 1 : 0);
}

// The 8 decimal digits of v < 10^8, leading zeros included, as ASCII bytes
// in memory order (first digit in the lowest byte). Instead of a chain of
// eight dependent divisions, all lanes are split at once (SWAR): into two
// 4-digit halves, each half into two 2-digit quarters (x * 10486 >> 20 is
// x / 100 for x < 10^4), and each quarter into two digits (x * 103 >> 10 is
// x / 10 for x < 100).
constexpr std::uint64_t eight_digits(std::uint64_t v) {
  std::uint64_t x = (v / 10000) | ((v % 10000) << 32);
  const std::uint64_t hundreds = ((x * 10486) >> 20) & 0x0000007F0000007Fu;
  x = hundreds | ((x - hundreds * 100) << 16);
  const std::uint64_t tens = ((x * 103) >> 10) & 0x000F000F000F000Fu;
  x = tens | ((x - tens * 10) << 8);
  return x | 0x3030303030303030u;
}

inline void store8(char* out, std::uint64_t bytes) { std::memcpy(out, &bytes, 8); }

// Writes the leading part of a number, v < 10^8 without leading zeros, as
// whole 8-byte stores; returns the end. Up to 8 bytes at out are written.
inline char* write_head(char* out, std::uint64_t v) {
  const int n = decimal_length(v);
  store8(out, eight_digits(v) >> (8 * (8 - n)));
  return out + n;
}

// Writes v in decimal; returns the end. May store up to 7 bytes past it.
inline char* write_unsigned(char* out, std::uint64_t v) {
  constexpr std::uint64_t e8 = 100000000u;
  if (v < e8) return write_head(out, v);
  if (v < e8 * e8) {
    out = write_head(out, v / e8);
    store8(out, eight_digits(v % e8));
    return out + 8;
  }
  const std::uint64_t low = v % (e8 * e8);
  out = write_head(out, v / (e8 * e8));
  store8(out, eight_digits(low / e8));
  store8(out + 8, eight_digits(low % e8));
  return out + 16;
}

inline char* write_signed(char* out, std::int64_t v) {
  if (v < 0) {
    *out++ = '-';
    return write_unsigned(out, 0 - static_cast<std::uint64_t>(v));
  }
  return write_unsigned(out, static_cast<std::uint64_t>(v));
}

}  // namespace detail

// The longest result line: two 20-character signed numbers, a 19-digit
// divisor, '=', '*' and the line feed.
inline constexpr std::size_t max_result_length = 20 + 1 + 20 + 1 + 19 + 1;

// Room format_result() and format_even_result() need at out: their stores
// stay below out + format_room. Digits are stored 8 bytes at a time, up
// to 7 bytes past a line; where the level copies or halves the value text
// with 32-byte vectors, the stores reach 32 bytes past where they start,
// which for a short line is further past its end, but never beyond this.
inline constexpr std::size_t format_room = max_result_length + 7;

// How many bytes from the start of a non-empty value_text the formatting
// functions may read, whatever the text's length: the text is copied with
// whole vector loads where the level has them.
inline constexpr std::size_t value_text_readable = 33;

FACTORS_LEVEL_END
}  // namespace factors
