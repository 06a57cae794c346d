// Streaming: a table drawn row by row as the rows arrive (Start, Append,
// Close), with memory that does not grow with the number of rows.
//
//   Start   fix the column count and widths (layout: the batch preparation
//           of what the table holds, no column hidden), print a caption at
//           spots 1-3, draw the top border and the header, then the rows
//           appended before Start;
//   Append  prepare the row, fit it to the fixed widths, find its merges
//           against the rows before it, draw the rule above it and its lines;
//   Close   close the open merge blocks, draw the footer and the bottom
//           border, print a caption at spots 4-6.
//
// The driver's own steps draw every line (render.cpp, footer.cpp), on a
// renderContext whose body is a window of three rows: the row being drawn,
// the row above it (the rule between them and the merges compare with it)
// and the one above that (the Previous of that rule). A batch render
// decides a few things from rows it has already seen when it draws a row;
// where those rows have not arrived yet, the stream draws as though more rows
// may follow:
//   - a row's last line has Location "middle", never "end", and no Next;
//   - the rule under the header waits for the first row (or, at Close, the
//     footer): a batch render draws it only when something follows, and its
//     junctions depend on the cells under it;
//   - the rule between two rows is drawn when the lower row arrives, when
//     the merge states of both are known; the top border of a table without
//     header is drawn with the first row;
//   - a vertical or hierarchical block's first cell does not know its Span
//     while the block is open (renderers read Present, Start and End).
// Everything drawn in one call goes to the table's writer in one write.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "table/render_internal.hpp"
#include "table/table_core.hpp"
#include "table/wrap/wrap.hpp"
#include "width/width.hpp"

namespace valquin::table {
namespace {

constexpr std::string_view kNotEnabled = "streaming is not enabled; set Stream.Enable before Start";
constexpr std::string_view kAlreadyStarted = "stream already started; call Close first";
constexpr std::string_view kNotStarted = "stream not started; call Start first";
constexpr std::string_view kClosed = "stream closed; call Start before Append";
constexpr std::string_view kAppendFailed = "failed to stream append row";
constexpr std::string_view kEllipsis = "…";

// A column whose width comes from a sample keeps room for at least this many
// cells of text: one narrow character and the break mark, or one wide
// character, so that a later text is broken rather than lost.
constexpr int kMinRoom = 2;

constexpr std::size_t kWindow = 3;

struct VerticalBlock {
  bool open = false;
  std::int64_t start = 0;
  std::int64_t last = 0;
  std::string text;
};

struct HierarchicalBlock {
  bool open = false;
  std::int64_t start = 0;
  std::int64_t end = 0;
};

// The widest line of what was drawn, measured as the caption step measures
// a buffered table: trailing white space at the very end does not count.
class LineMeter {
 public:
  void add(std::string_view text) {
    while (!text.empty()) {
      const std::size_t nl = text.find('\n');
      const std::string_view line = text.substr(0, nl);
      const std::size_t content = line.find_last_not_of(" \t\r");
      if (content == std::string_view::npos) {
        blankTail_ = std::max(blankTail_, width::Width(line));
      } else {
        committed_ = std::max({committed_, lastFull_, blankTail_});
        blankTail_ = 0;
        lastFull_ = width::Width(line);
        lastTrimmed_ = width::Width(line.substr(0, content + 1));
      }
      if (nl == std::string_view::npos) break;
      text.remove_prefix(nl + 1);
    }
  }
  int widest() const { return std::max(committed_, lastTrimmed_); }

 private:
  int committed_ = 0;  // lines followed by a line with text
  int lastFull_ = 0, lastTrimmed_ = 0;
  int blankTail_ = 0;  // blank lines after the last line with text
};

}  // namespace

struct StreamState {
  renderContext ctx;
  mergeContext mc;
  bool laidOut = false;
  WriterPtr out;                         // the table's writer, joined with its counters
  WriterPtr raw;                         // the table's writer as given: the caption goes here
  std::shared_ptr<StringWriter> buffer;  // what one call draws, written at its end
  SectionStyle rowStyle;
  lineContext cursor;  // the body's cursor as the last row left it (rowIdx: in the window)
  std::optional<ContentPreparer> rowPreparer;  // made for preparerOf
  const Table* preparerOf = nullptr;
  std::vector<int> rowRooms;             // content room per column
  std::int64_t rows = 0;                 // rows drawn
  std::vector<std::int64_t> windowRows;  // which row each of ctx.rowLines is
  std::vector<bool> treated;
  std::vector<VerticalBlock> vertical;
  std::vector<HierarchicalBlock> hierarchical;
  std::vector<std::string> aboveTexts;  // the row above as hierarchical merging compares it
  bool aboveHasLines = false;
  bool drewAny = false;
  bool measure = false;
  LineMeter meter;
};

void StreamStateDeleter::operator()(StreamState* s) const noexcept { delete s; }

namespace {

const Padding& padFor(const CellConfig& c, std::size_t j) {
  const auto& perColumn = c.Padding.PerColumn;
  return j < perColumn.size() && perColumn[j].IsSet() ? perColumn[j] : c.Padding.Global;
}

int padWidth(const CellConfig& c, std::size_t j) {
  const Padding& p = padFor(c, j);
  return width::Width(p.Left) + width::Width(p.Right);
}

std::vector<int> contentRooms(const CellConfig& c, const WidthMap& widths, int n) {
  std::vector<int> rooms(static_cast<std::size_t>(std::max(n, 0)));
  for (int j = 0; j < n; ++j) {
    rooms[static_cast<std::size_t>(j)] =
        std::max(widths.Get(j) - padWidth(c, static_cast<std::size_t>(j)), 0);
  }
  return rooms;
}

bool tooWide(std::string_view s, int room) {
  // A text never takes more cells than bytes once its tabs are expanded.
  return room > 0 && static_cast<int>(s.size()) > room && width::Width(s) > room;
}

// One line too wide for its room, fitted by the section's wrap mode; a piece
// that still does not fit is broken.
void fitText(const std::string& text, int room, int mode, bool trimmingWrap,
             std::vector<std::string>& out) {
  std::vector<std::string> pieces;
  switch (mode) {
    case kWrapNormal: {
      // A word wider than the room would widen every wrapped line to its
      // own width: it is broken first, its pieces wrapped as words.
      std::string words;
      std::vector<std::string> broken;
      std::string_view rest = text;
      while (!rest.empty()) {
        const std::size_t sp = rest.find(' ');
        const std::string_view word = rest.substr(0, sp);
        if (tooWide(word, room)) {
          broken.clear();
          hardBreak(word, room, broken);
          for (std::size_t k = 0; k < broken.size(); ++k)
            words.append(k > 0 ? " " : "").append(broken[k]);
        } else {
          words.append(word);
        }
        if (sp == std::string_view::npos) break;
        words.push_back(' ');
        rest.remove_prefix(sp + 1);
      }
      auto wrapped = trimmingWrap ? WrapString(words, room) : WrapStringWithSpaces(words, room);
      pieces = std::move(wrapped.lines);
      break;
    }
    case kWrapTruncate: {
      const int e = width::Width(kEllipsis);
      out.push_back(room < e ? width::Truncate(text, room)
                             : width::Truncate(text, room - e, kEllipsis));
      return;
    }
    default:
      pieces.push_back(text);
      break;
  }
  for (auto& p : pieces) {
    if (tooWide(p, room)) {
      hardBreak(p, room, out);
    } else {
      out.push_back(std::move(p));
    }
  }
}

// Fits every text of a section's prepared lines into its column's room. Only
// a line that is too wide changes; each column then flows down on its own.
void fitLines(const Table& t, CellLines& lines, const std::vector<int>& rooms,
              const CellConfig& c) {
  const std::size_t n = rooms.size();
  bool over = false;
  for (const auto& line : lines) {
    for (std::size_t j = 0; j < n && j < line.size() && !over; ++j)
      over = tooWide(line[j], rooms[j]);
    if (over) break;
  }
  if (!over) return;
  const Config& cfg = t.GetConfig();
  const bool trimmingWrap = cfg.Behavior.TrimSpace.Enabled() && cfg.Behavior.TrimTab.Enabled();
  std::vector<std::vector<std::string>> columns(n);
  for (std::size_t j = 0; j < n; ++j) {
    for (auto& line : lines) {
      if (line.size() < n) line.resize(n);
      std::string& s = line[j];
      if (tooWide(s, rooms[j])) {
        fitText(s, rooms[j], c.Formatting.AutoWrap, trimmingWrap, columns[j]);
      } else {
        columns[j].push_back(std::move(s));
      }
    }
  }
  std::size_t height = 0;
  for (const auto& col : columns) height = std::max(height, col.size());
  lines.assign(height, CellLine(n));
  for (std::size_t j = 0; j < n; ++j) {
    for (std::size_t m = 0; m < columns[j].size(); ++m) lines[m][j] = std::move(columns[j][m]);
  }
}

// A section line given as cells, padded or cut to the stream's columns,
// prepared (the section's own limits, as a batch render has them) and fitted.
CellLines prepareFitted(const Table& t, ContentPreparer& preparer, CellLine cells, int n,
                        const std::vector<int>& rooms, const CellConfig& c) {
  cells.resize(static_cast<std::size_t>(std::max(n, 0)));
  CellLines lines;
  if (!preparer.prepare(cells, lines)) {
    lines.clear();
    lines.push_back(std::move(cells));
  }
  fitLines(t, lines, rooms, c);
  return lines;
}

bool footerSection(const Table& t) {
  const Config& c = t.GetConfig();
  return !TableInternals::footers(t).empty() || !c.Footer.Padding.Global.Top.empty() ||
         footerHasBottomPadding(c);
}

// Data, Width and Merge of a line's cells: what a rule reads of the line below it.
CellMap baseCells(LineTexts line, const MergeMap& merges, const WidthMap& widths, int n) {
  CellMap map;
  for (int j = 0; j < n; ++j) {
    CellContext c;
    if (static_cast<std::size_t>(j) < line.size()) c.Data = line[static_cast<std::size_t>(j)];
    c.Width = widths.Get(j);
    c.Merge = merges.Get(j);
    map.Set(j, std::move(c));
  }
  return map;
}

// Writes what this call drew, in one write.
void flush(StreamState& s) {
  const std::string& text = s.buffer->String();
  if (text.empty()) return;
  s.drewAny = true;
  if (s.measure) s.meter.add(text);
  if (s.out) (void)s.out->Write(text);
  s.buffer->Reset();
}

// The display width of a content line with the stream's widths, for a
// caption printed before any line is drawn.
int lineWidth(const renderContext& ctx) {
  const Rendition& r = ctx.cfg;
  const int glyph = r.Symbols ? width::Width(r.Symbols->Column()) : 0;
  int w = (r.Borders.Left.Enabled() ? glyph : 0) + (r.Borders.Right.Enabled() ? glyph : 0);
  int shown = 0;
  for (int j = 0; j < ctx.numCols; ++j) {
    const int cw = ctx.widths[Position::Row].Get(j);
    if (cw <= 0) continue;
    w += cw;
    ++shown;
  }
  if (shown > 1 && r.Settings.Separators.BetweenColumns.Enabled()) w += glyph * (shown - 1);
  return w;
}

// The rule under the header, drawn once the line below it is known.
void headerRule(StreamState& s, LineTexts below, const MergeMap& belowMerges,
                Position belowPosition, const SectionStyle& belowStyle) {
  renderContext& ctx = s.ctx;
  const Table& t = *ctx.table;
  const CellConfig& hc = t.GetConfig().Header;
  const SectionStyle style = styleOf(t, hc);
  const int count = static_cast<int>(ctx.headerLines.size());
  lineContext cursor;
  cursor.position = Position::Header;
  if (!hc.Padding.Global.Bottom.empty()) {
    cursor.lineIdx = count;
    cursor.own = buildPaddingLineContents(hc.Padding.Global.Bottom, ctx.widths[Position::Header],
                                          ctx.numCols, s.mc.headerMerges);
  } else {
    cursor.lineIdx = count - 1;
    cursor.line = ctx.headerLines.back();
  }
  CellMaps maps = buildCellContexts(ctx, s.mc, cursor, style.aligns, style.paddings);
  Formatting f =
      ruleFormatting(Position::Header, Location::Middle, Level::Body, ctx.widths[Position::Row]);
  f.Row.Current = std::move(maps.current);
  f.Row.Previous = std::move(maps.previous);
  f.Row.Next = buildCoreCellContexts(below, belowMerges, ctx.widths[belowPosition],
                                     belowStyle.aligns, belowStyle.paddings, ctx.numCols);
  ctx.renderer->Line(f);
}

// What comes before the first row: the rule under the header, or the top
// border of a table without header.
void openBody(StreamState& s) {
  renderContext& ctx = s.ctx;
  const PreparedRow& first = ctx.rowLines.back();
  const CellLine blank(static_cast<std::size_t>(ctx.numCols));
  const LineTexts line = first.lineCount() > 0 ? first.line(0) : LineTexts(blank);
  const MergeMap& merges = s.mc.rowMerges.back();
  if (!ctx.headerLines.empty()) {
    if (ctx.cfg.Settings.Lines.ShowHeaderLine.Enabled())
      headerRule(s, line, merges, Position::Row, s.rowStyle);
    return;
  }
  if (footerSection(*ctx.table) || !ctx.cfg.Borders.Top.Enabled() ||
      !ctx.cfg.Settings.Lines.ShowTop.Enabled())
    return;
  Formatting f =
      ruleFormatting(Position::Row, Location::First, Level::Header, ctx.widths[Position::Row]);
  f.Row.Next = baseCells(line, merges, ctx.widths[Position::Row], ctx.numCols);
  ctx.renderer->Line(f);
}

// The rule between the row at window index above and the one under it,
// from the body's cursor as that row left it (a row without lines leaves it
// where the row before left it, as in a batch render).
void ruleBetween(StreamState& s, int above) {
  renderContext& ctx = s.ctx;
  const Config& cfg = ctx.table->GetConfig();
  const std::string& topPad = cfg.Row.Padding.Global.Top;
  const int n = ctx.numCols;
  const lineContext& cursor = s.cursor;
  CellMaps maps = buildCellContexts(ctx, s.mc, cursor, s.rowStyle.aligns, s.rowStyle.paddings);
  Formatting f =
      ruleFormatting(Position::Row, Location::Middle, Level::Body, ctx.widths[Position::Row]);
  f.Row.Current = std::move(maps.current);
  f.Row.Previous = std::move(maps.previous);
  f.Row.ColMaxWidths = cfg.Row.ColMaxWidths;
  f.HasFooter = footerSection(*ctx.table);
  const PreparedRow& below = ctx.rowLines[static_cast<std::size_t>(above) + 1];
  const MergeMap& belowMerges = mergesFor(s.mc, Position::Row, above + 1);
  const CellLine blank(static_cast<std::size_t>(n));
  CellLine padLine;
  LineTexts next = blank;
  if (!topPad.empty()) {
    padLine = buildPaddingLineContents(topPad, ctx.widths[Position::Row], n, belowMerges);
    next = padLine;
  } else if (below.lineCount() > 0) {
    next = below.line(0);
  }
  f.Row.Next = buildCoreCellContexts(next, belowMerges, ctx.widths[Position::Row],
                                     s.rowStyle.aligns, s.rowStyle.paddings, n);
  ctx.renderer->Line(f);
}

// The lines of the row at window index i, as the batch body step draws them
// for a row that may not be the last.
void drawRowLines(StreamState& s, int i, bool firstRow) {
  renderContext& ctx = s.ctx;
  const Table& t = *ctx.table;
  const Config& cfg = t.GetConfig();
  const std::string& topPad = cfg.Row.Padding.Global.Top;
  const std::string& bottomPad = cfg.Row.Padding.Global.Bottom;
  const bool noHeader = ctx.headerLines.empty();
  const bool trimLines = cfg.Behavior.TrimLine.Enabled();
  const PreparedRow& row = ctx.rowLines[static_cast<std::size_t>(i)];
  const int count = row.lineCount();
  lineContext& cursor = s.cursor;
  cursor.position = Position::Row;
  if (!topPad.empty()) {
    cursor.rowIdx = i;
    cursor.lineIdx = -1;
    cursor.location = firstRow && noHeader ? Location::First : Location::Middle;
    renderPadding(ctx, s.mc, cursor, topPad, s.rowStyle.aligns, s.rowStyle.paddings);
  }
  for (int j = 0; j < count; ++j) {
    cursor.rowIdx = i;
    cursor.lineIdx = j;
    cursor.line = row.line(j);
    if (trimLines && j > 0 && blankLine(t, cursor.line)) continue;
    cursor.location =
        firstRow && j == 0 && topPad.empty() && noHeader ? Location::First : Location::Middle;
    renderLine(ctx, s.mc, cursor, s.rowStyle.aligns, s.rowStyle.paddings);
  }
  if (!bottomPad.empty()) {
    cursor.rowIdx = i;
    cursor.lineIdx = count;
    cursor.location = Location::Middle;
    renderPadding(ctx, s.mc, cursor, bottomPad, s.rowStyle.aligns, s.rowStyle.paddings);
  }
}

MergeState* stateAt(StreamState& s, std::int64_t row, int col) {
  for (std::size_t k = 0; k < s.windowRows.size(); ++k) {
    if (s.windowRows[k] == row) return &s.mc.rowMerges[k][col];
  }
  return nullptr;  // drawn and gone
}

MergeStateOption spanOption(int span, bool start, bool end) { return {true, span, start, end}; }

// Closes column j's vertical block at its last row so far; only the cells
// still in the window change, the others are drawn already.
void closeVertical(StreamState& s, int j) {
  VerticalBlock& b = s.vertical[static_cast<std::size_t>(j)];
  if (!b.open) return;
  const int span = static_cast<int>(std::min<std::int64_t>(b.last - b.start + 1, INT32_MAX));
  if (MergeState* first = stateAt(s, b.start, j)) {
    first->Vertical.Span = span;
    first->Vertical.End = span == 1;
  }
  if (b.last != b.start) {
    if (MergeState* last = stateAt(s, b.last, j)) last->Vertical = spanOption(span, false, true);
  }
  b.open = false;
}

void finalizeHierarchical(StreamState& s, int j) {
  HierarchicalBlock& b = s.hierarchical[static_cast<std::size_t>(j)];
  if (!b.open) return;
  const int span = static_cast<int>(std::min<std::int64_t>(b.end - b.start + 1, INT32_MAX));
  if (MergeState* first = stateAt(s, b.start, j))
    first->Hierarchical = spanOption(span, true, b.start == b.end);
  if (b.end > b.start) {
    if (MergeState* last = stateAt(s, b.end, j)) last->Hierarchical = spanOption(span, false, true);
  }
  b.open = false;
}

// The vertical pass of a batch render, one row at a time (merge.cpp).
void mergeVertical(StreamState& s, const Table& t, int i, std::int64_t r) {
  PreparedRow& row = s.ctx.rowLines[static_cast<std::size_t>(i)];
  if (row.lineCount() == 0) return;
  for (int j = 0; j < s.ctx.numCols; ++j) {
    if (!s.treated[static_cast<std::size_t>(j)]) continue;
    VerticalBlock& b = s.vertical[static_cast<std::size_t>(j)];
    std::string text = columnText(t, row, static_cast<std::size_t>(j));
    MergeState& cell = s.mc.rowMerges[static_cast<std::size_t>(i)][j];
    if (b.open && !text.empty() && text == b.text) {
      cell.Vertical = spanOption(0, false, false);
      emptyCell(row, j);
      b.last = r;
      continue;
    }
    closeVertical(s, j);
    if (!text.empty()) {
      cell.Vertical = spanOption(1, true, false);
      b.open = true;
      b.start = b.last = r;
      b.text = std::move(text);
    } else if (!cell.Horizontal.Present) {
      cell.Vertical = {};
    }
  }
}

// The hierarchical pass of a batch render, one row at a time: it compares
// the texts as the vertical pass left them, before this pass empties any.
void mergeHierarchical(StreamState& s, const Table& t, int i, std::int64_t r) {
  PreparedRow& row = s.ctx.rowLines[static_cast<std::size_t>(i)];
  const int n = s.ctx.numCols;
  const bool hasLines = row.lineCount() > 0;
  std::vector<std::string> texts(static_cast<std::size_t>(std::max(n, 0)));
  for (int j = 0; j < n; ++j) {
    if (s.treated[static_cast<std::size_t>(j)] && hasLines) {
      texts[static_cast<std::size_t>(j)] = columnText(t, row, static_cast<std::size_t>(j));
    }
  }
  if (r > 0) {
    bool leftContinued = false;
    for (int j = 0; j < n; ++j) {
      const auto col = static_cast<std::size_t>(j);
      if (!s.treated[col]) {
        leftContinued = false;
        continue;
      }
      MergeState& cell = s.mc.rowMerges[static_cast<std::size_t>(i)][j];
      if (!hasLines || !s.aboveHasLines) {
        if (hasLines) cell.Hierarchical = {};
        finalizeHierarchical(s, j);
        leftContinued = false;
        continue;
      }
      const std::string& text = texts[col];
      const bool continues =
          !text.empty() && text != "-" && text == s.aboveTexts[col] && (j == 0 || leftContinued);
      if (continues) {
        HierarchicalBlock& b = s.hierarchical[col];
        MergeState* above = stateAt(s, r - 1, j);
        if (above != nullptr && (!above->Hierarchical.Present || above->Hierarchical.End)) {
          finalizeHierarchical(s, j);
          above->Hierarchical.Present = true;
          above->Hierarchical.Start = true;
          above->Hierarchical.End = false;
          b = {true, r - 1, r - 1};
        }
        cell.Hierarchical = spanOption(0, false, false);
        b.end = r;
        emptyCell(row, j);
      } else {
        cell.Hierarchical = {};
        finalizeHierarchical(s, j);
      }
      leftContinued = continues;
    }
  }
  s.aboveTexts = std::move(texts);
  s.aboveHasLines = hasLines;
}

// The cell maps that the driver keeps from line to line name rows by their
// place in the window: they follow it when it moves on, and are dropped when
// merging may have changed the cells they hold.
void shiftLineKeys(renderContext& ctx, int gone, bool drop) {
  for (LineKey& key : ctx.lineKeys) {
    if (!key.valid || key.position != Position::Row) continue;
    if (drop || key.row == gone) {
      key = LineKey{};
    } else if (key.row > gone) {
      --key.row;
    }
  }
}

// One row: prepared, fitted, merged against the rows above it and drawn.
void drawRow(StreamState& s, CellLine cells) {
  renderContext& ctx = s.ctx;
  mergeContext& mc = s.mc;
  const Table& t = *ctx.table;
  const Config& cfg = t.GetConfig();
  const int n = ctx.numCols;

  if (!s.rowPreparer || s.preparerOf != &t) {
    s.rowPreparer.emplace(t, cfg.Row);
    s.preparerOf = &t;
  }
  // A row of no cells has no lines, as in a batch render; any other is
  // padded or cut to the stream's columns.
  PreparedRow row = PreparedRow::Own(
      cells.empty() ? CellLines()
                    : prepareFitted(t, *s.rowPreparer, std::move(cells), n, s.rowRooms, cfg.Row));
  MergeMap merges;
  prepareRowWithMerges(t, row, merges, cfg.Row, n);

  const int mode = bodyMergeMode(cfg);
  const bool vertical = (mode & kMergeVertical) != 0;
  const bool hierarchical = (mode & kMergeHierarchical) != 0;
  if (ctx.rowLines.size() == kWindow) {
    // The oldest row goes, unless the body's cursor is still on it: rows
    // without lines leave the cursor where it was, and the rule under them
    // is drawn from there.
    const int gone = s.cursor.rowIdx == 0 ? 1 : 0;
    if (s.cursor.rowIdx > gone) --s.cursor.rowIdx;
    ctx.rowLines.erase(ctx.rowLines.begin() + gone);
    mc.rowMerges.erase(mc.rowMerges.begin() + gone);
    s.windowRows.erase(s.windowRows.begin() + gone);
    shiftLineKeys(ctx, gone, false);
  }
  ctx.rowLines.push_back(std::move(row));
  mc.rowMerges.push_back(std::move(merges));
  s.windowRows.push_back(s.rows);
  const int i = static_cast<int>(ctx.rowLines.size()) - 1;
  if (vertical) mergeVertical(s, t, i, s.rows);
  if (hierarchical) mergeHierarchical(s, t, i, s.rows);
  if (vertical || hierarchical) shiftLineKeys(ctx, -1, true);

  if (s.rows == 0) {
    openBody(s);
  } else if (ctx.cfg.Settings.Separators.BetweenRows.Enabled()) {
    ruleBetween(s, i - 1);
  }
  drawRowLines(s, i, s.rows == 0);
  ++s.rows;
}

}  // namespace

Status Table::appendAfterClose() { return Fail(std::string(kClosed)); }

Status Table::Start() {
  ensureInitialized();
  if (stream_) return Fail(std::string(kAlreadyStarted));
  if (!config_.Stream.Enable) return Fail(std::string(kNotEnabled));

  std::unique_ptr<StreamState, StreamStateDeleter> s(new StreamState());
  s->raw = writer_;
  s->out = writer_;
  if (!counters_.empty()) {
    auto fanOut = std::make_shared<MultiWriter>(std::vector<WriterPtr>{writer_});
    for (const auto& c : counters_) fanOut->Add(c);
    s->out = std::move(fanOut);
  }
  s->buffer = std::make_shared<StringWriter>();
  s->ctx.table = this;
  s->ctx.renderer = renderer_;
  if (auto started = renderer_->Start(s->buffer); !started)
    return Fail("renderer start failed", started.error());
  stream_ = std::move(s);
  streamClosed_ = false;
  // With no column known yet, the first row fixes the layout.
  if (maxColumns() > 0) layoutStream();
  return {};
}

void Table::layoutStream() {
  StreamState& s = *stream_;
  // A column empty in the sample may fill later: the stream hides none.
  const State autoHide = config_.Behavior.AutoHide;
  config_.Behavior.AutoHide = State::Off;
  auto [ctx, mc] = prepareContexts(*this);
  config_.Behavior.AutoHide = autoHide;
  ctx.emptyColumns.assign(static_cast<std::size_t>(std::max(ctx.numCols, 0)), false);
  const int n = ctx.numCols;

  WidthMap& widths = ctx.widths[Position::Row];
  if (config_.Widths.Global <= 0) {
    bool raised = false;
    for (int j = 0; j < n; ++j) {
      if (const int* fixed = config_.Widths.PerColumn.Find(j); fixed && *fixed >= 0) continue;
      const int pads = padWidth(config_.Row, static_cast<std::size_t>(j));
      if (widths.Get(j) - pads < kMinRoom) {
        widths.Set(j, pads + kMinRoom);
        raised = true;
      }
    }
    if (raised) {
      ctx.widths[Position::Header] = widths;
      applyHorizontalMerges(Position::Header, ctx, mc.headerMerges);
    }
  }
  ctx.widths[Position::Footer] = widths;
  streamWidths_ = widths;
  streamNumCols_ = n;

  // The body starts empty: the rows given so far are drawn as streamed rows.
  ctx.rowLines.clear();
  mc.rowMerges.clear();
  ctx.footerLines.clear();
  mc.footerMerges = MergeMap();
  ctx.footerPrepared = true;
  s.ctx = std::move(ctx);
  s.mc = std::move(mc);
  s.rowStyle = styleOf(*this, config_.Row);
  s.rowRooms = contentRooms(config_.Row, streamWidths_, n);
  s.treated = treatedColumns(config_, n);
  s.vertical.assign(static_cast<std::size_t>(std::max(n, 0)), VerticalBlock{});
  s.hierarchical.assign(static_cast<std::size_t>(std::max(n, 0)), HierarchicalBlock{});
  s.laidOut = true;

  if (!caption_.Text.empty() && caption_.Spot >= 1 && caption_.Spot <= 6) {
    if (caption_.Spot <= 3) {
      if (s.raw) printTopBottomCaption(*this, *s.raw, lineWidth(s.ctx));
    } else {
      s.measure = true;
    }
  }
  renderHeader(s.ctx, s.mc);
  const RowStore sample = std::move(rows_);
  rows_.clear();
  for (std::size_t r = 0; r < sample.size(); ++r) drawRow(s, sample.line(r));
  flush(s);
}

Status Table::streamRow(std::expected<CellLine, Error> cells) {
  StreamState& s = *stream_;
  s.ctx.table = this;
  if (!cells) return Fail(std::string(kAppendFailed), std::move(cells.error()));
  applyFilters(*cells, config_.Row);
  if (!s.laidOut) {
    if (!rows_.add(*cells))
      return Fail(std::string(kAppendFailed), Error(std::string(kRowTooLarge)));
    if (maxColumns() > 0) layoutStream();
    return {};
  }
  const auto have = cells->size();
  if (config_.Stream.StrictColumns && have != static_cast<std::size_t>(streamNumCols_)) {
    return Fail(std::string(kAppendFailed),
                Error("row has " + std::to_string(have) + " cells, the stream " +
                      std::to_string(streamNumCols_) + " columns"));
  }
  drawRow(s, std::move(*cells));
  flush(s);
  return {};
}

CellLines Table::streamFooter(std::expected<CellLine, Error> cells) {
  if (!cells) return {};
  applyFilters(*cells, config_.Footer);
  // Fitted at Close, once a merged block's width is known.
  cells->resize(static_cast<std::size_t>(streamNumCols_));
  return prepareContent(*cells, config_.Footer);
}

Status Table::Close() {
  if (!stream_) return Fail(std::string(kNotStarted));
  StreamState& s = *stream_;
  s.ctx.table = this;
  // Whatever happens below, the stream is over and the table's writer its own.
  struct End {
    Table& t;
    WriterPtr writer;
    ~End() {
      t.writer_ = writer;
      t.stream_.reset();
      t.streamNumCols_ = -1;
      t.streamClosed_ = true;
    }
  } end{*this, writer_};

  if (!s.laidOut) layoutStream();
  {
    renderContext& ctx = s.ctx;
    for (int j = 0; j < ctx.numCols; ++j) {
      closeVertical(s, j);
      finalizeHierarchical(s, j);
    }
    ctx.lineKeys = {};
    ctx.widths[Position::Footer] = ctx.widths[Position::Row];
    prepareFooter(ctx, s.mc);
    fitLines(*this, ctx.footerLines,
             contentRooms(config_.Footer, ctx.widths[Position::Footer], ctx.numCols),
             config_.Footer);
    if (ctx.rowLines.empty() && !ctx.headerLines.empty() && !ctx.footerLines.empty() &&
        ctx.cfg.Settings.Lines.ShowHeaderLine.Enabled()) {
      headerRule(s, ctx.footerLines.front(), s.mc.footerMerges, Position::Footer,
                 styleOf(*this, config_.Footer));
    }
    // The footer's bottom padding line is written to the table's writer.
    writer_ = s.buffer;
    renderFooter(ctx, s.mc);
    writer_ = end.writer;
  }
  auto closed = renderer_->Close();
  flush(s);
  if (!closed) return Fail("renderer close failed", closed.error());

  if (!caption_.Text.empty() && caption_.Spot >= 1 && caption_.Spot <= 6 && s.raw) {
    int tableWidth = s.meter.widest();
    if (!s.drewAny) {
      // As a batch render: an empty table still shows where it is.
      const Rendition settings = renderer_->Config();
      std::string box;
      if (settings.Borders.Top.Enabled()) box = "+--+" + newLine_;
      if (settings.Borders.Bottom.Enabled()) box += "+--+";
      if (!box.empty() && !std::string_view(box).ends_with(newLine_)) box += "\n";
      if (!box.empty()) (void)s.raw->Write(box);
      tableWidth = box.empty() ? 0 : 4;
    }
    if (caption_.Spot >= 4) printTopBottomCaption(*this, *s.raw, tableWidth);
  }
  hasPrinted_ = true;
  return {};
}

}  // namespace valquin::table
