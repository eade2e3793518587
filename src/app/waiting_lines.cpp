// WaitingLines: lines held for the batch of their block's hard values. In a
// unit of its own: its copies of the formatting, inlined beside the line
// loop in kernels.cpp, made GCC 12 inline less into the loop (trial
// division and formatting left out of line; bench/README.md).
#include "app/waiting_lines.hpp"

#include "nt/assert.hpp"
#include "nt/smallest_factor.hpp"
#include "text/split.hpp"

namespace factors {
FACTORS_LEVEL_BEGIN

WaitingLines::WaitingLines()
    : lines_(std::make_unique_for_overwrite<Line[]>(capacity)),
      hard_(std::make_unique_for_overwrite<std::uint64_t[]>(capacity)),
      divisors_(std::make_unique_for_overwrite<std::uint64_t[]>(capacity)) {}

void WaitingLines::add(std::string_view text, std::int64_t value) {
  std::uint64_t d = 2;
  if (even_text(text)) {
    value = 0;
  } else {
    const std::uint64_t m = magnitude_of(value);
    if (m == 1) return;
    d = divisor_by_trial(m);
    if (d == 0) hard_[hard_count_++] = m;
  }
  FACTORS_ASSERT(count_ < capacity);
  lines_[count_++] = {text.data(), text.size(), value, d};
}

char* WaitingLines::settle(OutputBuffer& out, char* at, bool line_buffered) {
  least_prime_factors({hard_.get(), hard_count_}, {divisors_.get(), hard_count_});
  const char* const limit = out.line_limit();
  const auto flush = [&] {
    out.commit(at);
    const bool ok = out.flush();
    at = out.next();
    return ok;
  };
  std::size_t next = 0;
  for (std::size_t i = 0; i < count_; ++i) {
    // After a failed write nothing more is written (see OutputBuffer).
    if (at > limit && !flush()) break;
    const Line& w = lines_[i];
    const std::string_view text(w.text, w.text_size);
    if (w.divisor == 2 && !text.empty()) {
      at = format_even_result(at, text);
    } else {
      const Split s = split_by(w.value, w.divisor != 0 ? w.divisor : divisors_[next++]);
      at = format_result(at, w.value, s.quotient, s.divisor, text);
    }
    if (line_buffered) flush();
  }
  count_ = 0;
  hard_count_ = 0;
  return at;
}

FACTORS_LEVEL_END
}  // namespace factors
