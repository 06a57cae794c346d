#pragma once
// Where vtab's tables go: standard output through a large buffer, with the
// first write failure kept.
//
//   auto out = std::make_shared<OutputWriter>(1);
//   table = table::NewWriter(out);  …  out->Flush();
//   if (out->Failed()) report(out->ErrorNumber());   // EPIPE: quiet, status 141
//
// After a failure nothing more is written: a closed pipe or a full disk
// ends the output where it failed, and the caller stops reading.

#include <cstddef>
#include <string>
#include <string_view>

#include "table/types/writer.hpp"

namespace valquin::vtab {

class OutputWriter final : public table::Writer {
 public:
  // Writes to the open descriptor fd, which the caller keeps open.
  explicit OutputWriter(int fd) : fd_(fd) { buffer_.reserve(kBuffer); }
  OutputWriter(const OutputWriter&) = delete;
  OutputWriter& operator=(const OutputWriter&) = delete;
  ~OutputWriter() override { (void)Flush(); }

  std::expected<std::size_t, table::Error> Write(std::string_view bytes) override;
  int Descriptor() const override { return fd_; }

  // Writes out what the buffer holds: the failure of this or an earlier write.
  table::Status Flush() override;
  // Whether a write has failed.
  bool Failed() const noexcept { return errno_ != 0; }
  // The errno of the first failed write, 0 while none has failed.
  int ErrorNumber() const noexcept { return errno_; }
  // Whether the buffer holds lines not yet written (a stream flushes after
  // every row it draws, so that a slow input shows as it comes).
  bool Pending() const noexcept { return !buffer_.empty(); }

 private:
  static constexpr std::size_t kBuffer = std::size_t{1} << 16;
  bool writeAll(std::string_view bytes);

  int fd_;
  std::string buffer_;
  int errno_ = 0;
};

}  // namespace valquin::vtab
