// The body: rows drawn one at a time through the row window, for a batch
// render (whose window is the whole body) and a stream (whose window is its
// last rows) alike.
//
// Before each row comes the rule above it: the rule under the header (or the
// top border of a table without header) before the first row, the rule
// between rows before every other. A batch render knows which row is the
// last, and a row's Next; a stream, drawing each row as it comes, draws as
// though more rows may follow:
//   - a row's last line has Location "middle", never "end", and no Next;
//   - the rule under the header waits for the first row (or, at Close, the
//     footer): its junctions depend on the cells under it;
//   - the rule between two rows is drawn when the lower row arrives, when
//     the merge states of both are known; the top border of a table without
//     header is drawn with the first row;
//   - a vertical or hierarchical block's first cell does not know its Span
//     while the block is open (renderers read Present, Start and End).

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "table/render_internal.hpp"
#include "table/table_core.hpp"

namespace valquin::table {
namespace {

// The rows a stream's window keeps: the row being drawn, the row above it
// (the rule between them and the merges compare with it) and the one above
// that (the Previous of that rule).
constexpr std::size_t kWindow = 3;

// The rule under the header, drawn once the line below it is known.
void headerRule(renderContext& ctx, const mergeContext& mc, LineTexts below,
                const MergeMap& belowMerges, Position belowPosition,
                const SectionStyle& belowStyle) {
  const SectionSettings& header = ctx.settings[Position::Header];
  const SectionStyle& style = header.style;
  const int count = static_cast<int>(ctx.headerLines.size());
  lineContext cursor;
  cursor.position = Position::Header;
  if (!header.bottom->empty()) {
    cursor.lineIdx = count;
    cursor.own = buildPaddingLineContents(*header.bottom, ctx.widths[Position::Header], ctx.numCols,
                                          mc.headerMerges);
  } else {
    cursor.lineIdx = count - 1;
    cursor.line = ctx.headerLines.back();
  }
  Formatting f = ruleUnder(ctx, mc, cursor, style, Position::Header, Location::Middle, Level::Body);
  f.Row.Next = buildCoreCellContexts(below, belowMerges, ctx.widths[belowPosition],
                                     belowStyle.aligns, belowStyle.paddings, ctx.numCols);
  ctx.renderer->Line(f);
}

// What comes before the first row: the rule under the header, or the top
// border of a table without header.
void openBody(renderContext& ctx, const mergeContext& mc, int i) {
  const PreparedRow& first = ctx.rowLines[static_cast<std::size_t>(i)];
  const CellLine blank(static_cast<std::size_t>(std::max(ctx.numCols, 0)));
  const LineTexts line = first.lineCount() > 0 ? first.line(0) : LineTexts(blank);
  const MergeMap& merges = mergesFor(mc, Position::Row, i);
  if (!ctx.headerLines.empty()) {
    if (ctx.cfg.Settings.Lines.ShowHeaderLine.Enabled())
      headerRule(ctx, mc, line, merges, Position::Row, styleOf(ctx, Position::Row));
    return;
  }
  if (hasFooterSection(ctx) || !ctx.cfg.Borders.Top.Enabled() ||
      !ctx.cfg.Settings.Lines.ShowTop.Enabled())
    return;
  Formatting f =
      ruleFormatting(Position::Row, Location::First, Level::Header, ctx.widths[Position::Row]);
  fillBaseCells(f.Row.Next, line, merges, ctx.widths[Position::Row], ctx.numCols);
  ctx.renderer->Line(f);
}

// The rule between the row the body's cursor was left on and the row at
// window index i below it.
void ruleAbove(renderContext& ctx, const mergeContext& mc, int i) {
  const SectionSettings& body = ctx.settings[Position::Row];
  const std::string& topPad = *body.top;
  const int n = ctx.numCols;
  const SectionStyle& style = body.style;
  Formatting f = ruleUnder(ctx, mc, ctx.body, style, Position::Row, Location::Middle, Level::Body);
  f.Row.ColMaxWidths = body.cell->ColMaxWidths;
  f.HasFooter = hasFooterSection(ctx);
  const PreparedRow& below = ctx.rowLines[static_cast<std::size_t>(i)];
  const MergeMap& belowMerges = mergesFor(mc, Position::Row, i);
  const CellLine blank(static_cast<std::size_t>(std::max(n, 0)));
  CellLine padLine;
  LineTexts next = blank;
  if (!topPad.empty()) {
    padLine = buildPaddingLineContents(topPad, ctx.widths[Position::Row], n, belowMerges);
    next = padLine;
  } else if (below.lineCount() > 0) {
    next = below.line(0);
  }
  f.Row.Next = buildCoreCellContexts(next, belowMerges, ctx.widths[Position::Row], style.aligns,
                                     style.paddings, n);
  ctx.renderer->Line(f);
}

// The lines of the row at window index i, with its padding lines.
void drawRowLines(renderContext& ctx, const mergeContext& mc, int i, bool firstRow, bool last) {
  const TableState& t = *ctx.table;
  const SectionSettings& body = ctx.settings[Position::Row];
  const std::string& topPad = *body.top;
  const std::string& bottomPad = *body.bottom;
  const bool noHeader = ctx.headerLines.empty();
  const bool trimLines = ctx.settings.trimLine;
  // Nothing follows the body's last line but the bottom border.
  const bool endsTable = last && !hasFooterSection(ctx);
  const SectionStyle& style = body.style;
  const PreparedRow& row = ctx.rowLines[static_cast<std::size_t>(i)];
  const int count = row.lineCount();
  if (ctx.styler) {
    // A stream styles its rows as they arrive; a batch render's rows are
    // in the table as appended.
    const std::int64_t number =
        ctx.windowRows.empty() ? i : ctx.windowRows[static_cast<std::size_t>(i)];
    const RowStore& stored = t.rows;
    styleBodyRow(ctx, number,
                 std::cmp_less(number, stored.size())
                     ? LineTexts(stored, static_cast<std::size_t>(number))
                     : LineTexts());
  }
  lineContext& cursor = ctx.body;
  cursor.position = Position::Row;
  if (!topPad.empty()) {
    cursor.rowIdx = i;
    cursor.lineIdx = -1;
    cursor.location = firstRow && noHeader ? Location::First : Location::Middle;
    renderPadding(ctx, mc, cursor, topPad, style.aligns, style.paddings);
  }
  for (int j = 0; j < count; ++j) {
    cursor.rowIdx = i;
    cursor.lineIdx = j;
    cursor.line = row.line(j);
    if (trimLines && j > 0 && blankLine(t, cursor.line)) continue;
    if (firstRow && j == 0 && topPad.empty() && noHeader) {
      cursor.location = Location::First;
    } else if (endsTable && j == count - 1 && bottomPad.empty()) {
      cursor.location = Location::End;
    } else {
      cursor.location = Location::Middle;
    }
    renderLine(ctx, mc, cursor, style.aligns, style.paddings);
  }
  if (!bottomPad.empty()) {
    cursor.rowIdx = i;
    cursor.lineIdx = count;
    cursor.location = endsTable ? Location::End : Location::Middle;
    renderPadding(ctx, mc, cursor, bottomPad, style.aligns, style.paddings);
  }
}

// The cell maps that the driver keeps from line to line name rows by their
// place in the window: they follow it when it moves on.
void shiftLineKeys(renderContext& ctx, int gone) {
  for (LineKey& key : ctx.lineKeys) {
    if (!key.valid || key.position != Position::Row) continue;
    if (key.row == gone) {
      key = LineKey{};
    } else if (key.row > gone) {
      --key.row;
    }
  }
}

}  // namespace

int pushWindowRow(renderContext& ctx, mergeContext& mc, PreparedRow row, const MergeMap& merges,
                  std::int64_t number) {
  if (ctx.rowLines.size() == kWindow) {
    // The oldest row goes, unless the body's cursor is still on it: rows
    // without lines leave the cursor where it was, and the rule under them
    // is drawn from there.
    const int gone = ctx.body.rowIdx == 0 ? 1 : 0;
    if (ctx.body.rowIdx > gone) --ctx.body.rowIdx;
    ctx.rowLines.erase(ctx.rowLines.begin() + gone);
    mc.rowMerges.erase(mc.rowMerges.begin() + gone);
    ctx.windowRows.erase(ctx.windowRows.begin() + gone);
    shiftLineKeys(ctx, gone);
  }
  ctx.rowLines.push_back(std::move(row));
  mc.rowMerges.push_back(merges.Empty() ? RowMerges() : RowMerges(merges));
  ctx.windowRows.push_back(number);
  return static_cast<int>(ctx.rowLines.size()) - 1;
}

void drawBodyRow(renderContext& ctx, const mergeContext& mc, int i, bool last) {
  const bool first = ctx.rowsDrawn == 0;
  if (first) {
    openBody(ctx, mc, i);
  } else if (ctx.cfg.Settings.Separators.BetweenRows.Enabled()) {
    ruleAbove(ctx, mc, i);
  }
  drawRowLines(ctx, mc, i, first, last);
  ++ctx.rowsDrawn;
}

void closeBody(renderContext& ctx, const mergeContext& mc) {
  if (ctx.rowsDrawn > 0 || ctx.headerLines.empty() || ctx.footerLines.empty() ||
      !ctx.cfg.Settings.Lines.ShowHeaderLine.Enabled())
    return;
  headerRule(ctx, mc, ctx.footerLines.front(), mc.footerMerges, Position::Footer,
             styleOf(ctx, Position::Footer));
}

}  // namespace valquin::table
