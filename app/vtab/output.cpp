/*
 * Buffers small writes of up to kBuffer bytes and sends larger ones straight to the descriptor,
 * looping over short writes and EINTR. The first errno is kept, and from then on nothing more is
 * written.
 */
#include "app/vtab/output.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace valquin::vtab {

bool OutputWriter::writeAll(std::string_view bytes) {
  while (!bytes.empty() && errno_ == 0) {
    const ssize_t n = write(fd_, bytes.data(), bytes.size());
    if (n >= 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
    } else if (errno != EINTR) {
      errno_ = errno;
    }
  }
  return errno_ == 0;
}

std::expected<std::size_t, table::Error> OutputWriter::Write(std::string_view bytes) {
  if (errno_ == 0) {
    if (buffer_.size() + bytes.size() > kBuffer) {
      (void)Flush();
      // A write of kBuffer bytes or more goes out directly after the buffered bytes, so the order
      // of the output is kept.
      if (bytes.size() >= kBuffer) writeAll(bytes);
    }
    if (bytes.size() < kBuffer && errno_ == 0) buffer_.append(bytes);
  }
  if (errno_ != 0) return std::unexpected(table::Error(std::strerror(errno_)));
  return bytes.size();
}

table::Status OutputWriter::Flush() {
  if (!buffer_.empty()) {
    writeAll(buffer_);
    buffer_.clear();
  }
  if (errno_ != 0) return std::unexpected(table::Error(std::strerror(errno_)));
  return {};
}

}  // namespace valquin::vtab
