#pragma once
// Writer: the byte sink a table renders into.
//
//   auto out = std::make_shared<OstreamWriter>(std::cout);
//   out->Write("hello\n");
//
// A renderer writes each line with one call; a Writer never splits or buffers
// on its own beyond what its target does.

#include <cstddef>
#include <expected>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "table/types/error.hpp"

namespace valquin::table {

class Writer {
 public:
  virtual ~Writer() = default;
  // Writes all of bytes, or fails; gives the count written.
  virtual std::expected<std::size_t, Error> Write(std::string_view bytes) = 0;
};

using WriterPtr = std::shared_ptr<Writer>;

// Writes to a std::ostream the caller keeps alive.
class OstreamWriter final : public Writer {
 public:
  explicit OstreamWriter(std::ostream& out) : out_(&out) {}
  std::expected<std::size_t, Error> Write(std::string_view bytes) override {
    out_->write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!*out_) return std::unexpected(Error("write failed"));
    return bytes.size();
  }

 private:
  std::ostream* out_;
};

// Collects everything in memory.
class StringWriter final : public Writer {
 public:
  std::expected<std::size_t, Error> Write(std::string_view bytes) override {
    buffer_.append(bytes);
    return bytes.size();
  }
  const std::string& String() const noexcept { return buffer_; }
  void Reset() noexcept { buffer_.clear(); }

 private:
  std::string buffer_;
};

// Throws everything away; counts bytes (benchmarks and sizing).
class NullWriter final : public Writer {
 public:
  std::expected<std::size_t, Error> Write(std::string_view bytes) override {
    count_ += bytes.size();
    return bytes.size();
  }
  std::size_t Count() const noexcept { return count_; }

 private:
  std::size_t count_ = 0;
};

// Counter: receives a copy of every byte a render writes and reports a total.
class Counter : public Writer {
 public:
  virtual int Total() const = 0;
};

// Passes each write to every member in order; a member that is itself a
// MultiWriter contributes its own members, so nesting stays flat.
class MultiWriter final : public Writer {
 public:
  explicit MultiWriter(std::vector<WriterPtr> members) {
    for (auto& m : members) Add(std::move(m));
  }
  void Add(WriterPtr member) {
    if (auto* multi = dynamic_cast<MultiWriter*>(member.get())) {
      for (auto& inner : multi->members_) members_.push_back(inner);
    } else if (member) {
      members_.push_back(std::move(member));
    }
  }
  // Every member gets the bytes; the first failure is reported after all tried.
  std::expected<std::size_t, Error> Write(std::string_view bytes) override {
    std::expected<std::size_t, Error> result = bytes.size();
    for (auto& m : members_) {
      auto r = m->Write(bytes);
      if (!r && result) result = std::unexpected(r.error());
    }
    return result;
  }
  const std::vector<WriterPtr>& Members() const noexcept { return members_; }

 private:
  std::vector<WriterPtr> members_;
};

}  // namespace valquin::table
