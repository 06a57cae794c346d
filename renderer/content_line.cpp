// Content lines: a header, body or footer line, its cells padded and
// aligned into their columns (writeCell) between column glyphs, from a
// Formatting (Row, Header, Footer) or from a plain line (PlainLine) by the
// same loop.

#include <algorithm>
#include <span>
#include <string>
#include <string_view>

#include "renderer/blueprint.hpp"
#include "renderer/blueprint_internal.hpp"
#include "width/width.hpp"

namespace valquin::renderer {
namespace {

using table::CellContext;
using table::Formatting;
using table::Position;

// Walks a sorted map in ascending key order, as a line walks its columns.
template <class Map>
class Cursor {
 public:
  explicit Cursor(const Map& map) : it_(map.begin()), end_(map.end()) {}
  // The value at key, or nullptr; keys must come in strictly ascending
  // order, and the next is mostly the next entry.
  const typename Map::value_type::second_type* at(int key) {
    if (it_ != end_ && it_->first == key) return &(it_++)->second;  // the usual: the next one
    while (it_ != end_ && it_->first < key) ++it_;
    if (it_ == end_ || it_->first != key) return nullptr;
    return &(it_++)->second;
  }

 private:
  typename Map::const_iterator it_, end_;
};

// Case-insensitive (ASCII) search for "total".
bool mentionsTotal(std::string_view text) {
  constexpr std::string_view kWord = "total";
  if (text.size() < kWord.size()) return false;
  for (std::size_t i = 0; i + kWord.size() <= text.size(); ++i) {
    std::size_t k = 0;
    while (k < kWord.size()) {
      char ch = text[i + k];
      if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
      if (ch != kWord[k]) break;
      ++k;
    }
    if (k == kWord.size()) return true;
  }
  return false;
}

// The number of columns of a line: the largest key of its widths plus one.
int columnCount(const table::WidthMap& widths) {
  if (widths.Empty()) return 0;
  return std::max(0, std::prev(widths.end())->first + 1);
}

CellAlign sectionDefault(Position p) {
  switch (p) {
    case Position::Header:
      return CellAlign::Center;
    case Position::Footer:
      return CellAlign::Right;
    case Position::Row:
      break;
  }
  return CellAlign::Left;
}

const table::Padding kNoPadding;

// A content line's cells as drawContent reads them, from a Formatting: a
// column may have no cell, and cells may be merged.
class FormattedCells {
 public:
  static constexpr bool kMerged = true;
  struct Cell {
    const CellContext* c;
    bool present() const { return c != nullptr; }
    const table::MergeState& merge() const { return c->Merge; }
    CellAlign align() const { return resolveAlign(c->Align); }
    const table::Padding& padding() const { return c->Padding; }
    std::string_view text() const { return c->Data; }
    int textWidth() const { return -1; }
  };

  explicit FormattedCells(const Formatting& fm) : fm_(fm), cells_(fm.Row.Current) {}
  Cell at(int i) { return {cells_.at(i)}; }
  // The body width of column k, for a horizontal block's span.
  int normalizedWidth(int k) const { return fm_.NormalizedWidths.Get(k); }
  // The text of the cell of column k, for the "total" rule.
  // The text of column k, empty when the line has no cell there (a view into
  // the line's own cell, never into a copy).
  std::string_view textOf(int k) const {
    const table::CellContext* cell = fm_.Row.Current.Find(k);
    return cell != nullptr ? std::string_view(cell->Data) : std::string_view();
  }

 private:
  const Formatting& fm_;
  Cursor<table::CellMap> cells_;
};

// The same from a plain line: every column has a cell, none merged, its
// style from its section's maps, looked up only for the columns drawn.
class PlainCells {
 public:
  static constexpr bool kMerged = false;
  struct Cell {
    PlainCells* line;
    int i;
    std::string_view cellText;  // empty past the given cells
    int cellWidth;              // cellText's width, 0 for an empty one
    static bool present() { return true; }
    CellAlign align() const {
      const table::Align* set = line->aligns_.at(i);
      return set != nullptr ? resolveAlign(*set) : CellAlign::Unset;
    }
    const table::Padding& padding() const {
      const table::Padding* pad = line->paddings_.at(i);
      return pad != nullptr ? *pad : kNoPadding;
    }
    std::string_view text() const { return cellText; }
    int textWidth() const { return cellWidth; }
  };

  PlainCells(std::span<const table::PlainCell> cells,
             const table::Mapper<int, table::Align>& aligns,
             const table::Mapper<int, table::Padding>& paddings)
      : cells_(cells), aligns_(aligns), paddings_(paddings) {}
  Cell at(int i) {
    const auto k = static_cast<std::size_t>(i);
    if (k >= cells_.size()) return {this, i, {}, 0};
    const table::PlainCell& c = cells_[k];
    return {this, i, c.text, c.text.empty() ? 0 : c.width};
  }

 private:
  std::span<const table::PlainCell> cells_;
  Cursor<table::Mapper<int, table::Align>> aligns_;
  Cursor<table::Mapper<int, table::Padding>> paddings_;
};

// What a content line is drawn with besides its cells.
struct LineLook {
  std::string_view column;  // the column glyph, styled
  bool left, right, between;
  table::Logger& logger;
};

LineLook lookOf(const table::Rendition& settings, std::string_view column, table::Logger& logger) {
  return {.column = column,
          .left = settings.Borders.Left.Enabled(),
          .right = settings.Borders.Right.Enabled(),
          .between = settings.Settings.Separators.BetweenColumns.Enabled(),
          .logger = logger};
}

// Appends the column glyph to out; the usual one is a byte, appended as such.
[[gnu::always_inline]] inline void separate(std::string& out, std::string_view column) {
  if (column.size() == 1) {
    out.push_back(column[0]);
  } else {
    out += column;
  }
}

// Appends one content line, "\n" included, to out.
template <class Cells>
[[gnu::always_inline]] inline void drawContent(std::string& out, const LineLook& look, Cells cells,
                                               const table::WidthMap& widthMap, Position position) {
  const bool between = look.between;
  const int n = columnCount(widthMap);
  int sw = -1;  // measured only when a span needs it

  if (look.left) separate(out, look.column);
  bool drawnAny = false;
  Cursor widths(widthMap);
  for (int i = 0; i < n;) {
    const int* wp = widths.at(i);
    const int w = wp != nullptr ? *wp : 0;
    const typename Cells::Cell c = cells.at(i);
    bool starts = false;
    bool continues = false;
    int span = 1;
    int cellWidth = w;
    if constexpr (Cells::kMerged) {
      if (c.present()) {
        const table::MergeStateOption& h = c.merge().Horizontal;
        starts = h.Present && h.Start;
        continues = h.Present && !h.Start;
      }
    }
    if (w <= 0 && !starts) {  // hidden: no cell, no separator
      ++i;
      continue;
    }
    if constexpr (Cells::kMerged) {
      if (starts) {
        span = std::max(1, c.merge().Horizontal.Span);
        if (position == Position::Row) {
          // The block covers its visible columns and the separators between
          // them; hidden ones (width 0) are drawn nowhere else either.
          if (sw < 0) sw = between ? width::Width(look.column) : 0;
          cellWidth = 0;
          int shown = 0;
          for (int k = i; k < i + span && k < n; ++k) {
            const int nw = std::max(0, cells.normalizedWidth(k));
            if (nw == 0) continue;
            cellWidth += nw + (shown > 0 ? sw : 0);
            ++shown;
          }
        }
      }
      cellWidth = std::max(0, cellWidth);
      if (starts && cellWidth == 0 && w <= 0) {  // a block over hidden columns only
        ++i;
        continue;
      }
    }
    if (between && drawnAny && !continues) separate(out, look.column);

    if (!c.present()) {
      out.append(static_cast<std::size_t>(cellWidth), ' ');
    } else if (continues) {
      ++i;  // drawn by the cell that starts its block
      continue;
    } else {
      CellAlign align = c.align();
      std::string_view text = c.text();
      if constexpr (Cells::kMerged) {
        // A block merged after a cell reading "total" holds the sum of the
        // columns it spans: right-aligned like the figures it sums.
        if (align == CellAlign::None && starts &&
            (position == Position::Footer || (i > 0 && mentionsTotal(cells.textOf(i - 1)))))
          align = CellAlign::Right;
        const table::MergeState& m = c.merge();
        if ((m.Vertical.Present && !m.Vertical.Start) ||
            (m.Hierarchical.Present && !m.Hierarchical.Start))
          text = {};
      }
      if (align == CellAlign::Unset) {
        align = sectionDefault(position);
        if (look.logger.Enabled())
          look.logger.Debug("column " + std::to_string(i) + ": no alignment, using " +
                            std::string(alignName(align)));
      }
      writeCell(out, text, c.textWidth(), cellShape(cellWidth, align, c.padding()));
    }
    drawnAny = true;
    i += span;
  }
  if (look.right) separate(out, look.column);
  out += '\n';
}

}  // namespace

void Blueprint::renderLine(const Formatting& fm) {
  line_.clear();
  drawContent(line_, lookOf(config_, column_, *logger_), FormattedCells(fm), fm.Row.Widths,
              fm.Row.Position);
  write();
}

void Blueprint::PlainLine(std::span<const table::PlainCell> cells, const table::WidthMap& widths,
                          const table::Mapper<int, table::Align>& aligns,
                          const table::Mapper<int, table::Padding>& paddings, Position position) {
  line_.clear();
  drawContent(line_, lookOf(config_, column_, *logger_), PlainCells(cells, aligns, paddings),
              widths, position);
  write();
}

}  // namespace valquin::renderer
