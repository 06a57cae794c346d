// Layout: what a render knows before it draws a line. The renderer's
// settings are taken once; the header, the rows appended so far and the
// footer are prepared into visual lines; the widths come from all of them;
// merged blocks are found and hidden columns given no width.

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "renderer/blueprint.hpp"
#include "table/prefault_internal.hpp"
#include "table/render_internal.hpp"
#include "table/table_core.hpp"
#include "width/width.hpp"

namespace valquin::table {
namespace {

// A column whose width comes from a sample keeps room for at least this many
// cells of text: one narrow character and the break mark, or one wide
// character, so that a later text is broken rather than lost.
constexpr int kMinRoom = 2;

const Padding& padFor(const CellConfig& c, std::size_t j) {
  const auto& perColumn = c.Padding.PerColumn;
  return j < perColumn.size() && perColumn[j].IsSet() ? perColumn[j] : c.Padding.Global;
}

int padWidth(const CellConfig& c, std::size_t j) {
  const Padding& p = padFor(c, j);
  return width::Width(p.Left) + width::Width(p.Right);
}

}  // namespace

std::vector<int> contentRooms(const CellConfig& c, const WidthMap& widths, int n) {
  std::vector<int> rooms(static_cast<std::size_t>(std::max(n, 0)));
  for (int j = 0; j < n; ++j) {
    rooms[static_cast<std::size_t>(j)] =
        std::max(widths.Get(j) - padWidth(c, static_cast<std::size_t>(j)), 0);
  }
  return rooms;
}

std::pair<renderContext, mergeContext> prepareContexts(Table& t) {
  renderContext ctx;
  mergeContext mc;
  const Config& cfg = t.GetConfig();
  ctx.table = &t;
  ctx.numCols = TableInternals::maxColumns(t);
  ctx.renderer = TableInternals::renderer(t);
  ctx.cfg = ctx.renderer->Config();
  ctx.ownLayout = !ctx.renderer->Columns();
  ctx.blueprint = ctx.ownLayout ? nullptr : dynamic_cast<renderer::Blueprint*>(ctx.renderer.get());
  ctx.rowStyle = styleOf(t, cfg.Row);
  ctx.logger = TableInternals::logger(t);

  const RowStore& rows = TableInternals::rows(t);
  // Filled in full right away.
  ctx.rowLines.reserve(rows.size());
  prefault(ctx.rowLines.data(), rows.size() * sizeof(PreparedRow));
  if (ctx.ownLayout) {
    CellLine whole;
    for (std::size_t r = 0; r < rows.size(); ++r) {
      if (rows.cellCount(r) == 0) {
        ctx.rowLines.push_back(PreparedRow::Own(CellLines()));
      } else if (prepareWhole(t, LineTexts(rows, r), cfg.Row, whole)) {
        ctx.rowLines.push_back(PreparedRow::Own(CellLines{std::move(whole)}));
        whole = CellLine();
      } else {
        ctx.rowLines.push_back(PreparedRow::Borrow(rows, r));
      }
    }
  } else {
    ctx.textWidths.reserve(rows.cellTotal());
    prefault(ctx.textWidths.data(), rows.cellTotal());
    ctx.textWidths.assign(rows.cellTotal(), kUnmeasured);
    ContentPreparer preparer(t, cfg.Row);
    CellLines lines;
    for (std::size_t r = 0; r < rows.size(); ++r) {
      std::uint8_t* widths =
          rows.cellCount(r) > 0 ? &ctx.textWidths[rows.cellIndex(r, 0)] : nullptr;
      if (preparer.prepare(LineTexts(rows, r), lines, widths)) {
        ctx.rowLines.push_back(PreparedRow::Own(std::move(lines)));
        lines = CellLines();
      } else {
        ctx.rowLines.push_back(PreparedRow::Borrow(rows, r));
      }
    }
  }

  EmptyColumnInfo empty = getEmptyColumnInfo(t, ctx.rowLines, ctx.numCols);
  ctx.emptyColumns = std::move(empty.emptyColumns);
  ctx.visibleColCount = empty.visibleColCount;

  // A merge state per row only where rows can merge: unmerged rows read
  // none (mergesFor), and a large table saves a map per row.
  const bool bodyMerges = cfg.Row.Merging.Mode != 0 || cfg.Row.Formatting.MergeMode != 0;
  if (bodyMerges) mc.rowMerges.resize(rows.size());
  if (ctx.ownLayout) {
    ctx.headerLines = prepareWholeSection(t, TableInternals::headerCells(t), cfg.Header);
    ctx.footerLines = prepareWholeSection(t, TableInternals::footerCells(t), cfg.Footer);
    // Nothing is measured: every column is there (1) until AutoHide hides it (0).
    WidthMap shown;
    for (int j = 0; j < ctx.numCols; ++j) shown.Set(j, 1);
    for (WidthMap& widths : ctx.widths.maps) widths = shown;
  } else {
    ctx.headerLines = TableInternals::headers(t);
    ctx.footerLines = TableInternals::footers(t);
    calculateAndNormalizeWidths(ctx);
  }

  mc.headerMerges =
      prepareWithMerges(t, ctx.headerLines, Position::Header, cfg.Header, ctx.numCols);
  for (std::size_t i = 0; bodyMerges && i < ctx.rowLines.size(); ++i) {
    prepareRowWithMerges(t, ctx.rowLines[i], mc.rowMerges[i], cfg.Row, ctx.numCols);
  }

  if (!ctx.ownLayout) applyHorizontalMerges(Position::Header, ctx, mc.headerMerges);
  // The whole body is in the window: every block is closed before the first
  // row is drawn, so each first cell knows its span.
  MergeTracker tracker(t, ctx.numCols);
  if (tracker.active()) {
    for (std::size_t i = 0; i < ctx.rowLines.size(); ++i)
      tracker.add(ctx, mc, static_cast<int>(i), static_cast<std::int64_t>(i));
    tracker.closeAll(ctx, mc);
  }

  prepareFooter(ctx, mc);

  if (cfg.Behavior.AutoHide.Enabled()) {
    for (std::size_t j = 0; j < ctx.emptyColumns.size(); ++j) {
      if (!ctx.emptyColumns[j]) continue;
      const int col = static_cast<int>(j);
      ctx.widths[Position::Row].Set(col, 0);
      // The first column of a merged header or footer block already holds the
      // width of the block's visible columns (applyHorizontalMerges): the
      // block stays drawn over them even when its own column is hidden.
      if (!startsHorizontal(mc.headerMerges, col)) ctx.widths[Position::Header].Set(col, 0);
      if (!startsHorizontal(mc.footerMerges, col)) ctx.widths[Position::Footer].Set(col, 0);
    }
  }
  if (ctx.logger && ctx.logger->Enabled()) {
    std::string widths;
    for (const auto& [col, w] : ctx.widths[Position::Row])
      widths += (widths.empty() ? "" : ",") + std::to_string(w);
    ctx.logger->Debug("render prepared: " + std::to_string(ctx.numCols) + " columns, " +
                      std::to_string(rows.size()) + " rows, widths " + widths);
  }
  return {std::move(ctx), std::move(mc)};
}

std::pair<renderContext, mergeContext> prepareStreamContexts(Table& t) {
  Config& config = TableInternals::config(t);
  // A column empty in the sample may fill later: the stream hides none.
  const State autoHide = config.Behavior.AutoHide;
  config.Behavior.AutoHide = State::Off;
  auto contexts = prepareContexts(t);
  config.Behavior.AutoHide = autoHide;
  auto& [ctx, mc] = contexts;
  ctx.emptyColumns.assign(static_cast<std::size_t>(std::max(ctx.numCols, 0)), false);
  const int n = ctx.numCols;

  WidthMap& widths = ctx.widths[Position::Row];
  if (config.Widths.Global <= 0 && !ctx.ownLayout) {
    bool raised = false;
    for (int j = 0; j < n; ++j) {
      if (const int* fixed = config.Widths.PerColumn.Find(j); fixed && *fixed >= 0) continue;
      const int pads = padWidth(config.Row, static_cast<std::size_t>(j));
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

  // The body starts empty: the rows given so far are drawn as streamed rows.
  ctx.rowLines.clear();
  ctx.windowRows.clear();
  mc.rowMerges.clear();
  ctx.footerLines.clear();
  mc.footerMerges = MergeMap();
  ctx.footerPrepared = true;
  return contexts;
}

}  // namespace valquin::table
