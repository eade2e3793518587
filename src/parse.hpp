// LineParser: bytes in arbitrary pieces -> one int64 per line, by the C
// library's rules for strtoll in base 10. feed() is hot: it runs over every
// input byte.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string_view>
#include <type_traits>

#include <emmintrin.h>

#include "level.hpp"

namespace factors {
FACTORS_LEVEL_BEGIN

namespace detail {

inline std::uint64_t load8(const char* p) {
  std::uint64_t x;
  std::memcpy(&x, p, 8);
  return x;
}

// The number of decimal digits that the bytes at p start with, when it is
// below 20; any value from 20 up (at most 32) means 20 or more. Reads 32
// bytes. SSE2, which every x86-64 processor has, tests 16 bytes at once:
// b is a digit when b - '0' < 10, done as a signed comparison after
// offsetting by 128.
inline int count_digits(const char* p) {
  const __m128i offset = _mm_set1_epi8(static_cast<char>('0' + 128));
  const __m128i limit = _mm_set1_epi8(static_cast<char>(10 - 128));
  auto digit_mask = [&](const char* q) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
    return static_cast<unsigned>(
        _mm_movemask_epi8(_mm_cmplt_epi8(_mm_sub_epi8(x, offset), limit)));
  };
  const unsigned low = digit_mask(p);
  if (low != 0xFFFF) return std::countr_one(low);
  // Byte 20 counts as a digit whatever it is: callers only ask whether
  // there are fewer than 20.
  const unsigned high = digit_mask(p + 16) | 0x10u;
  return 16 + std::countr_one(high);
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

}  // namespace detail

// Converts the lines of a byte stream handed over in pieces of any size; a
// line or a number may be cut anywhere, and the state carries over, so a
// line of any length needs no memory beyond this object.
//
// A line is everything up to and including a line feed, or the bytes after
// the last line feed. Its value: skip leading white space (blank, \t, \n, \v,
// \f, \r), take one optional sign, then the longest run of decimal digits;
// the first other byte ends the number and the rest of the line is ignored.
// No digits gives 0. Values beyond the int64 range saturate to its limits.
class LineParser {
 public:
  // Converts [first, last), calling emit for each line that a line feed in
  // it completes, in order. emit takes the value, and may take as a second
  // argument a std::string_view: then it also receives the line's number
  // text when that is exactly how the value is written in plain decimal
  // ("-12" but not "+12", "012" or "-0"), and an empty view otherwise.
  template <class Emit>
  void feed(const char* first, const char* last, Emit&& emit) {
    const char* p = first;
    while (p != last) {
      if (state_ == State::blank && !pending_) {
        // At a line start: plain lines are converted whole while a full
        // fast_line() window remains.
        std::int64_t v;
        std::size_t text_length;
        while (last - p >= fast_window) {
          const char* next = fast_line(p, v, text_length);
          if (next == nullptr) break;
          call(emit, v, std::string_view(p, text_length));
          p = next;
        }
        if (p == last) return;
      }
      pending_ = true;
      switch (state_) {
        case State::blank: {
          while (p != last && is_blank(*p)) ++p;
          if (p == last) return;
          if (*p == '\n') {
            call(emit, 0, {});
            reset();
            ++p;
            continue;
          }
          if (*p == '+' || *p == '-') {
            negative_ = *p == '-';
            ++p;
          }
          state_ = State::digits;
          [[fallthrough]];
        }
        case State::digits: {
          std::uint64_t m = magnitude_;
          while (p != last) {
            const auto d = static_cast<unsigned char>(*p - '0');
            if (d > 9) break;
            // Below 10^18 another digit cannot overflow 64 bits; at or above
            // it, another digit makes at least 10^19 > 2^63: saturate.
            m = m < 1'000'000'000'000'000'000u ? m * 10 + d : saturated;
            ++p;
          }
          magnitude_ = m;
          if (p == last) return;
          state_ = State::rest;
          [[fallthrough]];
        }
        case State::rest: {
          // Usually the number ends at the line feed itself.
          const char* nl =
              *p == '\n' ? p
                         : static_cast<const char*>(std::memchr(
                               p, '\n', static_cast<std::size_t>(last - p)));
          if (nl == nullptr) return;
          call(emit, value(), {});
          reset();
          p = nl + 1;
          break;
        }
      }
    }
  }

  // At the end of the input: emits the value of a last line that has no
  // line feed, if there is one.
  template <class Emit>
  void finish(Emit&& emit) {
    if (pending_) call(emit, value(), {});
    reset();
  }

 private:
  enum class State : unsigned char { blank, digits, rest };

  static constexpr std::uint64_t saturated = ~std::uint64_t{0};

  // fast_line() reads at most this many bytes: the sign and the 32 bytes
  // that count_digits() reads after it.
  static constexpr std::ptrdiff_t fast_window = 33;

  template <class Emit>
  static void call(Emit& emit, std::int64_t v, std::string_view text) {
    if constexpr (std::is_invocable_v<Emit&, std::int64_t, std::string_view>)
      emit(v, text);
    else
      emit(v);
  }

  // The common line: an optional sign, 1 to 19 digits, then LF or CR LF.
  // Sets v, and text_length to the length of the sign and digits when they
  // are v's plain decimal form (else 0), and returns the start of the next
  // line; returns nullptr for any other line (which the byte-wise path
  // handles). Needs fast_window bytes at p.
  static const char* fast_line(const char* p, std::int64_t& v, std::size_t& text_length) {
    const char* const start = p;
    const bool negative = *p == '-';
    const bool plus = *p == '+';
    if (negative || plus) ++p;
    const char* const digits = p;
    const int n = detail::count_digits(p);
    if (n == 0 || n > 19) return nullptr;
    // Whole 8-digit groups are read backwards from the last digit, so only
    // the leading group is partial. 19 digits stay below 10^19 < 2^64.
    std::uint64_t m;
    if (n <= 8) {
      m = detail::digits_value(detail::load8(p), n);
    } else if (n <= 16) {
      m = detail::digits_value(detail::load8(p), n - 8) * 100000000u +
          detail::digits_value(detail::load8(p + n - 8), 8);
    } else {
      m = (detail::digits_value(detail::load8(p), n - 16) * 100000000u +
           detail::digits_value(detail::load8(p + n - 16), 8)) * 100000000u +
          detail::digits_value(detail::load8(p + n - 8), 8);
    }
    p += n;
    const char* const end = p;
    if (*p == '\r') ++p;
    if (*p != '\n') return nullptr;
    v = to_int64(negative, m);
    const bool plain = !plus && (*digits != '0' || (end - digits == 1 && !negative)) &&
                       m <= std::uint64_t{std::numeric_limits<std::int64_t>::max()};
    text_length = plain ? static_cast<std::size_t>(end - start) : 0;
    return p + 1;
  }

  static std::int64_t to_int64(bool negative, std::uint64_t magnitude) {
    constexpr auto max = std::numeric_limits<std::int64_t>::max();
    constexpr auto min = std::numeric_limits<std::int64_t>::min();
    if (negative) {
      if (magnitude > std::uint64_t{max}) return min;
      return -static_cast<std::int64_t>(magnitude);
    }
    return magnitude > std::uint64_t{max} ? max : static_cast<std::int64_t>(magnitude);
  }

  // White space other than the line feed, which ends the line.
  static constexpr bool is_blank(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r' && c != '\n');
  }

  std::int64_t value() const { return to_int64(negative_, magnitude_); }

  void reset() {
    state_ = State::blank;
    negative_ = false;
    pending_ = false;
    magnitude_ = 0;
  }

  State state_ = State::blank;
  bool negative_ = false;
  bool pending_ = false;  // bytes of an unfinished line have been seen
  std::uint64_t magnitude_ = 0;
};

FACTORS_LEVEL_END
}  // namespace factors
