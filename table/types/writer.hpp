#pragma once
// Writer: the byte sink a table renders into.
//
//   auto out = std::make_shared<OstreamWriter>(std::cout);
//   out->Write("hello\n");
//
// A renderer writes each line with one call; a Writer never splits or buffers
// on its own beyond what its target does. What its target buffers (a
// std::ostream's or a FILE*'s buffer) may fail only when it is passed on:
// Flush passes it on, so that the failure is seen where it happens.
//
//   if (auto done = out->Flush(); !done) report(done.error().What());
//   // "write failed: No space left on device"
//
// Whether the bytes reach a terminal, and how wide it is, is asked of the
// writer once, here, for every decision that depends on it (fitting a table
// to the terminal, colour):
//
//   if (IsTerminal(*out)) cfg.Fit.Width = TerminalColumns(*out);

#include <cstddef>
#include <cstdio>
#include <expected>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "table/types/error.hpp"

namespace valquin::table {

// Where a table's bytes go.
class Writer {
 public:
  virtual ~Writer() = default;
  // Writes all of bytes, or fails; gives the count written.
  virtual std::expected<std::size_t, Error> Write(std::string_view bytes) = 0;
  // Passes on whatever the writer's target holds back, or fails. By default
  // there is nothing to pass on.
  virtual Status Flush() { return {}; }
  // The open file descriptor the bytes end up on, or -1 when they stay in
  // memory or the writer cannot tell. A writer that passes its bytes on
  // answers for the writer it stands for. Only read by IsTerminal and
  // TerminalColumns, never written to or closed through.
  virtual int Descriptor() const { return -1; }
};

// True when the writer's bytes reach a terminal.
bool IsTerminal(const Writer& w);

// The width in cells of the terminal the writer's bytes reach, as the
// terminal reports it (TIOCGWINSZ); 0 when they reach no terminal or the
// terminal does not say. Asked anew at every call: a terminal may be resized.
int TerminalColumns(const Writer& w);

// A writer is shared by its table, the renderer and the caller.
using WriterPtr = std::shared_ptr<Writer>;

// The failures of the writers below are "write failed", caused by the
// system's text for errno ("No space left on device") when the system gave
// one; a stream that had failed before fails every later call.

// Writes to a std::ostream the caller keeps alive.
class OstreamWriter final : public Writer {
 public:
  // Writes to out, which must outlive the writer.
  explicit OstreamWriter(std::ostream& out) : out_(&out) {}
  std::expected<std::size_t, Error> Write(std::string_view bytes) override;
  // Flushes the stream.
  Status Flush() override;
  // The descriptor under the stream's buffer as it is now: that of standard
  // output for std::cout (std::cerr: standard error) unless its buffer was
  // replaced, that of a __gnu_cxx::stdio_filebuf; -1 for any other buffer (a
  // string stream, a std::ofstream).
  int Descriptor() const override;

 private:
  std::ostream* out_;
};

// Writes to a C stream the caller keeps open (stdout, stderr, a fopen'd file).
class FileWriter final : public Writer {
 public:
  // A writer to file, which the caller keeps open.
  explicit FileWriter(std::FILE* file) : file_(file) {}
  std::expected<std::size_t, Error> Write(std::string_view bytes) override;
  // Flushes the C stream (fflush).
  Status Flush() override;
  int Descriptor() const override;

 private:
  std::FILE* file_;
};

// Writes straight to a file descriptor the caller keeps open, unbuffered.
class DescriptorWriter final : public Writer {
 public:
  // A writer to the open descriptor fd, which the caller keeps open.
  explicit DescriptorWriter(int fd) : fd_(fd) {}
  std::expected<std::size_t, Error> Write(std::string_view bytes) override;
  int Descriptor() const override { return fd_; }

 private:
  int fd_;
};

// Collects everything in memory.
class StringWriter final : public Writer {
 public:
  std::expected<std::size_t, Error> Write(std::string_view bytes) override {
    buffer_.append(bytes);
    return bytes.size();
  }
  // Everything written since it was made or last Reset.
  const std::string& String() const noexcept { return buffer_; }
  // Forgets everything written.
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
  // The number of bytes written.
  std::size_t Count() const noexcept { return count_; }

 private:
  std::size_t count_ = 0;
};

// Counter: receives a copy of every byte a render writes and reports a total.
class Counter : public Writer {
 public:
  // The total, as the counter counts.
  virtual int Total() const = 0;
};

// Passes each write to every member in order; a member that is itself a
// MultiWriter contributes its own members, so nesting stays flat.
class MultiWriter final : public Writer {
 public:
  // Writes to each of members in turn, each added as Add adds it.
  explicit MultiWriter(std::vector<WriterPtr> members) {
    for (auto& m : members) Add(std::move(m));
  }
  // Adds a member at the end: a MultiWriter's own members instead of itself, a null one not at all.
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
  // Every member is flushed; the first failure is reported after all tried.
  Status Flush() override {
    Status result;
    for (auto& m : members_) {
      auto r = m->Flush();
      if (!r && result) result = std::unexpected(r.error());
    }
    return result;
  }
  // The members, in the order they are written to.
  const std::vector<WriterPtr>& Members() const noexcept { return members_; }
  // The first member's: the writer the others (counters, copies) stand beside.
  int Descriptor() const override { return members_.empty() ? -1 : members_.front()->Descriptor(); }

 private:
  std::vector<WriterPtr> members_;
};

}  // namespace valquin::table
