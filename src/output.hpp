// Result lines "value=quotient*divisor\n": formatting, and a block buffer
// that writes them to a file descriptor. format_result() is hot.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

namespace factors {

namespace detail {

// "00" "01" ... "99": two digits per division by 100 halves the divisions.
inline constexpr char digit_pairs[] =
    "0001020304050607080910111213141516171819"
    "2021222324252627282930313233343536373839"
    "4041424344454647484950515253545556575859"
    "6061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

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

inline char* write_unsigned(char* out, std::uint64_t v) {
  char* const end = out + decimal_length(v);
  char* p = end;
  while (v >= 100) {
    p -= 2;
    std::memcpy(p, &digit_pairs[(v % 100) * 2], 2);
    v /= 100;
  }
  if (v >= 10) {
    p -= 2;
    std::memcpy(p, &digit_pairs[v * 2], 2);
  } else {
    *--p = static_cast<char>('0' + v);
  }
  return end;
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

// Writes "value=quotient*divisor\n" in plain decimal at out; returns the
// end. Room for max_result_length bytes is the caller's.
inline char* format_result(char* out, std::int64_t value, std::int64_t quotient,
                           std::uint64_t divisor) {
  out = detail::write_signed(out, value);
  *out++ = '=';
  out = detail::write_signed(out, quotient);
  *out++ = '*';
  out = detail::write_unsigned(out, divisor);
  *out++ = '\n';
  return out;
}

// Collects result lines and writes them to a file descriptor in large
// blocks, or after every line when line_buffered (for a terminal). After a
// failed write nothing more is written.
class OutputBuffer {
 public:
  static constexpr std::size_t capacity = std::size_t{1} << 18;

  OutputBuffer(int fd, bool line_buffered)
      : fd_(fd), line_buffered_(line_buffered), buffer_(new char[capacity]) {}

  // Appends one result line. False when a write failed (now or before).
  bool put(std::int64_t value, std::int64_t quotient, std::uint64_t divisor) {
    if (capacity - size_ < max_result_length && !flush()) return false;
    size_ = static_cast<std::size_t>(
        format_result(buffer_.get() + size_, value, quotient, divisor) -
        buffer_.get());
    return line_buffered_ ? flush() : error_ == 0;
  }

  // Writes out everything buffered. False when a write failed.
  bool flush();

  // The errno of the failed write, or 0.
  int error() const { return error_; }

 private:
  int fd_;
  bool line_buffered_;
  std::unique_ptr<char[]> buffer_;
  std::size_t size_ = 0;
  int error_ = 0;
};

}  // namespace factors
