// The line path without the system calls, per line: LineParser over a large
// buffer of lines, the formatting of result lines, and the two together as
// the program joins them between its reads and writes. This file is built
// once per instruction-set level (bench/CMakeLists.txt); each copy names
// its benchmarks after its level and registers them only where the
// processor can run that level.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/output_buffer.hpp"
#include "cpu.hpp"
#include "inputs.hpp"
#include "nt/smallest_factor.hpp"
#include "text/format.hpp"
#include "text/parse.hpp"
#include "text/split.hpp"

#define FACTORS_STRINGIFY_(x) #x
#define FACTORS_STRINGIFY(x) FACTORS_STRINGIFY_(x)

namespace factors::bench {
FACTORS_LEVEL_BEGIN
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

std::vector<std::int64_t> even_values() {
  std::mt19937_64 rng(6);
  std::vector<std::int64_t> values(buffer_lines);
  for (auto& v : values) v = static_cast<std::int64_t>(rng() & ~std::uint64_t{1});
  return values;
}

std::vector<std::int64_t> sequence() {
  std::vector<std::int64_t> values(buffer_lines);
  for (std::size_t i = 0; i < buffer_lines; ++i)
    values[i] = static_cast<std::int64_t>(1000000 + i);
  return values;
}

// Lines per second, and its inverse as time_per_line (shown in ns as "n").
void set_line_counters(benchmark::State& state, std::size_t lines, std::size_t bytes = 0) {
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(lines));
  if (bytes != 0) state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes));
  state.counters["time_per_line"] = benchmark::Counter(
      static_cast<double>(lines),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Conversion alone: every value is asked for, as for odd values.
void parse(benchmark::State& state, std::vector<std::int64_t> values) {
  const std::string text = text_of(values);
  for (auto _ : state) {
    LineParser parser;
    auto emit = [](const LineParser::Line& line) { benchmark::DoNotOptimize(line.value()); };
    parser.feed(text.data(), text.data() + text.size(), emit);
    parser.finish(emit);
  }
  set_line_counters(state, buffer_lines, text.size());
}

// Formatting alone, of results split beforehand; the value's text is
// copied, as the program does.
void format(benchmark::State& state, std::vector<std::int64_t> values) {
  struct Line {
    std::int64_t value;
    Split split;
    std::string text;
  };
  std::vector<Line> lines;
  for (const std::int64_t v : values) {
    // Room after the text for the loads of format_even_result().
    std::string text = std::to_string(v);
    text.resize(text.size() + value_text_readable);
    if (const auto s = split(v)) lines.push_back({v, *s, std::move(text)});
  }
  std::vector<char> out(OutputBuffer::capacity);
  for (auto _ : state) {
    char* at = out.data();
    for (const Line& l : lines) {
      if (out.data() + out.size() - at < static_cast<std::ptrdiff_t>(format_room)) at = out.data();
      const std::string_view text(l.text.data(), l.text.size() - value_text_readable);
      at = l.split.divisor == 2 ? format_even_result(at, text)
                                : format_result(at, l.value, l.split.quotient, l.split.divisor, text);
    }
    benchmark::DoNotOptimize(at);
    benchmark::ClobberMemory();
  }
  set_line_counters(state, lines.size());
}

// Parse, split and format as the program's loop does, on values whose
// least divisor costs little: what remains is the line path itself.
void parse_split_format(benchmark::State& state, std::vector<std::int64_t> values) {
  const std::string text = text_of(values);
  std::vector<char> out(OutputBuffer::capacity);
  for (auto _ : state) {
    LineParser parser;
    char* at = out.data();
    auto emit = [&](const LineParser::Line& line) {
      if (out.data() + out.size() - at < static_cast<std::ptrdiff_t>(format_room)) at = out.data();
      const std::string_view t = line.text();
      if (!t.empty() && (t.back() & 1) == 0) {
        at = format_even_result(at, t);
      } else if (const auto s = split(line.value())) {
        at = format_result(at, line.value(), s->quotient, s->divisor, t);
      }
    };
    parser.feed(text.data(), text.data() + text.size(), emit);
    parser.finish(emit);
    benchmark::DoNotOptimize(at);
    benchmark::ClobberMemory();
  }
  set_line_counters(state, buffer_lines, text.size());
}

// Registered at start-up, under names that end in this copy's level.
const bool registered = [] {
#ifdef FACTORS_BENCH_ISA
  if (!cpu_supports(Isa::FACTORS_BENCH_ISA)) return false;
#endif
  const std::string level = FACTORS_STRINGIFY(FACTORS_LEVEL);
  struct Input {
    const char* name;
    std::vector<std::int64_t> (*make)();
  };
  // All three on the easy inputs; on values of every length, whose least
  // divisors take the engine's time, parse and format alone.
  const Input inputs[] = {
      {"even_values", even_values},
      {"seq_from_1000000", sequence},
      {"mixed_lengths", [] { return mixed_length_values(buffer_lines, 4); }},
  };
  for (const Input& input : inputs) {
    const auto values = input.make();
    const std::string suffix = std::string("/") + input.name + "/" + level;
    benchmark::RegisterBenchmark(("parse" + suffix).c_str(), parse, values);
    benchmark::RegisterBenchmark(("format" + suffix).c_str(), format, values);
    if (&input != &inputs[2])
      benchmark::RegisterBenchmark(("parse_split_format" + suffix).c_str(), parse_split_format,
                                   values);
  }
  return true;
}();

}  // namespace
FACTORS_LEVEL_END
}  // namespace factors::bench
