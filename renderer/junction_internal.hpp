#pragma once
// Junction: picks the glyphs of one horizontal rule.
//
// A rule is one of four kinds, read from its Formatting:
//   top     Level 0 at "first", or Level 1 at "first" with nothing above
//   bottom  Level 2 at "end", or Level 1 at "end" without a footer
//   footer  any other Level 2 rule of a "row" or "header" line (the rule above a footer)
//   middle  everything else (under the header, between rows)
// "Above" is Row.Current, "below" is Row.Next. Where a vertically (or
// hierarchically) merged cell runs through the rule, the rule is interrupted:
// its segment is blank and the borders become the column glyph. Horizontal
// blocks above or below turn junctions into plain rule glyphs or tees.
//
//   table::Formatting fm;  fm.Level = table::Level::Body;  fm.Row.Location =
//   table::Location::Middle; Junction j(*table::NewSymbols(2), fm); j.RenderLeft() == "├";
//   j.RenderJunction(0, 1) == "┼";  j.RenderRight(1) == "┤"
//
// A Junction refers to the Formatting and the glyph set it was made with; both
// must outlive it (it lives for one rule).
//
// Not installed: it is the Blueprint's working record of a rule. A renderer
// written outside the project draws its rules from the glyph set
// (table::Symbols), which is public, or wraps the Blueprint and lets it draw
// them.

#include <string>
#include <string_view>

#include "table/types/logger.hpp"
#include "table/types/renderer.hpp"
#include "table/types/symbols.hpp"

namespace valquin::renderer {

// The role of a glyph in a rule; None is the blank segment of an interrupted rule.
enum class Glyph {
  None,
  Row,
  Column,
  Center,
  TopLeft,
  TopMid,
  TopRight,
  MidLeft,
  MidRight,
  BottomLeft,
  BottomMid,
  BottomRight,
};
// The number of roles, None included: the size of a table indexed by role.
inline constexpr int kGlyphCount = static_cast<int>(Glyph::BottomRight) + 1;

// The four kinds of rule, told apart as described above.
enum class RuleKind { Top, Middle, Bottom, Footer };

// The glyph choices of one rule (see the top of this header).
class Junction {
 public:
  // color (an SGR sequence, table::Tint::Sequence) styles ordinary glyphs;
  // mergedColor the column glyph drawn where a merged cell runs through the
  // rule. Both are read, not copied: they outlive the Junction.
  Junction(const table::Symbols& symbols, const table::Formatting& fm, std::string_view color = {},
           std::string_view mergedColor = {}, table::LoggerPtr logger = nullptr);

  // The column whose segment GetSegment gives.
  void SetColumn(int col) noexcept { col_ = col; }
  // The column SetColumn set.
  int ColIdx() const noexcept { return col_; }
  // The kind of the rule.
  RuleKind Kind() const noexcept { return kind_; }

  // The rule glyph for the current column, or the empty text where a merged
  // cell runs through the rule.
  std::string GetSegment() const;
  // The left end of the rule (looks at column 0).
  std::string RenderLeft() const;
  // The right end of the rule after column lastCol.
  std::string RenderRight(int lastCol) const;
  // The right end of a rule without columns.
  std::string RenderRight() const;
  // The glyph between drawn columns left and right.
  std::string RenderJunction(int left, int right) const;

  // The same choices as roles, so that a caller can measure each role once.
  Glyph SegmentRole() const;
  // The role RenderLeft draws.
  Glyph LeftRole() const;
  // The role RenderRight(lastCol) draws.
  Glyph RightRole(int lastCol) const;
  // The role RenderRight() draws.
  Glyph RightRole() const;
  // The role RenderJunction(left, right) draws.
  Glyph JunctionRole(int left, int right) const;

  // The bare glyph of a role ("" for None).
  std::string_view Text(Glyph role) const noexcept;
  // Appends the glyph of a role with its style: the merged style for Column (the
  // only role that marks a merged cell), the ordinary one otherwise.
  void Append(std::string& out, Glyph role) const;
  // Appends the glyph of a role with the ordinary style.
  void AppendPlain(std::string& out, Glyph role) const;

  // True when a merged cell runs through the rule at column col.
  bool RunsThrough(int col) const;

 private:
  std::string render(Glyph role) const;

  const table::Symbols* symbols_;
  const table::Formatting* fm_;
  int col_ = 0;
  std::string_view color_;
  std::string_view mergedColor_;
  table::LoggerPtr logger_;
  RuleKind kind_;
};

}  // namespace valquin::renderer
