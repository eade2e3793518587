// OutputBuffer: a block of result lines for a file descriptor, which the
// program's loop formats into (text/format.hpp) and writes once a block.
#pragma once

#include <cstddef>
#include <memory>

#include "level.hpp"
#include "text/format_base.hpp"

namespace factors {
FACTORS_LEVEL_BEGIN

// A block of result lines for a file descriptor. The caller formats the
// lines straight into it, keeping its place in a register rather than in
// this object (stores through char* would make the compiler reload a
// member after every line): next() is where the next line goes, a line may
// start up to line_limit() (format_room before the end), and commit(end)
// takes in what was written. flush() writes out what was committed; after
// a failed write nothing more is written.
class OutputBuffer {
 public:
  static constexpr std::size_t capacity = std::size_t{1} << 18;

  explicit OutputBuffer(int fd) : fd_(fd), buffer_(new char[capacity]) {}

  char* next() const { return buffer_.get() + size_; }
  const char* line_limit() const { return buffer_.get() + capacity - format_room; }
  void commit(const char* end) { size_ = static_cast<std::size_t>(end - buffer_.get()); }

  // Writes out everything committed. False when a write failed (now or
  // before).
  bool flush();

  // The errno of the failed write, or 0.
  int error() const { return error_; }

 private:
  int fd_;
  std::unique_ptr<char[]> buffer_;
  std::size_t size_ = 0;
  int error_ = 0;
};

FACTORS_LEVEL_END
}  // namespace factors
