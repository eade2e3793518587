// One level's copy of parse_lines() and result_lines() (lines.hpp): the
// program's parser over a whole buffer, and its formatter over the answers
// of one batch. result_lines() is hot: it is the formatting half of a
// program run, without its reads and writes.
#include "text/lines.hpp"

#include <cstddef>
#include <cstdint>
#include <span>

#include "level.hpp"
#include "nt/assert.hpp"
#include "nt/smallest_factor.hpp"
#include "text/format.hpp"
#include "text/parse.hpp"
#include "text/split.hpp"

namespace factors {
FACTORS_LEVEL_BEGIN

// The proof in result_lines() holds for stores up to 25 bytes past a
// longest line.
static_assert(format_room <= longest_result_line + 25);
static_assert(result_lines_capacity(0) == 32);

std::size_t parse_lines(const char* data, std::size_t size, std::int64_t* values,
                        std::size_t capacity) {
  if (capacity == 0) {
    // Only the count: a line ends at each line feed, and bytes after the
    // last one are one more, as LineParser has it (the tests hold the two
    // to each other). A plain loop, which the compiler vectorises, runs
    // many times faster than the parser.
    std::size_t feeds = 0;
    for (std::size_t i = 0; i < size; ++i) feeds += data[i] == '\n' ? 1 : 0;
    return feeds + (size != 0 && data[size - 1] != '\n' ? 1 : 0);
  }
  std::size_t count = 0;
  // The value is converted only for the lines that are kept.
  auto emit = [&](const Line& line) {
    if (count < capacity) values[count] = line.value();
    ++count;
  };
  LineParser parser;
  if (size != 0) parser.feed(data, data + size, emit);
  parser.finish(emit);
  return count;
}

std::size_t result_lines(const std::int64_t* values, std::size_t count, char* text,
                         std::size_t capacity) {
  FACTORS_ASSERT(count >= 1 && capacity >= result_lines_capacity(count));
  // The magnitudes, then their least prime factors (the batch works in
  // place), sit in the last 8 * count bytes of text, aligned down to 8
  // bytes: from scratch >= text + capacity - 8 * count - 7
  // = text + 36 * count + 25 on. Line i starts at most 44 * i bytes in,
  // and its stores stay within format_room <= 69 bytes of its start, below
  // text + 44 * i + 69. Entry j of scratch, read for line j, starts at
  // scratch + 8 * j >= text + 36 * count + 25 + 8 * j; for j > i, as
  // count >= j + 1, that is at least text + 44 * j + 61
  // >= text + 44 * i + 105 > text + 44 * i + 69. So a line overwrites
  // only entries already read, and the last one's stores end below
  // text + 44 * (count - 1) + 69 < text + capacity.
  const auto end = reinterpret_cast<std::uintptr_t>(text + capacity);
  auto* const scratch =
      reinterpret_cast<std::uint64_t*>((end - 8 * count) & ~std::uintptr_t{7});
  for (std::size_t i = 0; i < count; ++i) scratch[i] = magnitude_of(values[i]);
  least_prime_factors({scratch, count}, {scratch, count});
  // An even value is written once, here, and its quotient halved from
  // that text, as the program does with the text of its lines (a seventh
  // less time on random even values). value_text_readable bytes of it are
  // read.
  alignas(32) char value_text[64] = {};
  char* at = text;
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint64_t d = scratch[i];
    const std::int64_t value = values[i];
    if (d == 2) {
      const char* const written = detail::write_signed(value_text, value);
      at = format_even_result(at, {value_text, static_cast<std::size_t>(written - value_text)});
      continue;
    }
    // 1 and -1, the magnitude 1, have no line.
    if (d == 1) continue;
    const Split s = split_by(value, d);
    at = format_result(at, value, s.quotient, s.divisor);
  }
  return static_cast<std::size_t>(at - text);
}

FACTORS_LEVEL_END
}  // namespace factors
