// kernels(): each level's copy of the hot paths (kernels.cpp, compiled once
// per level in a namespace named after it), by level.
#include "kernels.hpp"

namespace factors {

#ifdef FACTORS_SINGLE_LEVEL

namespace FACTORS_SINGLE_LEVEL {
extern const Kernels level_kernels;
}

const Kernels& kernels(Isa) { return FACTORS_SINGLE_LEVEL::level_kernels; }

#else

namespace x86_64 {
extern const Kernels level_kernels;
}
namespace x86_64_v3 {
extern const Kernels level_kernels;
}
namespace avx512 {
extern const Kernels level_kernels;
}
namespace avx512_ifma {
extern const Kernels level_kernels;
}

const Kernels& kernels(Isa isa) {
  switch (isa) {
    case Isa::x86_64_v3: return x86_64_v3::level_kernels;
    case Isa::avx512: return avx512::level_kernels;
    case Isa::avx512_ifma: return avx512_ifma::level_kernels;
    case Isa::x86_64: break;
  }
  return x86_64::level_kernels;
}

#endif

}  // namespace factors
