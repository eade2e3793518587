// Result lines "value=quotient*divisor\n": formatting, and a block buffer
// that writes them to a file descriptor. format_result() is hot.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

#ifdef __AVX2__
#include <immintrin.h>
#endif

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

// Copies the 1 to 20 bytes of text to out; returns the end. With AVX2, one
// 32-byte load and store, so 32 bytes from the text's start must be
// readable and 32 at out writable; otherwise overlapping fixed-size copies
// avoid a call to memcpy with a variable length.
inline char* copy_number(char* out, std::string_view text) {
#ifdef __AVX2__
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(out),
                      _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text.data())));
  return out + text.size();
#else
  const char* t = text.data();
  const std::size_t n = text.size();
  if (n >= 16) {
    std::memcpy(out, t, 16);
    std::memcpy(out + n - 16, t + n - 16, 16);
  } else if (n >= 8) {
    std::memcpy(out, t, 8);
    std::memcpy(out + n - 8, t + n - 8, 8);
  } else if (n >= 4) {
    std::memcpy(out, t, 4);
    std::memcpy(out + n - 4, t + n - 4, 4);
  } else {
    out[0] = t[0];
    out[n / 2] = t[n / 2];
    out[n - 1] = t[n - 1];
  }
  return out + n;
#endif
}

// The n (1 to 24) bytes at t in three words, first byte lowest; bytes past
// n are unspecified. Reads nothing outside [t, t + n), with overlapping
// fixed-size loads.
inline void load_digits(const char* t, std::size_t n, std::uint64_t (&w)[3]) {
  auto load4 = [](const char* q) {
    std::uint32_t x;
    std::memcpy(&x, q, 4);
    return std::uint64_t{x};
  };
  w[1] = w[2] = 0;
  if (n >= 8) {
    std::memcpy(&w[0], t, 8);
    std::uint64_t tail;
    std::memcpy(&tail, t + n - 8, 8);
    if (n > 16) {
      std::memcpy(&w[1], t + 8, 8);
      w[2] = tail >> (8 * (24 - n));
    } else if (n > 8) {
      w[1] = tail >> (8 * (16 - n));
    }
  } else if (n >= 4) {
    w[0] = load4(t) | (load4(t + n - 4) << (8 * (n - 4)));
  } else {
    w[0] = std::uint64_t{static_cast<unsigned char>(t[0])} |
           std::uint64_t{static_cast<unsigned char>(t[n / 2])} << (8 * (n / 2)) |
           std::uint64_t{static_cast<unsigned char>(t[n - 1])} << (8 * (n - 1));
  }
}

// Halves eight ASCII digits of a decimal number (first digit lowest):
// digit i of the half is d_i / 2, plus 5 when d_(i-1) is odd. The parities
// move one byte up with a shift; carry brings in the parity of the digit
// before these eight and takes out that of their last. Bytes past the
// number's end only ever disturb bytes after them.
inline std::uint64_t halve8(std::uint64_t x, std::uint64_t& carry) {
  constexpr std::uint64_t zeros = 0x3030303030303030u;
  x -= zeros;
  const std::uint64_t odd = x & 0x0101010101010101u;
  const std::uint64_t from_left = (odd << 8) | carry;
  carry = odd >> 56;
  return ((x >> 1) & 0x7F7F7F7F7F7F7F7Fu) + from_left * 5 + zeros;
}

}  // namespace detail

// The longest result line: two 20-character signed numbers, a 19-digit
// divisor, '=', '*' and the line feed.
inline constexpr std::size_t max_result_length = 20 + 1 + 20 + 1 + 19 + 1;

// Room format_result() needs at out: digits are stored 8 bytes at a time,
// so up to 7 bytes past the line may be overwritten.
inline constexpr std::size_t format_room = max_result_length + 7;

// How many bytes from the start of a non-empty value_text the formatting
// functions may read, whatever the text's length: the text is copied with
// whole vector loads where the level has them.
inline constexpr std::size_t value_text_readable = 33;

// Writes "value=quotient*divisor\n" in plain decimal at out; returns the
// end. value_text, when not empty, is value already in plain decimal (at
// most 20 bytes, with value_text_readable bytes readable) and is copied.
// Room for format_room bytes is the caller's.
inline char* format_result(char* out, std::int64_t value, std::int64_t quotient,
                           std::uint64_t divisor, std::string_view value_text = {}) {
  out = value_text.empty() ? detail::write_signed(out, value)
                           : detail::copy_number(out, value_text);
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
#ifdef __AVX2__
  // Every digit at once: digit i of the half is d_i / 2, plus 5 when d_(i-1)
  // is odd, both looked up by the digits' low nibbles. The text and the half
  // go out as whole 32-byte stores; later stores cover what lies past them.
  const char* const t = value_text.data();
  const std::size_t n = value_text.size();
  const bool negative = t[0] == '-';
  const char* const digits = t + (negative ? 1 : 0);
  const std::size_t k = n - (negative ? 1 : 0);
  const __m256i text = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(t));
  const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(digits));
  // Each byte's predecessor: x moved up one byte across the halves, with a
  // zero (an even digit) before the first.
  const __m256i before = _mm256_alignr_epi8(x, _mm256_permute2x128_si256(x, x, 0x08), 15);
  const __m256i nibble = _mm256_set1_epi8(0x0F);
  const __m256i halves = _mm256_setr_epi8(
      '0', '0', '1', '1', '2', '2', '3', '3', '4', '4', '5', '5', '6', '6', '7', '7',
      '0', '0', '1', '1', '2', '2', '3', '3', '4', '4', '5', '5', '6', '6', '7', '7');
  const __m256i fives = _mm256_setr_epi8(0, 5, 0, 5, 0, 5, 0, 5, 0, 5, 0, 5, 0, 5, 0, 5,
                                         0, 5, 0, 5, 0, 5, 0, 5, 0, 5, 0, 5, 0, 5, 0, 5);
  const __m256i half =
      _mm256_add_epi8(_mm256_shuffle_epi8(halves, _mm256_and_si256(x, nibble)),
                      _mm256_shuffle_epi8(fives, _mm256_and_si256(before, nibble)));
  // A leading 1 halves to 0, which plain decimal leaves out (but "0" stays):
  // the half is stored one byte early, and the byte before it rewritten.
  const std::size_t drop = k > 1 && digits[0] == '1' ? 1 : 0;
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), text);
  out[n] = '=';
  char* const h = out + n + 1 + (negative ? 1 : 0);
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(h - drop), half);
  h[-1] = negative ? '-' : '=';
  out = h + k - drop;
  std::memcpy(out, "*2\n", 4);
  return out + 3;
#else
  out = detail::copy_number(out, value_text);
  *out++ = '=';
  std::string_view digits = value_text;
  if (digits.front() == '-') {
    *out++ = '-';
    digits.remove_prefix(1);
  }
  // Digits stay in registers: a round trip through memory here would
  // stall on loads that span several smaller stores.
  const std::size_t n = digits.size();
  std::uint64_t w[3];
  detail::load_digits(digits.data(), n, w);
  std::uint64_t carry = 0;
  for (auto& word : w) word = detail::halve8(word, carry);
  std::size_t length = n;
  if (n > 1 && (w[0] & 0xFF) == '0') {
    // A leading 1 halves to 0, which plain decimal leaves out (but "0"
    // stays): move every digit down one byte.
    w[0] = (w[0] >> 8) | (w[1] << 56);
    w[1] = (w[1] >> 8) | (w[2] << 56);
    w[2] >>= 8;
    --length;
  }
  // Word by word: one wide copy of the array would make the compiler
  // spill it and reload it whole, the same stall again.
  for (std::size_t i = 0; i < 3; ++i) std::memcpy(out + 8 * i, &w[i], 8);
  out += length;
  std::memcpy(out, "*2\n", 3);
  return out + 3;
#endif
}

// A block of result lines for a file descriptor. The caller formats the
// lines straight into it, keeping its place in a register rather than in
// this object (stores through char* would make the compiler reload a
// member after every line): next() is where the next line goes, a line may
// start up to line_limit() (format_room before the end), and commit(end)
// takes in what was written. flush() writes out what was committed; after
// a failed write nothing more is written.
class OutputBuffer {
 public:
  static constexpr std::size_t capacity = std::size_t{1} << 18;

  explicit OutputBuffer(int fd) : fd_(fd), buffer_(new char[capacity]) {}

  char* next() const { return buffer_.get() + size_; }
  const char* line_limit() const { return buffer_.get() + capacity - format_room; }
  void commit(const char* end) { size_ = static_cast<std::size_t>(end - buffer_.get()); }

  // Writes out everything committed. False when a write failed (now or
  // before).
  bool flush();

  // The errno of the failed write, or 0.
  int error() const { return error_; }

 private:
  int fd_;
  std::unique_ptr<char[]> buffer_;
  std::size_t size_ = 0;
  int error_ = 0;
};

FACTORS_LEVEL_END
}  // namespace factors
