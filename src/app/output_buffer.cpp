// OutputBuffer::flush(): the only place that writes result lines.
#include "app/output_buffer.hpp"

#include <cerrno>

#include <unistd.h>

namespace factors {
FACTORS_LEVEL_BEGIN

bool OutputBuffer::flush() {
  if (error_ != 0) return false;
  std::size_t done = 0;
  while (done < size_) {
    const ssize_t n = ::write(fd_, buffer_.get() + done, size_ - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // write() returns 0 only for an empty request; guard against a loop.
      error_ = n < 0 ? errno : EIO;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  size_ = 0;
  return true;
}

FACTORS_LEVEL_END
}  // namespace factors
