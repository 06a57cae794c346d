// The render driver: from a filled table to the ordered renderer calls.
//
//   snapshot → prepare cells → widths → merges → renderer calls
//
// See render_internal.hpp for the records it works on. The driver decides
// which rules exist and describes every line (its cells and its neighbours'
// cells) in a Formatting; the renderer draws. Content lines share one
// Formatting whose cell maps are rotated from line to line, so that the cells
// of each body line are built once however many times they are seen (as Next,
// Current and Previous).

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "table/prefault_internal.hpp"
#include "table/render_internal.hpp"
#include "table/table_core.hpp"
#include "width/width.hpp"

namespace valquin::table {
namespace {

const std::string kNoText;
const MergeMap kNoMerges;

std::string_view textAt(const LineTexts& line, int j) {
  return static_cast<std::size_t>(j) < line.size() ? line[static_cast<std::size_t>(j)]
                                                   : std::string_view();
}

Level levelOf(Position p) {
  return p == Position::Header ? Level::Header : p == Position::Row ? Level::Body : Level::Footer;
}

bool rowValid(const renderContext& ctx, int row) {
  return row >= 0 && static_cast<std::size_t>(row) < ctx.rowLines.size();
}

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
  int row;
  int line;
  LineTexts texts;
  LineKey key() const { return LineKey{true, position, row, line}; }
};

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
  const int j = cur.lineIdx + direction;
  switch (cur.position) {
    case Position::Row: {
      const int r = cur.rowIdx;
      const int count = sectionLineCount(ctx, Position::Row, r);
      if (j >= 0 && j < count) return bodyLine(ctx, r, j);
      if (direction < 0) {
        if (j >= 0) return std::nullopt;
        if (r - 1 >= 0 && r - 1 < rows) {
          const int above = ctx.rowLines[static_cast<std::size_t>(r - 1)].lineCount();
          if (above > 0) return bodyLine(ctx, r - 1, above - 1);
          return std::nullopt;
        }
        if (headers > 0) return headerLine(ctx, headers - 1);
        return std::nullopt;
      }
      if (r + 1 < rows && ctx.rowLines[static_cast<std::size_t>(r) + 1].lineCount() > 0)
        return bodyLine(ctx, r + 1, 0);
      if (footers > 0) return footerLine(ctx, 0);
      return std::nullopt;
    }
    case Position::Header:
      if (j >= 0 && j < headers) return headerLine(ctx, j);
      if (direction < 0) return std::nullopt;
      if (j < 0) return std::nullopt;
      if (rows > 0 && ctx.rowLines.front().lineCount() > 0) return bodyLine(ctx, 0, 0);
      if (footers > 0) return footerLine(ctx, 0);
      return std::nullopt;
    case Position::Footer:
      if (j >= 0 && j < footers) return footerLine(ctx, j);
      if (direction > 0 || j >= 0) return std::nullopt;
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
  if (map.Len() == numCols) return;
  map.Clear();
  map.Reserve(static_cast<std::size_t>(std::max(numCols, 0)));
  for (int j = 0; j < numCols; ++j) map.Set(j, CellContext{});
}

// Calls f(column, cell) for every cell of a map the driver owns; the cells
// are changed in place (never the keys), so that their texts keep their
// storage from line to line.
template <class F>
void eachCell(CellMap& map, F f) {
  for (const auto& item : map) f(item.first, const_cast<CellContext&>(item.second));
}

// The value at key of a map walked in ascending key order along with it.
template <class V>
const V* walkTo(typename Mapper<int, V>::const_iterator& it,
                typename Mapper<int, V>::const_iterator end, int key) {
  while (it != end && it->first < key) ++it;
  return it != end && it->first == key ? &it->second : nullptr;
}

// Data, Width and Merge: what every cell map carries.
void fillBase(CellMap& map, const LineTexts& texts, const MergeMap& merges, const WidthMap& widths,
              int numCols) {
  shapeCells(map, numCols);
  auto w = widths.begin();
  eachCell(map, [&](int j, CellContext& c) {
    c.Data.assign(textAt(texts, j));
    const int* width = walkTo<int>(w, widths.end(), j);
    c.Width = width ? *width : 0;
    c.Merge = merges.Empty() ? MergeState{} : merges.Get(j);
  });
}

const Padding kNoPadding;

void assignIfOther(std::string& to, const std::string& from) {
  if (to != from) to.assign(from);
}

void setPadding(Padding& to, const Padding& from) {
  assignIfOther(to.Left, from.Left);
  assignIfOther(to.Right, from.Right);
  assignIfOther(to.Top, from.Top);
  assignIfOther(to.Bottom, from.Bottom);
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
  fillBase(map, ref.texts, mergesFor(mc, ref.position, ref.row), ctx.widths[ref.position],
           ctx.numCols);
}

bool isPaddingLine(const renderContext& ctx, const lineContext& cur) {
  const SectionSettings& section = ctx.settings[cur.position];
  const int count = sectionLineCount(ctx, cur.position, cur.rowIdx);
  if (cur.position == Position::Row && !rowValid(ctx, cur.rowIdx)) return false;
  if (cur.lineIdx == -1 && !section.top->empty()) return true;
  return cur.lineIdx == count && section.bottomLine;
}

// The cursor's line is one of the prepared content lines (not a padding line
// or a stand-in), so its cells can be reused by identity.
LineKey cursorKey(const renderContext& ctx, const lineContext& cur) {
  if (!cur.line.valid() || cur.lineIdx < 0 ||
      cur.lineIdx >= sectionLineCount(ctx, cur.position, cur.rowIdx))
    return {};
  return LineKey{true, cur.position, cur.position == Position::Row ? cur.rowIdx : 0, cur.lineIdx};
}

// Current, Previous and Next of ctx.lineFm for the cursor, reusing the maps
// that the line drawn before already built for the same lines.
void updateLineCells(renderContext& ctx, const mergeContext& mc, const lineContext& cursor,
                     const Mapper<int, Align>& aligns, const Mapper<int, Padding>& paddings) {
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
  Slot slots[3] = {{std::move(row.Current), ctx.lineKeys[0]},
                   {std::move(row.Previous), ctx.lineKeys[1]},
                   {std::move(row.Next), ctx.lineKeys[2]}};
  Slot* found[3] = {nullptr, nullptr, nullptr};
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
  for (int k = 0; k < 3; ++k) ctx.lineKeys[static_cast<std::size_t>(k)] = keys[k];
}

bool on(State s) { return s.Enabled(); }

CellMap buildAdjacentCells(const renderContext& ctx, const mergeContext& mc,
                           const lineContext& cursor, int direction) {
  CellMap map;
  if (const auto ref = neighbourLine(ctx, cursor, direction)) fillNeighbour(map, ctx, mc, *ref);
  return map;
}

}  // namespace

Formatting ruleFormatting(Position p, Location l, Level level, const WidthMap& widths) {
  Formatting f;
  f.Row.Position = p;
  f.Row.Location = l;
  f.Row.Widths = widths;
  f.Level = level;
  return f;
}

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
    if (last.lineCount() > 0) {
      cur.lineIdx = last.lineCount() - 1;
      cur.line = last.line(cur.lineIdx);
    } else {
      cur.lineIdx = -1;
      cur.own.assign(static_cast<std::size_t>(ctx.numCols), std::string());
    }
    return {std::move(cur), styleOf(ctx, Position::Row)};
  }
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
  return CellMaps{
      buildCoreCellContexts(cursor.texts(), mergesFor(mc, cursor.position, cursor.rowIdx),
                            ctx.widths[cursor.position], aligns, paddings, ctx.numCols),
      buildAdjacentCells(ctx, mc, cursor, -1), buildAdjacentCells(ctx, mc, cursor, +1)};
}

CellLine buildPaddingLineContents(const std::string& padText, const WidthMap& widths, int numCols,
                                  const MergeMap& merges) {
  CellLine out(static_cast<std::size_t>(std::max(numCols, 0)));
  const int unit = std::max(width::Width(padText), 1);
  for (int i = 0; i < numCols; ++i) {
    const MergeStateOption h = merges.Get(i).Horizontal;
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

bool drawsStyles(const Config& cfg, const Writer* target, const width::Environment& env) {
  switch (cfg.Color) {
    case ColorMode::Always:
      return true;
    case ColorMode::Never:
      return false;
    case ColorMode::Auto:
      break;
  }
  if (!env.Get("NO_COLOR").empty()) return false;
  const std::string force = env.Get("FORCE_COLOR");
  if (!force.empty() && force != "0") return true;
  return target != nullptr && IsTerminal(*target);
}

namespace {

// The table or its renderer's settings (look) set a style to draw.
bool anyStyle(const Config& cfg, const Rendition& look) {
  auto set = [](const CellConfig& c) {
    return !c.Style.Empty() || static_cast<bool>(c.Styler) ||
           std::any_of(c.ColumnStyles.begin(), c.ColumnStyles.end(),
                       [](const Tint& t) { return !t.Empty(); });
  };
  return set(cfg.Header) || set(cfg.Row) || set(cfg.Footer) || !look.BorderStyle.Empty() ||
         !look.MergedBorderStyle.Empty();
}

}  // namespace

bool useStyles(const Config& cfg, Renderer& renderer, const Writer* target) {
  // Nothing to draw spares asking the writer and the environment.
  const bool on = renderer.Columns() && anyStyle(cfg, renderer.Config()) &&
                  drawsStyles(cfg, target, width::Environment::Process());
  renderer.UseStyles(on);
  return on;
}

void takeStyles(renderContext& ctx, bool styled) {
  ctx.styled = styled;
  ctx.styler = ctx.styled && ctx.settings.styler;
  ctx.rowStylesOf = -1;
  if (!ctx.styled) {
    // What the driver draws for the renderer draws no style either.
    ctx.cfg.BorderStyle = {};
    ctx.cfg.MergedBorderStyle = {};
    for (auto& styles : ctx.sectionStyles) styles.clear();
    return;
  }
  const int n = std::max(ctx.numCols, 0);
  for (const Position p : {Position::Header, Position::Row, Position::Footer}) {
    const CellConfig& c = *ctx.settings[p].cell;
    std::vector<std::string>& styles = ctx.sectionStyles[static_cast<std::size_t>(p)];
    styles.assign(static_cast<std::size_t>(n), std::string());
    bool any = false;
    for (int j = 0; j < n; ++j) {
      const auto k = static_cast<std::size_t>(j);
      std::string& seq = styles[k];
      seq =
          k < c.ColumnStyles.size() ? (c.Style | c.ColumnStyles[k]).Sequence() : c.Style.Sequence();
      any = any || !seq.empty();
    }
    if (!any) styles.clear();
  }
  ctx.styledTexts.assign(static_cast<std::size_t>(n), std::string());
}

void styleBodyRow(renderContext& ctx, std::int64_t number, LineTexts given) {
  if (!ctx.styler || ctx.rowStylesOf == number) return;
  ctx.rowStylesOf = number;
  const auto& styler = ctx.settings[Position::Row].cell->Styler;
  const int n = std::max(ctx.numCols, 0);
  const std::vector<std::string>& section =
      ctx.sectionStyles[static_cast<std::size_t>(Position::Row)];
  ctx.rowStyles.resize(static_cast<std::size_t>(n));
  bool any = false;
  for (int j = 0; j < n; ++j) {
    const auto k = static_cast<std::size_t>(j);
    const std::string_view text = k < given.size() ? given[k] : std::string_view();
    std::string& seq = ctx.rowStyles[k];
    seq.assign(k < section.size() ? std::string_view(section[k]) : std::string_view());
    // The cell's style after the column's: a later code wins, as on a terminal.
    if (const Tint cell = styler(number, j, text); !cell.Empty()) seq += cell.Sequence();
    any = any || !seq.empty();
  }
  if (!any) ctx.rowStyles.clear();
}

namespace {

// The style sequences of the cursor's line, by column; null when it draws
// none. Padding lines are no cell's text and take none.
const std::vector<std::string>* lineStyles(const renderContext& ctx, const lineContext& cursor) {
  if (!ctx.styled || !cursor.line.valid()) return nullptr;
  const std::vector<std::string>& styles =
      cursor.position == Position::Row && ctx.styler
          ? ctx.rowStyles
          : ctx.sectionStyles[static_cast<std::size_t>(cursor.position)];
  return styles.empty() ? nullptr : &styles;
}

std::string_view styleAt(const std::vector<std::string>& styles, int j) {
  return j >= 0 && static_cast<std::size_t>(j) < styles.size()
             ? std::string_view(styles[static_cast<std::size_t>(j)])
             : std::string_view();
}

}  // namespace

void renderLine(renderContext& ctx, const mergeContext& mc, const lineContext& cursor,
                const Mapper<int, Align>& aligns, const Mapper<int, Padding>& paddings) {
  const std::vector<std::string>* styles = lineStyles(ctx, cursor);
  // A renderer that draws plain lines reads nothing of a line without merged
  // cells but its texts, widths and style: no cell maps for it. The maps of
  // ctx.lineFm are left as they are; their keys still say which lines they hold.
  // A renderer that lays itself out gets its header and footer lines with
  // their Formatting, which carries the body's alignments (BodyAligns).
  if (ctx.plainLines && (!ctx.ownLayout || cursor.position == Position::Row) &&
      mergesFor(mc, cursor.position, cursor.rowIdx).Empty()) {
    const LineTexts texts = cursor.texts();
    const std::size_t n =
        std::min(texts.size(), static_cast<std::size_t>(std::max(ctx.numCols, 0)));
    // A renderer that lays itself out has nothing measured.
    const std::size_t first = ctx.textWidths.empty() ? LineTexts::kNotStored : texts.firstCell();
    ctx.plainCells.clear();
    for (std::size_t j = 0; j < n; ++j) {
      const std::uint8_t known =
          first != LineTexts::kNotStored ? ctx.textWidths[first + j] : kUnmeasured;
      std::string_view text = texts[j];
      // A style takes no room: the width measured stays the text's.
      if (styles != nullptr && !text.empty()) {
        if (const std::string_view seq = styleAt(*styles, static_cast<int>(j)); !seq.empty()) {
          std::string& styled = ctx.styledTexts[j];
          styled.clear();
          AppendStyled(styled, seq, text);
          text = styled;
        }
      }
      ctx.plainCells.push_back({text, known != kUnmeasured ? int{known} : -1});
    }
    ctx.plainLines->PlainLine(ctx.plainCells, ctx.widths[cursor.position], aligns, paddings,
                              cursor.position);
    return;
  }
  updateLineCells(ctx, mc, cursor, aligns, paddings);
  Formatting& fm = ctx.lineFm;
  const int section = static_cast<int>(cursor.position);
  if (ctx.lineFmSection != section) {
    fm.Row.Widths = ctx.widths[cursor.position];
    fm.Row.ColMaxWidths = ctx.settings[cursor.position].cell->ColMaxWidths;
    fm.NormalizedWidths = ctx.widths[Position::Row];
    if (fm.BodyAligns.Empty()) fm.BodyAligns = styleOf(ctx, Position::Row).aligns;
    ctx.lineFmSection = section;
  }
  fm.Row.Position = cursor.position;
  fm.Row.Location = cursor.location;
  fm.Level = levelOf(cursor.position);
  fm.HasFooter = cursor.position == Position::Row && !ctx.footerLines.empty();
  fm.IsSubRow = cursor.lineIdx > 0 || isPaddingLine(ctx, cursor);

  const CellLine* texts =
      &cursor.texts().list(ctx.scratch, static_cast<std::size_t>(std::max(ctx.numCols, 0)));
  if (styles != nullptr) {
    // The line's cells are drawn styled; the map is then no copy of the
    // prepared line that a later line could take as its Previous.
    ctx.lineKeys[0] = LineKey{};
    CellLine& styledLine = ctx.scratch;
    if (texts != &styledLine) styledLine = *texts;
    eachCell(fm.Row.Current, [&](int j, CellContext& c) {
      const std::string_view seq = styleAt(*styles, j);
      if (seq.empty() || c.Data.empty()) return;
      std::string styled;
      AppendStyled(styled, seq, c.Data);
      if (static_cast<std::size_t>(j) < styledLine.size())
        styledLine[static_cast<std::size_t>(j)] = styled;
      c.Data = std::move(styled);
    });
    texts = &styledLine;
  }
  const CellLine& line = *texts;
  switch (cursor.position) {
    case Position::Row:
      ctx.renderer->Row(line, fm);
      break;
    case Position::Header:
      ctx.renderer->Header({line}, fm);
      break;
    case Position::Footer:
      ctx.renderer->Footer({line}, fm);
      break;
  }
}

void renderPadding(renderContext& ctx, const mergeContext& mc, lineContext& cursor,
                   const std::string& padText, const Mapper<int, Align>& aligns,
                   const Mapper<int, Padding>& paddings) {
  // Padding lines fill columns a renderer that lays itself out does not have.
  if (ctx.ownLayout) return;
  cursor.line = LineTexts();
  cursor.own = buildPaddingLineContents(padText, ctx.widths[cursor.position], ctx.numCols,
                                        mergesFor(mc, cursor.position, cursor.rowIdx));
  renderLine(ctx, mc, cursor, aligns, paddings);
}

void renderHeader(renderContext& ctx, const mergeContext& mc) {
  if (ctx.headerLines.empty()) return;
  const SectionSettings& header = ctx.settings[Position::Header];
  const CellConfig& hc = *header.cell;
  const SectionStyle& style = header.style;
  const std::string& topPad = *header.top;
  const std::string& bottomPad = *header.bottom;
  const int count = static_cast<int>(ctx.headerLines.size());

  if (on(ctx.cfg.Borders.Top) && on(ctx.cfg.Settings.Lines.ShowTop)) {
    Formatting f = ruleFormatting(Position::Header, Location::First, Level::Header,
                                  ctx.widths[Position::Header]);
    const CellLine& first = ctx.headerLines.front();
    for (std::size_t j = 0; j < first.size(); ++j) {
      CellContext c;
      c.Data = first[j];
      c.Merge = mc.headerMerges.Get(static_cast<int>(j));
      f.Row.Next.Set(static_cast<int>(j), std::move(c));
    }
    ctx.renderer->Line(f);
  }

  lineContext cursor;
  cursor.position = Position::Header;
  if (!topPad.empty()) {
    cursor.lineIdx = -1;
    cursor.location = Location::First;
    renderPadding(ctx, mc, cursor, topPad, style.aligns, style.paddings);
  }
  for (int i = 0; i < count; ++i) {
    cursor.lineIdx = i;
    cursor.line = ctx.headerLines[static_cast<std::size_t>(i)];
    cursor.location = i == 0 && topPad.empty()              ? Location::First
                      : i == count - 1 && bottomPad.empty() ? Location::End
                                                            : Location::Middle;
    if (hc.Callbacks.Global) hc.Callbacks.Global();
    const auto& perColumn = hc.Callbacks.PerColumn;
    for (std::size_t k = 0; k < perColumn.size() && k < static_cast<std::size_t>(ctx.numCols);
         ++k) {
      if (perColumn[k]) perColumn[k]();
    }
    renderLine(ctx, mc, cursor, style.aligns, style.paddings);
  }
  if (!bottomPad.empty()) {
    cursor.lineIdx = count;
    cursor.location = Location::End;
    renderPadding(ctx, mc, cursor, bottomPad, style.aligns, style.paddings);
  }
}

Status TableState::render() {
  ensureInitialized();
  RenderEntry entry = enterRender(*this);
  // Every text of this render is measured by the same rules, whatever
  // another thread changes meanwhile.
  const width::RulesScope rules(entry.rules);
  const WriterPtr out = entry.raw;
  // Whatever happens below, the table gets its own writer back and the
  // column count stops being fixed.
  struct Restore {
    TableState& t;
    WriterPtr writer;
    ~Restore() {
      t.writer = writer;
      t.isBatchRenderNumColsSet = false;
    }
  } restore{*this, out};

  writer = entry.out;
  if (config.Stream.Enable || stream)
    return Fail("render called in streaming mode; use Start/Append/Close");

  batchRenderNumCols = maxColumns();
  isBatchRenderNumColsSet = true;

  // Laid out while the table's writer is still the one its lines reach:
  // the fit asks it for its terminal.
  auto [ctx, mc] = prepareContexts(*this);
  decideStyles(*this, entry);
  takeStyles(ctx, entry.styled);

  // A caption fitted to the table's width waits for the table to be drawn
  // into a buffer; a renderer that lays itself out places its own.
  const bool captioned = hasCaption(*this);
  std::shared_ptr<StringWriter> captionBuffer;
  if (captioned && !ctx.ownLayout) {
    captionBuffer = std::make_shared<StringWriter>();
    writer = captionBuffer;
  }

  if (auto started = startRenderer(*renderer, writer); !started) return started;
  if (captioned) renderer->Caption(caption);
  renderHeader(ctx, mc);
  const int rowCount = static_cast<int>(ctx.rowLines.size());
  for (int i = 0; i < rowCount; ++i) drawBodyRow(ctx, mc, i, i == rowCount - 1);
  closeBody(ctx, mc);
  renderFooter(ctx, mc);
  // The caption's lines are kept apart until the render has succeeded: a
  // failed render writes nothing, and the counters never see a caption.
  StringWriter captionLines;
  std::string table;
  if (captionBuffer) {
    int tableWidth = 0;
    table = captionedTable(*this, captionBuffer->String(), tableWidth);
    drawCaption(*this, captionLines, tableWidth, ctx.fit);
  }
  auto closed = closeRenderer(*renderer);
  writer = out;
  if (!closed) return closed;

  if (captionBuffer) {
    auto put = [&out](const std::string& text) {
      if (!text.empty()) (void)out->Write(text);
    };
    if (caption.Spot <= 3) {
      put(captionLines.String());
      put(table);
    } else {
      put(table);
      put(captionLines.String());
    }
  }
  hasPrinted = true;
  if (logger && logger->Enabled()) logger->Debug("render done");
  return {};
}

}  // namespace valquin::table
