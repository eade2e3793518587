// Fuzz target: LineParser over arbitrary bytes handed over in blocks cut at
// fuzzer-chosen points, against strtoll applied to each line on its own;
// a number text handed along must be the plain decimal form of its value.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "check.hpp"
#include "text/parse.hpp"
#ifdef FACTORS_FUZZ_LEVEL
#include "cpu.hpp"
#endif

namespace {

#ifdef FACTORS_FUZZ_LEVEL
// Built for one instruction-set level, which this processor may lack: then
// nothing of the parser runs, and every input passes. (ctest runs the
// corpus replay through tests/level_run, which skips it instead.)
const bool level_supported = [] {
  const auto level = factors::Isa::FACTORS_FUZZ_LEVEL;
  const bool supported = factors::cpu_supports(level);
  if (!supported)
    std::fprintf(stderr, "this processor cannot run the %s code: nothing tested\n",
                 factors::isa_name(level));
  return supported;
}();
#else
constexpr bool level_supported = true;
#endif

// The C library's reading of text: the lines end at line feeds, a
// nonempty tail is a last line, and each converts by strtoll from its start
// (which, like the parser, stops at a NUL byte).
std::vector<std::int64_t> strtoll_values(const std::string& text) {
  std::vector<std::int64_t> values;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    values.push_back(std::strtoll(line.c_str(), nullptr, 10));
    start = end + 1;
  }
  return values;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (!level_supported) return 0;
  FuzzedDataProvider provider(data, size);
  factors::LineParser parser;
  std::vector<std::int64_t> got;
  // A number text handed along must be the value's plain decimal form.
  auto emit = [&](const factors::LineParser::Line& line) {
    got.push_back(line.value());
    const std::string_view text = line.text();
    FACTORS_FUZZ_CHECK(text.empty() || text == std::to_string(got.back()));
  };
  std::string text;
  while (provider.remaining_bytes() > 0) {
    // The block length comes from the end of the input, the block's bytes
    // from its front.
    const auto length =
        provider.ConsumeIntegralInRange<std::size_t>(0, provider.remaining_bytes());
    const std::string bytes = provider.ConsumeBytesAsString(length);
    // A block of exactly its own size on the heap, so that AddressSanitizer
    // sees any read past its end.
    const std::unique_ptr<char[]> block(new char[bytes.size()]);
    bytes.copy(block.get(), bytes.size());
    parser.feed(block.get(), block.get() + bytes.size(), emit);
    text += bytes;
  }
  parser.finish(emit);

  const std::vector<std::int64_t> want = strtoll_values(text);
  if (got != want) {
    std::fprintf(stderr, "lines: parser %zu, strtoll %zu\n", got.size(), want.size());
    for (std::size_t i = 0; i < got.size() && i < want.size(); ++i)
      if (got[i] != want[i])
        std::fprintf(stderr, "line %zu: parser %lld, strtoll %lld\n", i + 1,
                     static_cast<long long>(got[i]), static_cast<long long>(want[i]));
  }
  FACTORS_FUZZ_CHECK(got == want);
  return 0;
}
