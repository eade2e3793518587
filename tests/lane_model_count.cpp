// Prints how many lane models tests/lane_models.hpp holds, for
// tests/CMakeLists.txt, which builds a kit for each.
#include <cstdio>
#include <tuple>

#include "lane_models.hpp"

int main() {
#ifdef FACTORS_COUNT_IFMA_FAMILY
  // The native copy's models are those of IfmaLanes<IfmaNative>, one for
  // each of the emulated family's.
  using Models = factors::detail::AllModels<std::tuple<>,
                                            std::tuple<factors::IfmaLanes<factors::IfmaEmulated>>>::type;
#else
  using Models = factors::LaneModels;
#endif
  std::printf("%zu", std::tuple_size_v<Models>);
}
