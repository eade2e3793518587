// The program's loop of one instruction-set level (stream.cpp, compiled
// once per level the program is built for), and the choice of the copy to
// run. Only the program and its tests use it; the library holds none of it.
#pragma once

#include "cpu.hpp"

namespace factors {

// How a FactorStream ended.
struct StreamResult {
  enum class Status { done, read_failed, write_failed };
  Status status;
  int error;  // the errno of the failed read or write; 0 when done
};

// Reads in_fd to its end and writes the result line of each of its lines
// to out_fd, after every line when line_buffered, else in large blocks
// (and before every read that may wait for more input). The results of
// the lines before a failed read are written before it returns; after a
// failed write it writes nothing more.
using FactorStream = StreamResult (*)(int in_fd, int out_fd, bool line_buffered);

// The loop built for isa itself with that tuning, or null when this build
// has none.
FactorStream factor_stream_of(Isa isa, Tuning tuning = Tuning::generic);

// The loop of the highest level built that is not above best, the best
// level the processor runs, tuned for its cores where the build holds such
// a copy; null when there is none, in a build of one level
// (FACTORS_ONE_LEVEL, FACTORS_NATIVE) above what the processor has.
FactorStream factor_stream_for(Isa best);

}  // namespace factors
