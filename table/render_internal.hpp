#pragma once
// The render driver's working records and steps. Not installed. Which stage
// fills or reads which record, and the file holding each stage:
// docs/architecture.md.
//
// One driver draws both a batch render (Table::Render) and a stream (Start,
// Append, Close); a batch render is a stream that knows the whole body in
// advance.
//   0. entry       the rules, the writer with its counters, the colour
//                  decision (entry.cpp); the table's Config read once into
//                  RenderSettings (settings.cpp);
//   1. layout      the renderer's settings (Config) taken once; the header,
//                  every row appended so far and the footer prepared into
//                  visual lines (prepareContent); one width per column
//                  (calculateAndNormalizeWidths, widths.cpp), narrowed to
//                  the fit width (Config::Fit); horizontal merges; hidden
//                  columns; texts too wide for a narrowed column wrapped
//                  into it (fitLines) (layout.cpp);
//   2. header      top border, header lines (render.cpp);
//   3. body        each row prepared, merged against the rows above it by
//                  the MergeTracker (merge_tracker.cpp) and drawn through the row
//                  window with the rule above it (row_window.cpp): a batch render's
//                  window is the whole body, merged before the first row is
//                  drawn; a stream's is its last rows, drawn as they come;
//   4. footer      the footer section or the bottom border (footer.cpp);
//   5. caption     above or below the table, fitted to its width (caption.cpp).
// Every line reaches the renderer described by a Formatting (render.cpp,
// its cells line_cells.cpp, its styles styles.cpp), or
// through its plain-line path when the line has no merged cell. A renderer
// that lays itself out (Renderer::Columns) gets whole texts instead: no
// widths are measured, nothing is wrapped, and padding lines are left out.

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "table/output_guard_internal.hpp"
#include "table/settings_internal.hpp"
#include "table/table_internal.hpp"
#include "table/types/renderer.hpp"
#include "table/types/writer.hpp"
#include "width/cluster.hpp"
#include "width/environment.hpp"

namespace valquin::table {

using MergeMap = Mapper<int, MergeState>;

// One appended row after content preparation. In the common case (one visual
// line equal to the appended cells) it reads the table's stored row in place,
// so a render does not copy the body; passes that change texts take their own
// copy through mutableLines(), and a row whose lines are final is packed
// (pack()): its texts back to back in one block, as the store keeps rows.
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
    if (packed_) return static_cast<int>(packed_[0]);
    return owned_ ? static_cast<int>(owned_->size()) : stored_.record ? 1 : 0;
  }
  LineTexts line(int j) const {
    if (packed_) return LineTexts(packedLine(static_cast<std::size_t>(j)));
    if (owned_) return (*owned_)[static_cast<std::size_t>(j)];
    return LineTexts(RowStore::view(stored_));
  }
  CellLines& mutableLines() {
    if (packed_) {
      CellLines lines;
      lines.reserve(packed_[0]);
      for (std::size_t k = 0; k < packed_[0]; ++k) lines.push_back(packedLine(k).texts());
      packed_.reset();
      owned_ = std::make_unique<CellLines>(std::move(lines));
    }
    if (!owned_) {
      owned_ = std::make_unique<CellLines>();
      if (stored_.record) owned_->push_back(LineTexts(RowStore::view(stored_)).copy());
      stored_ = {};
    }
    return *owned_;
  }
  // Packs the row's own lines, which nothing changes any more: a text then
  // costs its bytes and four more, not a string of its own.
  void pack();
  // Replaces the row by lines given column by column: column j's texts are
  // pieces[starts[j]] up to pieces[starts[j + 1]], packed as pack() packs
  // (a column that ends early is blank below). The pieces may point into the
  // row itself.
  // The width of each piece (kUnmeasured where it is not known) goes on
  // widths, a render's measured widths (renderContext::textWidths), line by
  // line, where the packed lines find them as stored ones find theirs; with
  // widths empty (nothing measured) nothing does.
  void packColumns(const std::vector<std::string_view>& pieces,
                   const std::vector<std::uint8_t>& pieceWidths,
                   const std::vector<std::size_t>& starts, std::vector<std::uint8_t>& widths);

 private:
  // Where a packed row has no widths among the render's.
  static constexpr std::uint32_t kNoWidths = std::numeric_limits<std::uint32_t>::max();

  // The packed block, in words: the line count L; where each line's cells
  // start among all the row's cells, and where the cells end (L + 1); where
  // each line's texts start among all the texts (L); where the row's widths
  // start among the render's, or kNoWidths; each cell's end within its
  // line's texts; then the texts.
  RowStore::RowView packedLine(std::size_t k) const noexcept {
    const std::uint32_t lines = packed_[0];
    const std::uint32_t* starts = packed_.get() + 1;
    const std::size_t twice = std::size_t{2} * lines;
    const std::uint32_t firstWidth = starts[twice + 1];
    const std::uint32_t* ends = starts + twice + 2;
    const char* texts = reinterpret_cast<const char*>(ends + starts[lines]);
    return {texts + starts[lines + 1 + k], ends + starts[k], starts[k + 1] - starts[k],
            firstWidth == kNoWidths ? LineTexts::kNotStored : std::size_t{firstWidth} + starts[k]};
  }

  // A stored row, a list or a packed block, three pointers: a table holds
  // one per row, and most rows are read in place.
  RowStore::RowRef stored_;
  std::unique_ptr<CellLines> owned_;
  std::unique_ptr<std::uint32_t[]> packed_;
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

// The cursor: which line is being drawn.
struct lineContext {
  Position position = Position::Header;
  int rowIdx = 0;   // logical row, by its place in the row window; 0 outside the body
  int lineIdx = 0;  // visual line; -1 top padding line, the line count: bottom padding line
  Location location = Location::First;
  LineTexts line;  // the line's texts (may be shorter than numCols) ...
  CellLine own;    // ... or these, when line refers to nothing (padding lines)

  LineTexts texts() const { return line.valid() ? line : LineTexts(own); }
};

// The fit a layout made: the fit width (0: none) and whether the table was
// narrowed to it.
struct FitState {
  int width = 0;
  bool narrowed = false;
  bool belowFloor = false;  // even the floor is wider than width: drawn at the floor
};

struct renderContext {
  TableState* table = nullptr;
  RendererPtr renderer;
  Rendition cfg;  // snapshot of renderer->Config() at the start of the render
  // The table's settings, read once when the layout starts (RenderSettings, settings_internal.hpp).
  RenderSettings settings;
  // The renderer lays itself out (Renderer::Columns() is false): whole cell
  // texts, no measured widths, no padding lines.
  bool ownLayout = false;
  int numCols = 0;
  CellLines headerLines;
  // The row window: the body rows the driver still reads, in order. A batch
  // render holds the whole body here (windowRows empty: row r at index r); a
  // stream its last few rows, windowRows naming each one's row number.
  std::vector<PreparedRow> rowLines;
  std::vector<std::int64_t> windowRows;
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
  FitState fit;

  // The Formatting of content lines, kept across lines so that the cell maps
  // of a line are built once: its Next becomes the following line's Current,
  // its Current that line's Previous.
  Formatting lineFm;
  std::array<LineKey, 3> lineKeys;  // what lineFm's Current, Previous, Next hold
  int lineFmSection = -1;           // section whose Widths/ColMaxWidths lineFm holds
  CellLine scratch;                 // a line padded to numCols for the renderer

  // Styles are drawn: the colour mode (Config::Color) says so for the
  // writer, and the renderer draws in the driver's columns. Then each
  // section's style sequence per column ("" none; empty: the section has
  // none), the body row being drawn's (the Styler laid over its section's)
  // and the texts of a line drawn styled.
  bool styled = false;
  bool styler = false;  // styled, and the body has a Styler
  std::array<std::vector<std::string>, 3> sectionStyles;
  std::vector<std::string> rowStyles;
  std::int64_t rowStylesOf = -1;  // the body row rowStyles belong to
  std::vector<std::string> styledTexts;

  // The renderer's plain-line capability (Renderer::PlainLines): it draws a
  // line without merged cells from its texts alone; else null.
  PlainLineDrawer* plainLines = nullptr;
  std::vector<PlainCell> plainCells;  // the line handed to it, reused

  // The writer the renderer draws through (OutputGuard): once a write has
  // failed, no line is drawn any more.
  std::shared_ptr<OutputGuard> output;
  bool outputLost() const noexcept { return output && output->Failed(); }

  // The body as drawn so far: the cursor on its last drawn line (a row
  // without lines leaves it where the row before left it), the body's style
  // and how many rows were drawn.
  lineContext body;
  std::int64_t rowsDrawn = 0;

  // Where body row `row` stands in the window, or -1 when it is not there.
  int windowIndex(std::int64_t row) const {
    if (windowRows.empty())
      return row >= 0 && static_cast<std::size_t>(row) < rowLines.size() ? static_cast<int>(row)
                                                                         : -1;
    for (std::size_t k = 0; k < windowRows.size(); ++k) {
      if (windowRows[k] == row) return static_cast<int>(k);
    }
    return -1;
  }
};

// One body row's merge states, kept in a few bytes a cell: a table merges
// every cell of every row when it merges at all. The renderer is handed
// MergeMap values, made from these when a line is drawn (mergesFor). A cell
// is present once set, even to the empty state, as in a MergeMap.
class RowMerges {
 public:
  RowMerges() = default;
  // The states of a map with no negative key.
  explicit RowMerges(const MergeMap& states);
  RowMerges(const RowMerges& other);
  RowMerges& operator=(const RowMerges& other);
  RowMerges(RowMerges&&) noexcept = default;
  RowMerges& operator=(RowMerges&&) noexcept = default;
  ~RowMerges() = default;

  // No cell set.
  bool Empty() const noexcept { return !cells_; }
  // The state of column col, the empty one when it was never set.
  MergeState Get(int col) const noexcept;
  // Sets column col (0 or more).
  void Set(int col, const MergeState& state);
  // Makes room for columns 0 … columns-1, so that setting them one by one
  // does not grow the record each time.
  void Reserve(int columns);
  // The states as a map: an entry for every column set, in column order.
  MergeMap Map() const;

 private:
  // Per cell, one word per kind: Present, Start and End in the low bits,
  // "set" in the Vertical word, the Span above; a span that does not fit
  // is kept in spills_ (merge.cpp has the layouts).
  static constexpr std::uint16_t kPresent = 1, kStart = 2, kEnd = 4, kSet = 8, kRuns = 0x8000;
  static constexpr int kSpanShift = 4;
  static constexpr int kSpilled = 0xFFF;
  bool runs() const noexcept { return cells_ && (cells_[1] & kRuns) != 0; }
  std::uint16_t* cell(int col) const noexcept {
    return cells_.get() + 2 + 3 * static_cast<std::ptrdiff_t>(col);
  }
  int columns() const noexcept { return cells_ && !runs() ? cells_[0] | cells_[1] << 16 : 0; }
  MergeStateOption option(int col, int kind) const noexcept;
  void setOption(int col, int kind, const MergeStateOption& o, bool set);
  bool setInRuns(int col, const MergeState& state);
  void toCells(int columns);

  // Runs of equal cells while a row has few (a block is one to three), else
  // the column count in two words and three words a column; null until a
  // cell is set.
  std::unique_ptr<std::uint16_t[]> cells_;
  // Spans of 0xFFF or more, or below 0: (3 * column + kind, span).
  std::unique_ptr<std::vector<std::pair<std::uint32_t, int>>> spills_;
};

struct mergeContext {
  MergeMap headerMerges;
  std::vector<RowMerges> rowMerges;  // one per body row
  MergeMap footerMerges;
  // The maps last made for body rows (mergesFor), in turn: the drawing of a
  // line reads its row's and those of the rows above and below it, each
  // for the moment.
  mutable std::array<MergeMap, 8> made;
  mutable std::size_t nextMade = 0;
};

struct CellMaps {
  CellMap current, previous, next;
};

// The entries' shared setup (entry.cpp): what Render and a stream's Start
// set up before the renderer starts.
struct RenderEntry {
  width::Rules rules;   // every text of the render is measured by these
  WriterPtr raw;        // the table's writer as given: a caption goes here
  WriterPtr out;        // raw, then each counter (WithCounters)
  bool styled = false;  // the render draws styles (decideStyles)
};
// The rules in force and the table's writer joined with its counters.
RenderEntry enterRender(TableState& t);
// Decides whether the render draws styles and tells the renderer (useStyles).
void decideStyles(TableState& t, RenderEntry& e);
inline constexpr std::string_view kStartFailed = "renderer start failed";
inline constexpr std::string_view kCloseFailed = "renderer close failed";
// The renderer's Start on `to`; fails with kStartFailed and the cause.
Status startRenderer(Renderer& renderer, WriterPtr to);
// The renderer's Close; fails with kCloseFailed and the cause.
Status closeRenderer(Renderer& renderer);

// Layout (layout.cpp): the contexts of a render of the table as it stands,
// its body merged in full.
std::pair<renderContext, mergeContext> prepareContexts(TableState& t);
// The layout a stream draws with: as prepareContexts, but no column hidden
// and every column without a fixed width kept wide enough for a later text
// to be broken rather than lost; the body and footer left empty.
std::pair<renderContext, mergeContext> prepareStreamContexts(TableState& t);

// The room for text in each of n columns: the width less the paddings.
std::vector<int> contentRooms(const SectionSettings& c, const WidthMap& widths, int n);

// Preparation for a renderer that lays itself out (prepare.cpp): each cell
// trimmed by the table's rule and, with the section's AutoFormat on and
// displayFormat (the renderer's Renderer::DisplayFormat), header-formatted;
// no tab expansion, split or limit. Fills out and gives true, or gives false
// (out untouched) when every cell stays as it is.
bool prepareWhole(const TableState& t, LineTexts cells, const CellConfig& cfg, bool displayFormat,
                  CellLine& out);
// A header's or footer's cells so prepared, as the section's one line (none
// without cells). A renderer of data (CSV) asks for no display formatting:
// its header names the columns a program reads back.
CellLines prepareWholeSection(const TableState& t, const CellLine& cells, const CellConfig& cfg,
                              bool displayFormat);

// Fit (layout.cpp). The width every drawn line of the table is fitted to:
// Fit.Width; with Fit.Terminal on, the width of the terminal that target
// writes to, else a positive integer in COLUMNS (env), and the smaller of
// the two when both are known; 0: no fit. A table no wider is drawn as it
// would be without the setting. Wider, its columns are narrowed: fixed ones
// (Widths.PerColumn) keep their width; a column whose natural width is within
// the fair share of the room keeps it, the others share the rest in
// proportion to their natural widths, none below its padding and one
// character (two when it holds a wide one, and always in a stream), and
// where the room allows none below its widest word. A width below that floor
// gives the floor, and the trace says so.
int fitWidth(const Config& cfg, const Writer* target, const width::Environment& env);
// The same with the process environment.
int fitWidth(const Config& cfg, const Writer* target);
// The display width of a line drawn with these column widths: the borders,
// the columns (one of width 0 or less is not drawn) and the separators
// between them.
int drawnLineWidth(const Rendition& look, const std::vector<int>& widths);
// Narrows the columns so that a drawn line is at most target cells wide,
// when it is wider, by the fit's search (fit_internal.hpp) on a bounded
// sample of the table's cells; gives true when it narrowed them. Fixed and
// hidden columns keep their width; below the floor the columns take their
// floors and ctx.fit.belowFloor says so (fit_layout.cpp).
bool fitWidths(renderContext& ctx, int target, bool stream);
// The settings a narrowed table fits its header and footer by: narrowed
// below its text, either wraps like a body cell whatever its mode, the fit
// having chosen widths that cut none (layout.cpp).
RenderSettings narrowedSettings(const RenderSettings& s);

// Styles (styles.cpp). Whether a render draws the table's styles: Always,
// Never, or (Auto) when NO_COLOR is unset or empty and either FORCE_COLOR is
// set and not "0" or target is a terminal.
bool drawsStyles(const Config& cfg, const Writer* target, const width::Environment& env);
// Decides, once per render before Start, whether it draws styles: the
// renderer draws in the driver's columns, a style is set (by the table or
// the renderer's settings) and drawsStyles says so for target in the
// process environment; tells the renderer (Renderer::UseStyles).
bool useStyles(const Config& cfg, Renderer& renderer, const Writer* target);
// Takes the table's styles into ctx for a render that draws them (styled).
void takeStyles(renderContext& ctx, bool styled);
// The styles of body row `number`, whose cells as appended are given, for
// the lines drawn next.
void styleBodyRow(renderContext& ctx, std::int64_t number, LineTexts given);

// Fitting texts to narrow rooms (prepare.cpp), for a narrowed table and for
// a stream's later rows; a room of 0 or less leaves its texts alone.
// One text too wide for its room, fitted by the wrap mode: word wrap, or
// truncation with "…"; whatever still does not fit is broken with "↩"
// (hardBreakLine). In word wrap, a word too wide for the room is cut at its
// line-break opportunities (between ideographs, after a hyphen) when
// cutWords is true (a narrowed table, a caption); else it is broken at the
// room (a stream's later rows).
void fitText(const std::string& text, int room, int mode, bool trimmingWrap, bool cutWords,
             std::vector<std::string>& out);
// No text of the lines is wider than its column's room.
bool linesFit(const CellLines& lines, const std::vector<int>& rooms);
// Fits every text of a section's lines into its column's room, by the
// section's wrap mode. Only a text that is too wide changes; each column then
// flows down on its own.
void fitLines(CellLines& lines, const std::vector<int>& rooms, const RenderSettings& s,
              Position section, bool cutWords);
// fitLines for a body row of a narrowed table, packing it after. A row of
// one line whose too-wide texts wrap into parts of themselves (wrapAsciiInPlace)
// is fitted without copying a text.
void fitRow(PreparedRow& row, const std::vector<int>& rooms, const RenderSettings& s,
            std::vector<std::uint8_t>& widths);

// The style sequences of the cursor's line, by column; null when it draws
// none (styles.cpp).
const std::vector<std::string>* lineStyles(const renderContext& ctx, const lineContext& cursor);
// The style of column j ("" none).
std::string_view styleAt(const std::vector<std::string>& styles, int j);

// Line cells (line_cells.cpp).
// Calls f(column, cell) for every cell of a map the driver owns; the cells
// are changed in place (never the keys), so that their texts keep their
// storage from line to line.
template <class F>
void eachCell(CellMap& map, F f) {
  for (const auto& item : map) f(item.first, const_cast<CellContext&>(item.second));
}

// The Level of a section's lines: 0 header, 1 body, 2 footer.
Level levelOf(Position p);
// The cursor is on a padding line of its section.
bool isPaddingLine(const renderContext& ctx, const lineContext& cur);
// Current, Previous and Next of ctx.lineFm for the cursor, reusing the maps
// that the line drawn before already built for the same lines.
void updateLineCells(renderContext& ctx, const mergeContext& mc, const lineContext& cursor,
                     const Mapper<int, Align>& aligns, const Mapper<int, Padding>& paddings);

// Header and line drawing (render.cpp).
// The top border and the header lines; the rule under the header waits for
// the line below it (openBody, closeBody).
void renderHeader(renderContext& ctx, const mergeContext& mc);
void renderLine(renderContext& ctx, const mergeContext& mc, const lineContext& cursor,
                const Mapper<int, Align>& aligns, const Mapper<int, Padding>& paddings);
void renderPadding(renderContext& ctx, const mergeContext& mc, lineContext& cursor,
                   const std::string& padText, const Mapper<int, Align>& aligns,
                   const Mapper<int, Padding>& paddings);
CellMaps buildCellContexts(const renderContext& ctx, const mergeContext& mc,
                           const lineContext& cursor, const Mapper<int, Align>& aligns,
                           const Mapper<int, Padding>& paddings);
// Data, Width and Merge of a line's cells (what a rule reads of the line
// below it); with the aligns and paddings too for buildCoreCellContexts.
void fillBaseCells(CellMap& map, const LineTexts& texts, const MergeMap& merges,
                   const WidthMap& widths, int numCols);
CellMap buildCoreCellContexts(LineTexts line, const MergeMap& merges, const WidthMap& widths,
                              const Mapper<int, Align>& aligns,
                              const Mapper<int, Padding>& paddings, int numCols);
CellLine buildPaddingLineContents(const std::string& padText, const WidthMap& widths, int numCols,
                                  const MergeMap& merges);
// The merge map that goes with a cursor's section (and row).
const MergeMap& mergesFor(const mergeContext& mc, Position position, int rowIdx);

// A section's alignments and paddings, as the settings hold them.
inline const SectionStyle& styleOf(const renderContext& ctx, Position p) {
  return ctx.settings[p].style;
}
// A rule's Formatting with its section, place, level and widths; nothing else.
Formatting ruleFormatting(Position p, Location l, Level level, const WidthMap& widths);
// The Formatting of a rule drawn under the cursor's line (drawn with style):
// as ruleFormatting with the body's widths, Current the cursor's cells and
// Previous the line above them. Next is the caller's.
Formatting ruleUnder(const renderContext& ctx, const mergeContext& mc, const lineContext& cursor,
                     const SectionStyle& style, Position p, Location l, Level level);
// The cursor on the last content line above the footer (the body's last
// visual line, else the last header line) at the given place, with its
// section's style.
std::pair<lineContext, const SectionStyle&> lastContentCursor(const renderContext& ctx,
                                                              Location location);

// The body (row_window.cpp).
// Adds a prepared row to a stream's window as body row `number` and gives
// its place there; the window keeps the rows that the rule above the next
// row and the merges still read.
int pushWindowRow(renderContext& ctx, mergeContext& mc, PreparedRow row, const MergeMap& merges,
                  std::int64_t number);
// Draws the row at window index i: the rule or border above it (the rule
// under the header before the first row), then its lines. last: the row is
// known to be the body's last (a stream never knows it).
void drawBodyRow(renderContext& ctx, const mergeContext& mc, int i, bool last);
// Before the footer: the rule under the header of a table whose header is
// followed by the footer alone.
void closeBody(renderContext& ctx, const mergeContext& mc);

// Widths (widths.cpp).
Status calculateAndNormalizeWidths(renderContext& ctx);
void updateWidths(const CellLine& line, WidthMap& widths, const Padding& global,
                  const std::vector<Padding>& perColumn);
struct EmptyColumnInfo {
  std::vector<bool> emptyColumns;
  int visibleColCount = 0;
};
// Without RenderSettings::findEmpty every column counts as visible.
EmptyColumnInfo getEmptyColumnInfo(const TableState& t, const RenderSettings& s,
                                   const std::vector<PreparedRow>& rows, int numCols);
// Room taken by the column separators of a table of n columns.
int separatorRoom(const Rendition& settings, int numCols);

// Merging (merge.cpp): with merging off these leave everything as it is.
// Pads a section's lines with empty texts to its column count (its first
// line's cells, else its longest line's, else numCols) and gives that count.
std::size_t padSectionLines(CellLines& lines, int numCols);
// Horizontal merges are looked for when mergeMode (a section's merge bits,
// SectionSettings::mergeMode) has kMergeHorizontal.
MergeMap prepareWithMerges(const TableState& t, CellLines& lines, Position position, int mergeMode,
                           int numCols);
void prepareRowWithMerges(const TableState& t, PreparedRow& row, MergeMap& merges, int mergeMode,
                          int numCols);
void applyHorizontalMerges(Position position, renderContext& ctx, const MergeMap& merges);
// The body columns that vertical and hierarchical merging look at.
std::vector<bool> treatedColumns(const Config& cfg, int numCols);
// Empties column j in every visual line of a body row.
void emptyCell(PreparedRow& row, int j);
// The text of column j as merging compares it: the column's texts in all the
// lines joined without separator and without escape sequences, then trimmed
// by the table's rule.
std::string columnText(const TableState& t, const CellLines& lines, std::size_t j);
std::string columnText(const TableState& t, const PreparedRow& row, std::size_t j);

// Vertical and hierarchical merging, one body row at a time, for a batch
// render and a stream alike. Each row is compared with the rows before it as
// it arrives; a block's first cell learns its Span when the block closes, so
// a cell drawn while its block is still open shows Present, Start and End
// but not yet the Span. A covered cell's text is emptied in the window's copy.
class MergeTracker {
 public:
  MergeTracker() = default;  // merges nothing
  MergeTracker(const RenderSettings& settings, int numCols);
  // Vertical or hierarchical merging is on.
  bool active() const noexcept { return vertical_ || hierarchical_; }
  // Body row number `row`, at window index i with its horizontal merges
  // found, against the rows before it; may change cells of rows above it
  // that are still in the window.
  void add(renderContext& ctx, mergeContext& mc, int i, std::int64_t row);
  // Closes every open block: the body is complete.
  void closeAll(renderContext& ctx, mergeContext& mc);

 private:
  struct VerticalBlock {
    bool open = false;
    std::int64_t start = 0;
    std::int64_t last = 0;  // the block's last row so far
    std::string text;
  };
  struct HierarchicalBlock {
    bool open = false;
    std::int64_t start = 0;
    std::int64_t end = 0;
  };
  // The record of body row `row`, null when it has left the window.
  static RowMerges* recordOf(renderContext& ctx, mergeContext& mc, std::int64_t row);
  void addVertical(renderContext& ctx, mergeContext& mc, int i, std::int64_t row);
  void addHierarchical(renderContext& ctx, mergeContext& mc, int i, std::int64_t row);
  void closeVertical(renderContext& ctx, mergeContext& mc, int j);
  void closeHierarchical(renderContext& ctx, mergeContext& mc, int j);

  int numCols_ = 0;
  bool vertical_ = false;
  bool hierarchical_ = false;
  std::vector<bool> treated_;
  std::vector<VerticalBlock> verticalBlocks_;
  std::vector<HierarchicalBlock> hierarchicalBlocks_;
  std::vector<std::string> aboveTexts_;  // the row above, as hierarchical merging compares it
  bool aboveHasLines_ = false;
};

// Footer (footer.cpp).
void prepareFooter(renderContext& ctx, mergeContext& mc);
// The footer section, or the bottom border of a table without one.
void renderFooter(renderContext& ctx, mergeContext& mc);

// Caption (caption.cpp).
// The width of the widest line of a drawn table, fed as it is written:
// trailing white space at the very end does not count.
class LineMeter {
 public:
  void add(std::string_view text);
  int widest() const { return std::max(committed_, lastTrimmed_); }

 private:
  int committed_ = 0;  // lines followed by a line with text
  int lastFull_ = 0, lastTrimmed_ = 0;
  int blankTail_ = 0;  // blank lines after the last line with text
};
// What a table that drew nothing shows instead, so that its place and its
// caption's are seen: a minimal box, "" without top and bottom borders.
std::string emptyTableBox(const TableState& t);
// The table has a caption to print (Text not empty, Spot 1 to 6).
bool hasCaption(const TableState& t);
// The caption's lines, wrapped and padded for a table tableWidth wide, handed
// to the renderer (Renderer::CaptionLines) to be written to out. Under a fit
// the caption is fitted too when the table was narrowed or the caption alone
// is wider than the fit width: no line wider than that width, unless one
// character is, and no word cut.
void drawCaption(TableState& t, Writer& out, int tableWidth, const FitState& fit);
// A batch render's table, drawn into `buffered`, with its caption: the box of
// a table that drew nothing, and whatever follows the table on a line of its
// own; tableWidth is the widest of its lines.
std::string captionedTable(const TableState& t, const std::string& buffered, int& tableWidth);

// Section helpers shared by the steps above.
// Column j will be hidden: AutoHide is on and no body cell of j has text.
inline bool hiddenColumn(const renderContext& ctx, int j) {
  return j >= 0 && static_cast<std::size_t>(j) < ctx.emptyColumns.size() &&
         ctx.emptyColumns[static_cast<std::size_t>(j)] && ctx.settings.hideEmpty;
}
inline bool startsHorizontal(const MergeMap& merges, int j) {
  const MergeStateOption h = merges.Get(j).Horizontal;
  return h.Present && h.Start;
}
// The table has a footer section: footer lines, or a top or bottom padding
// text of the footer.
bool hasFooterSection(const renderContext& ctx);

}  // namespace valquin::table
