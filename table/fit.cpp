// The fit's search (fit_internal.hpp): scores assignments of column widths
// on a sample of cells, exactly when they are few, else by narrowing from
// the natural widths and improving by moves between pairs of columns.

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <numeric>
#include <utility>
#include <vector>

#include "table/fit_internal.hpp"

namespace valquin::table {
namespace {

// The widest step the narrowing tries on one column: enough to reach past a
// header's last word or a number's width in one step, few enough to keep
// every step cheap.
constexpr int kLongestStep = 16;

// Bounds on the improving moves: a local optimum is reached long before
// either in every table tried; they only bound a pathological sample.
constexpr int kMoveRounds = 64;

class Scorer {
 public:
  explicit Scorer(const FitProblem& p) : p_(p), memo_(p.cells.size()), keepable_(p.cells.size()) {
    // The widest a column can be: the room less every other column's floor.
    int least = 0;
    for (const FitBounds& b : p.columns) least += b.least;
    std::vector<int> widest;
    widest.reserve(p.columns.size());
    for (const FitBounds& b : p.columns)
      widest.push_back(std::min(b.natural, p.room - least + b.least));
    for (std::size_t k = 0; k < p.cells.size(); ++k) {
      const FitCell& c = p.cells[k];
      keepable_[k] = c.word <= roomOf(c, widest);
    }
    int groups = 0;
    for (const FitCell& c : p.cells) groups = std::max(groups, c.group + 1);
    stacks_.resize(static_cast<std::size_t>(groups));
    for (std::size_t k = 0; k < p.cells.size(); ++k) {
      auto& stacks = stacks_[static_cast<std::size_t>(p.cells[k].group)];
      const int first = p.cells[k].first;
      auto at = std::find_if(stacks.begin(), stacks.end(), [&](const std::vector<std::size_t>& s) {
        return p.cells[s.front()].first == first;
      });
      if (at == stacks.end()) {
        stacks.push_back({k});
      } else {
        at->push_back(k);
      }
    }
  }

  FitScore score(const std::vector<int>& widths) {
    FitScore s;
    for (const auto& stacks : stacks_) {
      std::int64_t tallest = 0;
      for (const auto& stack : stacks) {
        std::int64_t height = 0;
        for (const std::size_t k : stack) {
          const FitCell& c = p_.cells[k];
          const int room = roomOf(c, widths);
          height += countAt(k, room);
          if (room < c.word) {
            ++s.cut;
            s.broken = s.broken || keepable_[k];
          }
        }
        tallest = std::max(tallest, height);
      }
      s.lines += tallest;
    }
    for (std::size_t j = 0; j < widths.size(); ++j) {
      const FitBounds& b = p_.columns[j];
      const double own = b.own > 0 ? std::min(b.own, b.natural) : b.natural;
      if (own <= 0 || widths[j] >= own) continue;
      const double shortfall = (own - widths[j]) / own;
      s.spread += shortfall * shortfall;
    }
    return s;
  }

 private:
  // The room of a cell's content: its block's shown columns, the separators
  // between them, less its padding.
  int roomOf(const FitCell& c, const std::vector<int>& widths) const {
    int block = 0, shown = 0;
    const int end = std::min(c.first + std::max(c.span, 1), static_cast<int>(widths.size()));
    for (int k = c.first; k < end; ++k) {
      const int w = widths[static_cast<std::size_t>(k)];
      if (w <= 0) continue;
      block += w + (shown > 0 ? p_.separator : 0);
      ++shown;
    }
    return std::max(block - c.pad, 0);
  }

  int countAt(std::size_t cell, int room) {
    auto& known = memo_[cell];
    const auto at = static_cast<std::size_t>(room);
    if (known.size() <= at) known.resize(at + 1, -1);
    if (known[at] < 0) known[at] = std::max(p_.count(cell, room), 0);
    return known[at];
  }

  const FitProblem& p_;
  // Per cell, its lines by room (-1: not counted yet).
  std::vector<std::vector<std::int32_t>> memo_;
  std::vector<bool> keepable_;  // per cell: some assignment keeps its words whole
  // Per group, its cells by column: a column's cells flow down together.
  std::vector<std::vector<std::vector<std::size_t>>> stacks_;
};

// The number of assignments (capped at cap + 1): widths within the bounds
// adding up to room.
std::int64_t assignments(const std::vector<FitBounds>& cols, int room, std::int64_t cap) {
  // ways[r]: assignments of the columns so far whose widths add up to r.
  std::vector<std::int64_t> ways(static_cast<std::size_t>(room) + 1, 0);
  ways[0] = 1;
  for (const FitBounds& b : cols) {
    std::vector<std::int64_t> next(ways.size(), 0);
    for (int r = 0; r <= room; ++r) {
      if (ways[static_cast<std::size_t>(r)] == 0) continue;
      for (int w = b.least; w <= b.natural && r + w <= room; ++w) {
        auto& n = next[static_cast<std::size_t>(r) + static_cast<std::size_t>(w)];
        n = std::min(n + ways[static_cast<std::size_t>(r)], cap + 1);
      }
    }
    ways = std::move(next);
  }
  return ways[static_cast<std::size_t>(room)];
}

struct Exhaustive {
  const std::vector<FitBounds>& cols;
  Scorer& scorer;
  std::vector<int> suffixLeast, suffixNatural;  // of the columns from j on
  std::vector<int> widths;
  std::vector<int> best;
  FitScore bestScore;
  bool found = false;

  void walk(std::size_t j, int left) {
    if (j == cols.size()) {
      if (left != 0) return;
      const FitScore s = scorer.score(widths);
      if (!found || s < bestScore) {
        found = true;
        bestScore = s;
        best = widths;
      }
      return;
    }
    const int restLeast = suffixLeast[j + 1], restNatural = suffixNatural[j + 1];
    const int lo = std::max(cols[j].least, left - restNatural);
    const int hi = std::min(cols[j].natural, left - restLeast);
    for (int w = hi; w >= lo; --w) {
      widths[j] = w;
      walk(j + 1, left - w);
    }
  }
};

// Is step a (da cells) cheaper than step b (db cells)? Breaking no word
// first, then the fewer lines added per cell taken, then the lower spread.
bool cheaper(const FitScore& now, const FitScore& a, int da, const FitScore& b, int db) {
  if (a.broken != b.broken) return !a.broken;
  const std::int64_t al = (a.lines - now.lines) * db, bl = (b.lines - now.lines) * da;
  if (al != bl) return al < bl;
  if (a.spread != b.spread) return a.spread < b.spread;
  return a.cut * db < b.cut * da;
}

// Narrows from the natural widths to the room, a step at a time, each step
// the one that costs the least per cell taken.
std::vector<int> narrow(const std::vector<FitBounds>& cols, int room, Scorer& scorer,
                        int longestStep) {
  std::vector<int> w(cols.size());
  int total = 0;
  for (std::size_t j = 0; j < cols.size(); ++j) total += w[j] = cols[j].natural;
  FitScore now = scorer.score(w);
  while (total > room) {
    const int excess = total - room;
    std::size_t pick = cols.size();
    int step = 0;
    FitScore picked;
    for (std::size_t j = 0; j < cols.size(); ++j) {
      const int most = std::min({excess, w[j] - cols[j].least, longestStep});
      for (int d = 1; d <= most; ++d) {
        w[j] -= d;
        const FitScore s = scorer.score(w);
        w[j] += d;
        if (pick == cols.size() || cheaper(now, s, d, picked, step)) {
          pick = j;
          step = d;
          picked = s;
        }
      }
    }
    w[pick] -= step;
    total -= step;
    now = picked;
  }
  return w;
}

// Moves cells between pairs of columns while that improves the score.
FitScore improve(const std::vector<FitBounds>& cols, std::vector<int>& w, Scorer& scorer) {
  FitScore now = scorer.score(w);
  for (int round = 0; round < kMoveRounds; ++round) {
    bool moved = false;
    for (std::size_t from = 0; from < cols.size(); ++from) {
      for (std::size_t to = 0; to < cols.size(); ++to) {
        if (from == to) continue;
        for (int d = 1; d <= kMoveCells; ++d) {
          if (w[from] - d < cols[from].least || w[to] + d > cols[to].natural) break;
          w[from] -= d;
          w[to] += d;
          const FitScore s = scorer.score(w);
          if (s < now) {
            now = s;
            moved = true;
            break;
          }
          w[from] += d;
          w[to] -= d;
        }
      }
    }
    // Three columns at once: one gives a cell to, or takes one from, each of
    // two others, which no move between two finds when the two must widen
    // together to save a line.
    for (std::size_t a = 0; a < cols.size() && !moved; ++a) {
      for (std::size_t b = 0; b < cols.size() && !moved; ++b) {
        for (std::size_t c = b + 1; c < cols.size() && !moved; ++c) {
          if (a == b || a == c) continue;
          for (const int sign : {1, -1}) {
            const auto give = [&](int k) {
              w[a] -= 2 * k;
              w[b] += k;
              w[c] += k;
            };
            give(sign);
            const bool inside = w[a] >= cols[a].least && w[a] <= cols[a].natural &&
                                w[b] >= cols[b].least && w[b] <= cols[b].natural &&
                                w[c] >= cols[c].least && w[c] <= cols[c].natural;
            const FitScore s = inside ? scorer.score(w) : now;
            if (inside && s < now) {
              now = s;
              moved = true;
              break;
            }
            give(-sign);
          }
        }
      }
    }
    if (!moved) break;
  }
  return now;
}

// The floors that break the fewest words of the columns' own cells (a word
// that fits a room fits every wider one, so a column's broken cells only drop
// as it widens): per column the widths where that count drops, chosen over
// the columns by a knapsack of the room, the fewest broken cells first, then
// the least room.
std::vector<int> wordFloors(const FitProblem& p) {
  const std::size_t n = p.columns.size();
  // Per column, the widths that keep each of its cells whole.
  std::vector<std::vector<int>> needs(n);
  for (const FitCell& c : p.cells) {
    if (c.span > 1 || c.first < 0 || static_cast<std::size_t>(c.first) >= n) continue;
    needs[static_cast<std::size_t>(c.first)].push_back(c.word + c.pad);
  }
  const auto room = static_cast<std::size_t>(p.room);
  constexpr std::int64_t kNone = INT64_MAX;
  // broken[r]: the fewest broken cells of the columns so far with floors
  // adding up to r; pick[j][r]: column j's floor there.
  std::vector<std::int64_t> broken(room + 1, kNone);
  broken[0] = 0;
  std::vector<std::vector<int>> pick(n, std::vector<int>(room + 1, -1));
  for (std::size_t j = 0; j < n; ++j) {
    std::vector<int>& need = needs[j];
    std::sort(need.begin(), need.end());
    const FitBounds& b = p.columns[j];
    std::vector<int> widths = {b.least};
    for (const int w : need) {
      if (w > b.least && w <= b.natural && w != widths.back()) widths.push_back(w);
    }
    std::vector<std::int64_t> next(room + 1, kNone);
    for (const int w : widths) {
      const auto lost =
          static_cast<std::int64_t>(need.end() - std::upper_bound(need.begin(), need.end(), w));
      for (std::size_t r = 0; r + static_cast<std::size_t>(w) <= room; ++r) {
        if (broken[r] == kNone) continue;
        const std::size_t to = r + static_cast<std::size_t>(w);
        if (broken[r] + lost < next[to]) {
          next[to] = broken[r] + lost;
          pick[j][to] = w;
        }
      }
    }
    broken = std::move(next);
  }
  std::size_t best = 0;
  for (std::size_t r = 0; r <= room; ++r) {
    if (broken[r] != kNone && (broken[best] == kNone || broken[r] < broken[best])) best = r;
  }
  std::vector<int> floors(n);
  for (std::size_t j = n; j-- > 0;) {
    floors[j] = pick[j][best];
    best -= static_cast<std::size_t>(floors[j]);
  }
  return floors;
}

}  // namespace

FitScore scoreFit(const FitProblem& problem, const std::vector<int>& widths) {
  Scorer scorer(problem);
  return scorer.score(widths);
}

FitAnswer solveFit(const FitProblem& p) {
  const std::vector<FitBounds>& cols = p.columns;
  Scorer scorer(p);
  FitAnswer answer;
  int least = 0, natural = 0;
  for (const FitBounds& b : cols) {
    least += b.least;
    natural += b.natural;
  }
  if (least > p.room || natural <= p.room) {
    answer.belowFloor = least > p.room;
    for (const FitBounds& b : cols)
      answer.widths.push_back(answer.belowFloor ? b.least : b.natural);
    answer.exact = true;
    answer.score = scorer.score(answer.widths);
    return answer;
  }
  // Each assignment counted costs a look at every sample cell.
  const std::int64_t most =
      p.exactBudget / std::max<std::int64_t>(static_cast<std::int64_t>(p.cells.size()), 1);
  if (most > 0 && assignments(cols, p.room, most) <= most) {
    Exhaustive all{cols, scorer, {}, {}, std::vector<int>(cols.size()), {}, {}, false};
    all.suffixLeast.assign(cols.size() + 1, 0);
    all.suffixNatural.assign(cols.size() + 1, 0);
    for (std::size_t j = cols.size(); j-- > 0;) {
      all.suffixLeast[j] = all.suffixLeast[j + 1] + cols[j].least;
      all.suffixNatural[j] = all.suffixNatural[j + 1] + cols[j].natural;
    }
    all.walk(0, p.room);
    answer.widths = std::move(all.best);
    answer.score = all.bestScore;
    answer.exact = true;
    return answer;
  }
  // From the floors that break the fewest words and from the plain floors
  // (the first can force a costly choice of which word to keep whole when
  // some must break), by steps of one cell (which share a loss that several
  // columns must take alike) and by longer ones (which see past a loss that
  // only pays later, such as a header's second line); the best of the four.
  std::vector<FitBounds> kept = cols;
  const std::vector<int> floors = wordFloors(p);
  for (std::size_t j = 0; j < cols.size(); ++j) kept[j].least = floors[j];
  bool found = false;
  for (const std::vector<FitBounds>* start : {&std::as_const(kept), &cols}) {
    for (const int step : {1, kLongestStep}) {
      std::vector<int> w = narrow(*start, p.room, scorer, step);
      const FitScore s = improve(cols, w, scorer);
      if (!found || s < answer.score) {
        answer.widths = std::move(w);
        answer.score = s;
        found = true;
      }
    }
  }
  return answer;
}

}  // namespace valquin::table
