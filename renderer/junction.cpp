/*
 * Chooses the glyph for each place on one horizontal rule from the rule's Formatting. The
 * constructor sorts the rule into a kind once. Each role method then reads the cells above
 * (Row.Current) and below (Row.Next) to pick a corner, a tee, a plain rule glyph or the column
 * glyph. The role methods return a Glyph so a caller can measure each role. Text maps a role to
 * its Symbols glyph, Append adds the colour, and the Render and GetSegment wrappers chain role,
 * Append and a fresh string. Merge states are looked up per column, and a column without a cell
 * counts as unmerged everywhere.
 */
#include "renderer/junction_internal.hpp"

#include <utility>

namespace valquin::renderer {
namespace {

using table::CellMap;
using table::Level;
using table::Location;
using table::Position;

// Null when the map holds no cell at col, which every caller below treats as no merge at all.
const table::MergeState* mergeAt(const CellMap& cells, int col) {
  const table::CellContext* c = cells.Find(col);
  return c != nullptr ? &c->Merge : nullptr;
}

// Inside a horizontal block that goes on past drawn column left towards the
// next drawn column right. Columns between the two are hidden (width 0), as
// the covered columns of a merged header are on a rule drawn with the
// header's widths: a block that ends on one of them stops short of right, and
// the rule needs its junction there.
bool continuesRight(const CellMap& cells, int left, int right) {
  const table::MergeState* m = mergeAt(cells, left);
  // A block that ends at left closes there, so the rule needs its junction. When right is left + 1
  // the loop below is empty and this test decides alone.
  if (m == nullptr || !m->Horizontal.Present || m->Horizontal.End) return false;
  for (int k = left + 1; k < right; ++k) {
    // Each hidden column must be an inner cell of the run. A Start would open another block, an
    // End would stop it short of right, and a missing cell breaks it.
    const table::MergeState* hidden = mergeAt(cells, k);
    if (hidden == nullptr || !hidden->Horizontal.Present || hidden->Horizontal.Start ||
        hidden->Horizontal.End)
      return false;
  }
  return true;
}

bool insideHorizontal(const CellMap& cells, int col) {
  const table::MergeState* m = mergeAt(cells, col);
  return m != nullptr && m->Horizontal.Present;
}

bool endsHorizontal(const CellMap& cells, int col) {
  const table::MergeState* m = mergeAt(cells, col);
  return m != nullptr && m->Horizontal.Present && m->Horizontal.End;
}

RuleKind kindOf(const table::Formatting& fm) {
  const Location loc = fm.Row.Location;
  // Order matters. A Level 1 rule at First is top only when Row.Previous is empty, so a body under
  // a header gets a middle rule. A Level 2 rule from a Footer line fails both footer tests and
  // falls to Middle.
  if ((fm.Level == Level::Header && loc == Location::First) ||
      (fm.Level == Level::Body && loc == Location::First && fm.Row.Previous.Empty()))
    return RuleKind::Top;
  if ((fm.Level == Level::Footer && loc == Location::End) ||
      (fm.Level == Level::Body && loc == Location::End && !fm.HasFooter))
    return RuleKind::Bottom;
  if (fm.Level == Level::Footer &&
      (fm.Row.Position == Position::Row || fm.Row.Position == Position::Header))
    return RuleKind::Footer;
  return RuleKind::Middle;
}

}  // namespace

// kind_ is fixed here, but Row.Current and Row.Next are read through fm_ on every call. Changing
// the cells of the same Formatting later changes the answers while the kind stays.
Junction::Junction(const table::Symbols& symbols, const table::Formatting& fm,
                   std::string_view color, std::string_view mergedColor, table::LoggerPtr logger)
    : symbols_(&symbols),
      fm_(&fm),
      color_(color),
      mergedColor_(mergedColor),
      logger_(std::move(logger)),
      kind_(kindOf(fm)) {}

bool Junction::RunsThrough(int col) const {
  const table::MergeState* above = mergeAt(fm_->Row.Current, col);
  const table::MergeState* below = mergeAt(fm_->Row.Next, col);
  // A column missing on either side cannot carry a block across the rule.
  if (above == nullptr || below == nullptr) return false;
  // A block runs through when the cell above is in it but is not its last row, and the cell below
  // is in it but is not its first. For example, above Vertical{Present, Start} and below
  // Vertical{Present, End} gives true. A vertical cell above and a hierarchical one below do not
  // pair up.
  auto runs = [](const table::MergeStateOption& a, const table::MergeStateOption& b) {
    return a.Present && !a.End && b.Present && !b.Start;
  };
  return runs(above->Vertical, below->Vertical) || runs(above->Hierarchical, below->Hierarchical);
}

// Reads the column set by SetColumn, 0 until it is called. An interrupted segment is None, whose
// text is empty.
Glyph Junction::SegmentRole() const { return RunsThrough(col_) ? Glyph::None : Glyph::Row; }

Glyph Junction::LeftRole() const {
  // Top and bottom rules keep their corners even where a block runs through column 0.
  if (kind_ == RuleKind::Top) return Glyph::TopLeft;
  if (kind_ == RuleKind::Bottom) return Glyph::BottomLeft;
  if (RunsThrough(0)) return Glyph::Column;
  return Glyph::MidLeft;
}

Glyph Junction::RightRole(int lastCol) const {
  // A negative lastCol means a rule without columns, and defers to the overload that reads only
  // Level and Location.
  if (lastCol < 0) return RightRole();
  if (kind_ == RuleKind::Top) return Glyph::TopRight;
  if (kind_ == RuleKind::Bottom) return Glyph::BottomRight;
  if (RunsThrough(lastCol)) return Glyph::Column;
  return Glyph::MidRight;
}

Glyph Junction::RightRole() const {
  // Decided by Level and Location, not by kind_: Header level gives TopRight even at
  // Location::Middle.
  if (fm_->Level == Level::Header) return Glyph::TopRight;
  if (fm_->Level == Level::Footer) return Glyph::BottomRight;
  if (fm_->Row.Location == Location::First) return Glyph::TopRight;
  if (fm_->Row.Location == Location::End) return Glyph::BottomRight;
  return Glyph::MidRight;
}

Glyph Junction::JunctionRole(int left, int right) const {
  const CellMap& above = fm_->Row.Current;
  const CellMap& below = fm_->Row.Next;
  const bool belowOn = continuesRight(below, left, right);
  // A top rule has nothing above it, so only a horizontal block below matters and running-through
  // is never checked.
  if (kind_ == RuleKind::Top) return belowOn ? Glyph::Row : Glyph::TopMid;

  const bool runsLeft = RunsThrough(left);
  const bool runsRight = RunsThrough(right);
  // Running-through outranks horizontal blocks for every kind but top, bottom included. A block
  // through left only gives MidLeft.
  if (runsLeft && runsRight) return Glyph::Column;
  if (runsLeft) return Glyph::MidLeft;
  if (runsRight) return Glyph::MidRight;

  const bool aboveOn = continuesRight(above, left, right);
  switch (kind_) {
    case RuleKind::Bottom:
      return aboveOn ? Glyph::Row : Glyph::BottomMid;
    case RuleKind::Footer:
      // The tests run in order. With above HStart, HEnd and right 1, aboveOn holds and right is
      // inside, which gives BottomMid. With above HEnd, Plain the result is Center, even with a
      // block below. Only after that does belowOn give BottomMid, then aboveOn alone TopMid.
      if (aboveOn && insideHorizontal(above, right)) return Glyph::BottomMid;
      if (endsHorizontal(above, left) && !insideHorizontal(above, right)) return Glyph::Center;
      if (belowOn) return Glyph::BottomMid;
      if (aboveOn) return Glyph::TopMid;
      return Glyph::Center;
    default:
      // Middle rules: a block both above and below hides the junction. A block only above gives
      // TopMid, only below BottomMid.
      if (aboveOn && belowOn) return Glyph::Row;
      if (aboveOn) return Glyph::TopMid;
      if (belowOn) return Glyph::BottomMid;
      return Glyph::Center;
  }
}

std::string_view Junction::Text(Glyph role) const noexcept {
  const table::Symbols& s = *symbols_;
  switch (role) {
    case Glyph::None:
      return {};
    case Glyph::Row:
      return s.Row();
    case Glyph::Column:
      return s.Column();
    case Glyph::Center:
      return s.Center();
    case Glyph::TopLeft:
      return s.TopLeft();
    case Glyph::TopMid:
      return s.TopMid();
    case Glyph::TopRight:
      return s.TopRight();
    case Glyph::MidLeft:
      return s.MidLeft();
    case Glyph::MidRight:
      return s.MidRight();
    case Glyph::BottomLeft:
      return s.BottomLeft();
    case Glyph::BottomMid:
      return s.BottomMid();
    case Glyph::BottomRight:
      return s.BottomRight();
  }
  // Reached only for a value outside the enumerators.
  return {};
}

void Junction::Append(std::string& out, Glyph role) const {
  // Column is the only role styled with mergedColor_.
  table::AppendStyled(out, role == Glyph::Column ? mergedColor_ : color_, Text(role));
}

void Junction::AppendPlain(std::string& out, Glyph role) const {
  // Same as Append, except that Column also takes the ordinary colour.
  table::AppendStyled(out, color_, Text(role));
}

// Every Render method and GetSegment come through here: they pick a role, then Append it into a
// new string.
std::string Junction::render(Glyph role) const {
  std::string out;
  Append(out, role);
  return out;
}

std::string Junction::GetSegment() const { return render(SegmentRole()); }
std::string Junction::RenderLeft() const { return render(LeftRole()); }
std::string Junction::RenderRight(int lastCol) const { return render(RightRole(lastCol)); }
std::string Junction::RenderRight() const { return render(RightRole()); }
std::string Junction::RenderJunction(int left, int right) const {
  return render(JunctionRole(left, right));
}

}  // namespace valquin::renderer
