// The formatting kernels of x86-64-v3 (AVX2), as format_base.hpp lists them:
// whole 32-byte copies, and every digit of an even value halved at once.
// The AVX-512 levels use them too.
#pragma once

#include <immintrin.h>

#include <cstddef>
#include <cstring>
#include <string_view>

#include "level.hpp"
#include "text/format_base.hpp"

namespace factors {
FACTORS_LEVEL_BEGIN

struct FormatX86_64V3;

#if FACTORS_HAS_X86_64_V3
struct FormatX86_64V3 {
  // One 32-byte load and store.
  static char* copy_number(char* out, std::string_view text) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out),
                        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text.data())));
    return out + text.size();
  }

  static char* format_even_result(char* out, std::string_view value_text) {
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
    const __m256i halves = _mm256_setr_epi8('0', '0', '1', '1', '2', '2', '3', '3', '4', '4', '5',
                                            '5', '6', '6', '7', '7', '0', '0', '1', '1', '2', '2',
                                            '3', '3', '4', '4', '5', '5', '6', '6', '7', '7');
    const __m256i fives = _mm256_setr_epi8(0, 5, 0, 5, 0, 5, 0, 5, 0, 5, 0, 5, 0, 5, 0, 5, 0, 5, 0,
                                           5, 0, 5, 0, 5, 0, 5, 0, 5, 0, 5, 0, 5);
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
  }
};
#endif

FACTORS_LEVEL_END
}  // namespace factors
