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
#include <array>
#include <bit>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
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

// A row's record in one of two layouts. While the row has few runs of equal
// cells (a horizontal block is one to three runs, a row of one vertical
// block's cells one), it holds the runs: the run count, then kRuns and the
// room in runs, then seven words a run (its first column and its length in
// two words each, then the cell's three words). A row of many runs, or one
// with a spilled span, holds every cell: the column count in two words, then
// three words a column. Rows are many and their cells alike, so a record
// costs a few words a block, not three a cell.
namespace {

using Words = std::array<std::uint16_t, 3>;
struct Run {
  std::uint32_t first = 0, count = 0;
  Words words{};
  std::uint32_t end() const noexcept { return first + count; }
};
constexpr int kMaxRuns = 16;
constexpr std::size_t kRunWords = 7;

std::size_t runCount(const std::uint16_t* cells) noexcept { return cells[0]; }
std::size_t runRoom(const std::uint16_t* cells) noexcept { return cells[1] & 0x7FFFu; }

Run loadRun(const std::uint16_t* cells, std::size_t k) noexcept {
  const std::uint16_t* w = cells + 2 + kRunWords * k;
  return {static_cast<std::uint32_t>(w[0] | w[1] << 16),
          static_cast<std::uint32_t>(w[2] | w[3] << 16),
          {w[4], w[5], w[6]}};
}

void storeRun(std::uint16_t* cells, std::size_t k, const Run& r) noexcept {
  std::uint16_t* w = cells + 2 + kRunWords * k;
  w[0] = static_cast<std::uint16_t>(r.first & 0xFFFFu);
  w[1] = static_cast<std::uint16_t>(r.first >> 16);
  w[2] = static_cast<std::uint16_t>(r.count & 0xFFFFu);
  w[3] = static_cast<std::uint16_t>(r.count >> 16);
  std::copy(r.words.begin(), r.words.end(), w + 4);
}

MergeStateOption decode(std::uint16_t w, int shift, std::uint16_t present, std::uint16_t start,
                        std::uint16_t end) noexcept {
  return {(w & present) != 0, w >> shift, (w & start) != 0, (w & end) != 0};
}

}  // namespace

RowMerges::RowMerges(const MergeMap& states) {
  for (const auto& [col, state] : states) {
    if (col >= 0) Set(col, state);
  }
}

RowMerges::RowMerges(const RowMerges& other) { *this = other; }

RowMerges& RowMerges::operator=(const RowMerges& other) {
  if (this == &other) return *this;
  cells_.reset();
  spills_.reset();
  if (other.cells_) {
    const std::size_t words = other.runs() ? 2 + kRunWords * runRoom(other.cells_.get())
                                           : 2 + 3 * static_cast<std::size_t>(other.columns());
    cells_ = std::make_unique<std::uint16_t[]>(words);
    std::copy_n(other.cells_.get(), words, cells_.get());
  }
  if (other.spills_)
    spills_ = std::make_unique<std::vector<std::pair<std::uint32_t, int>>>(*other.spills_);
  return *this;
}

MergeStateOption RowMerges::option(int col, int kind) const noexcept {
  const std::uint16_t w = cell(col)[kind];
  MergeStateOption o = decode(w, kSpanShift, kPresent, kStart, kEnd);
  if (o.Span == kSpilled) {
    const auto key = static_cast<std::uint32_t>(3 * col + kind);
    for (const auto& [k, span] : *spills_) {
      if (k == key) o.Span = span;
    }
  }
  return o;
}

MergeState RowMerges::Get(int col) const noexcept {
  if (runs()) {
    const std::uint16_t* cells = cells_.get();
    for (std::size_t k = 0; k < runCount(cells); ++k) {
      const Run r = loadRun(cells, k);
      if (col >= 0 && static_cast<std::uint32_t>(col) >= r.first &&
          static_cast<std::uint32_t>(col) < r.end()) {
        return {decode(r.words[0], kSpanShift, kPresent, kStart, kEnd),
                decode(r.words[1], kSpanShift, kPresent, kStart, kEnd),
                decode(r.words[2], kSpanShift, kPresent, kStart, kEnd)};
      }
    }
    return {};
  }
  if (col < 0 || col >= columns()) return {};
  return {option(col, 0), option(col, 1), option(col, 2)};
}

void RowMerges::setOption(int col, int kind, const MergeStateOption& o, bool set) {
  const auto key = static_cast<std::uint32_t>(3 * col + kind);
  if (spills_) std::erase_if(*spills_, [&](const auto& e) { return e.first == key; });
  int span = o.Span;
  if (span < 0 || span >= kSpilled) {
    if (!spills_) spills_ = std::make_unique<std::vector<std::pair<std::uint32_t, int>>>();
    spills_->emplace_back(key, span);
    span = kSpilled;
  }
  cell(col)[kind] =
      static_cast<std::uint16_t>(span << kSpanShift | (o.Present ? kPresent : 0) |
                                 (o.Start ? kStart : 0) | (o.End ? kEnd : 0) | (set ? kSet : 0));
}

// Every cell of the runs written out, for columns 0 … want-1 at least.
void RowMerges::toCells(int want) {
  std::vector<Run> held;
  if (runs()) {
    for (std::size_t k = 0; k < runCount(cells_.get()); ++k)
      held.push_back(loadRun(cells_.get(), k));
  }
  const int have = held.empty() ? 0 : static_cast<int>(held.back().end());
  const auto n = static_cast<unsigned>(std::max(want, have));
  cells_ = std::make_unique<std::uint16_t[]>(2 + 3 * static_cast<std::size_t>(n));
  cells_[0] = static_cast<std::uint16_t>(n & 0xFFFFu);
  cells_[1] = static_cast<std::uint16_t>(n >> 16);
  for (const Run& r : held) {
    for (std::uint32_t c = r.first; c < r.end(); ++c)
      std::copy(r.words.begin(), r.words.end(), cell(static_cast<int>(c)));
  }
}

// Sets col among the runs; false when the row has too many runs for them
// (or a span too long for a word), and is to hold every cell.
bool RowMerges::setInRuns(int col, const MergeState& state) {
  Words words{};
  const MergeStateOption* kinds[] = {&state.Vertical, &state.Horizontal, &state.Hierarchical};
  for (int kind = 0; kind < 3; ++kind) {
    const MergeStateOption& o = *kinds[kind];
    if (o.Span < 0 || o.Span >= kSpilled) return false;
    words[static_cast<std::size_t>(kind)] = static_cast<std::uint16_t>(
        o.Span << kSpanShift | (o.Present ? kPresent : 0) | (o.Start ? kStart : 0) |
        (o.End ? kEnd : 0) | (kind == 0 ? kSet : 0));
  }
  const auto c = static_cast<std::uint32_t>(col);
  const Run cellRun{c, 1, words};
  std::array<Run, kMaxRuns + 3> out;  // a step adds three at most
  std::size_t n = 0;
  // Appends r, joined to the run before when it goes on with the same words.
  auto put = [&](const Run& r) {
    if (n > 0 && out[n - 1].end() == r.first && out[n - 1].words == r.words) {
      out[n - 1].count += r.count;
    } else {
      out[n++] = r;
    }
  };
  const std::size_t had = cells_ ? runCount(cells_.get()) : 0;
  bool placed = false;
  for (std::size_t k = 0; k < had; ++k) {
    const Run r = loadRun(cells_.get(), k);
    if (r.first <= c && c < r.end()) {
      if (r.words == words) return true;
      if (c > r.first) put({r.first, c - r.first, r.words});
      put(cellRun);
      if (c + 1 < r.end()) put({c + 1, r.end() - c - 1, r.words});
      placed = true;
    } else {
      if (!placed && c < r.first) {
        put(cellRun);
        placed = true;
      }
      put(r);
    }
    if (n > kMaxRuns) return false;
  }
  if (!placed) put(cellRun);
  if (n > kMaxRuns) return false;
  if (!cells_ || runRoom(cells_.get()) < n) {
    const std::size_t room = std::min<std::size_t>(kMaxRuns, std::bit_ceil(n));
    cells_ = std::make_unique<std::uint16_t[]>(2 + kRunWords * room);
    cells_[1] = static_cast<std::uint16_t>(kRuns | room);
  }
  cells_[0] = static_cast<std::uint16_t>(n);
  for (std::size_t k = 0; k < n; ++k) storeRun(cells_.get(), k, out[k]);
  return true;
}

void RowMerges::Reserve(int want) {
  if (!cells_ || runs()) return;  // runs take no room per column
  const int have = columns();
  if (want <= have) return;
  auto grown = std::make_unique<std::uint16_t[]>(2 + 3 * static_cast<std::size_t>(want));
  std::copy_n(cells_.get() + 2, 3 * static_cast<std::size_t>(have), grown.get() + 2);
  grown[0] = static_cast<std::uint16_t>(static_cast<unsigned>(want) & 0xFFFFu);
  grown[1] = static_cast<std::uint16_t>(static_cast<unsigned>(want) >> 16);
  cells_ = std::move(grown);
}

void RowMerges::Set(int col, const MergeState& state) {
  if (!cells_ || runs()) {
    if (setInRuns(col, state)) return;
    toCells(col + 1);
  }
  if (col >= columns()) Reserve(std::max(col + 1, columns() * 2));
  setOption(col, 0, state.Vertical, true);
  setOption(col, 1, state.Horizontal, false);
  setOption(col, 2, state.Hierarchical, false);
}

MergeMap RowMerges::Map() const {
  MergeMap map;
  if (runs()) {
    for (std::size_t k = 0; k < runCount(cells_.get()); ++k) {
      const Run r = loadRun(cells_.get(), k);
      const MergeState state{decode(r.words[0], kSpanShift, kPresent, kStart, kEnd),
                             decode(r.words[1], kSpanShift, kPresent, kStart, kEnd),
                             decode(r.words[2], kSpanShift, kPresent, kStart, kEnd)};
      for (std::uint32_t c = r.first; c < r.end(); ++c) map.Set(static_cast<int>(c), state);
    }
    return map;
  }
  for (int col = 0; col < columns(); ++col) {
    if ((cell(col)[0] & kSet) != 0) map.Set(col, Get(col));
  }
  return map;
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
