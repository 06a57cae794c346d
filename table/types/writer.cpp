#include "table/types/writer.hpp"

#include <sys/ioctl.h>
#include <unistd.h>
#include <ext/stdio_filebuf.h>
#include <ext/stdio_sync_filebuf.h>

#include <cerrno>
#include <cstring>
#include <ios>

namespace valquin::table {
namespace {

// The failure of a write or flush, with errno's text when the call that
// failed set it (errno is cleared before each call, so a value left from
// earlier is never taken for the cause).
Error writeFailed() {
  if (errno == 0) return Error("write failed");
  return Error("write failed", Error(std::strerror(errno)));
}

}  // namespace

std::expected<std::size_t, Error> OstreamWriter::Write(std::string_view bytes) {
  errno = 0;
  try {
    out_->write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  } catch (const std::ios_base::failure&) {
    // A stream the caller set to throw: its failure is a value here too.
  }
  if (!*out_) return std::unexpected(writeFailed());
  return bytes.size();
}

Status OstreamWriter::Flush() {
  errno = 0;
  try {
    out_->flush();
  } catch (const std::ios_base::failure&) {
  }
  if (!*out_) return std::unexpected(writeFailed());
  return {};
}

int OstreamWriter::Descriptor() const {
  // The buffers libstdc++ puts under std::cout, std::cerr and std::clog
  // (stdio_sync_filebuf, or stdio_filebuf after sync_with_stdio(false)) know
  // their C stream; a buffer the caller installed in their place does not.
  std::streambuf* buffer = out_->rdbuf();
  if (auto* synced = dynamic_cast<__gnu_cxx::stdio_sync_filebuf<char>*>(buffer)) {
    std::FILE* file = synced->file();
    return file != nullptr ? fileno(file) : -1;
  }
  if (auto* file = dynamic_cast<__gnu_cxx::stdio_filebuf<char>*>(buffer)) return file->fd();
  return -1;
}

std::expected<std::size_t, Error> FileWriter::Write(std::string_view bytes) {
  errno = 0;
  if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size())
    return std::unexpected(writeFailed());
  return bytes.size();
}

Status FileWriter::Flush() {
  errno = 0;
  if (std::fflush(file_) != 0) return std::unexpected(writeFailed());
  return {};
}

int FileWriter::Descriptor() const { return file_ != nullptr ? fileno(file_) : -1; }

std::expected<std::size_t, Error> DescriptorWriter::Write(std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(writeFailed());
    }
    done += static_cast<std::size_t>(n);
  }
  return bytes.size();
}

bool IsTerminal(const Writer& w) {
  const int fd = w.Descriptor();
  return fd >= 0 && ::isatty(fd) == 1;
}

int TerminalColumns(const Writer& w) {
  const int fd = w.Descriptor();
  if (fd < 0 || ::isatty(fd) != 1) return 0;
  winsize size{};
  if (::ioctl(fd, TIOCGWINSZ, &size) != 0) return 0;
  return size.ws_col;
}

}  // namespace valquin::table
