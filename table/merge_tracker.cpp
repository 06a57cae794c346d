// Vertical and hierarchical merging, one body row at a time: the one merge
// tracker of a batch render (whose window holds the whole body) and a stream
// (whose window holds its last rows).
//
//   vertical      equal texts down one column of the body;
//   hierarchical  vertical, but a cell joins the one above only when the cell
//                 to its left did so too (a grouped report).
// A block's cells are recorded as they arrive; its first cell's Span and its
// last cell's End are set when the block closes, on the cells that are still
// in the window.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "table/render_internal.hpp"

namespace valquin::table {
namespace {

// The text "-" stands for "nothing here" and never continues a hierarchical block.
constexpr std::string_view kDash = "-";

MergeStateOption spanOption(int span, bool start, bool end) { return {true, span, start, end}; }

}  // namespace

MergeTracker::MergeTracker(const RenderSettings& settings, int numCols)
    : numCols_(std::max(numCols, 0)) {
  const int mode = settings[Position::Row].mergeMode;
  vertical_ = (mode & kMergeVertical) != 0;
  hierarchical_ = (mode & kMergeHierarchical) != 0;
  if (!active()) return;
  const auto n = static_cast<std::size_t>(numCols_);
  treated_ = treatedColumns(*settings.config, numCols_);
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
