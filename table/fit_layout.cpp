// The fit in the layout (Config::Fit): the columns' bounds, a bounded sample
// of the table's cells (the header, the footer, and body rows chosen so that
// every column's widest cells are in it), each counted by the engine's own
// wrap, handed to the search (fit.cpp); its widths become the table's.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <numeric>
#include <string>
#include <string_view>
#include <vector>

#include "table/fit_internal.hpp"
#include "table/render_internal.hpp"
#include "table/wrap/wrap.hpp"
#include "width/width.hpp"

namespace valquin::table {
namespace {

// Body rows in the sample: evenly spaced rows, and each column's widest.
constexpr std::size_t kSpacedRows = 48;
constexpr std::size_t kWidestRows = 4;

int padWidth(const SectionSettings& section, int j) {
  const Padding& p = section.paddingOf(j);
  return width::Width(p.Left) + width::Width(p.Right);
}

bool holdsWide(std::string_view s) {
  for (std::size_t i = width::PrintableAsciiPrefix(s); i < s.size();) {
    std::size_t len = 1;
    while (i + len < s.size() && (static_cast<unsigned char>(s[i + len]) & 0xC0) == 0x80) ++len;
    if (len > 1 && width::Width(s.substr(i, len)) >= 2) return true;
    i += len;
  }
  return false;
}

// The sample: its texts beside the search's cells.
struct Sample {
  struct Text {
    std::string text;
    int width = 0;
    int mode = kWrapNormal;
  };
  std::vector<Text> texts;
  std::vector<FitCell> cells;
  int groups = 0;

  void add(int first, int span, int pad, std::string_view text, int known, int mode) {
    const int w = known >= 0 ? known : width::Width(text);
    int word = 0;
    switch (mode) {
      case kWrapNormal:
        // The widest piece the wrap cannot cut; no piece is wider than the text.
        word = w <= 1 ? w : WrapString(text, 1).limit;
        break;
      case kWrapTruncate:
      case kWrapBreak:
        break;  // cut or broken as asked: nothing is lost to the fit
      default:
        word = w;  // drawn unwrapped: any narrower room breaks it
        break;
    }
    cells.push_back({.group = groups, .first = first, .span = span, .pad = pad, .word = word});
    texts.push_back({std::string(text), w, mode});
  }
};

// A header's or footer's lines, merged as they will be drawn (on a copy):
// a block's label is one cell over its columns. Word wrapped, whatever the
// section's mode: narrowed below its text, it wraps rather than being cut.
void addSection(const renderContext& ctx, Position position, const CellLines& lines,
                Sample& sample) {
  if (lines.empty()) return;
  const SectionSettings& section = ctx.settings[position];
  CellLines merged = lines;
  const MergeMap merges =
      prepareWithMerges(*ctx.table, merged, position, section.mergeMode, ctx.numCols);
  for (const CellLine& line : merged) {
    for (int j = 0; j < static_cast<int>(line.size()) && j < ctx.numCols; ++j) {
      const MergeStateOption h = merges.Get(j).Horizontal;
      if (h.Present && !h.Start) continue;  // drawn inside its block
      const int span = h.Present ? std::max(h.Span, 1) : 1;
      sample.add(j, span, padWidth(section, j), line[static_cast<std::size_t>(j)], -1, kWrapNormal);
    }
  }
  ++sample.groups;
}

// The body rows of the sample, in order: every kSpacedRows-th part of the
// body's first row, and each column's kWidestRows widest texts' rows.
std::vector<std::size_t> sampleRows(const renderContext& ctx) {
  const std::size_t rows = ctx.rowLines.size();
  std::vector<std::size_t> picked;
  if (rows <= kSpacedRows + kWidestRows * static_cast<std::size_t>(std::max(ctx.numCols, 0))) {
    picked.resize(rows);
    std::iota(picked.begin(), picked.end(), std::size_t{0});
    return picked;
  }
  for (std::size_t k = 0; k < kSpacedRows; ++k) picked.push_back(k * rows / kSpacedRows);
  // Per column the widest texts seen, narrowest first: (width, row).
  const auto n = static_cast<std::size_t>(ctx.numCols);
  std::vector<std::vector<std::pair<int, std::size_t>>> widest(n);
  for (std::size_t r = 0; r < rows; ++r) {
    const PreparedRow& row = ctx.rowLines[r];
    for (int k = 0; k < row.lineCount(); ++k) {
      const LineTexts line = row.line(k);
      const std::size_t first = line.firstCell();
      for (std::size_t j = 0; j < line.size() && j < n; ++j) {
        // A measured width, else the bytes: a text is never wider.
        const std::uint8_t known =
            first != LineTexts::kNotStored ? ctx.textWidths[first + j] : kUnmeasured;
        const int w = known != kUnmeasured ? int{known} : static_cast<int>(line[j].size());
        auto& top = widest[j];
        if (top.size() == kWidestRows && w <= top.front().first) continue;
        if (top.size() == kWidestRows) top.erase(top.begin());
        top.insert(std::upper_bound(top.begin(), top.end(), std::pair{w, r}), {w, r});
      }
    }
  }
  for (const auto& top : widest) {
    for (const auto& [w, r] : top) picked.push_back(r);
  }
  std::sort(picked.begin(), picked.end());
  picked.erase(std::unique(picked.begin(), picked.end()), picked.end());
  return picked;
}

void addBody(const renderContext& ctx, Sample& sample) {
  const SectionSettings& body = ctx.settings[Position::Row];
  for (const std::size_t r : sampleRows(ctx)) {
    const PreparedRow& row = ctx.rowLines[r];
    for (int k = 0; k < row.lineCount(); ++k) {
      const LineTexts line = row.line(k);
      const std::size_t first = line.firstCell();
      for (std::size_t j = 0; j < line.size() && j < static_cast<std::size_t>(ctx.numCols); ++j) {
        const std::uint8_t known =
            first != LineTexts::kNotStored ? ctx.textWidths[first + j] : kUnmeasured;
        sample.add(static_cast<int>(j), 1, padWidth(body, static_cast<int>(j)), line[j],
                   known != kUnmeasured ? int{known} : -1, body.autoWrap);
      }
    }
    ++sample.groups;
  }
}

// Whether column j holds a character two cells wide anywhere: asked only of
// a column the fit left one character of room.
bool columnHoldsWide(const renderContext& ctx, int j) {
  const auto col = static_cast<std::size_t>(j);
  auto in = [&](const CellLines& lines) {
    return std::any_of(lines.begin(), lines.end(), [&](const CellLine& line) {
      return col < line.size() && holdsWide(line[col]);
    });
  };
  if (in(ctx.headerLines) || in(ctx.footerLines)) return true;
  for (const PreparedRow& row : ctx.rowLines) {
    for (int k = 0; k < row.lineCount(); ++k) {
      const LineTexts line = row.line(k);
      if (col < line.size() && holdsWide(line[col])) return true;
    }
  }
  return false;
}

}  // namespace

bool fitWidths(renderContext& ctx, int target, bool stream) {
  const RenderSettings& settings = ctx.settings;
  const Config& cfg = *settings.config;
  const int n = ctx.numCols;
  WidthMap& widths = ctx.widths[Position::Row];
  std::vector<int> drawn(static_cast<std::size_t>(std::max(n, 0)));
  for (int j = 0; j < n; ++j)
    drawn[static_cast<std::size_t>(j)] = hiddenColumn(ctx, j) ? 0 : std::max(widths.Get(j), 0);
  const int natural = drawnLineWidth(ctx.cfg, drawn);
  const bool trace = ctx.logger && ctx.logger->Enabled();
  if (natural <= target) {
    if (trace)
      ctx.logger->Debug("fit: " + std::to_string(natural) + " cells fit in " +
                        std::to_string(target));
    return false;
  }

  Sample sample;
  addSection(ctx, Position::Header, ctx.headerLines, sample);
  addBody(ctx, sample);
  addSection(ctx, Position::Footer, ctx.footerLines, sample);

  FitProblem p;
  const int frame = natural - std::accumulate(drawn.begin(), drawn.end(), 0);
  p.room = target - frame;
  p.separator = ctx.cfg.Settings.Separators.BetweenColumns.Enabled() && ctx.cfg.Symbols
                    ? width::Width(ctx.cfg.Symbols->Column())
                    : 0;
  std::vector<bool> wide(drawn.size(), stream);
  for (std::size_t k = 0; k < sample.cells.size(); ++k) {
    const auto j = static_cast<std::size_t>(sample.cells[k].first);
    if (!wide[j] && sample.texts[k].width > 1) wide[j] = holdsWide(sample.texts[k].text);
  }
  std::vector<int> pads(drawn.size());
  const bool header = !ctx.headerLines.empty(), footer = !ctx.footerLines.empty();
  for (int j = 0; j < n; ++j) {
    const auto col = static_cast<std::size_t>(j);
    int pad = padWidth(settings[Position::Row], j);
    if (header) pad = std::max(pad, padWidth(settings[Position::Header], j));
    if (footer) pad = std::max(pad, padWidth(settings[Position::Footer], j));
    pads[col] = pad;
    const int* fixed = cfg.Widths.PerColumn.Find(j);
    if (drawn[col] == 0 || (fixed != nullptr && *fixed >= 0)) {
      p.columns.push_back({drawn[col], drawn[col]});
    } else {
      p.columns.push_back({std::min(drawn[col], pad + (wide[col] ? 2 : 1)), drawn[col]});
    }
  }
  // What each column's own texts ask: the body's widths, and the header's
  // and footer's cells that no merged block spans.
  for (int j = 0; j < n; ++j) {
    FitBounds& b = p.columns[static_cast<std::size_t>(j)];
    if (b.least < b.natural) b.own = std::min(b.natural, ctx.table->rowWidths.Get(j));
  }
  for (std::size_t k = 0; k < sample.cells.size(); ++k) {
    const FitCell& c = sample.cells[k];
    FitBounds& b = p.columns[static_cast<std::size_t>(c.first)];
    if (c.span == 1 && b.least < b.natural)
      b.own = std::min(b.natural, std::max(b.own, sample.texts[k].width + c.pad));
  }
  p.cells = std::move(sample.cells);
  const bool trimmingWrap = settings.trimmingWrap;
  p.count = [&texts = sample.texts, trimmingWrap](std::size_t cell, int room) {
    const Sample::Text& t = texts[cell];
    if (t.width <= room || room <= 0) return 1;
    if (t.mode == kWrapTruncate) return 1;
    std::vector<std::string> out;
    fitText(t.text, room, t.mode, trimmingWrap, true, out);
    return static_cast<int>(out.size());
  };

  FitAnswer answer = solveFit(p);
  // A column left one character may hold a wide one outside the sample: it
  // keeps room for it, and the search runs again with that floor.
  bool again = false;
  for (int j = 0; j < n; ++j) {
    const auto col = static_cast<std::size_t>(j);
    FitBounds& b = p.columns[col];
    if (b.least == b.natural || wide[col] || answer.widths[col] >= pads[col] + 2) continue;
    if (!columnHoldsWide(ctx, j)) continue;
    b.least = std::min(b.natural, pads[col] + 2);
    again = true;
  }
  if (again) answer = solveFit(p);

  for (int j = 0; j < n; ++j) widths.Set(j, answer.widths[static_cast<std::size_t>(j)]);
  ctx.widths[Position::Header] = widths;
  ctx.widths[Position::Footer] = widths;
  ctx.fit.belowFloor = answer.belowFloor;
  if (trace) {
    if (answer.belowFloor) {
      const int floor = frame + std::accumulate(answer.widths.begin(), answer.widths.end(), 0);
      ctx.logger->Debug("fit: " + std::to_string(target) + " cells is below the floor of " +
                        std::to_string(floor) + ": drawn at the floor");
    }
    std::string list;
    for (const auto& [col, w] : widths) {
      if (!list.empty()) list += ',';
      list += std::to_string(w);
    }
    ctx.logger->Debug("fit: " + std::to_string(natural) + " cells narrowed for " +
                      std::to_string(target) + ", widths " + list + ", " +
                      std::to_string(answer.score.lines) + " lines on a sample of " +
                      std::to_string(sample.groups) + " rows" +
                      (answer.exact ? " (every assignment counted)" : ""));
  }
  return true;
}

}  // namespace valquin::table
