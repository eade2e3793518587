// The formatting kernels of the x86-64 baseline, as format_base.hpp
// lists them: word-sized copies and a digit-halving loop in 64-bit registers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "level.hpp"
#include "text/format_base.hpp"

namespace factors {
FACTORS_LEVEL_BEGIN

struct FormatX86_64 {
  // Overlapping fixed-size copies avoid a call to memcpy with a variable
  // length.
  static char* copy_number(char* out, std::string_view text) {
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
  }

  // The n (1 to 24) bytes at t in three words, first byte lowest; bytes past
  // n are unspecified. Reads nothing outside [t, t + n), with overlapping
  // fixed-size loads.
  static void load_digits(const char* t, std::size_t n, std::uint64_t (&w)[3]) {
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
  static std::uint64_t halve8(std::uint64_t x, std::uint64_t& carry) {
    constexpr std::uint64_t zeros = 0x3030303030303030u;
    x -= zeros;
    const std::uint64_t odd = x & 0x0101010101010101u;
    const std::uint64_t from_left = (odd << 8) | carry;
    carry = odd >> 56;
    return ((x >> 1) & 0x7F7F7F7F7F7F7F7Fu) + from_left * 5 + zeros;
  }

  // Eight digits at a time, in three 64-bit words.
  static char* format_even_result(char* out, std::string_view value_text) {
    out = copy_number(out, value_text);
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
    load_digits(digits.data(), n, w);
    std::uint64_t carry = 0;
    for (auto& word : w) word = halve8(word, carry);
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
  }
};

FACTORS_LEVEL_END
}  // namespace factors
