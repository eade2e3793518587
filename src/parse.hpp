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

namespace factors {

namespace detail {

inline std::uint64_t load8(const char* p) {
  std::uint64_t x;
  std::memcpy(&x, p, 8);
  return x;
}

// How many of the 8 bytes of x (first byte lowest) lead with decimal
// digits. A byte b is a digit when its high nibble is 3 both in b and in
// b + 6; a carry out of a byte can only start at a non-digit and only
// disturbs the bytes after it, so the first non-digit is found exactly.
inline int leading_digits(std::uint64_t x) {
  constexpr std::uint64_t high = 0xF0F0F0F0F0F0F0F0u;
  constexpr std::uint64_t threes = 0x3030303030303030u;
  const std::uint64_t bad = ((x & high) ^ threes) |
                            (((x + 0x0606060606060606u) & high) ^ threes);
  return bad == 0 ? 8 : std::countr_zero(bad) / 8;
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

inline constexpr std::uint64_t power_of_10[] = {1,      10,      100,      1000,     10000,
                                                100000, 1000000, 10000000, 100000000};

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

  // fast_line() reads at most this many bytes: sign, 19 digits, the 8-byte
  // loads past them, CR and LF.
  static constexpr std::ptrdiff_t fast_window = 32;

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
    std::uint64_t x = detail::load8(p);
    int n = detail::leading_digits(x);
    if (n == 0) return nullptr;
    std::uint64_t m = detail::digits_value(x, n);
    p += n;
    if (n == 8) {
      x = detail::load8(p);
      n = detail::leading_digits(x);
      if (n != 0) {
        m = m * detail::power_of_10[n] + detail::digits_value(x, n);
        p += n;
        if (n == 8) {
          // 16 digits so far; up to 3 more keep m below 10^19 < 2^64.
          x = detail::load8(p);
          n = detail::leading_digits(x);
          if (n > 3) return nullptr;
          if (n != 0) {
            m = m * detail::power_of_10[n] + detail::digits_value(x, n);
            p += n;
          }
        }
      }
    }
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

}  // namespace factors
