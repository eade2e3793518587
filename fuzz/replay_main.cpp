// Runs a fuzz target's LLVMFuzzerTestOneInput on each file named, or on
// every file of each directory named, so ctest replays the seed corpus in
// any build, without libFuzzer.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

namespace fs = std::filesystem;

void replay(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  const std::vector<char> bytes{std::istreambuf_iterator<char>(in),
                                std::istreambuf_iterator<char>()};
  // libFuzzer never passes a null pointer, even for an empty input.
  static const std::uint8_t none = 0;
  const auto* data = bytes.empty()
                         ? &none
                         : reinterpret_cast<const std::uint8_t*>(bytes.data());
  LLVMFuzzerTestOneInput(data, bytes.size());
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<fs::path> files;
  for (int i = 1; i < argc; ++i) {
    const fs::path arg = argv[i];
    if (!fs::is_directory(arg)) {
      files.push_back(arg);
      continue;
    }
    std::vector<fs::path> entries;
    for (const auto& e : fs::directory_iterator(arg))
      if (e.is_regular_file()) entries.push_back(e.path());
    std::sort(entries.begin(), entries.end());
    files.insert(files.end(), entries.begin(), entries.end());
  }
  for (const fs::path& f : files) {
    if (!fs::is_regular_file(f)) {
      std::fprintf(stderr, "not a file: %s\n", f.c_str());
      return 1;
    }
    replay(f);
  }
  std::printf("replayed %zu inputs\n", files.size());
  // No input at all means a wrong corpus path, not a pass.
  return files.empty() ? 1 : 0;
}
