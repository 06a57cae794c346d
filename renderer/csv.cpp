#include "renderer/csv.hpp"

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "renderer/whole_text_internal.hpp"
#include "width/utf8_internal.hpp"

namespace valquin::renderer {
namespace {

using table::Formatting;

char usableDelimiter(char delimiter) {
  if (delimiter == '\t') return delimiter;
  if (!width::IsPrintableAscii(delimiter) || delimiter == '"') return ',';
  return delimiter;
}

class CSV final : public table::Renderer, public table::PlainLineDrawer {
 public:
  explicit CSV(char delimiter) : delimiter_(usableDelimiter(delimiter)) {
    quoted_[static_cast<unsigned char>(delimiter_)] = true;
  }

  table::Status Close() override { return {}; }
  table::Rendition Config() const override { return ownLayoutSettings(); }
  void Footer(const std::vector<std::vector<std::string>>&, const Formatting& fm) override {
    record(LineView(fm), false);
  }
  void Header(const std::vector<std::vector<std::string>>&, const Formatting& fm) override {
    record(LineView(fm), false);
  }
  void Line(const Formatting&) override {}
  void Logger(table::LoggerPtr) override {}
  void Row(const std::vector<std::string>&, const Formatting& fm) override {
    record(LineView(fm), true);
  }
  table::Status Start(table::WriterPtr writer) override {
    w_ = std::move(writer);
    above_.clear();
    return {};
  }
  table::PlainLineDrawer* PlainLines() noexcept override { return this; }
  void PlainLine(std::span<const table::PlainCell> cells, const table::WidthMap& widths,
                 const table::Mapper<int, table::Align>& aligns,
                 const table::Mapper<int, table::Padding>&, table::Position position) override {
    record(LineView(cells, widths, aligns), position == table::Position::Row);
  }
  bool Columns() const noexcept override { return false; }
  // Data read back by column name: the header's and footer's texts as given.
  bool DisplayFormat() const noexcept override { return false; }

 private:
  // One record. A cell covered by a merged block takes the block's text: from
  // the cell to its left that starts the block, or from the row above, whose
  // cell in the column holds the text of the block that runs on down.
  void record(const LineView& line, bool body) {
    const int n = line.columns();
    int shown = 0;
    for (int j = 0; j < n; ++j) shown += line.shown(j) ? 1 : 0;
    if (shown == 0) return;
    line_.clear();
    if (line.plain()) {
      // No merged cell: each text written as it is cleaned.
      bool first = true;
      for (int j = 0; j < n; ++j) {
        if (!line.shown(j)) continue;
        if (!first) line_ += delimiter_;
        first = false;
        field(line.text(j), false, shown == 1);
      }
    } else {
      merged(line, body, shown);
    }
    line_ += "\r\n";
    if (w_) (void)w_->Write(line_);
  }

  void merged(const LineView& line, bool body, int shown) {
    const int n = line.columns();
    const auto size = static_cast<std::size_t>(n);
    if (texts_.size() < size) {
      texts_.resize(size);
      scratch_.resize(size);
    }
    if (body && above_.size() < size) above_.resize(size);
    int blockStart = -1;  // the column that starts the horizontal block under way
    for (int j = 0; j < n; ++j) {
      const auto k = static_cast<std::size_t>(j);
      const table::MergeState merge = line.merge(j);
      std::string_view& text = texts_[k];
      if (body && coveredFromAbove(merge) != nullptr) {
        text = above_[k];
      } else if (coveredFromLeft(merge) && blockStart >= 0) {
        text = texts_[static_cast<std::size_t>(blockStart)];
      } else {
        text = cleanText(line.text(j), scratch_[k]);
      }
      if (merge.Horizontal.Present && merge.Horizontal.Start) blockStart = j;
      // Only a cell in a vertical or hierarchical block is read by the row below.
      if (body && (merge.Vertical.Present || merge.Hierarchical.Present) &&
          coveredFromAbove(merge) == nullptr)
        above_[k].assign(text);
    }
    bool first = true;
    for (int j = 0; j < n; ++j) {
      if (!line.shown(j)) continue;
      if (!first) line_ += delimiter_;
      first = false;
      field(texts_[static_cast<std::size_t>(j)], true, shown == 1);
    }
  }

  // Appends one field (text cleaned first unless clean), quoted when it
  // holds a byte that must be, or is alone and empty.
  void field(std::string_view text, bool clean, bool alone) {
    const std::size_t start = line_.size();
    bool quote = alone && text.empty();
    auto mark = [&quote](std::string& to, std::string_view t, std::size_t i) {
      quote = true;
      if (t[i] == '"') to += '"';
      to += t[i];
      return std::size_t{1};
    };
    if (clean) {
      appendReplaced(line_, text, quoted_, mark);
    } else {
      appendCleaned(line_, text, quoted_, mark);
    }
    if (!quote) return;
    line_.insert(start, 1, '"');
    line_ += '"';
  }

  char delimiter_;
  // The bytes that make a field quoted.
  ByteSet quoted_ = byteSet(std::string_view("\"\r\n", 3));
  table::WriterPtr w_;
  std::vector<std::string_view> texts_;  // this record's texts, merged blocks filled in
  std::vector<std::string> scratch_;     // per column, what cleaning a text needs
  std::vector<std::string> above_;       // per column, the text of the block running down
  std::string line_;
};

}  // namespace

table::RendererPtr NewCSV(char delimiter) { return std::make_shared<CSV>(delimiter); }

}  // namespace valquin::renderer
