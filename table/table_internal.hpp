#pragma once
// Access to a Table's state for the engine's own steps (render driver, widths,
// merging, footer, caption) and for their tests. Not installed.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "table/row_store_internal.hpp"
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

struct StreamState;
// Deletes a StreamState, a type complete only where streaming is implemented.
struct StreamStateDeleter {
  void operator()(StreamState* s) const noexcept;
};

// What a table holds, and the engine's steps on it. A Table holds one by
// pointer, so that it stays where it is when the table moves: a stream under
// way and the render's context point at it.
struct TableState {
  explicit TableState(WriterPtr w);

  WriterPtr writer;
  std::vector<std::shared_ptr<Counter>> counters;
  RowStore rows;      // as converted by Append; prepared at render time
  CellLines headers;  // already prepared into visual lines
  CellLines footers;  // already prepared into visual lines
  // The header's and footer's cells as filtered, before preparation: a
  // renderer that lays itself out takes them whole.
  CellLine headerCells, footerCells;
  WidthMap headerWidths, rowWidths, footerWidths;  // content widths; only grow
  RendererPtr renderer;
  Config config;
  std::shared_ptr<const Stringer> stringer;
  std::string newLine = "\n";
  bool hasPrinted = false;
  LoggerPtr logger;  // its buffer is the trace
  ::valquin::table::Caption caption;
  DrawnWidth drawn;        // the last render's (or Start's) width against its fit
  WidthMap streamWidths;   // the column widths fixed by Start
  int streamNumCols = -1;  // the column count fixed by Start; -1 while none is
  std::unique_ptr<StreamState, StreamStateDeleter> stream;  // set between Start and Close
  bool streamClosed = false;                                // Close ended the last stream
  int batchRenderNumCols = 0;
  bool isBatchRenderNumColsSet = false;

  // The text trimmed by Behavior.TrimSpace / TrimTab.
  std::string Trimmer(std::string_view text) const;
  // The trimming rule without a copy.
  std::string_view trim(std::string_view s) const {
    return text::trim(s, config.Behavior.TrimSpace.Enabled(), config.Behavior.TrimTab.Enabled());
  }
  // Column index → alignment for columns 0 … getNumColsToUse()-1.
  Mapper<int, Align> buildAligns(const CellConfig& cfg) const;
  // Column index → padding: a set per-column entry, else the global one.
  Mapper<int, Padding> buildPadding(const Padding& global,
                                    const std::vector<Padding>& perColumn) const;
  // Attaches a default Blueprint when no renderer is set.
  void ensureInitialized();
  // Widest of the first header line, every row and the first footer line.
  int maxColumns() const;
  // The column count fixed by a stream or the current render, else maxColumns().
  int getNumColsToUse() const;
  // One section line (a text per column) prepared into visual lines: trimmed,
  // tabs expanded, formatted, split at "\n", wrapped/cut to the column limit.
  CellLines prepareContent(const CellLine& cells, const CellConfig& cfg) const;
  // The content width limit of a column (0: none), padding widths taken off.
  int calculateContentMaxWidth(int colIdx, int padLeftWidth, int padRightWidth, bool isStreaming,
                               const CellConfig& cfg) const;
  detail::ConvertContext convertContext() const {
    return detail::ConvertContext{&config.Behavior.Structs.Tags, stringer.get()};
  }

  // The entries (table.cpp, render.cpp, stream.cpp).
  bool beginHeader();
  void setHeader(std::expected<CellLine, Error>&& cells);
  bool beginFooter();
  void setFooter(std::expected<CellLine, Error>&& cells);
  CellLines prepareSection(std::expected<CellLine, Error> cells, const CellConfig& cfg,
                           std::string_view name, CellLine& kept) const;
  bool wantsAutoHeader() const;
  Status appendRow(std::expected<CellLine, Error>&& cells);
  Status render();
  Status start();
  Status streamRow(std::expected<CellLine, Error>&& cells);
  void layoutStream();
  // A footer given while streaming, fitted to the stream's columns.
  CellLines streamFooter(std::expected<CellLine, Error> cells);
  Status close();
};

// The engine's one way into a table, for its steps and their tests.
struct TableInternals {
  static TableState& state(Table& t) { return t.self(); }
  static const TableState& state(const Table& t) { return t.self(); }
};

// Why a row the store cannot keep (RowStore::add) is refused.
inline constexpr std::string_view kRowTooLarge = "row too large: its texts exceed 4 GiB";

// No text of the line is left by the table's trimming rule, escape sequences
// taken out.
bool blankLine(const TableState& t, LineTexts line);

// Applies the section's cell filters to a converted line.
void applyFilters(CellLine& cells, const CellConfig& cfg);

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
  ContentPreparer(const TableState& table, const Config& config, const CellConfig& cfg);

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

  const TableState& table_;
  const CellConfig& cfg_;
  const Config& config_;
  const Behavior& behavior_;
  bool autoFormat_ = false, trimSpace_ = false, trimmingWrap_ = false;
  bool neutralize_ = true;  // controls become U+FFFD (Config::RawControls off)
  int plannedFor_ = -1;
  std::vector<Column> columns_;
};

}  // namespace valquin::table
