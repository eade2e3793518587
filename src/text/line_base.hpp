// What the line recognisers of every level (line_x86_64*.hpp) and their
// dispatcher (line.hpp) share: the SWAR conversion of digits, saturation
// to the int64 range, and Line, one recognised line.
//
// Each level's kernels are a type (LineX86_64, LineX86_64V3) with:
//   static int count_digits(const char* p): the number of decimal digits
//     that the bytes at p start with, when it is below 20; any value from
//     20 up (at most 32) means 20 or more. Reads 32 bytes.
//   static std::uint64_t long_digits_value(first, digits, end): the value
//     of the 9 to 19 digits [digits, end); may read back to first.
//   template <class Emit> static const char* fast_lines(first, p, last,
//     emit): fast_line() for the lines of [p, last) while they are common
//     ones, as many at once as the level can; emits each and returns where
//     it stopped (at p itself where the level takes no runs of lines).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string_view>
#include <type_traits>

#include "level.hpp"

namespace factors {
FACTORS_LEVEL_BEGIN

namespace detail {

inline std::uint64_t load8(const char* p) {
  std::uint64_t x;
  std::memcpy(&x, p, 8);
  return x;
}

// The value of the first n (1 to 8) digits of x. Shifting out the bytes
// after them leaves leading zero digits, which do not change the value.
// Then neighbouring digits become pairs, pairs quads and quads the octet,
// each step one multiply-add across all lanes at once (SWAR).
inline std::uint64_t digits_value(std::uint64_t x, int n) {
  std::uint64_t v = (x - 0x3030303030303030u) << (8 * (8 - n));
  v = (v * 10 + (v >> 8)) & 0x00FF00FF00FF00FFu;
  v = (v * 100 + (v >> 16)) & 0x0000FFFF0000FFFFu;
  return (v * 10000 + (v >> 32)) & 0xFFFFFFFFu;
}

// The value of the n (9 to 19) digits at digits, in 8-digit words. Whole
// groups are read backwards from the last digit, so only the leading group
// is partial. 19 digits stay below 10^19 < 2^64. Always inlined, as is
// each level's long_digits_value(): GCC 12 otherwise lays out the whole
// read-and-write loop that inlines them differently (other registers,
// other spills) from when they were written inside magnitude() itself.
[[gnu::always_inline]] inline std::uint64_t digits_value_by_words(const char* digits, int n) {
  const char* p = digits;
  if (n <= 16)
    return digits_value(load8(p), n - 8) * 100000000u + digits_value(load8(p + n - 8), 8);
  return (digits_value(load8(p), n - 16) * 100000000u +
          digits_value(load8(p + n - 16), 8)) * 100000000u +
         digits_value(load8(p + n - 8), 8);
}

// Whether the 19 digits at p are more than 9223372036854775807, the
// largest int64: compared as big-endian words, bytes 0-7, 8-15 and 11-18.
inline bool exceeds_int64_max(const char* p) {
  constexpr auto word_of = [](const char* q) {
    std::uint64_t w = 0;
    for (int i = 0; i < 8; ++i) w = w << 8 | static_cast<unsigned char>(q[i]);
    return w;
  };
  constexpr const char* max = "9223372036854775807";
  constexpr std::uint64_t a = word_of(max), b = word_of(max + 8), c = word_of(max + 11);
  const std::uint64_t x = __builtin_bswap64(load8(p));
  const std::uint64_t y = __builtin_bswap64(load8(p + 8));
  const std::uint64_t z = __builtin_bswap64(load8(p + 11));
  return (x > a) | ((x == a) & ((y > b) | ((y == b) & (z > c))));
}

// A magnitude with its sign, saturated to the int64 range.
inline std::int64_t to_int64(bool negative, std::uint64_t magnitude) {
  constexpr auto max = std::numeric_limits<std::int64_t>::max();
  constexpr auto min = std::numeric_limits<std::int64_t>::min();
  if (negative) {
    if (magnitude > std::uint64_t{max}) return min;
    return -static_cast<std::int64_t>(magnitude);
  }
  return magnitude > std::uint64_t{max} ? max : static_cast<std::int64_t>(magnitude);
}

}  // namespace detail

// One line as LineParser's emit may take it. Its value is converted when
// asked for: for some results the text is enough.
class Line {
 public:
  Line() = default;
  explicit Line(std::int64_t value) : value_(value) {}

  // A line read whole: an optional sign, then the 1 to 19 digits
  // [digits, end); first is how far back a vector load may reach. text is
  // as text() returns it.
  Line(const char* first, const char* digits, const char* end, bool negative,
       std::string_view text)
      : first_(first), digits_(digits), end_(end), negative_(negative), text_(text) {}

  // Converted by the level's kernels: defined in line.hpp, beside them.
  inline std::int64_t value() const;

  // The number text when it is exactly how the value is written in plain
  // decimal ("-12" but not "+12", "012" or "-0"); empty otherwise.
  std::string_view text() const { return text_; }

 private:
  const char* first_ = nullptr;
  const char* digits_ = nullptr;  // set for a line read whole
  const char* end_ = nullptr;
  bool negative_ = false;
  std::int64_t value_ = 0;
  std::string_view text_;
};

// The line_text_readable bytes from the start of a non-empty Line::text()
// lie in the bytes that were handed to the recogniser.
inline constexpr std::size_t line_text_readable = 33;

namespace detail {

// fast_line() reads at most this many bytes from the line start: the sign
// and the 32 bytes that count_digits() reads after it. The number text it
// hands on starts there.
inline constexpr std::ptrdiff_t fast_window = line_text_readable;

// Hands line to emit, which takes a const Line&, or the value, or the value
// and Line::text(). Inlined, so that emit's own state (an output position,
// say) can stay in registers across the lines of the fast path.
template <class Emit>
[[gnu::always_inline]] inline void emit_line(Emit& emit, const Line& line) {
  if constexpr (std::is_invocable_v<Emit&, const Line&>)
    emit(line);
  else if constexpr (std::is_invocable_v<Emit&, std::int64_t, std::string_view>)
    emit(line.value(), line.text());
  else
    emit(line.value());
}

// Whether a sign (plus or negative, or none) and the n (1 to 19) digits
// at digits are their value's plain decimal form: no plus, no leading
// zero, no "-0", and in range. Below 19 digits the value is below 10^18;
// of 19 digits, those that start below 9 are in range too.
inline bool plain(bool plus, bool negative, const char* digits, int n) {
  return !plus && (*digits != '0' || (n == 1 && !negative)) &&
         (n < 19 || *digits != '9' || !exceeds_int64_max(digits));
}

}  // namespace detail

FACTORS_LEVEL_END
}  // namespace factors
