#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "table/wrap/hard_break_internal.hpp"
#include "table/wrap/visible_internal.hpp"
#include "width/cluster.hpp"
#include "width/utf8_internal.hpp"
#include "width/width.hpp"

namespace valquin::table {
namespace {

int widthInForce(std::string_view text) { return width::Width(text); }

// What a unit measured alone (measure's answer) counts inside a longer text:
// a lone control byte is one cell only as a whole text, none within one.
int widthWithin(std::string_view unit, int alone) {
  const bool control = unit.size() == 1 && unit[0] != '\t' && width::IsControlByte(unit[0]);
  return control ? 0 : alone;
}

// The width of what is left of a line: what its characters take inside the
// line less what the pieces cut off took, or for a single byte left, its own.
class Remainder {
 public:
  Remainder(std::string_view line, BreakMeasure measure)
      : line_(line), measure_(measure), total_(widthWithin(line, measure(line))) {}
  int from(std::size_t at) const {
    return line_.size() - at == 1 ? measure_(line_.substr(at)) : total_ - taken_;
  }
  void take(int cells) { taken_ += cells; }

 private:
  std::string_view line_;
  BreakMeasure measure_;
  int total_;
  int taken_ = 0;
};

void emitPiece(std::string_view piece, std::vector<std::string>& out) {
  std::string marked;
  marked.reserve(piece.size() + kBreakMark.size());
  marked.append(piece).append(kBreakMark);
  out.push_back(std::move(marked));
}

// Character by character, as the CodePoints mode counts: a piece is the
// characters whose widths, each measured alone, fit the budget beside the
// mark; the first always goes, and when nothing before the one that does
// not fit took room, it goes alone.
std::size_t breakCodePoints(std::string_view line, int w, std::vector<std::string>& out,
                            BreakMeasure measure) {
  std::optional<VisibleText> escapes;
  if (line.find('\x1b') != std::string_view::npos) escapes.emplace(line);
  const std::string_view visible = escapes ? escapes->visible() : line;
  const int budget = std::max(w - measure(kBreakMark), 0);
  Remainder remainder(line, measure);
  std::size_t from = 0;  // where the rest starts in line ...
  std::size_t at = 0;    // ... and in the visible text
  // The character at lookahead and its width alone, when measured already.
  std::size_t lookahead = std::string_view::npos;
  int lookaheadCells = 0;
  // Up to here the characters from at on take no room and the one here does
  // not fit the budget: each piece is then a single character.
  std::size_t loneUntil = 0;
  std::size_t marked = 0;
  while (remainder.from(from) > w && at < visible.size()) {
    const auto cellsAt = [&](std::size_t i, std::size_t len) {
      if (i != lookahead) {
        lookahead = i;
        lookaheadCells = measure(visible.substr(i, len));
      }
      return lookaheadCells;
    };
    std::size_t next = at;
    int sum = 0;
    if (budget < 1 || at < loneUntil) {
      const std::size_t len = width::DecodeUtf8(visible, at).size;
      remainder.take(widthWithin(visible.substr(at, len), cellsAt(at, len)));
      next = at + len;
    } else {
      while (next < visible.size()) {
        const std::size_t len = width::DecodeUtf8(visible, next).size;
        const int cells = cellsAt(next, len);
        if (sum + cells > budget) {
          if (sum == 0) {
            loneUntil = next;
            const std::size_t first = width::DecodeUtf8(visible, at).size;
            remainder.take(widthWithin(visible.substr(at, first), cellsAt(at, first)));
            next = at + first;
          }
          break;
        }
        sum += cells;
        remainder.take(widthWithin(visible.substr(next, len), cells));
        next += len;
      }
    }
    const std::size_t cut = escapes ? escapes->cut(next) : next;
    emitPiece(line.substr(from, cut - from), out);
    ++marked;
    from = cut;
    at = next;
  }
  if (remainder.from(from) > 0) out.emplace_back(line.substr(from));
  return marked;
}

// Cluster by cluster, as the cluster modes count: whole grapheme clusters
// and escape sequences (GraphemeWalk), the sequences going with the piece
// they follow.
std::size_t breakClusters(std::string_view line, int w, std::vector<std::string>& out,
                          BreakMeasure measure) {
  const int budget = std::max(w - measure(kBreakMark), 0);
  Remainder remainder(line, measure);
  GraphemeWalk walk(line);
  GraphemeWalk::Step step;
  bool pending = walk.Next(step);  // step holds the first piece not yet taken
  int stepCells = pending ? measure(step.text) : 0;
  const auto advance = [&] {
    pending = walk.Next(step);
    if (pending) stepCells = measure(step.text);
  };
  std::size_t at = 0;
  std::size_t marked = 0;
  while (remainder.from(at) > w) {
    std::size_t end = at;
    int sum = 0;
    for (; pending; advance()) {
      if (sum > 0 && sum + stepCells > budget) break;
      sum += stepCells;
      end += step.text.size();
      remainder.take(widthWithin(step.text, stepCells));
      // The first cluster that takes room is taken even when it alone is
      // too wide, so that every piece moves on.
      if (sum > budget) {
        advance();
        break;
      }
    }
    if (end == at) break;
    emitPiece(line.substr(at, end - at), out);
    ++marked;
    at = end;
  }
  if (remainder.from(at) > 0) out.emplace_back(line.substr(at));
  return marked;
}

}  // namespace

std::size_t hardBreakLine(std::string_view line, int width, std::vector<std::string>& out,
                          BreakMeasure measure) {
  if (measure == nullptr) measure = widthInForce;
  if (width::CurrentClusterMode() != width::ClusterMode::CodePoints)
    return breakClusters(line, width, out, measure);
  return breakCodePoints(line, width, out, measure);
}

}  // namespace valquin::table
