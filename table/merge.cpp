// Cell merging: line padding of a section and horizontal merging, and the
// helpers the merge tracker (merge_tracker.cpp) shares. With every merge mode
// off (the default) nothing here changes a text or a width.
//
// Three kinds of block, all recorded as MergeState values in the render's
// mergeContext, never in the table itself:
//   horizontal    equal texts side by side in one row, the header or the footer
//                 (the footer also moves a lone lead text such as "Total" left);
//   vertical      equal texts down one column of the body (merge_tracker.cpp);
//   hierarchical  vertical, but a cell joins the one above only when the cell
//                 to its left did so too (merge_tracker.cpp).
// A covered cell that is not the first of its block has its text emptied in
// the render's copy of its lines, so only the first cell shows the text.

#include <algorithm>
#include <string>
#include <vector>

#include "table/render_internal.hpp"
#include "width/escape.hpp"
#include "width/width.hpp"

namespace valquin::table {
namespace {

// The text "-" stands for "nothing here" and never starts a horizontal block.
constexpr std::string_view kDash = "-";

MergeStateOption spanOption(int span, bool start, bool end) { return {true, span, start, end}; }

// Records a horizontal block over columns first … first+span-1 and empties
// every covered cell but the first in every line.
void recordHorizontal(CellLines& lines, MergeMap& merges, std::vector<bool>& merged,
                      std::size_t first, std::size_t span) {
  const int s = static_cast<int>(span);
  for (std::size_t k = first; k < first + span; ++k) {
    merges[static_cast<int>(k)].Horizontal = spanOption(s, k == first, k == first + span - 1);
    merged[k] = true;
    if (k == first) continue;
    for (auto& line : lines) line[k].clear();
  }
}

// Finds the blocks of equal texts side by side in a section's lines (already
// padded to n cells), records them in merges, empties the covered cells and
// marks the merged columns.
void detectHorizontalMerges(const TableState& t, CellLines& lines, Position position, std::size_t n,
                            MergeMap& merges, std::vector<bool>& merged) {
  merged.assign(n, false);
  if (lines.empty() || n == 0) return;

  // A footer such as "", "", "Total": the lead text moves to the first column
  // and takes the empty columns before it along, so that a totals line reads
  // from the left edge.
  if (position == Position::Footer) {
    CellLine& first = lines.front();
    std::size_t c = 0;
    while (c < n && t.trim(first[c]).empty()) ++c;
    if (c > 0 && c < n && t.trim(first[c]) != kDash) {
      first[0] = std::move(first[c]);
      for (std::size_t u = 0; u < lines.size(); ++u) {
        for (std::size_t k = 1; k <= c; ++k) lines[u][k].clear();
        if (u > 0) lines[u][0].clear();
      }
      recordHorizontal(lines, merges, merged, 0, c + 1);
    }
  }

  std::vector<std::string> texts(n);
  for (std::size_t k = 0; k < n; ++k) texts[k] = columnText(t, lines, k);
  for (std::size_t k = 0; k < n;) {
    if (merged[k] || texts[k].empty() || texts[k] == kDash) {
      ++k;
      continue;
    }
    std::size_t end = k + 1;
    while (end < n && !merged[end] && texts[end] == texts[k]) ++end;
    if (end - k >= 2) {
      recordHorizontal(lines, merges, merged, k, end - k);
      k = end;
    } else {
      ++k;
    }
  }
}

}  // namespace

// The body columns the vertical and hierarchical passes look at: the keys of
// Merging.ByColumnIndex when it is given (whatever their flag), else all.
std::vector<bool> treatedColumns(const Config& cfg, int numCols) {
  const auto n = static_cast<std::size_t>(std::max(numCols, 0));
  const auto& filter = cfg.Row.Merging.ByColumnIndex;
  std::vector<bool> treated(n, !filter.has_value());
  if (filter) {
    for (const auto& item : *filter) {
      if (item.first >= 0 && static_cast<std::size_t>(item.first) < n)
        treated[static_cast<std::size_t>(item.first)] = true;
    }
  }
  return treated;
}

// Empties column j in every visual line of a body row (the render's copy).
void emptyCell(PreparedRow& row, int j) {
  for (auto& line : row.mutableLines()) {
    if (static_cast<std::size_t>(j) < line.size()) line[static_cast<std::size_t>(j)].clear();
  }
}

namespace {

// What a cell shows, to compare it with others: escape sequences take no
// part, so cells that differ only in colour or link merge (the block shows
// the first) as they would without them.
std::string shownText(const TableState& t, std::string_view text) {
  if (text.find('\x1b') == std::string_view::npos) return std::string(t.trim(text));
  return std::string(t.trim(width::Filter().ReplaceAll(text)));
}

}  // namespace

std::string columnText(const TableState& t, const CellLines& lines, std::size_t j) {
  std::string joined;
  for (const auto& line : lines) {
    if (j < line.size()) joined += line[j];
  }
  return shownText(t, joined);
}

std::string columnText(const TableState& t, const PreparedRow& row, std::size_t j) {
  if (row.lineCount() == 1) {
    const LineTexts line = row.line(0);
    return j < line.size() ? shownText(t, line[j]) : std::string();
  }
  std::string joined;
  for (int k = 0; k < row.lineCount(); ++k) {
    const LineTexts line = row.line(k);
    if (j < line.size()) joined += line[j];
  }
  return shownText(t, joined);
}

std::size_t padSectionLines(CellLines& lines, int numCols) {
  if (lines.empty()) return 0;
  std::size_t count = lines.front().size();
  if (count == 0) {
    for (const auto& line : lines) count = std::max(count, line.size());
  }
  if (count == 0) count = static_cast<std::size_t>(std::max(numCols, 0));
  for (auto& line : lines) {
    if (line.size() < count) line.resize(count);
  }
  return count;
}

MergeMap prepareWithMerges(const TableState& t, CellLines& lines, Position position, int mergeMode,
                           int numCols) {
  MergeMap merges;
  const std::size_t count = padSectionLines(lines, numCols);
  if (count == 0) return merges;
  if ((mergeMode & kMergeHorizontal) != 0) {
    std::vector<bool> merged;
    detectHorizontalMerges(t, lines, position, count, merges, merged);
  }
  return merges;
}

void prepareRowWithMerges(const TableState& t, PreparedRow& row, MergeMap& merges, int mergeMode,
                          int numCols) {
  // Without horizontal merging a row needs no copy: the driver reads missing
  // cells as empty texts, which is what padding would give.
  if ((mergeMode & kMergeHorizontal) == 0) return;
  merges = prepareWithMerges(t, row.mutableLines(), Position::Row, mergeMode, numCols);
}

void applyHorizontalMerges(Position position, renderContext& ctx, const MergeMap& merges) {
  if (merges.Empty()) return;
  // The first column of a block becomes as wide as the block, separators
  // included; the others are drawn inside it and get width 0. Columns that
  // will be hidden (AutoHide) are drawn nowhere, so they add neither their
  // width nor a separator: the block stays as wide as the columns under it.
  const Rendition& settings = ctx.cfg;
  const int sw = settings.Settings.Separators.BetweenColumns.Enabled() && settings.Symbols
                     ? width::Width(settings.Symbols->Column())
                     : 0;
  WidthMap& widths = ctx.widths[position];
  const WidthMap before = widths;
  const int last = ctx.numCols - 1;
  int coveredUpTo = -1;
  for (const auto& [i, state] : merges) {
    const MergeStateOption& h = state.Horizontal;
    if (!h.Present || !h.Start || i <= coveredUpTo) continue;
    const int end = std::min(i + std::max(h.Span, 1) - 1, last);
    int sum = 0;
    int shown = 0;
    for (int k = i; k <= end; ++k) {
      if (k > i) widths.Set(k, 0);
      if (hiddenColumn(ctx, k)) continue;
      sum += before.Get(k) + (shown > 0 ? sw : 0);
      ++shown;
    }
    widths.Set(i, sum);
    coveredUpTo = std::max(coveredUpTo, end);
  }
}

}  // namespace valquin::table
