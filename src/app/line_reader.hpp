// LineReader: a file descriptor -> one value per line, read in large
// blocks into one fixed buffer, so memory stays flat for any line length.
#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "level.hpp"
#include "text/parse.hpp"

namespace factors {
FACTORS_LEVEL_BEGIN

class LineReader {
 public:
  // Small enough that the kernel's copy and the parser's pass over it stay
  // in the L2 cache: 64 KiB reads measured faster than 256 KiB ones on
  // even values, where reading is most of the work (bench/README.md).
  static constexpr std::size_t block_size = std::size_t{1} << 16;

  enum class Status {
    more,   // a block was read; call again
    end,    // end of input; the last line has been emitted
    error,  // the read failed; error() tells why
  };

  // Reads from fd, which the caller keeps open and closes.
  explicit LineReader(int fd) : fd_(fd), buffer_(new char[block_size]) {
    struct stat st;
    may_wait_ = ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode);
    // The file is read once from front to back: let the kernel read ahead
    // further. Only a hint; it fails harmlessly on pipes.
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  }

  // True when a read may wait for input that has not arrived yet (a pipe,
  // FIFO, socket or terminal), however much the read before returned; a
  // regular file never makes a read wait.
  bool may_wait() const { return may_wait_; }

  // Reads once and calls emit for every line completed by what was read
  // (at the end of input, also the unterminated last line); emit is called
  // as by LineParser::feed.
  // Returns as soon as the bytes at hand are used up, so lines arriving
  // slowly through a pipe are handled as they come.
  template <class Emit>
  Status read_block(Emit&& emit) {
    ssize_t got;
    do {
      got = ::read(fd_, buffer_.get(), block_size);
    } while (got < 0 && errno == EINTR);
    if (got < 0) {
      error_ = errno;
      return Status::error;
    }
    if (got == 0) {
      parser_.finish(emit);
      return Status::end;
    }
    parser_.feed(buffer_.get(), buffer_.get() + got, emit);
    return Status::more;
  }

  // The errno of the failed read after Status::error.
  int error() const { return error_; }

 private:
  int fd_;
  std::unique_ptr<char[]> buffer_;
  LineParser parser_;
  bool may_wait_;
  int error_ = 0;
};

FACTORS_LEVEL_END
}  // namespace factors
