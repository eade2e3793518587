// The I/O path without the system calls: LineParser over a large buffer of
// lines, format_result() of one result line, and the two with split() in
// between. Reported per line.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "inputs.hpp"
#include "nt/smallest_factor.hpp"
#include "output.hpp"
#include "parse.hpp"

namespace factors::bench {
namespace {

// About 1 MB of text: well past the caches a real input would not fit in
// either, yet quick to rebuild for each benchmark run.
constexpr std::size_t buffer_lines = std::size_t{1} << 16;

// One decimal line per value, written with snprintf so that the parser is
// not fed by our own formatter.
std::string text_of(const std::vector<std::int64_t>& values) {
  std::string text;
  for (const std::int64_t v : values) {
    char line[32];
    const int n = std::snprintf(line, sizeof line, "%lld\n", static_cast<long long>(v));
    text.append(line, static_cast<std::size_t>(n));
  }
  return text;
}

void set_line_counters(benchmark::State& state, const std::string& text) {
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(buffer_lines));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}

void parse_buffer(benchmark::State& state) {
  const std::string text = text_of(mixed_length_values(buffer_lines, 4));
  for (auto _ : state) {
    LineParser parser;
    auto emit = [](std::int64_t v) { benchmark::DoNotOptimize(v); };
    parser.feed(text.data(), text.data() + text.size(), emit);
    parser.finish(emit);
  }
  set_line_counters(state, text);
}
BENCHMARK(parse_buffer);

void format_line(benchmark::State& state) {
  struct Line {
    std::int64_t value;
    Split split;
  };
  std::vector<Line> lines;
  for (const std::int64_t v : mixed_length_values(input_count, 5))
    if (const auto s = split(v)) lines.push_back({v, *s});
  char out[max_result_length];
  std::size_t i = 0;
  for (auto _ : state) {
    const Line& l = lines[i];
    benchmark::DoNotOptimize(format_result(out, l.value, l.split.quotient, l.split.divisor));
    benchmark::ClobberMemory();
    i = i + 1 == lines.size() ? 0 : i + 1;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(format_line);

// Parse, split and format, as the program does between its read and write
// calls, on the even values whose least divisor costs nothing: what remains
// is the per-line cost of the I/O path.
void even_values_in_memory(benchmark::State& state) {
  std::mt19937_64 rng(6);
  std::vector<std::int64_t> values(buffer_lines);
  for (auto& v : values) v = static_cast<std::int64_t>(rng() & ~std::uint64_t{1});
  const std::string text = text_of(values);
  std::vector<char> out(OutputBuffer::capacity);
  for (auto _ : state) {
    LineParser parser;
    char* p = out.data();
    auto emit = [&](std::int64_t v) {
      if (const auto s = split(v)) {
        if (out.data() + out.size() - p < static_cast<std::ptrdiff_t>(max_result_length))
          p = out.data();
        p = format_result(p, v, s->quotient, s->divisor);
      }
    };
    parser.feed(text.data(), text.data() + text.size(), emit);
    parser.finish(emit);
    benchmark::DoNotOptimize(p);
    benchmark::ClobberMemory();
  }
  set_line_counters(state, text);
}
BENCHMARK(even_values_in_memory);

}  // namespace
}  // namespace factors::bench
