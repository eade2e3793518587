// One level's copy of the program's loop, compiled once per instruction-set
// level: read, convert, search and write; hot for every input. The program
// takes the copy of its level from factor_stream_for() (stream.hpp).
#include "app/stream.hpp"

#include <cstdint>
#include <optional>
#include <string_view>

#include "app/line_reader.hpp"
#include "app/output_buffer.hpp"
#include "app/waiting_lines.hpp"
#include "level.hpp"
#include "nt/smallest_factor.hpp"
#include "text/format.hpp"
#include "text/split.hpp"

namespace factors {
FACTORS_LEVEL_BEGIN
namespace {

static_assert(LineParser::text_readable >= value_text_readable);

// As split(), but only as far as trial division goes: divisor 0 for a
// value it does not settle. Forced inline with its trial division: left to
// itself, GCC 12 kept one or the other out of line in some copies of the
// line loop (bench/README.md).
[[gnu::always_inline, gnu::flatten]] inline std::optional<Split> split_by_trial(
    std::int64_t value) {
  const std::uint64_t m = magnitude_of(value);
  if (m == 1) return std::nullopt;
  const std::uint64_t d = divisor_by_trial(m);
  if (d == 0) return Split{0, 0};
  return split_by(value, d);
}

// One copy for a terminal, one for everything else: the per-line test of
// which it is stays out of the loop.
template <bool line_buffered>
StreamResult stream(int in_fd, int out_fd) {
  LineReader reader(in_fd);
  OutputBuffer out(out_fd);
  // Values that trial division does not settle are settled many at a time,
  // once the block they came in has been read; the lines after them wait
  // too, so that results stay in input order.
  WaitingLines waiting;
  // Where the next line goes; out learns of the lines at every flush.
  // After a failed write, flush() keeps failing without writing, so lines
  // formatted meanwhile never go out.
  char* at = out.next();
  const char* const start = at;
  const char* const full = out.line_limit() + 1;
  // One comparison a line, at >= stop, catches both rare cases: the buffer
  // is full (stop is full), or lines wait (stop is start, at or below every
  // position).
  const char* stop = full;
  const auto flush = [&] {
    out.commit(at);
    const bool ok = out.flush();
    at = out.next();
    return ok;
  };
  auto emit = [&](const LineParser::Line& line) __attribute__((always_inline)) {
    if (at >= stop) [[unlikely]] {
      if (!waiting.empty()) {
        const std::string_view text = line.text();
        return waiting.add(text, even_text(text) ? 0 : line.value());
      }
      if (!flush()) return;
    }
    // Half of all values are even: their quotient comes from the text, and
    // their value is never converted.
    const std::string_view text = line.text();
    if (even_text(text)) {
      at = format_even_result(at, text);
    } else {
      const std::int64_t value = line.value();
      const auto s = split_by_trial(value);
      if (!s) return;
      if (s->divisor == 0) [[unlikely]] {
        // add() repeats the trial division; only the first hard line of a
        // block comes here.
        waiting.add(text, value);
        stop = start;
        return;
      }
      at = format_result(at, value, s->quotient, s->divisor, text);
    }
    // On a terminal each result shows as soon as it is known.
    if constexpr (line_buffered) flush();
  };
  const auto write_failed = [&] {
    return StreamResult{StreamResult::Status::write_failed, out.error()};
  };
  for (;;) {
    // Before a read that may wait, the results so far go out: whoever
    // feeds a pipe and pauses sees the answers to what it has sent, even
    // when the last read filled a whole block.
    if (reader.may_wait() && !flush()) return write_failed();
    const LineReader::Status status = reader.read_block(emit);
    // The waiting lines' text lies in the block just read: they are
    // written before the next read overwrites it.
    if (!waiting.empty()) {
      at = waiting.settle(out, at, line_buffered);
      stop = full;
    }
    if (out.error() != 0) return write_failed();
    if (status == LineReader::Status::more) continue;
    // At the end, and before a read failure is reported, the results of
    // the lines read go out; a write that fails then is what is reported.
    if (!flush()) return write_failed();
    if (status == LineReader::Status::error)
      return {StreamResult::Status::read_failed, reader.error()};
    return {StreamResult::Status::done, 0};
  }
}


}  // namespace

// Looked up by factor_stream_of() under this level's namespace.
StreamResult factor_stream(int in_fd, int out_fd, bool line_buffered) {
  return line_buffered ? stream<true>(in_fd, out_fd) : stream<false>(in_fd, out_fd);
}

FACTORS_LEVEL_END
}  // namespace factors
