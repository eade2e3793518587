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
#ifdef __AVX2__
#include <immintrin.h>
#endif

#include "level.hpp"

namespace factors {
FACTORS_LEVEL_BEGIN

namespace detail {

inline std::uint64_t load8(const char* p) {
  std::uint64_t x;
  std::memcpy(&x, p, 8);
  return x;
}

#ifdef __AVX2__
// Bit i set when byte i of the 32 at p is a decimal digit.
inline unsigned digit_bits(const char* p) {
  const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  const __m256i digit = _mm256_cmpgt_epi8(
      _mm256_set1_epi8(static_cast<char>(10 - 128)),
      _mm256_sub_epi8(x, _mm256_set1_epi8(static_cast<char>('0' + 128))));
  return static_cast<unsigned>(_mm256_movemask_epi8(digit));
}

#endif

// The number of decimal digits that the bytes at p start with, when it is
// below 20; any value from 20 up (at most 32) means 20 or more. Reads 32
// bytes. SSE2, which every x86-64 processor has, tests 16 bytes at once:
// b is a digit when b - '0' < 10, done as a signed comparison after
// offsetting by 128.
inline int count_digits(const char* p) {
#ifdef __AVX2__
  return std::countr_one(digit_bits(p));
#else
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
#endif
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

#ifdef __AVX2__
// Bit i set when byte i of the 64 at p is a line feed.
inline std::uint64_t line_feeds(const char* p) {
  const __m256i feed = _mm256_set1_epi8('\n');
  const auto low = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(
      _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)), feed)));
  const auto high = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(
      _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32)), feed)));
  return std::uint64_t{high} << 32 | low;
}
#endif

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

#ifdef __AVX2__
// The value of the n (1 to 19) digits that end at end, from one 32-byte
// load of the bytes before end: the digits come right-aligned, and a mask
// clears the bytes before them. Pairs, quads and octets of digits are then
// combined by multiply-adds across all lanes at once.
inline std::uint64_t digits_value_avx2(const char* end, int n) {
  // 32 zero bytes, then 32 of 0xFF: from offset n, a mask of the last n bytes.
  alignas(64) static constexpr unsigned char tail_mask[64] = {
      0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,
      0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,
      0,    0,    0,    0,    0,    0,    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
      0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
      0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  const __m256i text = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(end - 32));
  const __m256i mask = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(tail_mask + n));
  const __m256i d = _mm256_and_si256(_mm256_sub_epi8(text, _mm256_set1_epi8('0')), mask);
  // Bytes (10, 1): pairs; words (100, 1): quads; then (10000, 1): octets.
  const __m256i pairs = _mm256_maddubs_epi16(d, _mm256_set1_epi16(0x010A));
  const __m256i quads = _mm256_madd_epi16(pairs, _mm256_set1_epi32(0x00010064));
  const __m256i packed = _mm256_packus_epi32(quads, quads);
  const __m256i octets = _mm256_madd_epi16(packed, _mm256_set1_epi32(0x00012710));
  // Octet k of the 32 bytes is in 32-bit lane k % 2 of 128-bit half k / 2;
  // with at most 19 digits, octet 0 is zero.
  const __m128i high = _mm256_extracti128_si256(octets, 1);
  const auto o1 = static_cast<std::uint32_t>(_mm256_extract_epi32(octets, 1));
  const auto o2 = static_cast<std::uint32_t>(_mm_cvtsi128_si32(high));
  const auto o3 = static_cast<std::uint32_t>(_mm_extract_epi32(high, 1));
  return (std::uint64_t{o1} * 100000000u + o2) * 100000000u + o3;
}
#endif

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
  // One line as emit may take it. Its value is converted when asked for:
  // for some results the text is enough.
  class Line {
   public:
    Line() = default;
    explicit Line(std::int64_t value) : value_(value) {}

    std::int64_t value() const {
      return digits_ == nullptr ? value_
                                : to_int64(negative_, magnitude(first_, digits_, end_));
    }

    // The number text when it is exactly how the value is written in plain
    // decimal ("-12" but not "+12", "012" or "-0"); empty otherwise.
    std::string_view text() const { return text_; }

   private:
    friend class LineParser;
    Line(const char* first, const char* digits, const char* end, bool negative,
         std::string_view text)
        : first_(first), digits_(digits), end_(end), negative_(negative), text_(text) {}

    // Set for a line read whole by fast_line() or common_line(): its digits
    // are [digits_, end_), and first_ is how far back a vector load may
    // reach.
    const char* first_ = nullptr;
    const char* digits_ = nullptr;
    const char* end_ = nullptr;
    bool negative_ = false;
    std::int64_t value_ = 0;
    std::string_view text_;
  };

  // Converts [first, last), calling emit for each line that a line feed in
  // it completes, in order. emit takes a const Line&, or the value, or the
  // value and Line::text(). The text_readable bytes from the start of a
  // non-empty text lie in [first, last).
  static constexpr std::size_t text_readable = 33;

  template <class Emit>
  void feed(const char* first, const char* last, Emit&& emit) {
    const char* p = first;
    while (p != last) {
      if (state_ == State::blank && !pending_) {
        // At a line start: plain lines are converted whole while a full
        // fast_line() window remains.
#ifdef __AVX2__
        p = fast_lines(first, p, last, emit);
#endif
        Line line;
        while (last - p >= fast_window) {
          const char* next = fast_line(first, p, line);
          if (next == nullptr) break;
          call(emit, line);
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
            call(emit, Line(0));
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
          call(emit, Line(value()));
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
    if (pending_) call(emit, Line(value()));
    reset();
  }

 private:
  enum class State : unsigned char { blank, digits, rest };

  static constexpr std::uint64_t saturated = ~std::uint64_t{0};

  // fast_line() reads at most this many bytes from the line start: the
  // sign and the 32 bytes that count_digits() reads after it. The number
  // text it hands on starts there.
  static constexpr std::ptrdiff_t fast_window = text_readable;

  // Inlined, so that emit's own state (an output position, say) can stay in
  // registers across the lines of the fast path.
  template <class Emit>
  [[gnu::always_inline]] static void call(Emit& emit, const Line& line) {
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
  static bool plain(bool plus, bool negative, const char* digits, int n) {
    return !plus && (*digits != '0' || (n == 1 && !negative)) &&
           (n < 19 || *digits != '9' || !detail::exceeds_int64_max(digits));
  }

  // The common line: an optional sign, 1 to 19 digits, then LF or CR LF.
  // Sets line (its text when plain) and returns the start of the next
  // line; returns nullptr for any other line (which the byte-wise path
  // handles). Needs fast_window bytes at p; may also read back to first.
  static const char* fast_line(const char* first, const char* p, Line& line) {
    const char* const start = p;
    const bool negative = *p == '-';
    const bool plus = *p == '+';
    if (negative || plus) ++p;
    const char* const digits = p;
    const int n = detail::count_digits(p);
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

#ifdef __AVX2__
  // fast_line() for the lines of [p, last) while they are common ones,
  // with the line feeds of 64 bytes at a time found first, as bits: where a
  // line starts then does not wait on the digits of the line before, and
  // several lines are converted at once. Returns where it stopped: at an
  // uncommon line, or where fewer than 64 bytes are left.
  template <class Emit>
  static const char* fast_lines(const char* first, const char* p, const char* last,
                                Emit& emit) {
    const char* base = p;
    if (last - base < 64) return p;
    std::uint64_t feeds = detail::line_feeds(base);
    for (;;) {
      while (feeds == 0) {
        base += 64;
        if (last - base < 64) return p;
        feeds = detail::line_feeds(base);
      }
      const char* const nl = base + std::countr_zero(feeds);
      if (last - p < fast_window) return p;
      Line line;
      if (!common_line(first, p, nl, line)) return p;
      call(emit, line);
      p = nl + 1;
      feeds &= feeds - 1;
    }
  }

  // Whether [p, nl), nl a line feed, is an optional sign, 1 to 19 digits
  // and an optional CR; if so, sets line. Needs fast_window bytes at p.
  static bool common_line(const char* first, const char* p, const char* nl, Line& line) {
    const auto length = static_cast<int>(nl - p);
    if (length > 21) return false;
    const bool negative = *p == '-';
    const bool plus = *p == '+';
    const int s = negative || plus ? 1 : 0;
    const int e = length - (length > 0 && nl[-1] == '\r' ? 1 : 0);
    const int n = e - s;
    if (n < 1 || n > 19) return false;
    // Every byte before nl is a digit exactly in [s, e).
    const unsigned before_nl = (1u << length) - 1;
    const unsigned want = ((1u << e) - 1) ^ ((1u << s) - 1);
    if ((detail::digit_bits(p) & before_nl) != want) return false;
    const char* const digits = p + s;
    line = Line(first, digits, p + e, negative,
                std::string_view(p, plain(plus, negative, digits, n) ? static_cast<std::size_t>(e)
                                                                     : 0));
    return true;
  }
#endif

  // The value of the 1 to 19 digits [digits, end); may read back to first.
  static std::uint64_t magnitude([[maybe_unused]] const char* first, const char* digits,
                                 const char* end) {
    const auto n = static_cast<int>(end - digits);
    const char* p = digits;
    if (n <= 8) return detail::digits_value(detail::load8(p), n);
#ifdef __AVX2__
    // One vector pass beats two or three word-sized ones.
    if (end - first >= 32) return detail::digits_value_avx2(end, n);
#endif
    // Whole 8-digit groups are read backwards from the last digit, so only
    // the leading group is partial. 19 digits stay below 10^19 < 2^64.
    if (n <= 16)
      return detail::digits_value(detail::load8(p), n - 8) * 100000000u +
             detail::digits_value(detail::load8(p + n - 8), 8);
    return (detail::digits_value(detail::load8(p), n - 16) * 100000000u +
            detail::digits_value(detail::load8(p + n - 16), 8)) * 100000000u +
           detail::digits_value(detail::load8(p + n - 8), 8);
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
