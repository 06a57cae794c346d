#include "renderer/csv.hpp"

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "renderer/whole_text_internal.hpp"
#include "width/utf8.hpp"

namespace valquin::renderer {
namespace {

using table::Formatting;

char usableDelimiter(char delimiter) {
  if (delimiter == '\t') return delimiter;
  if (!width::IsPrintableAscii(delimiter) || delimiter == '"') return ',';
  return delimiter;
}

class CSV final : public table::Renderer {
 public:
  explicit CSV(char delimiter) : delimiter_(usableDelimiter(delimiter)) {}

  table::Status Close() override { return {}; }
  table::Rendition Config() const override { return ownLayoutSettings(); }
  void Footer(const std::vector<std::vector<std::string>>&, const Formatting& fm) override {
    record(fm, false);
  }
  void Header(const std::vector<std::vector<std::string>>&, const Formatting& fm) override {
    record(fm, false);
  }
  void Line(const Formatting&) override {}
  void Logger(table::LoggerPtr) override {}
  void Row(const std::vector<std::string>&, const Formatting& fm) override { record(fm, true); }
  table::Status Start(table::WriterPtr writer) override {
    w_ = std::move(writer);
    above_.clear();
    return {};
  }
  bool Columns() const noexcept override { return false; }

 private:
  // One record. A cell covered by a merged block takes the block's text: from
  // the cell to its left that starts the block, or from the row above, whose
  // cell in the column holds the text of the block that runs on down.
  void record(const Formatting& fm, bool body) {
    const int n = lineColumns(fm);
    texts_.resize(static_cast<std::size_t>(n));
    if (body && above_.size() < texts_.size()) above_.resize(texts_.size());
    int blockStart = -1;  // the column that starts the horizontal block under way
    int shown = 0;
    for (int j = 0; j < n; ++j) {
      const auto k = static_cast<std::size_t>(j);
      const table::CellContext* c = fm.Row.Current.Find(j);
      const table::MergeState merge = c != nullptr ? c->Merge : table::MergeState{};
      std::string& text = texts_[k];
      if (body && coveredFromAbove(merge) != nullptr) {
        text = above_[k];
      } else if (coveredFromLeft(merge) && blockStart >= 0) {
        text = texts_[static_cast<std::size_t>(blockStart)];
      } else if (c != nullptr) {
        text.assign(cleanText(c->Data, scratch_));
      } else {
        text.clear();
      }
      if (merge.Horizontal.Present && merge.Horizontal.Start) blockStart = j;
      shown += shownColumn(fm, j) ? 1 : 0;
    }
    if (shown == 0) return;
    line_.clear();
    bool first = true;
    for (int j = 0; j < n; ++j) {
      if (!shownColumn(fm, j)) continue;
      if (!first) line_ += delimiter_;
      first = false;
      field(texts_[static_cast<std::size_t>(j)], shown == 1);
    }
    line_ += "\r\n";
    if (body) above_.swap(texts_);
    if (w_) (void)w_->Write(line_);
  }

  void field(std::string_view text, bool alone) {
    const bool quoted =
        text.find_first_of(specials()) != std::string_view::npos || (alone && text.empty());
    if (!quoted) {
      line_ += text;
      return;
    }
    line_ += '"';
    for (const char ch : text) {
      if (ch == '"') line_ += '"';
      line_ += ch;
    }
    line_ += '"';
  }

  // The characters that make a field quoted.
  std::string_view specials() const { return {specials_.data(), specials_.size()}; }

  char delimiter_;
  std::array<char, 4> specials_{delimiter_, '"', '\r', '\n'};
  table::WriterPtr w_;
  std::vector<std::string> texts_;  // this record's texts, merged blocks filled in
  std::vector<std::string> above_;  // the last body record's texts
  std::string line_;
  std::string scratch_;
};

}  // namespace

table::RendererPtr NewCSV(char delimiter) { return std::make_shared<CSV>(delimiter); }

}  // namespace valquin::renderer
