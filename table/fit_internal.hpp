#pragma once
// The fit's search: the column widths that lay a too-wide table out in a
// given width as a person would, judged on a sample of its cells.
//
// An assignment gives every column a width between its floor and its natural
// width, the widths adding up to the room. Assignments are compared in order:
//   1. no word of a sample cell broken with the break mark where any
//      assignment avoids it (a header or footer is wrapped like a body cell,
//      so this is also "no header cut"); a word too wide for its column even
//      with every other column at its floor is broken in every assignment
//      and does not count here;
//   2. the fewest drawn lines: every group (the header, one body row, the
//      footer) is as tall as its tallest column of cells, each cell counted
//      by the engine's own wrap at its room (the balanced wrap's line count
//      is not monotonic in the width, so it is counted, never assumed);
//      where no assignment keeps every word whole, the lines decide (the
//      fewest broken cells would keep the words of some columns whole by
//      starving the others);
//   3. the most even share: the least sum of each column's squared shortfall
//      relative to the width its own texts ask (a merged label's not
//      counted), so equal columns get widths within one cell and a short
//      column keeps its width unless narrowing it saves a line;
//   4. the fewest cells with a broken word.
// The search is exact (every assignment is counted) when the assignments
// times the sample's cells are at most `exactBudget`; otherwise it narrows
// from the natural widths (down to the floors that break the fewest words,
// and down to the plain floors; by steps of one cell, and of up to 16), each
// step taking cells from the column whose loss costs the least per cell;
// each of the four is then improved by moving cells between pairs of columns
// (and from one column to two, or from two to one) while that improves the
// order above, and the best kept: a local optimum. Against the exhaustive
// count over random tables of up to 4 columns and 6 rows it draws the
// fewest lines in 99% of them, and at most one line more.
//
//   FitProblem p{.columns = {{3, 10}, {3, 10}}, .room = 12, ...};
//   solveFit(p).widths == {6, 6}

#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace valquin::table {

// One sample cell: where it is drawn and how much of its block is padding.
struct FitCell {
  int group = 0;  // the drawn row it belongs to: the header, one body row, the footer
  int first = 0;  // its column
  int span = 1;   // the columns its merged block covers
  int pad = 0;    // its padding, in cells
  int word = 0;   // its widest piece the wrap cannot cut: narrower rooms break it
};

// A column's bounds: a fixed or hidden column has least == natural.
struct FitBounds {
  int least = 0;    // its floor: its padding and one or two characters
  int natural = 0;  // its width without the fit
  int own = 0;      // what its own texts ask, without a merged label (0: natural)
};

struct FitScore {
  bool broken = false;     // a sample cell has a broken word some assignment keeps whole
  std::int64_t lines = 0;  // the sample's drawn lines
  double spread = 0;       // the share's unevenness
  std::int64_t cut = 0;    // sample cells with a broken word
  auto operator<=>(const FitScore&) const = default;
};

struct FitProblem {
  std::vector<FitBounds> columns;
  int room = 0;       // what the widths add up to
  int separator = 0;  // the glyph between two shown columns of a merged block
  std::vector<FitCell> cells;
  // The cell's lines at a room of content (its block's width less its
  // padding), by the engine's wrap; asked at most once per cell and room.
  std::function<int(std::size_t cell, int room)> count;
  // Assignments times sample cells counted whole at most; 0: search only.
  std::int64_t exactBudget = 400000;
};

struct FitAnswer {
  std::vector<int> widths;  // one per column
  bool belowFloor = false;  // the floors alone are wider than the room: widths are the floors
  bool exact = false;       // every assignment was counted
  FitScore score;           // the sample's score at widths
};

// Moves of up to this many cells between two columns are tried.
inline constexpr int kMoveCells = 8;

FitAnswer solveFit(const FitProblem& problem);

// The score of one assignment (the oracle of the tests, and the search's).
FitScore scoreFit(const FitProblem& problem, const std::vector<int>& widths);

}  // namespace valquin::table
