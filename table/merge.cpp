// Cell merging: line padding of a section and the merge passes. With every
// merge mode off (the default) nothing here changes a text or a width.
//
// Three kinds of block, all recorded as MergeState values in the render's
// mergeContext, never in the table itself:
//   horizontal    equal texts side by side in one row, the header or the footer
//                 (the footer also moves a lone lead text such as "Total" left);
//   vertical      equal texts down one column of the body;
//   hierarchical  vertical, but a cell joins the one above only when the cell
//                 to its left did so too (a grouped report).
// A covered cell that is not the first of its block has its text emptied in
// the render's copy of its lines, so only the first cell shows the text.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "table/render_internal.hpp"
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
void detectHorizontalMerges(const Table& t, CellLines& lines, Position position, std::size_t n,
                            MergeMap& merges, std::vector<bool>& merged) {
  merged.assign(n, false);
  if (lines.empty() || n == 0) return;

  // A footer such as "", "", "Total": the lead text moves to the first column
  // and takes the empty columns before it along, so that a totals line reads
  // from the left edge.
  if (position == Position::Footer) {
    CellLine& first = lines.front();
    std::size_t c = 0;
    while (c < n && TableInternals::trim(t, first[c]).empty()) ++c;
    if (c > 0 && c < n && TableInternals::trim(t, first[c]) != kDash) {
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

std::string columnText(const Table& t, const CellLines& lines, std::size_t j) {
  std::string joined;
  for (const auto& line : lines) {
    if (j < line.size()) joined += line[j];
  }
  return std::string(TableInternals::trim(t, joined));
}

std::string columnText(const Table& t, const PreparedRow& row, std::size_t j) {
  if (row.lineCount() == 1) {
    const LineTexts line = row.line(0);
    return j < line.size() ? std::string(TableInternals::trim(t, line[j])) : std::string();
  }
  std::string joined;
  for (int k = 0; k < row.lineCount(); ++k) {
    const LineTexts line = row.line(k);
    if (j < line.size()) joined += line[j];
  }
  return std::string(TableInternals::trim(t, joined));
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

MergeMap prepareWithMerges(const Table& t, CellLines& lines, Position position,
                           const CellConfig& cfg, int numCols) {
  MergeMap merges;
  const std::size_t count = padSectionLines(lines, numCols);
  if (count == 0) return merges;
  if (hasHorizontalBit(cfg.Formatting.MergeMode)) {
    std::vector<bool> merged;
    detectHorizontalMerges(t, lines, position, count, merges, merged);
  }
  return merges;
}

void prepareRowWithMerges(const Table& t, PreparedRow& row, MergeMap& merges, const CellConfig& cfg,
                          int numCols) {
  // Without horizontal merging a row needs no copy: the driver reads missing
  // cells as empty texts, which is what padding would give.
  if (!hasHorizontalBit(cfg.Formatting.MergeMode)) return;
  merges = prepareWithMerges(t, row.mutableLines(), Position::Row, cfg, numCols);
}

void applyHorizontalMerges(Position position, renderContext& ctx, const MergeMap& merges) {
  if (merges.Empty()) return;
  // The first column of a block becomes as wide as the block, separators
  // included; the others are drawn inside it and get width 0. Columns that
  // will be hidden (AutoHide) are drawn nowhere, so they add neither their
  // width nor a separator: the block stays as wide as the columns under it.
  const Rendition settings = ctx.renderer->Config();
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

MergeTracker::MergeTracker(const Table& t, int numCols) : numCols_(std::max(numCols, 0)) {
  const int mode = bodyMergeMode(t.GetConfig());
  vertical_ = (mode & kMergeVertical) != 0;
  hierarchical_ = (mode & kMergeHierarchical) != 0;
  if (!active()) return;
  const auto n = static_cast<std::size_t>(numCols_);
  treated_ = treatedColumns(t.GetConfig(), numCols_);
  verticalBlocks_.assign(n, VerticalBlock{});
  hierarchicalBlocks_.assign(n, HierarchicalBlock{});
}

MergeState* MergeTracker::stateAt(renderContext& ctx, mergeContext& mc, std::int64_t row, int col) {
  const int i = ctx.windowIndex(row);
  return i < 0 ? nullptr : &mc.rowMerges[static_cast<std::size_t>(i)][col];
}

void MergeTracker::add(renderContext& ctx, mergeContext& mc, int i, std::int64_t row) {
  if (vertical_) addVertical(ctx, mc, i, row);
  if (hierarchical_) addHierarchical(ctx, mc, i, row);
}

void MergeTracker::closeAll(renderContext& ctx, mergeContext& mc) {
  for (int j = 0; j < numCols_ && active(); ++j) {
    closeVertical(ctx, mc, j);
    closeHierarchical(ctx, mc, j);
  }
}

// Only the cells still in the window change: the others are drawn already.
void MergeTracker::closeVertical(renderContext& ctx, mergeContext& mc, int j) {
  VerticalBlock& b = verticalBlocks_[static_cast<std::size_t>(j)];
  if (!b.open) return;
  const int span = static_cast<int>(std::min<std::int64_t>(b.last - b.start + 1, INT32_MAX));
  if (MergeState* first = stateAt(ctx, mc, b.start, j)) {
    first->Vertical.Span = span;
    first->Vertical.End = span == 1;
  }
  if (b.last != b.start) {
    if (MergeState* last = stateAt(ctx, mc, b.last, j))
      last->Vertical = spanOption(span, false, true);
  }
  b.open = false;
}

void MergeTracker::closeHierarchical(renderContext& ctx, mergeContext& mc, int j) {
  HierarchicalBlock& b = hierarchicalBlocks_[static_cast<std::size_t>(j)];
  if (!b.open) return;
  const int span = static_cast<int>(std::min<std::int64_t>(b.end - b.start + 1, INT32_MAX));
  if (MergeState* first = stateAt(ctx, mc, b.start, j))
    first->Hierarchical = spanOption(span, true, b.start == b.end);
  if (b.end > b.start) {
    if (MergeState* last = stateAt(ctx, mc, b.end, j))
      last->Hierarchical = spanOption(span, false, true);
  }
  b.open = false;
}

// A row without lines is passed over: a block runs on across it.
void MergeTracker::addVertical(renderContext& ctx, mergeContext& mc, int i, std::int64_t row) {
  PreparedRow& prepared = ctx.rowLines[static_cast<std::size_t>(i)];
  if (prepared.lineCount() == 0) return;
  for (int j = 0; j < numCols_; ++j) {
    if (!treated_[static_cast<std::size_t>(j)]) continue;
    VerticalBlock& b = verticalBlocks_[static_cast<std::size_t>(j)];
    std::string text = columnText(*ctx.table, prepared, static_cast<std::size_t>(j));
    MergeState& cell = mc.rowMerges[static_cast<std::size_t>(i)][j];
    if (b.open && !text.empty() && text == b.text) {
      cell.Vertical = spanOption(0, false, false);
      emptyCell(prepared, j);
      b.last = row;
      continue;
    }
    closeVertical(ctx, mc, j);
    if (!text.empty()) {
      cell.Vertical = spanOption(1, true, false);
      b.open = true;
      b.start = b.last = row;
      b.text = std::move(text);
    } else if (!cell.Horizontal.Present) {
      cell.Vertical = {};
    }
  }
}

// Compares the texts as the vertical pass left them, before this pass empties
// any; a row without lines breaks every block, one that was open ending at its
// last row so that its cells are closed as they are drawn.
void MergeTracker::addHierarchical(renderContext& ctx, mergeContext& mc, int i, std::int64_t row) {
  PreparedRow& prepared = ctx.rowLines[static_cast<std::size_t>(i)];
  const int n = numCols_;
  const bool hasLines = prepared.lineCount() > 0;
  std::vector<std::string> texts(static_cast<std::size_t>(n));
  for (int j = 0; j < n; ++j) {
    if (treated_[static_cast<std::size_t>(j)] && hasLines)
      texts[static_cast<std::size_t>(j)] =
          columnText(*ctx.table, prepared, static_cast<std::size_t>(j));
  }
  if (row > 0) {
    bool leftContinued = false;
    for (int j = 0; j < n; ++j) {
      const auto col = static_cast<std::size_t>(j);
      if (!treated_[col]) {
        leftContinued = false;
        continue;
      }
      MergeState& cell = mc.rowMerges[static_cast<std::size_t>(i)][j];
      if (!hasLines || !aboveHasLines_) {
        if (hasLines) cell.Hierarchical = {};
        closeHierarchical(ctx, mc, j);
        leftContinued = false;
        continue;
      }
      const std::string& text = texts[col];
      const bool continues =
          !text.empty() && text != kDash && text == aboveTexts_[col] && (j == 0 || leftContinued);
      if (continues) {
        HierarchicalBlock& b = hierarchicalBlocks_[col];
        MergeState* above = stateAt(ctx, mc, row - 1, j);
        if (above != nullptr && (!above->Hierarchical.Present || above->Hierarchical.End)) {
          closeHierarchical(ctx, mc, j);
          above->Hierarchical.Present = true;
          above->Hierarchical.Start = true;
          above->Hierarchical.End = false;
          b = {true, row - 1, row - 1};
        }
        cell.Hierarchical = spanOption(0, false, false);
        b.end = row;
        emptyCell(prepared, j);
      } else {
        cell.Hierarchical = {};
        closeHierarchical(ctx, mc, j);
      }
      leftContinued = continues;
    }
  }
  aboveTexts_ = std::move(texts);
  aboveHasLines_ = hasLines;
}

}  // namespace valquin::table
