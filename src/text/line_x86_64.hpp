// The line kernels of the x86-64 baseline (SSE2, which every x86-64
// processor has), as line_base.hpp lists them.
#pragma once

#include <emmintrin.h>

#include <bit>
#include <cstdint>

#include "level.hpp"
#include "text/line_base.hpp"

namespace factors {
FACTORS_LEVEL_BEGIN

struct LineX86_64 {
  // 16 bytes at a time: b is a digit when b - '0' < 10, done as a signed
  // comparison after offsetting by 128.
  static int count_digits(const char* p) {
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

  [[gnu::always_inline]] static std::uint64_t long_digits_value(const char*, const char* digits,
                                                                const char* end) {
    return detail::digits_value_by_words(digits, static_cast<int>(end - digits));
  }

  // Lines are taken one at a time, by fast_line().
  template <class Emit>
  static const char* fast_lines(const char*, const char* p, const char*, Emit&) {
    return p;
  }
};

FACTORS_LEVEL_END
}  // namespace factors
