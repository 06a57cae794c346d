#pragma once
// The writer a render draws through. Not installed.
//
// The drawing operations of the renderer contract return nothing, so a
// renderer cannot hand a failed write back. The driver gives the renderer
// this writer at Start instead of the table's: it passes every write and
// flush on, keeps the first failure, and drops everything after it (each
// later call gives that failure again), so that nothing is written past a
// hole. The driver asks after each line and its own writes, and ends the
// render at the first failure.
//
//   auto guard = std::make_shared<OutputGuard>(tableWriter);
//   renderer.Start(guard);
//   renderer.Row(line, fm);
//   if (auto lost = guard->Failure(); !lost) return lost;
//   // "table output failed: write failed: No space left on device"

#include <expected>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

#include "table/types/error.hpp"
#include "table/types/writer.hpp"

namespace valquin::table {

// The message of a render ended by its writer; the writer's failure is its cause.
inline constexpr std::string_view kOutputFailed = "table output failed";

class OutputGuard final : public Writer {
 public:
  explicit OutputGuard(WriterPtr to)
      : to_(std::move(to)), cause_(std::make_shared<std::optional<Error>>()) {}
  // A guard over other that shares this one's failure: a failure through
  // either stops both (a caption written beside the table's lines).
  std::shared_ptr<OutputGuard> Beside(WriterPtr other) const {
    return std::shared_ptr<OutputGuard>(new OutputGuard(std::move(other), cause_));
  }

  std::expected<std::size_t, Error> Write(std::string_view bytes) override {
    if (const std::optional<Error>& cause = *cause_; cause.has_value())
      return std::unexpected(*cause);
    if (!to_) return bytes.size();  // a table that writes nowhere
    auto written = to_->Write(bytes);
    if (!written) *cause_ = written.error();
    return written;
  }
  Status Flush() override {
    if (const std::optional<Error>& cause = *cause_; cause.has_value())
      return std::unexpected(*cause);
    if (!to_) return {};
    auto flushed = to_->Flush();
    if (!flushed) *cause_ = flushed.error();
    return flushed;
  }
  int Descriptor() const override { return to_ ? to_->Descriptor() : -1; }

  // Ok while every write has gone through; after a failure, "table output
  // failed" caused by the writer's first error, the same every time.
  Status Failure() const {
    const std::optional<Error>& cause = *cause_;
    if (!cause.has_value()) return {};
    return Fail(std::string(kOutputFailed), *cause);
  }
  bool Failed() const noexcept { return cause_->has_value(); }

 private:
  OutputGuard(WriterPtr to, std::shared_ptr<std::optional<Error>> cause)
      : to_(std::move(to)), cause_(std::move(cause)) {}

  WriterPtr to_;
  // The first failure of a write or flush, shared with the guards Beside this one.
  std::shared_ptr<std::optional<Error>> cause_;
};

}  // namespace valquin::table
