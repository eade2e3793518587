// LineParser: bytes in arbitrary pieces -> one int64 per line, by the C
// library's rules for strtoll in base 10. feed() is hot: it runs over every
// input byte, hands whole common lines to the recognisers of line.hpp and
// keeps state only for the others.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "level.hpp"
#include "text/line.hpp"

namespace factors {
FACTORS_LEVEL_BEGIN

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
  // What emit may take (line.hpp), by its name here.
  using Line = factors::Line;

  // Converts [first, last), calling emit for each line that a line feed in
  // it completes, in order. emit takes a const Line&, or the value, or the
  // value and Line::text(). The text_readable bytes from the start of a
  // non-empty text lie in [first, last).
  static constexpr std::size_t text_readable = line_text_readable;

  template <class Emit>
  void feed(const char* first, const char* last, Emit&& emit) {
    const char* p = first;
    while (p != last) {
      if (state_ == State::blank && !pending_) {
        // At a line start: common lines are converted whole while a full
        // fast_line() window remains, as many at once as the level can.
        p = LineKernels::fast_lines(first, p, last, emit);
        Line line;
        while (last - p >= detail::fast_window) {
          const char* next = detail::fast_line(first, p, line);
          if (next == nullptr) break;
          detail::emit_line(emit, line);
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
            detail::emit_line(emit, Line(0));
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
          detail::emit_line(emit, Line(value()));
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
    if (pending_) detail::emit_line(emit, Line(value()));
    reset();
  }

 private:
  enum class State : unsigned char { blank, digits, rest };

  static constexpr std::uint64_t saturated = ~std::uint64_t{0};

  // White space other than the line feed, which ends the line.
  static constexpr bool is_blank(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r' && c != '\n');
  }

  std::int64_t value() const { return detail::to_int64(negative_, magnitude_); }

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
