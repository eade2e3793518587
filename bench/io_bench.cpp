// The I/O path without the system calls: LineParser over a large buffer of
// lines, and format_result() of one result line. Reported per line.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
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
constexpr std::size_t parse_lines = std::size_t{1} << 16;

void parse_buffer(benchmark::State& state) {
  // Written with snprintf so that the parser is not fed by our own formatter.
  std::string text;
  for (const std::int64_t v : mixed_length_values(parse_lines, 4)) {
    char line[32];
    const int n = std::snprintf(line, sizeof line, "%lld\n", static_cast<long long>(v));
    text.append(line, static_cast<std::size_t>(n));
  }
  for (auto _ : state) {
    LineParser parser;
    auto emit = [](std::int64_t v) { benchmark::DoNotOptimize(v); };
    parser.feed(text.data(), text.data() + text.size(), emit);
    parser.finish(emit);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(parse_lines));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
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

}  // namespace
}  // namespace factors::bench
