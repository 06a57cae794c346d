// Column widths: one width per column, the same in every section, from the
// widest prepared content plus its padding; then a header merged across the
// whole table may widen the columns and a table width limit may narrow them.
// Widths are display cells and include the cell padding, not the separators.

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <string>
#include <string_view>
#include <vector>

#include "table/render_internal.hpp"
#include "width/utf8_internal.hpp"
#include "width/width.hpp"

namespace valquin::table {
namespace {

// Printable ASCII is one cell per byte in every width mode; most cells are
// just that and need no trip through the width library.
int lineWidth(std::string_view s) {
  if (width::PrintableAsciiPrefix(s) == s.size()) return static_cast<int>(s.size());
  return width::Width(s);
}

// Width of a cell text: its widest piece between line breaks. One pass over
// a cell of printable ASCII, the usual one; a search for line breaks first
// would read every cell twice.
int contentWidth(std::string_view s) {
  if (width::PrintableAsciiPrefix(s) == s.size()) return static_cast<int>(s.size());
  if (s.find('\n') == std::string_view::npos) return width::Width(s);
  int widest = 0;
  while (true) {
    const std::size_t nl = s.find('\n');
    widest = std::max(widest, lineWidth(s.substr(0, nl)));
    if (nl == std::string_view::npos) return widest;
    s.remove_prefix(nl + 1);
  }
}

// Left plus right padding width of each column of a section, measured once.
class PaddingWidths {
 public:
  PaddingWidths(const Padding& global, const std::vector<Padding>& perColumn)
      : global_(width::Width(global.Left) + width::Width(global.Right)) {
    perColumn_.reserve(perColumn.size());
    for (std::size_t j = 0; j < perColumn.size(); ++j) {
      const Padding& pad = paddingOf(global, perColumn, static_cast<int>(j));
      perColumn_.push_back(&pad == &global ? global_
                                           : width::Width(pad.Left) + width::Width(pad.Right));
    }
  }
  explicit PaddingWidths(const CellPadding& p) : PaddingWidths(p.Global, p.PerColumn) {}
  int operator[](std::size_t i) const { return i < perColumn_.size() ? perColumn_[i] : global_; }

 private:
  int global_;
  std::vector<int> perColumn_;
};

void raiseWidths(const CellLine& line, WidthMap& widths, const PaddingWidths& pads) {
  for (std::size_t i = 0; i < line.size(); ++i) {
    const int need = std::max(pads[i] + contentWidth(line[i]), 1);
    const int col = static_cast<int>(i);
    if (int* have = widths.Find(col)) {
      if (*have < need) *have = need;
    } else {
      widths.Set(col, need);
    }
  }
}

// Body lines are many: they raise a plain list of widths (0: no cell yet),
// which is folded into the width map once, as raiseWidths would have left it.
// known: the widths measured in preparation (kUnmeasured: none), or null.
void raiseWidest(const LineTexts& line, const std::uint8_t* known, std::vector<int>& widest,
                 const PaddingWidths& pads) {
  if (widest.size() < line.size()) widest.resize(line.size(), 0);
  for (std::size_t i = 0; i < line.size(); ++i) {
    const int content =
        known != nullptr && known[i] != kUnmeasured ? known[i] : contentWidth(line[i]);
    const int need = std::max(pads[i] + content, 1);
    if (widest[i] < need) widest[i] = need;
  }
}

void foldWidest(const std::vector<int>& widest, WidthMap& widths) {
  for (std::size_t i = 0; i < widest.size(); ++i) {
    const int need = widest[i];
    if (need == 0) continue;
    const int col = static_cast<int>(i);
    if (int* have = widths.Find(col)) {
      if (*have < need) *have = need;
    } else {
      widths.Set(col, need);
    }
  }
}

// Rounds a/b to the nearest integer, halves away from zero (a, b ≥ 0, b > 0).
std::int64_t roundDiv(std::int64_t a, std::int64_t b) { return (2 * a + b) / (2 * b); }

struct Span {
  int start = 0;
  int span = 0;
};

// Columns of the header that hold the same text side by side (header merge).
std::vector<Span> headerSpans(const renderContext& ctx) {
  const CellLines& lines = ctx.headerLines;
  const TableState& t = *ctx.table;
  const std::size_t m = lines.front().size();
  std::vector<std::string> texts(m);
  for (std::size_t j = 0; j < m; ++j) texts[j] = columnText(t, lines, j);
  std::vector<Span> spans;
  for (std::size_t j = 0; j < m;) {
    std::size_t end = j + 1;
    if (!texts[j].empty() && texts[j] != "-") {
      while (end < m && texts[end] == texts[j]) ++end;
    }
    if (end - j >= 2) spans.push_back({static_cast<int>(j), static_cast<int>(end - j)});
    j = end;
  }
  return spans;
}

// Shares out the budget of a table width limit (Widths.Global).
void fitToLimit(const renderContext& ctx, std::vector<int>& widths, int sepRoom) {
  const Config& cfg = *ctx.settings.config;
  const int n = static_cast<int>(widths.size());
  const int target = std::max(cfg.Widths.Global - sepRoom, 0);
  const int budget = std::max(target, n);

  // A header that is cut rather than wrapped keeps its width if it can.
  const int headerWrap = cfg.Header.Formatting.AutoWrap;
  const bool headerKeeps =
      headerWrap != kWrapNormal && headerWrap != kWrapBreak && !ctx.headerLines.empty();
  const WidthMap& headerWidths = ctx.table->headerWidths;
  std::vector<int> minimum(static_cast<std::size_t>(n), 1);
  if (headerKeeps) {
    for (int j = 0; j < n; ++j)
      minimum[static_cast<std::size_t>(j)] = std::max(headerWidths.Get(j), 1);
  }
  const std::int64_t minSum = std::accumulate(minimum.begin(), minimum.end(), std::int64_t{0});

  std::vector<int> out(static_cast<std::size_t>(n));
  if (budget < minSum) {
    for (int j = 0; j < n; ++j) {
      const auto v = roundDiv(std::int64_t{minimum[static_cast<std::size_t>(j)]} * budget, minSum);
      out[static_cast<std::size_t>(j)] = v <= 0 ? 1 : static_cast<int>(v);
    }
    auto diff = budget - std::accumulate(out.begin(), out.end(), std::int64_t{0});
    for (int j = 0; diff != 0; j = (j + 1) % n) {
      int& w = out[static_cast<std::size_t>(j)];
      if (diff > 0) {
        ++w;
        --diff;
      } else if (w > 1) {
        --w;
        ++diff;
      }
    }
  } else {
    out = minimum;
    const std::int64_t extra = budget - minSum;
    std::vector<int> flexible;
    std::int64_t roomSum = 0;
    for (int j = 0; j < n; ++j) {
      const auto idx = static_cast<std::size_t>(j);
      if (widths[idx] > minimum[idx]) {
        flexible.push_back(j);
        roomSum += widths[idx] - minimum[idx];
      }
    }
    if (roomSum > 0) {
      for (int j : flexible) {
        const auto idx = static_cast<std::size_t>(j);
        out[idx] +=
            static_cast<int>(roundDiv(std::int64_t{widths[idx] - minimum[idx]} * extra, roomSum));
      }
      auto diff = budget - std::accumulate(out.begin(), out.end(), std::int64_t{0});
      for (std::size_t f = 0; diff != 0; f = (f + 1) % flexible.size()) {
        const auto idx = static_cast<std::size_t>(flexible[f]);
        if (diff > 0) {
          ++out[idx];
          --diff;
        } else if (out[idx] - 1 >= minimum[idx]) {
          --out[idx];
          ++diff;
        }
      }
    } else {
      for (int j = 0; j < n; ++j) {
        out[static_cast<std::size_t>(j)] += static_cast<int>(extra / n + (j < extra % n ? 1 : 0));
      }
    }
  }
  for (auto& w : out) w = std::max(w, 1);
  widths = std::move(out);
}

}  // namespace

void updateWidths(const CellLine& line, WidthMap& widths, const Padding& global,
                  const std::vector<Padding>& perColumn) {
  raiseWidths(line, widths, PaddingWidths(global, perColumn));
}

int separatorRoom(const Rendition& settings, int numCols) {
  if (numCols < 2 || !settings.Settings.Separators.BetweenColumns.Enabled() || !settings.Symbols)
    return 0;
  return width::Width(settings.Symbols->Column()) * (numCols - 1);
}

Status calculateAndNormalizeWidths(renderContext& ctx) {
  TableState& t = *ctx.table;
  const RenderSettings& settings = ctx.settings;
  const Config& cfg = *settings.config;
  const int n = ctx.numCols;
  WidthMap& headerWidths = t.headerWidths;
  WidthMap& rowWidths = t.rowWidths;
  WidthMap& footerWidths = t.footerWidths;

  // 1. Content widths, kept on the table: they only ever grow.
  {
    const PaddingWidths pads(cfg.Header.Padding);
    for (const auto& line : ctx.headerLines) raiseWidths(line, headerWidths, pads);
  }
  {
    const PaddingWidths pads(cfg.Row.Padding);
    std::vector<int> widest;
    for (const auto& row : ctx.rowLines) {
      for (int j = 0; j < row.lineCount(); ++j) {
        const LineTexts line = row.line(j);
        const std::size_t first = line.firstCell();
        raiseWidest(line, first != LineTexts::kNotStored ? &ctx.textWidths[first] : nullptr, widest,
                    pads);
      }
    }
    foldWidest(widest, rowWidths);
  }
  {
    const PaddingWidths pads(cfg.Footer.Padding);
    for (const auto& line : ctx.footerLines) raiseWidths(line, footerWidths, pads);
  }

  // 2. Header merge spans.
  const bool headerMerge =
      settings[Position::Header].merges(kMergeHorizontal) && !ctx.headerLines.empty();
  const std::vector<Span> spans = headerMerge ? headerSpans(ctx) : std::vector<Span>{};

  // 3. Natural widths.
  const bool compact = settings.compactMerge && headerMerge && !spans.empty();
  auto inSpan = [&](int j) {
    return std::any_of(spans.begin(), spans.end(),
                       [j](const Span& s) { return j >= s.start && j < s.start + s.span; });
  };
  std::vector<int> natural(static_cast<std::size_t>(std::max(n, 0)));
  for (int j = 0; j < n; ++j) {
    int& w = natural[static_cast<std::size_t>(j)];
    if (const int* fixed = cfg.Widths.PerColumn.Find(j); fixed && *fixed >= 0) {
      w = *fixed;
      continue;
    }
    const int h = headerWidths.Get(j), r = rowWidths.Get(j), f = footerWidths.Get(j);
    const int widest = std::max({h, r, f});
    if (compact && inSpan(j)) {
      // Under a merged header a column takes its body width; the merged
      // header is then fitted over the block as a whole.
      w = std::max(r, f);
      if (w == 0) w = h;
    } else {
      w = widest;
    }
    if (w == 0) w = widest;
    if (w == 0) w = 1;
  }

  std::vector<int> widths = natural;
  const int sepRoom = separatorRoom(ctx.cfg, n);
  auto sum = [](const std::vector<int>& v) {
    return std::accumulate(v.begin(), v.end(), std::int64_t{0});
  };

  // 4. A header merged over every column gets the room its text needs.
  const bool wholeHeader = headerMerge && n > 0 &&
                           std::any_of(spans.begin(), spans.end(),
                                       [n](const Span& s) { return s.start == 0 && s.span == n; });
  if (wholeHeader) {
    std::string joined;
    for (const auto& line : ctx.headerLines) {
      if (!line.empty()) joined += line.front();
    }
    const Padding& pad = settings.paddingOf(Position::Header, 0);
    const std::int64_t needed =
        width::Width(t.trim(joined)) + width::Width(pad.Left) + width::Width(pad.Right);
    const std::int64_t available = sum(natural) + sepRoom;
    if (available < needed) {
      int grown = static_cast<int>(
          std::count_if(natural.begin(), natural.end(), [](int w) { return w > 0; }));
      const bool all = grown == 0;
      if (all) grown = n;
      const std::int64_t each = (needed - available + grown - 1) / grown;
      for (int j = 0; j < n; ++j) {
        if (all || natural[static_cast<std::size_t>(j)] > 0)
          widths[static_cast<std::size_t>(j)] += static_cast<int>(each);
      }
      for (std::int64_t excess = sepRoom + sum(widths) - needed; excess > 0; --excess) {
        for (int j = n - 1; j >= 0; --j) {
          int& w = widths[static_cast<std::size_t>(j)];
          if (w >= 2 && w > natural[static_cast<std::size_t>(j)]) {
            --w;
            break;
          }
        }
      }
    }
  }

  // 5. The table width limit only ever narrows.
  if (cfg.Widths.Global > 0 && cfg.Widths.Global < sum(widths) + sepRoom)
    fitToLimit(ctx, widths, sepRoom);

  // 6. The same widths for every section.
  WidthMap result;
  result.Reserve(widths.size());
  for (int j = 0; j < n; ++j) result.Set(j, widths[static_cast<std::size_t>(j)]);
  ctx.widths[Position::Header] = result;
  ctx.widths[Position::Row] = result;
  ctx.widths[Position::Footer] = std::move(result);
  return {};
}

EmptyColumnInfo getEmptyColumnInfo(const TableState& t, const RenderSettings& s,
                                   const std::vector<PreparedRow>& rows, int numCols) {
  EmptyColumnInfo info;
  const auto n = static_cast<std::size_t>(std::max(numCols, 0));
  if (!s.findEmpty) {
    info.emptyColumns.assign(n, false);
    info.visibleColCount = numCols;
    return info;
  }
  info.emptyColumns.assign(n, true);
  std::size_t remaining = n;
  for (const auto& row : rows) {
    for (int j = 0; j < row.lineCount() && remaining > 0; ++j) {
      const LineTexts line = row.line(j);
      for (std::size_t i = 0; i < line.size() && i < n; ++i) {
        if (info.emptyColumns[i] && !t.trim(line[i]).empty()) {
          info.emptyColumns[i] = false;
          --remaining;
        }
      }
    }
    if (remaining == 0) break;  // every column has text: the rest cannot change that
  }
  info.visibleColCount = static_cast<int>(n - remaining);
  return info;
}

}  // namespace valquin::table
