#pragma once
// Access to a Table's state for the engine's own steps (render driver, widths,
// merging, footer, caption) and for their tests. Not installed.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "table/table_core.hpp"
#include "table/text_internal.hpp"
#include "width/escape_state.hpp"

namespace valquin::table {

// The texts of one visual line wherever they are kept: a list of the
// render's own, or a row of the table's store read in place.
class LineTexts {
 public:
  LineTexts() = default;
  LineTexts(const CellLine& line) : line_(&line) {}  // NOLINT(google-explicit-constructor)
  LineTexts(const RowStore& store, std::size_t row) : stored_(true), row_(store.view(row)) {}
  explicit LineTexts(RowStore::RowView row) : stored_(true), row_(row) {}

  // False for the stand-in that refers to nothing.
  bool valid() const noexcept { return line_ != nullptr || stored_; }
  std::size_t size() const noexcept { return line_ ? line_->size() : row_.count; }
  std::string_view operator[](std::size_t j) const noexcept {
    return line_ ? std::string_view((*line_)[j]) : row_.cell(j);
  }
  // The texts as a list of numCols (missing cells empty), as the renderer
  // takes them: a list that already is one, else filled into scratch.
  const CellLine& list(CellLine& scratch, std::size_t numCols) const {
    if (line_ && line_->size() >= numCols) return *line_;
    scratch.resize(std::max(numCols, size()));
    for (std::size_t j = 0; j < scratch.size(); ++j) {
      const std::string_view text = j < size() ? (*this)[j] : std::string_view();
      if (scratch[j] != text) scratch[j].assign(text);
    }
    return scratch;
  }
  // cellIndex of the line's first cell in its store, or kNotStored.
  static constexpr std::size_t kNotStored = static_cast<std::size_t>(-1);
  std::size_t firstCell() const noexcept { return stored_ ? row_.firstCell : kNotStored; }
  CellLine copy() const { return line_ ? *line_ : row_.texts(); }

 private:
  const CellLine* line_ = nullptr;
  bool stored_ = false;
  RowStore::RowView row_;  // when stored_
};

struct TableInternals {
  static WriterPtr& writer(Table& t) { return t.writer_; }
  static std::vector<std::shared_ptr<Counter>>& counters(Table& t) { return t.counters_; }
  static const RowStore& rows(const Table& t) { return t.rows_; }
  static RowStore& rows(Table& t) { return t.rows_; }
  static const CellLines& headers(const Table& t) { return t.headers_; }
  static CellLines& footers(Table& t) { return t.footers_; }
  static const CellLines& footers(const Table& t) { return t.footers_; }
  static const CellLine& headerCells(const Table& t) { return t.headerCells_; }
  static const CellLine& footerCells(const Table& t) { return t.footerCells_; }
  static WidthMap& headerWidths(Table& t) { return t.headerWidths_; }
  static WidthMap& rowWidths(Table& t) { return t.rowWidths_; }
  static WidthMap& footerWidths(Table& t) { return t.footerWidths_; }
  static const RendererPtr& renderer(const Table& t) { return t.renderer_; }
  static Config& config(Table& t) { return t.config_; }
  static const std::string& newLine(const Table& t) { return t.newLine_; }
  static bool hasPrinted(const Table& t) { return t.hasPrinted_; }
  static const LoggerPtr& logger(const Table& t) { return t.logger_; }
  static Caption& caption(Table& t) { return t.caption_; }
  static const Caption& caption(const Table& t) { return t.caption_; }
  static bool isBatchRenderNumColsSet(const Table& t) { return t.isBatchRenderNumColsSet_; }
  static void setBatchRenderNumCols(Table& t, int n) {
    t.batchRenderNumCols_ = n;
    t.isBatchRenderNumColsSet_ = true;
  }
  static void clearBatchRenderNumCols(Table& t) { t.isBatchRenderNumColsSet_ = false; }
  static void markPrinted(Table& t) { t.hasPrinted_ = true; }

  // The engine's steps (table_core.hpp).
  static std::string trimmer(const Table& t, std::string_view text) { return t.Trimmer(text); }
  static Mapper<int, Align> buildAligns(const Table& t, const CellConfig& cfg) {
    return t.buildAligns(cfg);
  }
  static Mapper<int, Padding> buildPadding(const Table& t, const Padding& global,
                                           const std::vector<Padding>& perColumn) {
    return t.buildPadding(global, perColumn);
  }
  static int maxColumns(const Table& t) { return t.maxColumns(); }
  static int getNumColsToUse(const Table& t) { return t.getNumColsToUse(); }
  static CellLines prepareContent(const Table& t, const CellLine& cells, const CellConfig& cfg) {
    return t.prepareContent(cells, cfg);
  }
  static int calculateContentMaxWidth(const Table& t, int colIdx, int padLeftWidth,
                                      int padRightWidth, bool isStreaming, const CellConfig& cfg) {
    return t.calculateContentMaxWidth(colIdx, padLeftWidth, padRightWidth, isStreaming, cfg);
  }

  // The trimming rule without a copy.
  static std::string_view trim(const Table& t, std::string_view s) {
    return text::trim(s, t.config_.Behavior.TrimSpace.Enabled(),
                      t.config_.Behavior.TrimTab.Enabled());
  }
};

// Why a row the store cannot keep (RowStore::add) is refused.
inline constexpr std::string_view kRowTooLarge = "row too large: its texts exceed 4 GiB";

// No text of the line is left by the table's trimming rule, escape sequences
// taken out.
bool blankLine(const Table& t, LineTexts line);

// Applies the section's cell filters to a converted line.
void applyFilters(CellLine& cells, const CellConfig& cfg);

// Breaks text into pieces at most width cells wide, each but the last ending
// in the break mark "↩" (a piece of one character wider than that stays
// whole); nothing for a text of width 0. Escape sequences take no room and
// are never split. Gives how many of the pieces end in the mark: all but the
// last, or all when what follows the last break takes no room.
std::size_t hardBreak(std::string_view text, int width, std::vector<std::string>& out);

// Makes the pieces cut from one text, out[first] on, carry the text's escape
// state (SGR attributes, OSC 8 link): at each cut what is in force is closed
// and re-opened on the next piece. The first `cuts` pieces are followed by a
// cut, and a mark that ends one of them ("↩", "…") is put after the close.
// state is what is in force where the text starts and becomes what is in
// force where it ends, whatever the cut dropped. With ownLines the first
// piece also opens and the last closes, as lines drawn on their own;
// without, they join the text around them.
void carryEscapeState(std::string_view text, std::vector<std::string>& out, std::size_t first,
                      std::size_t cuts, std::string_view mark, width::EscapeState& state,
                      bool ownLines);

// A cell width not measured in preparation (see ContentPreparer::prepare).
// Widths are kept in a byte each, a table holding one per cell: a wider
// cell, rare, is measured again where needed.
inline constexpr std::uint8_t kUnmeasured = 0xFF;

// Prepares the lines of one section with fixed settings; the per-column
// limits and paddings are worked out once per cell count, not once per row.
class ContentPreparer {
 public:
  // The settings are read here, once: rows are many.
  ContentPreparer(const Table& table, const Config& config, const CellConfig& cfg);

  // Fills out with the visual lines of cells and gives true; gives false
  // (out untouched) when the result would be exactly one visual line equal
  // to cells, so that the caller can keep the cells themselves. Then widths,
  // when given, holds the display width of each cell as the widths step and
  // the renderer would measure it, or kUnmeasured for a text with a control
  // byte (whose width depends on its surroundings) or too wide to keep: the
  // check has read every cell anyway, and they need not measure it again.
  bool prepare(LineTexts cells, CellLines& out, std::uint8_t* widths = nullptr);

 private:
  struct Column {
    int limit = 0;  // content width limit, 0: none
  };
  const std::vector<Column>& columnsFor(int n);
  bool unchanged(LineTexts cells, const std::vector<Column>& cols, std::uint8_t* widths) const;

  const Table& table_;
  const CellConfig& cfg_;
  const Config& config_;
  const Behavior& behavior_;
  bool autoFormat_ = false, trimSpace_ = false, trimmingWrap_ = false;
  int plannedFor_ = -1;
  std::vector<Column> columns_;
};

}  // namespace valquin::table
