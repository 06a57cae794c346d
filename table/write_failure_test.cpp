// A writer that fails reaches the caller of the render: wherever the
// failure comes (in a renderer's line, the caption, the buffered table, the
// footer's padding line, or only when the buffer is flushed), the call that
// met it returns it, nothing more is written, and a stream that failed stays
// failed. Each renderer, batch and stream.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "renderer/blueprint.hpp"
#include "renderer/csv.hpp"
#include "renderer/html.hpp"
#include "renderer/markdown.hpp"
#include "table/table.hpp"

namespace valquin::table {
namespace {

using Texts = std::vector<std::string>;

const Error kDiskFull("write failed", Error(std::strerror(ENOSPC)));

// Takes whole writes until `room` bytes are taken; the write that would go
// past it takes nothing and fails, and so does every later one. With
// failAtFlush, writes are all taken and Flush fails instead, as a buffer that
// meets a full disk only when it is passed on.
class FillingWriter final : public Writer {
 public:
  explicit FillingWriter(std::size_t room, bool failAtFlush = false)
      : room_(room), failAtFlush_(failAtFlush) {}
  std::expected<std::size_t, Error> Write(std::string_view bytes) override {
    if (failed_) {
      ++offeredAfterFailure_;
      return std::unexpected(kDiskFull);
    }
    if (!failAtFlush_ && taken_.size() + bytes.size() > room_) {
      failed_ = true;
      return std::unexpected(kDiskFull);
    }
    taken_.append(bytes);
    return bytes.size();
  }
  Status Flush() override {
    ++flushes_;
    if (failed_) ++offeredAfterFailure_;
    if (failAtFlush_ && !failed_) {
      failed_ = true;
      return std::unexpected(kDiskFull);
    }
    return failed_ ? Status(std::unexpected(kDiskFull)) : Status();
  }
  const std::string& taken() const { return taken_; }
  bool failed() const { return failed_; }
  int offeredAfterFailure() const { return offeredAfterFailure_; }
  int flushes() const { return flushes_; }

 private:
  std::size_t room_;
  bool failAtFlush_;
  std::string taken_;
  bool failed_ = false;
  int offeredAfterFailure_ = 0;
  int flushes_ = 0;
};

// True when error is the disk's failure or wraps it.
bool causedByTheDisk(const Error& error) {
  for (const Error* e = &error; e != nullptr; e = e->Cause()) {
    if (e->What() == kDiskFull.What()) return true;
  }
  return false;
}

struct Look {
  const char* name;
  std::function<RendererPtr()> make;
};

const Look kLooks[] = {
    {"Blueprint",
     [] {
       Rendition look;
       look.Symbols = NewSymbols(1);
       return RendererPtr(renderer::NewBlueprint(look));
     }},
    {"Markdown", [] { return renderer::NewMarkdown(); }},
    {"HTML", [] { return renderer::NewHTML(); }},
    {"CSV", [] { return renderer::NewCSV(); }},
};

// The small tables every renderer draws: one plain, one with a caption above
// (drawn into a buffer first, then passed on) and the footer's padding line
// the driver writes itself, one with a caption below.
struct Shape {
  const char* name;
  int captionSpot;  // 0: none
  bool footerPadding;
};
const Shape kShapes[] = {
    {"plain", 0, false},
    {"caption above, footer padding", 2, true},
    {"caption below", 5, false},
};

Table makeTable(const WriterPtr& out, const Look& look, const Shape& shape, bool stream) {
  Config cfg;
  cfg.Stream.Enable = stream;
  if (shape.footerPadding) cfg.Footer.Padding.Global.Bottom = "=";
  Table t = NewTable(out);
  t.Options(WithRenderer(look.make()), WithConfig(cfg));
  t.Header(Texts{"code", "rate"});
  if (shape.captionSpot != 0) t.Caption({.Text = "noon rates", .Spot = shape.captionSpot});
  t.Footer(Texts{"count", "3"});
  return t;
}

const std::vector<Texts> kRows = {{"USD", "718.57"}, {"EUR", "826.14"}, {"JPY", "4.7112"}};

// Batch: the whole table in one Render.
Status drawBatch(const WriterPtr& out, const Look& look, const Shape& shape) {
  Table t = makeTable(out, look, shape, false);
  for (const Texts& row : kRows) {
    if (auto added = t.Append(Texts(row)); !added) return added;
  }
  return t.Render();
}

// Stream: one row before Start (the sample), the others after it, then
// Close. Gives each call's result in order.
std::vector<Status> drawStream(const WriterPtr& out, const Look& look, const Shape& shape) {
  Table t = makeTable(out, look, shape, true);
  std::vector<Status> results;
  results.push_back(t.Append(Texts(kRows[0])));
  results.push_back(t.Start());
  for (std::size_t i = 1; i < kRows.size(); ++i) results.push_back(t.Append(Texts(kRows[i])));
  results.push_back(t.Close());
  return results;
}

TEST(WriteFailure, BatchReturnsTheFirstFailureAndWritesNothingAfterIt) {
  for (const Look& look : kLooks) {
    for (const Shape& shape : kShapes) {
      SCOPED_TRACE(std::string(look.name) + ", " + shape.name);
      auto whole = std::make_shared<StringWriter>();
      ASSERT_TRUE(drawBatch(whole, look, shape));
      const std::string& want = whole->String();
      ASSERT_FALSE(want.empty());
      for (std::size_t room = 0; room <= want.size(); ++room) {
        SCOPED_TRACE("room for " + std::to_string(room) + " bytes");
        auto out = std::make_shared<FillingWriter>(room);
        const Status drawn = drawBatch(out, look, shape);
        EXPECT_EQ(out->offeredAfterFailure(), 0);
        EXPECT_TRUE(want.starts_with(out->taken())) << out->taken();
        if (room == want.size()) {
          EXPECT_TRUE(drawn) << drawn.error().What();
          EXPECT_EQ(out->taken(), want);
          EXPECT_GE(out->flushes(), 1) << "the render ends with a flush";
          continue;
        }
        ASSERT_FALSE(drawn) << "the failure at " << out->taken().size() << " bytes is lost";
        EXPECT_TRUE(causedByTheDisk(drawn.error())) << drawn.error().What();
      }
    }
  }
}

TEST(WriteFailure, StreamFailsInTheCallThatMetItAndStaysFailed) {
  for (const Look& look : kLooks) {
    for (const Shape& shape : kShapes) {
      SCOPED_TRACE(std::string(look.name) + ", " + shape.name);
      auto whole = std::make_shared<StringWriter>();
      for (const Status& s : drawStream(whole, look, shape)) ASSERT_TRUE(s) << s.error().What();
      const std::string& want = whole->String();
      for (std::size_t room = 0; room <= want.size(); ++room) {
        SCOPED_TRACE("room for " + std::to_string(room) + " bytes");
        auto out = std::make_shared<FillingWriter>(room);
        const std::vector<Status> results = drawStream(out, look, shape);
        EXPECT_EQ(out->offeredAfterFailure(), 0);
        EXPECT_TRUE(want.starts_with(out->taken())) << out->taken();
        // Appending the sample draws nothing and cannot fail.
        EXPECT_TRUE(results[0]);
        std::size_t first = results.size();
        for (std::size_t i = 0; i < results.size(); ++i) {
          if (!results[i]) {
            first = i;
            break;
          }
        }
        if (room == want.size()) {
          EXPECT_EQ(first, results.size()) << results[first].error().What();
          EXPECT_EQ(out->taken(), want);
          continue;
        }
        ASSERT_LT(first, results.size()) << "the failure is lost";
        EXPECT_TRUE(causedByTheDisk(results[first].error())) << results[first].error().What();
        // Every later call fails alike.
        for (std::size_t i = first + 1; i < results.size(); ++i) {
          SCOPED_TRACE("call " + std::to_string(i));
          ASSERT_FALSE(results[i]);
          EXPECT_EQ(results[i].error().What(), results[first].error().What());
        }
      }
    }
  }
}

// A writer whose bytes all seem taken until they are passed on: the flush at
// the end of the render, or of each streamed row, shows the failure.
TEST(WriteFailure, AFailureOnlyTheFlushSeesIsReturned) {
  for (const Look& look : kLooks) {
    SCOPED_TRACE(look.name);
    auto batch = std::make_shared<FillingWriter>(0, /*failAtFlush=*/true);
    const Status drawn = drawBatch(batch, look, kShapes[0]);
    ASSERT_FALSE(drawn);
    EXPECT_TRUE(causedByTheDisk(drawn.error())) << drawn.error().What();
    EXPECT_EQ(batch->offeredAfterFailure(), 0);

    auto stream = std::make_shared<FillingWriter>(0, /*failAtFlush=*/true);
    const std::vector<Status> results = drawStream(stream, look, kShapes[0]);
    ASSERT_TRUE(results[0]);
    // Start draws the header and the sample and flushes them.
    ASSERT_FALSE(results[1]);
    EXPECT_TRUE(causedByTheDisk(results[1].error())) << results[1].error().What();
    for (std::size_t i = 2; i < results.size(); ++i) EXPECT_FALSE(results[i]) << "call " << i;
    EXPECT_EQ(stream->offeredAfterFailure(), 0);
  }
}

// std::ofstream buffers: on /dev/full every write is taken, and only the
// flush meets the full disk, with the system's text.
TEST(WriteFailure, ABufferedFileStreamOnAFullDiskFailsTheRender) {
  for (const bool large : {false, true}) {
    SCOPED_TRACE(large ? "larger than the stream's buffer" : "small");
    std::ofstream file("/dev/full");
    ASSERT_TRUE(file.is_open());
    Table t = NewWriter(file);
    t.Header(Texts{"code", "rate"});
    for (int i = 0; i < (large ? 2000 : 2); ++i) {
      ASSERT_TRUE(t.Append(Texts{"USD", std::to_string(i)}));
    }
    const Status drawn = t.Render();
    ASSERT_FALSE(drawn);
    const Error* root = &drawn.error();
    while (root->Cause() != nullptr) root = root->Cause();
    EXPECT_EQ(root->Message(), std::strerror(ENOSPC)) << drawn.error().What();
  }

  std::ofstream file("/dev/full");
  Config cfg;
  cfg.Stream.Enable = true;
  Table t = NewWriter(file);
  t.Options(WithConfig(cfg));
  t.Header(Texts{"code", "rate"});
  const Status started = t.Start();
  ASSERT_FALSE(started);
  EXPECT_NE(started.error().What().find(std::strerror(ENOSPC)), std::string::npos)
      << started.error().What();
  EXPECT_FALSE(t.Append(Texts{"USD", "1"}));
  EXPECT_FALSE(t.Close());
}

}  // namespace
}  // namespace valquin::table
