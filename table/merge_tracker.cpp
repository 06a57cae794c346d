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

// A cell's state read out of its row's record and written back (which sets
// the cell) when the edit ends; nothing when the row has left the window.
class CellEdit {
 public:
  CellEdit(RowMerges* row, int col) : row_(row), col_(col) {
    if (row_ != nullptr) state_ = row_->Get(col_);
  }
  ~CellEdit() {
    if (row_ != nullptr) row_->Set(col_, state_);
  }
  CellEdit(const CellEdit&) = delete;
  CellEdit& operator=(const CellEdit&) = delete;
  explicit operator bool() const noexcept { return row_ != nullptr; }
  MergeState* operator->() noexcept { return &state_; }

 private:
  RowMerges* row_;
  int col_;
  MergeState state_;
};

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

RowMerges* MergeTracker::recordOf(renderContext& ctx, mergeContext& mc, std::int64_t row) {
  const int i = ctx.windowIndex(row);
  return i < 0 ? nullptr : &mc.rowMerges[static_cast<std::size_t>(i)];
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
  if (CellEdit first(recordOf(ctx, mc, b.start), j); first) {
    first->Vertical.Span = span;
    first->Vertical.End = span == 1;
  }
  if (b.last != b.start) {
    if (CellEdit last(recordOf(ctx, mc, b.last), j); last)
      last->Vertical = spanOption(span, false, true);
  }
  b.open = false;
}

void MergeTracker::closeHierarchical(renderContext& ctx, mergeContext& mc, int j) {
  HierarchicalBlock& b = hierarchicalBlocks_[static_cast<std::size_t>(j)];
  if (!b.open) return;
  const int span = static_cast<int>(std::min<std::int64_t>(b.end - b.start + 1, INT32_MAX));
  if (CellEdit first(recordOf(ctx, mc, b.start), j); first)
    first->Hierarchical = spanOption(span, true, b.start == b.end);
  if (b.end > b.start) {
    if (CellEdit last(recordOf(ctx, mc, b.end), j); last)
      last->Hierarchical = spanOption(span, false, true);
  }
  b.open = false;
}

// A row without lines is passed over: a block runs on across it.
void MergeTracker::addVertical(renderContext& ctx, mergeContext& mc, int i, std::int64_t row) {
  PreparedRow& prepared = ctx.rowLines[static_cast<std::size_t>(i)];
  if (prepared.lineCount() == 0) return;
  RowMerges& record = mc.rowMerges[static_cast<std::size_t>(i)];
  record.Reserve(numCols_);
  for (int j = 0; j < numCols_; ++j) {
    if (!treated_[static_cast<std::size_t>(j)]) continue;
    VerticalBlock& b = verticalBlocks_[static_cast<std::size_t>(j)];
    std::string text = columnText(*ctx.table, prepared, static_cast<std::size_t>(j));
    // The blocks closed below end on earlier rows: this cell is not theirs.
    CellEdit cell(&record, j);
    if (b.open && !text.empty() && text == b.text) {
      cell->Vertical = spanOption(0, false, false);
      emptyCell(prepared, j);
      b.last = row;
      continue;
    }
    closeVertical(ctx, mc, j);
    if (!text.empty()) {
      cell->Vertical = spanOption(1, true, false);
      b.open = true;
      b.start = b.last = row;
      b.text = std::move(text);
    } else if (!cell->Horizontal.Present) {
      cell->Vertical = {};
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
      CellEdit cell(&mc.rowMerges[static_cast<std::size_t>(i)], j);
      if (!hasLines || !aboveHasLines_) {
        if (hasLines) cell->Hierarchical = {};
        closeHierarchical(ctx, mc, j);
        leftContinued = false;
        continue;
      }
      const std::string& text = texts[col];
      const bool continues =
          !text.empty() && text != kDash && text == aboveTexts_[col] && (j == 0 || leftContinued);
      if (continues) {
        HierarchicalBlock& b = hierarchicalBlocks_[col];
        RowMerges* above = recordOf(ctx, mc, row - 1);
        bool opens = false;  // a block starts at the row above
        if (CellEdit edit(above, j); edit)
          opens = !edit->Hierarchical.Present || edit->Hierarchical.End;
        if (opens) {
          // Closing may end a block on the cell above: it is read again after.
          closeHierarchical(ctx, mc, j);
          CellEdit edit(above, j);
          edit->Hierarchical.Present = true;
          edit->Hierarchical.Start = true;
          edit->Hierarchical.End = false;
          b = {true, row - 1, row - 1};
        }
        cell->Hierarchical = spanOption(0, false, false);
        b.end = row;
        emptyCell(prepared, j);
      } else {
        cell->Hierarchical = {};
        closeHierarchical(ctx, mc, j);
      }
      leftContinued = continues;
    }
  }
  aboveTexts_ = std::move(texts);
  aboveHasLines_ = hasLines;
}

}  // namespace valquin::table
