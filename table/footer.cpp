// The footer section.
//
// The footer is drawn like the header with three differences: the rule above
// it gives way to a top padding text, its bottom padding line is drawn with
// the column glyph across whole columns (Renderer::FooterPadding), and its
// rules carry Level 2.

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "renderer/blueprint.hpp"
#include "table/render_internal.hpp"
#include "table/wrap/wrap.hpp"
#include "width/width.hpp"

namespace valquin::table {
namespace {

// The padding text of footer column i's bottom padding line.
const std::string& bottomPadText(const CellConfig& footer, int i) {
  static const std::string kSpace = " ";
  const auto& perColumn = footer.Padding.PerColumn;
  const auto idx = static_cast<std::size_t>(i);
  if (idx < perColumn.size() && !perColumn[idx].Bottom.empty()) return perColumn[idx].Bottom;
  if (!footer.Padding.Global.Bottom.empty()) return footer.Padding.Global.Bottom;
  return kSpace;
}

// The texts of the footer's bottom padding line: each drawn column's padding
// text; none for a column inside a horizontal block that does not start
// there, or hidden (width 0), as the renderer leaves those out of every line.
CellLine footerPaddingTexts(const renderContext& ctx, const mergeContext& mc) {
  const CellConfig& footer = *ctx.settings[Position::Footer].cell;
  const WidthMap& widths = ctx.widths[Position::Footer];
  const int n = ctx.numCols;
  CellLine pads(static_cast<std::size_t>(std::max(n, 0)));
  for (int i = 0; i < n;) {
    const MergeStateOption h = mc.footerMerges.Get(i).Horizontal;
    const int span = h.Present && h.Start ? std::max(h.Span, 1) : 1;
    if (h.Present && !h.Start) {  // drawn inside the block that covers it
      ++i;
      continue;
    }
    if (widths.Get(i) > 0) pads[static_cast<std::size_t>(i)] = bottomPadText(footer, i);
    i += span;
  }
  return pads;
}

// The footer's bottom padding line at the cursor, drawn by the renderer, or
// by the driver as the Blueprint draws it when the renderer leaves it.
void drawFooterPadding(renderContext& ctx, const mergeContext& mc, const lineContext& cursor,
                       const SectionStyle& style) {
  const CellConfig& fc = *ctx.settings[Position::Footer].cell;
  CellMaps maps = buildCellContexts(ctx, mc, cursor, style.aligns, style.paddings);
  Formatting f =
      ruleFormatting(Position::Footer, Location::End, Level::Footer, ctx.widths[Position::Footer]);
  f.Row.Current = std::move(maps.current);
  f.Row.Previous = std::move(maps.previous);
  f.Row.Next = std::move(maps.next);
  f.Row.ColMaxWidths = fc.ColMaxWidths;
  f.IsSubRow = true;
  f.NormalizedWidths = ctx.widths[Position::Row];
  f.BodyAligns = styleOf(ctx, Position::Row).aligns;
  if (ctx.renderer->FooterPadding(f)) return;
  if (const WriterPtr& w = ctx.table->writer)
    (void)w->Write(renderer::FooterPaddingLine(ctx.cfg, f));
}

}  // namespace

void prepareFooter(renderContext& ctx, mergeContext& mc) {
  TableState& t = *ctx.table;
  CellLines& footers = t.footers;
  if (!footers.empty()) {
    // The table keeps its footer padded but otherwise as given: a later render
    // finds the same blocks again, where texts already moved or emptied by
    // merging would no longer match.
    padSectionLines(footers, ctx.numCols);
    const CellConfig& fc = *ctx.settings[Position::Footer].cell;
    CellLines lines = ctx.ownLayout ? prepareWholeSection(t, t.footerCells, fc) : footers;
    mc.footerMerges = prepareWithMerges(t, lines, Position::Footer,
                                        ctx.settings[Position::Footer].mergeMode, ctx.numCols);
    ctx.footerLines = std::move(lines);
    if (!ctx.ownLayout) applyHorizontalMerges(Position::Footer, ctx, mc.footerMerges);
  } else {
    // No footer of its own: it is drawn (padding lines, bottom border) with the body's widths.
    WidthMap& footerWidths = ctx.widths[Position::Footer];
    const WidthMap& body = ctx.widths[Position::Row];
    for (int j = 0; j < ctx.numCols; ++j) footerWidths.Set(j, body.Get(j));
  }
  ctx.footerPrepared = true;
}

namespace {

// The footer section when the footer has lines or padding texts.
void renderFooterWithLines(renderContext& ctx, const mergeContext& mc) {
  // A table without a single column has nothing for a footer padding to
  // stand under: drawing its borders alone would leave stray glyphs.
  if (ctx.numCols <= 0) return;
  const SectionSettings& footer = ctx.settings[Position::Footer];
  const CellConfig& fc = *footer.cell;
  const SectionStyle& style = footer.style;
  const std::string& topPad = *footer.top;
  const bool bottomPad = footer.bottomLine;
  const bool contentAbove = !ctx.rowLines.empty() || !ctx.headerLines.empty();
  const bool footerLine = ctx.cfg.Settings.Lines.ShowFooterLine.Enabled();
  const int count = static_cast<int>(ctx.footerLines.size());

  // 1. The rule above the footer, unless a top padding line takes its place,
  // or the header's own rule already separates a header without body rows
  // from the footer (two rules in a row would draw an empty band).
  const bool headerRuleAbove = ctx.rowLines.empty() && !ctx.headerLines.empty() &&
                               ctx.cfg.Settings.Lines.ShowHeaderLine.Enabled();
  if (contentAbove && footerLine && topPad.empty() && count > 0 && !headerRuleAbove) {
    auto [above, aboveStyle] = lastContentCursor(ctx, Location::Middle);
    Formatting f =
        ruleUnder(ctx, mc, above, aboveStyle, above.position, Location::Middle, Level::Footer);
    const CellLine& first = ctx.footerLines.front();
    const WidthMap& footerWidths = ctx.widths[Position::Footer];
    for (int j = 0; j < ctx.numCols; ++j) {
      CellContext c;
      if (static_cast<std::size_t>(j) < first.size()) c.Data = first[static_cast<std::size_t>(j)];
      c.Merge = mc.footerMerges.Get(j);
      c.Width = footerWidths.Get(j);
      f.Row.Next.Set(j, std::move(c));
    }
    f.Row.ColMaxWidths = fc.ColMaxWidths;
    f.HasFooter = true;
    ctx.renderer->Line(f);
  }

  lineContext cursor;
  cursor.position = Position::Footer;
  const bool firstOfTable = !contentAbove || !footerLine;

  // 2. Top padding.
  if (!topPad.empty()) {
    cursor.lineIdx = -1;
    cursor.location = firstOfTable ? Location::First : Location::Middle;
    renderPadding(ctx, mc, cursor, topPad, style.aligns, style.paddings);
  }

  // 3. The footer lines.
  for (int u = 0; u < count; ++u) {
    cursor.lineIdx = u;
    cursor.line = ctx.footerLines[static_cast<std::size_t>(u)];
    cursor.location = u == 0 && topPad.empty() && firstOfTable ? Location::First
                      : u == count - 1 && !bottomPad           ? Location::End
                                                               : Location::Middle;
    renderLine(ctx, mc, cursor, style.aligns, style.paddings);
  }

  // 4. Bottom padding, which a renderer that lays itself out does without.
  if (bottomPad) {
    cursor.own = footerPaddingTexts(ctx, mc);
    cursor.line = LineTexts();
    cursor.lineIdx = count;
    cursor.location = Location::End;
    if (!ctx.ownLayout) drawFooterPadding(ctx, mc, cursor, style);
  }

  // 5. The bottom border, under whichever footer line came last.
  if (ctx.cfg.Borders.Bottom.Enabled() && ctx.cfg.Settings.Lines.ShowBottom.Enabled()) {
    cursor.location = Location::End;
    if (!bottomPad && count > 0) {
      cursor.lineIdx = count - 1;
      cursor.line = ctx.footerLines.back();
    }
    Formatting f =
        ruleUnder(ctx, mc, cursor, style, Position::Footer, Location::End, Level::Footer);
    f.Row.ColMaxWidths = fc.ColMaxWidths;
    ctx.renderer->Line(f);
  }
}

}  // namespace

void renderFooter(renderContext& ctx, mergeContext& mc) {
  if (!ctx.footerPrepared) prepareFooter(ctx, mc);
  const SectionSettings& footer = ctx.settings[Position::Footer];
  if (!ctx.footerLines.empty() || !footer.top->empty() || footer.bottomLine) {
    renderFooterWithLines(ctx, mc);
    return;
  }
  if (ctx.rowLines.empty() && ctx.headerLines.empty()) return;
  if (!ctx.cfg.Borders.Bottom.Enabled() || !ctx.cfg.Settings.Lines.ShowBottom.Enabled()) return;

  auto [cursor, style] = lastContentCursor(ctx, Location::End);
  Formatting f = ruleUnder(ctx, mc, cursor, style, cursor.position, Location::End, Level::Footer);
  f.Row.ColMaxWidths = footer.cell->ColMaxWidths;
  ctx.renderer->Line(f);
}

}  // namespace valquin::table
