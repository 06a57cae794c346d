// The cells of the driver's lines: for a cursor, the cell maps of its line
// and of the lines above and below it (Formatting's Current, Previous and
// Next), and their rotation. Content lines share one Formatting whose cell
// maps are rotated from line to line, so that the cells of each body line are
// built once however many times they are seen (as Next, Current and
// Previous).

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "table/render_internal.hpp"
#include "table/table_core.hpp"
#include "width/width.hpp"

namespace valquin::table {
namespace {

// Empty text whose reference `setStyle` uses as the wanted Align of a column that has no entry in
// `aligns`; it has static storage so the reference stays valid.
const std::string kNoText;
// Shared empty merge map that `mergesFor` returns by reference for a body row index outside
// `mc.rowMerges`.
const MergeMap kNoMerges;

// Column indexes past the end of a short line read as empty cells. A negative `j` converts to a
// huge `size_t`, so it also reads as empty.
std::string_view textAt(const LineTexts& line, int j) {
  return static_cast<std::size_t>(j) < line.size() ? line[static_cast<std::size_t>(j)]
                                                   : std::string_view();
}

}  // namespace

Level levelOf(Position p) {
  return p == Position::Header ? Level::Header : p == Position::Row ? Level::Body : Level::Footer;
}

namespace {

bool rowValid(const renderContext& ctx, int row) {
  return row >= 0 && static_cast<std::size_t>(row) < ctx.rowLines.size();
}

// Header and footer counts ignore `row`. A body row index outside `ctx.rowLines` counts as zero
// lines, so callers need no separate range check.
int sectionLineCount(const renderContext& ctx, Position p, int row) {
  switch (p) {
    case Position::Header:
      return static_cast<int>(ctx.headerLines.size());
    case Position::Footer:
      return static_cast<int>(ctx.footerLines.size());
    case Position::Row:
      break;
  }
  return rowValid(ctx, row) ? ctx.rowLines[static_cast<std::size_t>(row)].lineCount() : 0;
}

// A content line of the prepared table.
struct LineRef {
  Position position;
  // Body row index; always 0 for header and footer lines, matching the row that `cursorKey` gives
  // those sections.
  int row;
  int line;
  LineTexts texts;
  // Built the same way as `cursorKey` builds a key, so a map filled for a line as Next or Previous
  // is found again when that line becomes Current.
  LineKey key() const { return LineKey{true, position, row, line}; }
};

// No range check: callers pass an index already checked against `ctx.headerLines.size()`;
// `footerLine` and `bodyLine` have the same precondition.
LineRef headerLine(const renderContext& ctx, int i) {
  return {Position::Header, 0, i, ctx.headerLines[static_cast<std::size_t>(i)]};
}
LineRef footerLine(const renderContext& ctx, int i) {
  return {Position::Footer, 0, i, ctx.footerLines[static_cast<std::size_t>(i)]};
}
LineRef bodyLine(const renderContext& ctx, int r, int j) {
  return {Position::Row, r, j, ctx.rowLines[static_cast<std::size_t>(r)].line(j)};
}

// The content line above (direction -1) or below (+1) the cursor, if any.
std::optional<LineRef> neighbourLine(const renderContext& ctx, const lineContext& cur,
                                     int direction) {
  const int headers = static_cast<int>(ctx.headerLines.size());
  const int footers = static_cast<int>(ctx.footerLines.size());
  const int rows = static_cast<int>(ctx.rowLines.size());
  // Candidate index inside the cursor's own section. For example, `lineIdx` 2 with direction -1
  // gives 1. For the top padding line (`lineIdx` -1), direction +1 gives 0, the section's first
  // line.
  const int j = cur.lineIdx + direction;
  switch (cur.position) {
    case Position::Row: {
      const int r = cur.rowIdx;
      const int count = sectionLineCount(ctx, Position::Row, r);
      if (j >= 0 && j < count) return bodyLine(ctx, r, j);
      if (direction < 0) {
        // An index still at or above 0 here means the cursor lies more than one line past its
        // row's lines, so no content line sits directly above it.
        if (j >= 0) return std::nullopt;
        // Upward, only the row immediately before is looked at. If that row has no lines, the
        // search stops instead of going on to rows further up or to the header.
        if (r - 1 >= 0 && r - 1 < rows) {
          const int above = ctx.rowLines[static_cast<std::size_t>(r - 1)].lineCount();
          if (above > 0) return bodyLine(ctx, r - 1, above - 1);
          return std::nullopt;
        }
        // The cursor is in the first body row, so the line above is the header's last line, if
        // there is a header.
        if (headers > 0) return headerLine(ctx, headers - 1);
        return std::nullopt;
      }
      // Downward, an empty next row falls through to the footer's first line. This is not
      // symmetric with the upward case, which stops at an empty row.
      if (r + 1 < rows && ctx.rowLines[static_cast<std::size_t>(r) + 1].lineCount() > 0)
        return bodyLine(ctx, r + 1, 0);
      if (footers > 0) return footerLine(ctx, 0);
      return std::nullopt;
    }
    case Position::Header:
      if (j >= 0 && j < headers) return headerLine(ctx, j);
      if (direction < 0) return std::nullopt;
      // With direction +1 a negative `j` only arises for a `lineIdx` below -1, which has no
      // neighbour.
      if (j < 0) return std::nullopt;
      // Only the first body row is checked. If it has no lines, the footer's first line is taken
      // even when later rows have lines.
      if (rows > 0 && ctx.rowLines.front().lineCount() > 0) return bodyLine(ctx, 0, 0);
      if (footers > 0) return footerLine(ctx, 0);
      return std::nullopt;
    case Position::Footer:
      if (j >= 0 && j < footers) return footerLine(ctx, j);
      // Below the last footer line there is nothing. Upward, only a cursor just above the footer's
      // first line (`j` of -1) crosses into the body.
      if (direction > 0 || j >= 0) return std::nullopt;
      // When rows exist, only the last row is considered. If it is empty the answer is none, and
      // the header is not looked at.
      if (rows > 0) {
        const int last = ctx.rowLines.back().lineCount();
        if (last > 0) return bodyLine(ctx, rows - 1, last - 1);
        return std::nullopt;
      }
      if (headers > 0) return headerLine(ctx, headers - 1);
      return std::nullopt;
  }
  return std::nullopt;
}

// Makes map hold exactly the keys 0 … numCols-1, keeping its storage when it does.
void shapeCells(CellMap& map, int numCols) {
  // A map already holding `numCols` cells is kept as it is, along with its Align and Padding
  // strings. This lets `setStyle` compare against the old values and skip copying.
  if (map.Len() == numCols) return;
  map.Clear();
  // A negative `numCols` reserves nothing and leaves the map empty.
  map.Reserve(static_cast<std::size_t>(std::max(numCols, 0)));
  for (int j = 0; j < numCols; ++j) map.Set(j, CellContext{});
}

// The value at key of a map walked in ascending key order along with it.
template <class V>
const V* walkTo(typename Mapper<int, V>::const_iterator& it,
                typename Mapper<int, V>::const_iterator end, int key) {
  while (it != end && it->first < key) ++it;
  // The iterator is kept across calls, so keys must be asked in ascending order. Keys missing from
  // the map give null. For example, with width keys {0, 2}, asking 0, 1, 2 gives w0, null, w2 in
  // one pass.
  return it != end && it->first == key ? &it->second : nullptr;
}

// Data, Width and Merge: what every cell map carries.
void fillBase(CellMap& map, const LineTexts& texts, const MergeMap& merges, const WidthMap& widths,
              int numCols) {
  shapeCells(map, numCols);
  auto w = widths.begin();
  eachCell(map, [&](int j, CellContext& c) {
    c.Data.assign(textAt(texts, j));
    // `walkTo` only finds keys at or after its iterator, so this relies on `eachCell` visiting
    // columns in ascending key order.
    const int* width = walkTo<int>(w, widths.end(), j);
    c.Width = width ? *width : 0;
    // An empty merge map skips the lookup and gives every cell a default `MergeState`.
    c.Merge = merges.Empty() ? MergeState{} : merges.Get(j);
  });
}

// Padding given to columns that have no entry in `paddings`.
const Padding kNoPadding;

void assignIfOther(std::string& to, const std::string& from) {
  if (to != from) to.assign(from);
}

void setPadding(Padding& to, const Padding& from) {
  assignIfOther(to.Left, from.Left);
  assignIfOther(to.Right, from.Right);
  assignIfOther(to.Top, from.Top);
  assignIfOther(to.Bottom, from.Bottom);
  // Overwrite is a plain flag, so it is copied without the comparison used for the texts.
  to.Overwrite = from.Overwrite;
}

// Align and Padding: only the cells of the line being drawn carry them.
void setStyle(CellMap& map, const Mapper<int, Align>& aligns,
              const Mapper<int, Padding>& paddings) {
  auto a = aligns.begin();
  auto p = paddings.begin();
  eachCell(map, [&](int j, CellContext& c) {
    // Assigned only where they differ: a cell's style is mostly what it
    // was, and comparing short texts costs less than copying them.
    const Align* align = walkTo<Align>(a, aligns.end(), j);
    const std::string& want = align ? *align : kNoText;
    if (c.Align != want) c.Align.assign(want);
    const Padding* pad = walkTo<Padding>(p, paddings.end(), j);
    setPadding(c.Padding, pad ? *pad : kNoPadding);
  });
}

// Neighbour maps carry no Align or Padding. A map reused from an earlier call may have been that
// call's Current, so its style must be wiped.
void clearStyle(CellMap& map) {
  eachCell(map, [](int, CellContext& c) {
    c.Align.clear();
    c.Padding.Left.clear();
    c.Padding.Right.clear();
    c.Padding.Top.clear();
    c.Padding.Bottom.clear();
    c.Padding.Overwrite = false;
  });
}

void fillNeighbour(CellMap& map, const renderContext& ctx, const mergeContext& mc,
                   const LineRef& ref) {
  // The neighbour uses its own section's widths and merges. For example, the header line above the
  // first body row is filled with header widths and header merges.
  fillBase(map, ref.texts, mergesFor(mc, ref.position, ref.row), ctx.widths[ref.position],
           ctx.numCols);
}

}  // namespace

// Line index -1 is the top padding line when the section has top text. Index `count` (one past the
// last content line) is the bottom line when `bottomLine` is set. Body cursors on rows outside
// `ctx.rowLines` are never padding lines.
bool isPaddingLine(const renderContext& ctx, const lineContext& cur) {
  const SectionSettings& section = ctx.settings[cur.position];
  const int count = sectionLineCount(ctx, cur.position, cur.rowIdx);
  if (cur.position == Position::Row && !rowValid(ctx, cur.rowIdx)) return false;
  if (cur.lineIdx == -1 && !section.top->empty()) return true;
  return cur.lineIdx == count && section.bottomLine;
}

namespace {

// The cursor's line is one of the prepared content lines (not a padding line
// or a stand-in), so its cells can be reused by identity.
LineKey cursorKey(const renderContext& ctx, const lineContext& cur) {
  // Padding lines (index -1 or `count`) and cursors without a valid line get an invalid key. Such
  // keys never match a stored map, so these lines' cells are rebuilt on every call.
  if (!cur.line.valid() || cur.lineIdx < 0 ||
      cur.lineIdx >= sectionLineCount(ctx, cur.position, cur.rowIdx))
    return {};
  return LineKey{true, cur.position, cur.position == Position::Row ? cur.rowIdx : 0, cur.lineIdx};
}

}  // namespace

// Current, Previous and Next of ctx.lineFm for the cursor, reusing the maps
// that the line drawn before already built for the same lines.
void updateLineCells(renderContext& ctx, const mergeContext& mc, const lineContext& cursor,
                     const Mapper<int, Align>& aligns, const Mapper<int, Padding>& paddings) {
  // Example of a cursor stepping down one body line: the old Next map becomes Current, the old
  // Current becomes Previous, and the old Previous map's storage is refilled for the new Next.
  RowContext& row = ctx.lineFm.Row;
  const auto up = neighbourLine(ctx, cursor, -1);
  const auto down = neighbourLine(ctx, cursor, +1);
  const LineKey keys[3] = {cursorKey(ctx, cursor), up ? up->key() : LineKey{},
                           down ? down->key() : LineKey{}};

  struct Slot {
    CellMap map;
    LineKey key;
    bool taken = false;
  };
  // The slot order Current, Previous, Next matches both the order of `keys` and the order in which
  // `ctx.lineKeys` was saved.
  Slot slots[3] = {{std::move(row.Current), ctx.lineKeys[0]},
                   {std::move(row.Previous), ctx.lineKeys[1]},
                   {std::move(row.Next), ctx.lineKeys[2]}};
  Slot* found[3] = {nullptr, nullptr, nullptr};
  // Each old map is claimed by at most one wanted key. Invalid keys are skipped, so a missing
  // neighbour or padding line never inherits a map.
  for (int k = 0; k < 3; ++k) {
    if (!keys[k].valid) continue;
    for (auto& s : slots) {
      if (!s.taken && s.key == keys[k]) {
        s.taken = true;
        found[k] = &s;
        break;
      }
    }
  }
  // Hands out an unmatched old map only to reuse its storage; its cells are refilled or cleared
  // below. It runs after all matching is done, so it never takes a map that a later key would
  // match.
  auto spare = [&]() -> CellMap {
    for (auto& s : slots) {
      if (!s.taken) {
        s.taken = true;
        return std::move(s.map);
      }
    }
    return {};
  };
  CellMap maps[3];
  for (int k = 0; k < 3; ++k) maps[k] = found[k] ? std::move(found[k]->map) : spare();

  const int n = ctx.numCols;
  // Base cells are rebuilt only for a cursor line not seen before. Style is applied on every call
  // because `aligns` and `paddings` may differ between calls.
  if (!found[0]) {
    fillBase(maps[0], cursor.texts(), mergesFor(mc, cursor.position, cursor.rowIdx),
             ctx.widths[cursor.position], n);
  }
  setStyle(maps[0], aligns, paddings);
  const std::optional<LineRef>* refs[3] = {nullptr, &up, &down};
  for (int k = 1; k < 3; ++k) {
    if (!*refs[k]) {
      maps[k].Clear();
    } else if (found[k]) {
      clearStyle(maps[k]);
    } else {
      fillNeighbour(maps[k], ctx, mc, **refs[k]);
      clearStyle(maps[k]);
    }
  }
  row.Current = std::move(maps[0]);
  row.Previous = std::move(maps[1]);
  row.Next = std::move(maps[2]);
  // The keys are stored alongside the maps so the next call can match them. The order must stay
  // Current, Previous, Next.
  for (int k = 0; k < 3; ++k) ctx.lineKeys[static_cast<std::size_t>(k)] = keys[k];
}

namespace {

// Builds a fresh map each time, with no reuse. It is left empty when there is no content line in
// that direction.
CellMap buildAdjacentCells(const renderContext& ctx, const mergeContext& mc,
                           const lineContext& cursor, int direction) {
  CellMap map;
  if (const auto ref = neighbourLine(ctx, cursor, direction)) fillNeighbour(map, ctx, mc, *ref);
  return map;
}

}  // namespace

// Only position, location, widths and level are set; all three cell maps stay empty.
Formatting ruleFormatting(Position p, Location l, Level level, const WidthMap& widths) {
  Formatting f;
  f.Row.Position = p;
  f.Row.Location = l;
  f.Row.Widths = widths;
  f.Level = level;
  return f;
}

// The rule takes body widths whatever `p` is, while the cursor's own cells use its section's
// widths. The Next map is built but dropped.
Formatting ruleUnder(const renderContext& ctx, const mergeContext& mc, const lineContext& cursor,
                     const SectionStyle& style, Position p, Location l, Level level) {
  CellMaps maps = buildCellContexts(ctx, mc, cursor, style.aligns, style.paddings);
  Formatting f = ruleFormatting(p, l, level, ctx.widths[Position::Row]);
  f.Row.Current = std::move(maps.current);
  f.Row.Previous = std::move(maps.previous);
  return f;
}

// Cursor on the last content line above the footer, located "end" or wherever
// the caller says; the body's last visual line, else the last header line.
std::pair<lineContext, const SectionStyle&> lastContentCursor(const renderContext& ctx,
                                                              Location location) {
  lineContext cur;
  cur.location = location;
  if (!ctx.rowLines.empty()) {
    cur.position = Position::Row;
    cur.rowIdx = static_cast<int>(ctx.rowLines.size()) - 1;
    const PreparedRow& last = ctx.rowLines.back();
    // A last row with no lines yields `lineIdx` -1 and an owned line of `numCols` empty texts in
    // place of a prepared line.
    if (last.lineCount() > 0) {
      cur.lineIdx = last.lineCount() - 1;
      cur.line = last.line(cur.lineIdx);
    } else {
      cur.lineIdx = -1;
      cur.own.assign(static_cast<std::size_t>(ctx.numCols), std::string());
    }
    return {std::move(cur), styleOf(ctx, Position::Row)};
  }
  // With no body rows, the cursor moves to the header's last line. This needs at least one header
  // line, since `back()` is called.
  cur.position = Position::Header;
  cur.lineIdx = static_cast<int>(ctx.headerLines.size()) - 1;
  cur.line = ctx.headerLines.back();
  return {std::move(cur), styleOf(ctx, Position::Header)};
}

const MergeMap& mergesFor(const mergeContext& mc, Position position, int rowIdx) {
  switch (position) {
    case Position::Header:
      return mc.headerMerges;
    case Position::Footer:
      return mc.footerMerges;
    case Position::Row:
      break;
  }
  return rowIdx >= 0 && static_cast<std::size_t>(rowIdx) < mc.rowMerges.size()
             ? mc.rowMerges[static_cast<std::size_t>(rowIdx)]
             : kNoMerges;
}

bool hasFooterSection(const renderContext& ctx) {
  const SectionSettings& footer = ctx.settings[Position::Footer];
  // A footer section exists when there are footer rows, footer top text, or a footer bottom line,
  // even if the footer has no content rows.
  return !ctx.table->footers.empty() || !footer.top->empty() || footer.bottomLine;
}

void fillBaseCells(CellMap& map, const LineTexts& texts, const MergeMap& merges,
                   const WidthMap& widths, int numCols) {
  fillBase(map, texts, merges, widths, numCols);
}

CellMap buildCoreCellContexts(LineTexts line, const MergeMap& merges, const WidthMap& widths,
                              const Mapper<int, Align>& aligns,
                              const Mapper<int, Padding>& paddings, int numCols) {
  CellMap map;
  fillBase(map, line, merges, widths, numCols);
  setStyle(map, aligns, paddings);
  return map;
}

CellMaps buildCellContexts(const renderContext& ctx, const mergeContext& mc,
                           const lineContext& cursor, const Mapper<int, Align>& aligns,
                           const Mapper<int, Padding>& paddings) {
  // The maps are built in the order current, previous, next. Unlike `updateLineCells`, every call
  // rebuilds all three.
  return CellMaps{
      buildCoreCellContexts(cursor.texts(), mergesFor(mc, cursor.position, cursor.rowIdx),
                            ctx.widths[cursor.position], aligns, paddings, ctx.numCols),
      buildAdjacentCells(ctx, mc, cursor, -1), buildAdjacentCells(ctx, mc, cursor, +1)};
}

CellLine buildPaddingLineContents(const std::string& padText, const WidthMap& widths, int numCols,
                                  const MergeMap& merges) {
  CellLine out(static_cast<std::size_t>(std::max(numCols, 0)));
  // The repeat unit is at least 1, which avoids dividing by zero for empty or zero-width pad text.
  // For example, a pad text of width 2 in a column of width 7 repeats `max(7/2, 1)` = 3 times,
  // giving width 6.
  const int unit = std::max(width::Width(padText), 1);
  for (int i = 0; i < numCols; ++i) {
    const MergeStateOption h = merges.Get(i).Horizontal;
    // Columns covered by a horizontal block but not its first column stay empty, as do columns of
    // width zero or less.
    if (h.Present && !h.Start) continue;
    const int w = widths.Get(i);
    if (w <= 0) continue;
    const int times = std::max(w / unit, 1);
    std::string& s = out[static_cast<std::size_t>(i)];
    s.reserve(padText.size() * static_cast<std::size_t>(times));
    for (int k = 0; k < times; ++k) s += padText;
  }
  return out;
}

}  // namespace valquin::table
