// factor_stream_of() and factor_stream_for(): the program's copies of its
// loop (stream.cpp), by level and tuning, as the build lists them in
// program_copies.inc as FACTORS_COPY(level, namespace, tuning).
#include "app/stream.hpp"

namespace factors {

#define FACTORS_COPY(level, copy, tuning) \
  namespace copy {                        \
  StreamResult factor_stream(int in_fd, int out_fd, bool line_buffered); \
  }
#include "program_copies.inc"
#undef FACTORS_COPY

FactorStream factor_stream_of(Isa isa, Tuning tuning) {
#define FACTORS_COPY(level, copy, copy_tuning) \
  if (isa == Isa::level && tuning == Tuning::copy_tuning) return &copy::factor_stream;
#include "program_copies.inc"
#undef FACTORS_COPY
  return nullptr;
}

FactorStream factor_stream_for(Isa best) {
  const Tuning tuning = best_tuning();
  for (auto level = static_cast<int>(best); level >= 0; --level) {
    const auto at = static_cast<Isa>(level);
    if (const FactorStream f = factor_stream_of(at, tuning)) return f;
    if (const FactorStream f = factor_stream_of(at, Tuning::generic)) return f;
  }
  return nullptr;
}

}  // namespace factors
