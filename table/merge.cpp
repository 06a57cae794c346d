// Cell merging: line padding of a section and the merge passes. With every
// merge mode off (the default) nothing here changes a text or a width.

#include <algorithm>

#include "table/render_internal.hpp"

namespace valquin::table {
namespace {

// Finds the blocks of equal texts side by side in a section's lines (already
// padded to n cells), records them in merges, empties the covered cells and
// marks the merged columns.
void detectHorizontalMerges(CellLines& lines, Position position, std::size_t n, MergeMap& merges,
                            Mapper<int, bool>& merged) {
  // Horizontal merging is not built yet: no block is recorded.
  (void)lines;
  (void)position;
  (void)n;
  (void)merges;
  (void)merged;
}

}  // namespace

MergeMap prepareWithMerges(CellLines& lines, Position position, const CellConfig& cfg, int numCols) {
  MergeMap merges;
  if (lines.empty()) return merges;
  std::size_t count = lines.front().size();
  if (count == 0) {
    for (const auto& line : lines) count = std::max(count, line.size());
  }
  if (count == 0) count = static_cast<std::size_t>(std::max(numCols, 0));
  if (count == 0) return merges;
  for (auto& line : lines) {
    if (line.size() < count) line.resize(count);
  }
  if (hasHorizontalBit(cfg.Formatting.MergeMode)) {
    Mapper<int, bool> merged;
    detectHorizontalMerges(lines, position, count, merges, merged);
  }
  return merges;
}

void prepareRowWithMerges(PreparedRow& row, MergeMap& merges, const CellConfig& cfg, int numCols) {
  // Without horizontal merging a row needs no copy: the driver reads missing
  // cells as empty texts, which is what padding would give.
  if (!hasHorizontalBit(cfg.Formatting.MergeMode)) return;
  merges = prepareWithMerges(row.mutableLines(), Position::Row, cfg, numCols);
}

void applyHorizontalMerges(Position position, renderContext& ctx, const MergeMap& merges) {
  // Widens the first column of each horizontal block of the section; no
  // blocks are recorded yet.
  (void)position;
  (void)ctx;
  (void)merges;
}

void applyVerticalMerges(renderContext& ctx, mergeContext& mc) {
  (void)ctx;
  (void)mc;
}

void applyHierarchicalMerges(renderContext& ctx, mergeContext& mc) {
  (void)ctx;
  (void)mc;
}

}  // namespace valquin::table
