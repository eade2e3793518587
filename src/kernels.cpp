// One level's copy of the hot paths, compiled once per instruction-set
// level: the whole read, convert, search and write loop, and the search.
#include "kernels.hpp"

#include <cstdint>
#include <string_view>

#include "level.hpp"
#include "line_reader.hpp"
#include "nt/smallest_factor.hpp"
#include "output.hpp"

namespace factors {
FACTORS_LEVEL_BEGIN
namespace {

static_assert(LineParser::text_readable >= value_text_readable);

// One copy for a terminal, one for everything else: the per-line test of
// which it is stays out of the loop.
template <bool line_buffered>
StreamResult stream(int in_fd, int out_fd) {
  LineReader reader(in_fd);
  OutputBuffer out(out_fd);
  // Where the next line goes; out learns of the lines at every flush.
  // After a failed write, flush() keeps failing without writing, so lines
  // formatted meanwhile never go out.
  char* at = out.next();
  const char* const limit = out.line_limit();
  const auto flush = [&] {
    out.commit(at);
    const bool ok = out.flush();
    at = out.next();
    return ok;
  };
  auto emit = [&](const LineParser::Line& line) __attribute__((always_inline)) {
    if (at > limit && !flush()) return;
    // Half of all values are even: their quotient comes from the text, and
    // their value is never converted.
    const std::string_view text = line.text();
    if (!text.empty() && (text.back() & 1) == 0) {
      at = format_even_result(at, text);
    } else {
      const std::int64_t value = line.value();
      const auto s = split(value);
      if (!s) return;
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

StreamResult factor_stream(int in_fd, int out_fd, bool line_buffered) {
  return line_buffered ? stream<true>(in_fd, out_fd) : stream<false>(in_fd, out_fd);
}

}  // namespace

// Looked up by kernels() under this level's namespace.
extern const Kernels level_kernels;
const Kernels level_kernels = {smallest_prime_factor, factor_stream, least_prime_factors};

FACTORS_LEVEL_END
}  // namespace factors
