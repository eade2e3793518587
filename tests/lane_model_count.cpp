// Prints how many lane models tests/lane_models.hpp takes from the
// families, and how many the copy built for AVX-512 IFMA takes (those of
// IfmaLanes, counted on its emulated back end), as a CMake list, for
// tests/CMakeLists.txt, which builds a kit for each.
#include <cstdio>
#include <tuple>

#include "lane_models.hpp"

int main() {
  using Ifma = factors::detail::AllModels<std::tuple<>,
                                          std::tuple<factors::IfmaLanes<factors::IfmaEmulated>>>::type;
  std::printf("%zu;%zu", std::tuple_size_v<factors::LaneModels>, std::tuple_size_v<Ifma>);
}
