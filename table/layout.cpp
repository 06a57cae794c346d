// Layout: what a render knows before it draws a line. The renderer's
// settings are taken once; the header, the rows appended so far and the
// footer are prepared into visual lines; the widths come from all of them and
// are fitted to the table's fit width (Config::Fit); merged blocks are found
// and hidden columns given no width; then, when the fit narrowed the table,
// every text too wide for its narrowed cell is wrapped into it.

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "table/prefault_internal.hpp"
#include "table/render_internal.hpp"
#include "table/table_core.hpp"
#include "table/text_internal.hpp"
#include "table/wrap/wrap.hpp"
#include "width/environment.hpp"
#include "width/utf8_internal.hpp"
#include "width/width.hpp"

namespace valquin::table {
namespace {

// A column whose width comes from a sample keeps room for at least this many
// cells of text: one narrow character and the break mark, or one wide
// character, so that a later text is broken rather than lost.
constexpr int kMinRoom = 2;

// The widest a terminal reports (its column count is 16 bits): a larger
// COLUMNS is no terminal's width.
constexpr int kMaxTerminalColumns = 65535;

int padWidth(const SectionSettings& section, std::size_t j) {
  const Padding& p = section.paddingOf(static_cast<int>(j));
  return width::Width(p.Left) + width::Width(p.Right);
}

bool fixedColumn(const Config& cfg, int j) {
  const int* fixed = cfg.Widths.PerColumn.Find(j);
  return fixed != nullptr && *fixed >= 0;
}

// COLUMNS as a terminal width: a positive decimal integer and nothing else.
int columnsVariable(std::string_view text) {
  if (text.empty()) return 0;
  int n = 0;
  for (const char ch : text) {
    if (ch < '0' || ch > '9') return 0;
    n = n * 10 + (ch - '0');
    if (n > kMaxTerminalColumns) return 0;
  }
  return n;
}

// A stream's columns without a fixed width keep room for a later text to be
// broken rather than lost (kMinRoom).
void keepStreamRoom(renderContext& ctx) {
  const Config& config = *ctx.settings.config;
  if (config.Widths.Global > 0) return;
  WidthMap& widths = ctx.widths[Position::Row];
  for (int j = 0; j < ctx.numCols; ++j) {
    if (fixedColumn(config, j)) continue;
    const int pads = padWidth(ctx.settings[Position::Row], static_cast<std::size_t>(j));
    if (widths.Get(j) - pads < kMinRoom) widths.Set(j, pads + kMinRoom);
  }
  ctx.widths[Position::Header] = widths;
  ctx.widths[Position::Footer] = widths;
}

// A body row fits when none of its texts is wider than its room.
bool rowFits(const renderContext& ctx, const PreparedRow& row, const std::vector<int>& rooms) {
  for (int k = 0; k < row.lineCount(); ++k) {
    const LineTexts line = row.line(k);
    const std::size_t first = line.firstCell();
    for (std::size_t j = 0; j < line.size() && j < rooms.size(); ++j) {
      const int room = rooms[j];
      const std::string_view s = line[j];
      // A text never takes more cells than bytes.
      if (room <= 0 || static_cast<int>(s.size()) <= room) continue;
      const int known = first != LineTexts::kNotStored ? ctx.textWidths[first + j] : kUnmeasured;
      if ((known != kUnmeasured ? known : width::Width(s)) > room) return false;
    }
  }
  return true;
}

// The rooms of a body row with horizontal blocks: a block's first cell has
// the block's width, its drawn columns and the separators between them, as
// the renderer draws it.
void blockRooms(const renderContext& ctx, const MergeMap& merges, std::vector<int>& rooms) {
  const SectionSettings& body = ctx.settings[Position::Row];
  const WidthMap& widths = ctx.widths[Position::Row];
  const int sw = ctx.cfg.Settings.Separators.BetweenColumns.Enabled() && ctx.cfg.Symbols
                     ? width::Width(ctx.cfg.Symbols->Column())
                     : 0;
  for (const auto& [i, state] : merges) {
    const MergeStateOption& h = state.Horizontal;
    if (!h.Present || !h.Start || i < 0 || i >= ctx.numCols) continue;
    int block = 0;
    int shown = 0;
    for (int k = i; k < i + std::max(h.Span, 1) && k < ctx.numCols; ++k) {
      const int w = std::max(widths.Get(k), 0);
      if (w == 0) continue;
      block += w + (shown > 0 ? sw : 0);
      ++shown;
    }
    rooms[static_cast<std::size_t>(i)] =
        std::max(block - padWidth(body, static_cast<std::size_t>(i)), 0);
  }
}

// Wraps every text too wide for its narrowed cell: the header, and for a
// batch render the body and the footer (a stream fits its rows as they come).
void fitContent(renderContext& ctx, const mergeContext& mc, bool stream) {
  const RenderSettings& s = ctx.settings;
  const int n = ctx.numCols;
  const RenderSettings wrapped = narrowedSettings(s);
  fitLines(ctx.headerLines, contentRooms(s[Position::Header], ctx.widths[Position::Header], n),
           wrapped, Position::Header, true);
  if (stream) return;
  fitLines(ctx.footerLines, contentRooms(s[Position::Footer], ctx.widths[Position::Footer], n),
           wrapped, Position::Footer, true);
  const std::vector<int> rooms = contentRooms(s[Position::Row], ctx.widths[Position::Row], n);
  std::vector<int> merged;
  for (std::size_t i = 0; i < ctx.rowLines.size(); ++i) {
    PreparedRow& row = ctx.rowLines[i];
    const std::vector<int>* use = &rooms;
    if (i < mc.rowMerges.size() && !mc.rowMerges[i].Empty()) {
      merged = rooms;
      blockRooms(ctx, mc.rowMerges[i].Map(), merged);
      use = &merged;
    }
    if (rowFits(ctx, row, *use)) continue;
    fitRow(row, *use, s, ctx.textWidths);
  }
}

}  // namespace

RenderSettings narrowedSettings(const RenderSettings& s) {
  RenderSettings wrapped = s;
  for (const Position p : {Position::Header, Position::Footer}) {
    SectionSettings& section = wrapped.sections[static_cast<std::size_t>(p)];
    section.autoWrap = kWrapNormal;
    section.wrap = WrapMode::Word;
  }
  return wrapped;
}

std::vector<int> contentRooms(const SectionSettings& c, const WidthMap& widths, int n) {
  std::vector<int> rooms(static_cast<std::size_t>(std::max(n, 0)));
  for (int j = 0; j < n; ++j) {
    rooms[static_cast<std::size_t>(j)] =
        std::max(widths.Get(j) - padWidth(c, static_cast<std::size_t>(j)), 0);
  }
  return rooms;
}

int fitWidth(const Config& cfg, const Writer* target, const width::Environment& env) {
  int width = std::max(cfg.Fit.Width, 0);
  if (cfg.Fit.Terminal.Enabled()) {
    int terminal = target != nullptr ? TerminalColumns(*target) : 0;
    if (terminal <= 0) terminal = columnsVariable(env.Get("COLUMNS"));
    if (terminal > 0) width = width > 0 ? std::min(width, terminal) : terminal;
  }
  return width;
}

int fitWidth(const Config& cfg, const Writer* target) {
  if (!cfg.Fit.Terminal.Enabled()) return std::max(cfg.Fit.Width, 0);
  return fitWidth(cfg, target, width::Environment::Process());
}

int drawnLineWidth(const Rendition& look, const std::vector<int>& widths) {
  const int glyph = look.Symbols ? width::Width(look.Symbols->Column()) : 0;
  int w = (look.Borders.Left.Enabled() ? glyph : 0) + (look.Borders.Right.Enabled() ? glyph : 0);
  int shown = 0;
  for (const int cw : widths) {
    if (cw <= 0) continue;
    w += cw;
    ++shown;
  }
  if (shown > 1 && look.Settings.Separators.BetweenColumns.Enabled()) w += glyph * (shown - 1);
  return w;
}

namespace {

// The layout of a batch render, or (stream) of a stream's Start.
std::pair<renderContext, mergeContext> layOut(TableState& t, bool stream) {
  renderContext ctx;
  mergeContext mc;
  ctx.table = &t;
  ctx.numCols = t.maxColumns();
  ctx.renderer = t.renderer;
  ctx.cfg = ctx.renderer->Config();
  ctx.ownLayout = !ctx.renderer->Columns();
  ctx.plainLines = ctx.renderer->PlainLines();
  ctx.settings = resolveSettings(t, LayoutRequest{.stream = stream});
  const RenderSettings& s = ctx.settings;
  const Config& cfg = *s.config;
  ctx.logger = t.logger;

  const RowStore& rows = t.rows;
  // Filled in full right away.
  ctx.rowLines.reserve(rows.size());
  prefault(ctx.rowLines.data(), rows.size() * sizeof(PreparedRow));
  if (ctx.ownLayout) {
    CellLine whole;
    for (std::size_t r = 0; r < rows.size(); ++r) {
      if (rows.cellCount(r) == 0) {
        ctx.rowLines.push_back(PreparedRow::Own(CellLines()));
      } else if (prepareWhole(t, LineTexts(rows, r), cfg.Row, true, whole)) {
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
    ContentPreparer preparer(t, *s.config, *s[Position::Row].cell);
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

  EmptyColumnInfo empty = getEmptyColumnInfo(t, s, ctx.rowLines, ctx.numCols);
  ctx.emptyColumns = std::move(empty.emptyColumns);
  ctx.visibleColCount = empty.visibleColCount;

  // A merge state per row only where rows can merge: unmerged rows read
  // none (mergesFor), and a large table saves a map per row.
  const int bodyMode = s[Position::Row].mergeMode;
  const bool bodyMerges = bodyMode != 0;
  if (bodyMerges) mc.rowMerges.resize(rows.size());
  if (ctx.ownLayout) {
    const bool displayFormat = ctx.renderer->DisplayFormat();
    ctx.headerLines = prepareWholeSection(t, t.headerCells, cfg.Header, displayFormat);
    ctx.footerLines = prepareWholeSection(t, t.footerCells, cfg.Footer, displayFormat);
    // Nothing is measured: every column is there (1) until AutoHide hides it
    // (0), and no fit narrows it.
    WidthMap shown;
    for (int j = 0; j < ctx.numCols; ++j) shown.Set(j, 1);
    for (WidthMap& widths : ctx.widths.maps) widths = shown;
  } else {
    ctx.headerLines = t.headers;
    ctx.footerLines = t.footers;
    calculateAndNormalizeWidths(ctx);
    if (stream) keepStreamRoom(ctx);
    ctx.fit.width = fitWidth(cfg, t.writer.get());
    if (ctx.fit.width > 0) ctx.fit.narrowed = fitWidths(ctx, ctx.fit.width, stream);
  }

  MergeTracker tracker(s, ctx.numCols);
  mc.headerMerges = prepareWithMerges(t, ctx.headerLines, Position::Header,
                                      s[Position::Header].mergeMode, ctx.numCols);
  for (std::size_t i = 0; bodyMerges && i < ctx.rowLines.size(); ++i) {
    MergeMap found;
    prepareRowWithMerges(t, ctx.rowLines[i], found, bodyMode, ctx.numCols);
    if (!found.Empty()) mc.rowMerges[i] = RowMerges(found);
    if (!tracker.active()) ctx.rowLines[i].pack();
  }

  if (!ctx.ownLayout) applyHorizontalMerges(Position::Header, ctx, mc.headerMerges);
  // The whole body is in the window: every block is closed before the first
  // row is drawn, so each first cell knows its span.
  if (tracker.active()) {
    // A row is final once the tracker has seen it (it changes only the
    // states of the rows above): its emptied copy is packed at once.
    for (std::size_t i = 0; i < ctx.rowLines.size(); ++i) {
      tracker.add(ctx, mc, static_cast<int>(i), static_cast<std::int64_t>(i));
      ctx.rowLines[i].pack();
    }
    tracker.closeAll(ctx, mc);
  }

  prepareFooter(ctx, mc);

  if (s.hideEmpty) {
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
  if (ctx.fit.narrowed) fitContent(ctx, mc, stream);
  if (!ctx.ownLayout) {
    std::vector<int> drawn(static_cast<std::size_t>(std::max(ctx.numCols, 0)));
    for (int j = 0; j < ctx.numCols; ++j)
      drawn[static_cast<std::size_t>(j)] = ctx.widths[Position::Row].Get(j);
    const int width = drawnLineWidth(ctx.cfg, drawn);
    t.drawn = {.Width = width,
               .Limit = ctx.fit.width,
               .OverLimit = ctx.fit.width > 0 && width > ctx.fit.width};
  } else {
    t.drawn = {.Limit = ctx.fit.width};
  }
  if (ctx.logger && ctx.logger->Enabled()) {
    std::string widths;
    for (const auto& [col, w] : ctx.widths[Position::Row]) {
      if (!widths.empty()) widths += ',';
      widths += std::to_string(w);
    }
    ctx.logger->Debug("render prepared: " + std::to_string(ctx.numCols) + " columns, " +
                      std::to_string(rows.size()) + " rows, widths " + widths);
  }
  return {std::move(ctx), std::move(mc)};
}

}  // namespace

std::pair<renderContext, mergeContext> prepareContexts(TableState& t) { return layOut(t, false); }

std::pair<renderContext, mergeContext> prepareStreamContexts(TableState& t) {
  // A column empty in the sample may fill later: the stream hides none
  // (resolveSettings).
  auto contexts = layOut(t, true);
  auto& [ctx, mc] = contexts;
  ctx.emptyColumns.assign(static_cast<std::size_t>(std::max(ctx.numCols, 0)), false);
  ctx.widths[Position::Footer] = ctx.widths[Position::Row];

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
