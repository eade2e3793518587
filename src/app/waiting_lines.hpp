// WaitingLines: the lines of one block from its first hard value on, held
// until the block's hard values are settled as one batch, then written in
// input order; and the trial division that tells a hard value. add() and
// settle() are out of line: the line loop is hot while nothing waits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "app/line_reader.hpp"
#include "app/output_buffer.hpp"
#include "level.hpp"
#include "nt/smallest_factor.hpp"
#include "nt/trial.hpp"
#include "text/format.hpp"

namespace factors {
FACTORS_LEVEL_BEGIN

// Whether a line's text (LineParser::Line::text()) is that of an even
// value, whose result comes from the text: its value is never converted.
inline bool even_text(std::string_view text) { return !text.empty() && (text.back() & 1) == 0; }

namespace detail {
// Even values and odd ones from small_bound^2 up, out of the line loop.
[[gnu::noinline]] inline std::uint64_t divisor_beyond_small(std::uint64_t m) {
  return (m & 1) == 0 ? 2 : trial_divide(m);
}
}  // namespace detail

// For m != 1: its least prime factor when trial division settles it, else
// 0: a hard value, left to the batch. Small odd values, most of a counting
// sequence, are divided inline.
[[gnu::always_inline]] inline std::uint64_t divisor_by_trial(std::uint64_t m) {
  return (m & 1) != 0 && m < u64{small_bound} * small_bound ? trial_divide(m)
                                                             : detail::divisor_beyond_small(m);
}

class WaitingLines {
 public:
  WaitingLines();

  bool empty() const { return count_ == 0; }

  // Adds the line whose text() is text and whose value() is value (unused,
  // so need not be converted, when the text is that of an even value),
  // unless the value is 1 or -1. text must stay valid until settle().
  void add(std::string_view text, std::int64_t value);

  // Settles the hard values as one batch, then writes the lines' results
  // in input order into out from at (see OutputBuffer), flushing it when
  // full and, when line_buffered, after every line. Returns where the next
  // line goes; no line waits any more.
  char* settle(OutputBuffer& out, char* at, bool line_buffered);

 private:
  // What writing a line's result needs. Trivial, so that the arrays are
  // not initialised: they stay untouched, and out of resident memory,
  // beyond the most lines a block has had.
  struct Line {
    // The line's text(): it points into the reader's block, valid until
    // the next read. Lines completed across two reads, and the last line
    // at the end of input, have none.
    const char* text;
    std::size_t text_size;
    std::int64_t value;     // 0 for an even value with text
    std::uint64_t divisor;  // 0 for a hard value: the next result of the batch
  };

  // read_block() calls emit once per line feed of the bytes it read, at
  // most block_size, or once, alone, at the end of input.
  static constexpr std::size_t capacity = LineReader::block_size;

  std::unique_ptr<Line[]> lines_;
  std::unique_ptr<std::uint64_t[]> hard_;      // the hard values, in order
  std::unique_ptr<std::uint64_t[]> divisors_;  // their least prime factors
  std::size_t count_ = 0;
  std::size_t hard_count_ = 0;
};

FACTORS_LEVEL_END
}  // namespace factors
