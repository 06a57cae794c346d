#pragma once
// The render driver's working records and steps. Not installed.
//
// One render (Table::Render, render.cpp):
//   1. snapshot    the renderer's settings (Config) taken once;
//   2. prepare     every appended row into visual lines (prepareContent);
//   3. widths      one width per column from header, body and footer
//                  (calculateAndNormalizeWidths, widths.cpp);
//   4. merges      line padding and merge passes (merge.cpp), footer
//                  preparation (footer.cpp), hiding of empty columns;
//   5. calls       Start, top border, header lines, rule under the header,
//                  rows (with rules between them), footer, bottom border,
//                  Close, each line described by a Formatting.

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "table/table_internal.hpp"
#include "table/types/renderer.hpp"

namespace valquin::table {

using MergeMap = Mapper<int, MergeState>;

// One appended row after content preparation. In the common case (one visual
// line equal to the appended cells) it reads the table's stored row in place,
// so a render does not copy the body; passes that change texts take their own
// copy through mutableLines().
class PreparedRow {
 public:
  static PreparedRow Borrow(const RowStore& store, std::size_t row) {
    PreparedRow p;
    p.stored_ = store.ref(row);
    return p;
  }
  static PreparedRow Own(CellLines lines) {
    PreparedRow p;
    p.owned_ = std::make_unique<CellLines>(std::move(lines));
    return p;
  }
  int lineCount() const noexcept {
    return owned_ ? static_cast<int>(owned_->size()) : stored_.record ? 1 : 0;
  }
  LineTexts line(int j) const {
    if (owned_) return (*owned_)[static_cast<std::size_t>(j)];
    return LineTexts(RowStore::view(stored_));
  }
  CellLines& mutableLines() {
    if (!owned_) {
      owned_ = std::make_unique<CellLines>();
      if (stored_.record) owned_->push_back(LineTexts(RowStore::view(stored_)).copy());
      stored_ = {};
    }
    return *owned_;
  }

 private:
  // A stored row or a list, two pointers: a table holds one per row, and
  // most rows are read in place.
  RowStore::RowRef stored_;
  std::unique_ptr<CellLines> owned_;
};

// A width map per section.
struct SectionWidths {
  std::array<WidthMap, 3> maps;
  WidthMap& operator[](Position p) { return maps[static_cast<std::size_t>(p)]; }
  const WidthMap& operator[](Position p) const { return maps[static_cast<std::size_t>(p)]; }
};

// Identity of a content line whose cell map may be reused by the next line.
struct LineKey {
  bool valid = false;
  Position position = Position::Header;
  int row = 0;
  int line = 0;
  friend bool operator==(const LineKey&, const LineKey&) = default;
};

struct renderContext {
  Table* table = nullptr;
  RendererPtr renderer;
  Rendition cfg;  // snapshot of renderer->Config() at the start of the render
  int numCols = 0;
  CellLines headerLines;
  std::vector<PreparedRow> rowLines;
  // The display widths of the stored cells that rows read in place, as
  // preparation measured them (by RowStore::cellIndex; kUnmeasured: not
  // measured): the widths step and the Blueprint use them.
  std::vector<std::uint8_t> textWidths;
  CellLines footerLines;
  SectionWidths widths;
  bool footerPrepared = false;
  std::vector<bool> emptyColumns;
  int visibleColCount = 0;
  LoggerPtr logger;

  // The Formatting of content lines, kept across lines so that the cell maps
  // of a line are built once: its Next becomes the following line's Current,
  // its Current that line's Previous.
  Formatting lineFm;
  std::array<LineKey, 3> lineKeys;  // what lineFm's Current, Previous, Next hold
  int lineFmSection = -1;           // section whose Widths/ColMaxWidths lineFm holds
  CellLine scratch;                 // a line padded to numCols for the renderer

  // The renderer's plain-line capability (Renderer::PlainLines): it draws a
  // line without merged cells from its texts alone; else null.
  PlainLineDrawer* plainLines = nullptr;
  std::vector<PlainCell> plainCells;  // the line handed to it, reused
};

struct mergeContext {
  MergeMap headerMerges;
  std::vector<MergeMap> rowMerges;  // one per body row
  MergeMap footerMerges;
  std::array<Mapper<int, bool>, 3> horzMerges;  // by Position; the batch render leaves them empty
};

// The cursor: which line is being drawn.
struct lineContext {
  Position position = Position::Header;
  int rowIdx = 0;   // logical row; 0 outside the body
  int lineIdx = 0;  // visual line; -1 top padding line, the line count: bottom padding line
  Location location = Location::First;
  LineTexts line;  // the line's texts (may be shorter than numCols) ...
  CellLine own;    // ... or these, when line refers to nothing (padding lines)

  LineTexts texts() const { return line.valid() ? line : LineTexts(own); }
};

struct CellMaps {
  CellMap current, previous, next;
};

// Preparation (render.cpp).
std::pair<renderContext, mergeContext> prepareContexts(Table& t);

// Section steps and line drawing (render.cpp).
void renderHeader(renderContext& ctx, mergeContext& mc);
void renderRow(renderContext& ctx, mergeContext& mc);
void renderFooter(renderContext& ctx, mergeContext& mc);
void renderLine(renderContext& ctx, const mergeContext& mc, const lineContext& cursor,
                const Mapper<int, Align>& aligns, const Mapper<int, Padding>& paddings);
void renderPadding(renderContext& ctx, const mergeContext& mc, lineContext& cursor,
                   const std::string& padText, const Mapper<int, Align>& aligns,
                   const Mapper<int, Padding>& paddings);
CellMaps buildCellContexts(const renderContext& ctx, const mergeContext& mc,
                           const lineContext& cursor, const Mapper<int, Align>& aligns,
                           const Mapper<int, Padding>& paddings);
CellMap buildCoreCellContexts(LineTexts line, const MergeMap& merges, const WidthMap& widths,
                              const Mapper<int, Align>& aligns,
                              const Mapper<int, Padding>& paddings, int numCols);
CellMap buildAdjacentCells(const renderContext& ctx, const mergeContext& mc,
                           const lineContext& cursor, int direction);
CellLine buildPaddingLineContents(const std::string& padText, const WidthMap& widths, int numCols,
                                  const MergeMap& merges);
// The merge map that goes with a cursor's section (and row).
const MergeMap& mergesFor(const mergeContext& mc, Position position, int rowIdx);

// A section's per-column alignments and paddings.
struct SectionStyle {
  Mapper<int, Align> aligns;
  Mapper<int, Padding> paddings;
};
SectionStyle styleOf(const Table& t, const CellConfig& c);
// A rule's Formatting with its section, place, level and widths; nothing else.
Formatting ruleFormatting(Position p, Location l, Level level, const WidthMap& widths);
// The cursor on the last content line above the footer (the body's last
// visual line, else the last header line) at the given place, with its
// section's style.
std::pair<lineContext, SectionStyle> lastContentCursor(const renderContext& ctx, Location location);

// Widths (widths.cpp).
Status calculateAndNormalizeWidths(renderContext& ctx);
void updateWidths(const CellLine& line, WidthMap& widths, const Padding& global,
                  const std::vector<Padding>& perColumn);
struct EmptyColumnInfo {
  std::vector<bool> emptyColumns;
  int visibleColCount = 0;
};
EmptyColumnInfo getEmptyColumnInfo(const Table& t, const std::vector<PreparedRow>& rows,
                                   int numCols);
// Room taken by the column separators of a table of n columns.
int separatorRoom(const Rendition& settings, int numCols);

// Merging (merge.cpp): with merging off these leave everything as it is.
// Pads a section's lines with empty texts to its column count (its first
// line's cells, else its longest line's, else numCols) and gives that count.
std::size_t padSectionLines(CellLines& lines, int numCols);
MergeMap prepareWithMerges(const Table& t, CellLines& lines, Position position,
                           const CellConfig& cfg, int numCols);
void prepareRowWithMerges(const Table& t, PreparedRow& row, MergeMap& merges, const CellConfig& cfg,
                          int numCols);
void applyHorizontalMerges(Position position, renderContext& ctx, const MergeMap& merges);
void applyVerticalMerges(renderContext& ctx, mergeContext& mc);
void applyHierarchicalMerges(renderContext& ctx, mergeContext& mc);
// The body columns that vertical and hierarchical merging look at.
std::vector<bool> treatedColumns(const Config& cfg, int numCols);
// Empties column j in every visual line of a body row.
void emptyCell(PreparedRow& row, int j);
// Closes the hierarchical block of column col over rows startRow … endRow.
void finalizeHierarchicalMergeBlock(renderContext& ctx, mergeContext& mc, int col, int startRow,
                                    int endRow);
// The text of column j as merging compares it: the column's texts in all the
// lines joined without separator, then trimmed by the table's rule.
std::string columnText(const Table& t, const CellLines& lines, std::size_t j);
std::string columnText(const Table& t, const PreparedRow& row, std::size_t j);

// Footer and caption (footer.cpp).
void prepareFooter(renderContext& ctx, mergeContext& mc);
// The footer section when the footer has lines or padding texts.
void renderFooterWithLines(renderContext& ctx, mergeContext& mc);
// Writes the caption and the table rendered into `buffered` to out.
void printCaptionAndTable(Table& t, Writer& out, const std::string& buffered);
// Writes the caption's lines, wrapped and padded for a table tableWidth wide.
void printTopBottomCaption(Table& t, Writer& out, int tableWidth);

// Section helpers shared by the steps above.
inline bool hasHorizontalBit(int mode) { return (mode & kMergeHorizontal) != 0; }
inline int bodyMergeMode(const Config& c) {
  return c.Row.Merging.Mode != 0 ? c.Row.Merging.Mode : c.Row.Formatting.MergeMode;
}
// Column j will be hidden: AutoHide is on and no body cell of j has text.
inline bool hiddenColumn(const renderContext& ctx, int j) {
  return j >= 0 && static_cast<std::size_t>(j) < ctx.emptyColumns.size() &&
         ctx.emptyColumns[static_cast<std::size_t>(j)] &&
         ctx.table->GetConfig().Behavior.AutoHide.Enabled();
}
inline bool startsHorizontal(const MergeMap& merges, int j) {
  const MergeStateOption h = merges.Get(j).Horizontal;
  return h.Present && h.Start;
}
// Bottom text in the global or any per-column padding of the footer.
bool footerHasBottomPadding(const Config& c);
// Footer lines, or a top padding text, or bottom padding.
bool hasFooterSection(const renderContext& ctx);

}  // namespace valquin::table
