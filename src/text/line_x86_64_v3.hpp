// The line kernels of x86-64-v3 (AVX2), as line_base.hpp lists them: 32-byte
// digit masks, line feeds found 64 bytes at a time, and the conversion of
// long numbers across a vector. The AVX-512 levels use them too.
#pragma once

#include <immintrin.h>

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "level.hpp"
#include "text/line_base.hpp"

namespace factors {
FACTORS_LEVEL_BEGIN

struct LineX86_64V3;

#if FACTORS_HAS_X86_64_V3
struct LineX86_64V3 {
  // Bit i set when byte i of the 32 at p is a decimal digit: b - '0' < 10,
  // done as a signed comparison after offsetting by 128.
  static unsigned digit_bits(const char* p) {
    const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    const __m256i digit =
        _mm256_cmpgt_epi8(_mm256_set1_epi8(static_cast<char>(10 - 128)),
                          _mm256_sub_epi8(x, _mm256_set1_epi8(static_cast<char>('0' + 128))));
    return static_cast<unsigned>(_mm256_movemask_epi8(digit));
  }

  static int count_digits(const char* p) { return std::countr_one(digit_bits(p)); }

  // Bit i set when byte i of the 64 at p is a line feed.
  static std::uint64_t line_feeds(const char* p) {
    const __m256i feed = _mm256_set1_epi8('\n');
    const auto low = static_cast<std::uint32_t>(_mm256_movemask_epi8(
        _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)), feed)));
    const auto high = static_cast<std::uint32_t>(_mm256_movemask_epi8(
        _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32)), feed)));
    return std::uint64_t{high} << 32 | low;
  }

  // The value of the n (1 to 19) digits that end at end, from one 32-byte
  // load of the bytes before end: the digits come right-aligned, and a mask
  // clears the bytes before them. Pairs, quads and octets of digits are then
  // combined by multiply-adds across all lanes at once.
  static std::uint64_t digits_value_avx2(const char* end, int n) {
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

  // One vector pass beats two or three word-sized ones, where the 32 bytes
  // before end may be read.
  [[gnu::always_inline]] static std::uint64_t long_digits_value(const char* first,
                                                                const char* digits,
                                                                const char* end) {
    const auto n = static_cast<int>(end - digits);
    if (end - first >= 32) return digits_value_avx2(end, n);
    return detail::digits_value_by_words(digits, n);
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
    if ((digit_bits(p) & before_nl) != want) return false;
    const char* const digits = p + s;
    line = Line(first, digits, p + e, negative,
                std::string_view(
                    p, detail::plain(plus, negative, digits, n) ? static_cast<std::size_t>(e) : 0));
    return true;
  }

  // With the line feeds of 64 bytes at a time found first, as bits, where a
  // line starts does not wait on the digits of the line before, and several
  // lines are converted at once. Stops at an uncommon line, or where fewer
  // than 64 bytes are left.
  template <class Emit>
  static const char* fast_lines(const char* first, const char* p, const char* last, Emit& emit) {
    const char* base = p;
    if (last - base < 64) return p;
    std::uint64_t feeds = line_feeds(base);
    for (;;) {
      while (feeds == 0) {
        base += 64;
        if (last - base < 64) return p;
        feeds = line_feeds(base);
      }
      const char* const nl = base + std::countr_zero(feeds);
      if (last - p < detail::fast_window) return p;
      Line line;
      if (!common_line(first, p, nl, line)) return p;
      detail::emit_line(emit, line);
      p = nl + 1;
      feeds &= feeds - 1;
    }
  }
};
#endif

FACTORS_LEVEL_END
}  // namespace factors
