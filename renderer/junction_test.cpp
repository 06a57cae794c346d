/*
 * Checks Junction in four ways: the rule kind chosen for each Level, Location and Position mix,
 * the glyphs chosen where columns 0 and 1 hold merged cells above and below a rule of each kind,
 * the right end of a rule without columns, and the two colours. A last test draws whole rules
 * through Canvas. The fixture supplies the glyph set NewSymbols(2), whose glyphs are the
 * box-drawing characters in the expected strings. It also holds default width flags for the length
 * of each test.
 */
#include "renderer/junction_internal.hpp"

#include <gtest/gtest.h>

#include <string>

#include "renderer/test_support_internal.hpp"

namespace valquin::renderer {
namespace {

using namespace valquin::renderer::testing;  // NOLINT: test builders

class JunctionTest : public ::testing::Test {
 protected:
  // Every Junction here refers to *light_, which outlives it as a fixture member.
  table::SymbolsPtr light_ = table::NewSymbols(2);
  width::ScopedFlagsForTesting flags_{width::Flags{}};
};

// What a cell above or below column 0 / 1 of a rule holds.
enum class Cell { Plain, HStart, HMid, HEnd, VStart, VMid, VEnd, HierMid };

// Builds one cell holding "x" with at most one merge option set. Start kinds pass 2 as block's
// first argument and the others pass 0, with the two flags following the kind's name.
CellContext make(Cell kind) {
  CellContext c;
  c.Data = "x";
  switch (kind) {
    case Cell::Plain:
      break;
    case Cell::HStart:
      c.Merge.Horizontal = block(2, true, false);
      break;
    case Cell::HMid:
      // Neither start nor end: an inner cell, which continuesRight accepts at left and between the
      // two columns.
      c.Merge.Horizontal = block(0, false, false);
      break;
    case Cell::HEnd:
      c.Merge.Horizontal = block(0, false, true);
      break;
    case Cell::VStart:
      c.Merge.Vertical = block(2, true, false);
      break;
    case Cell::VMid:
      c.Merge.Vertical = block(0, false, false);
      break;
    case Cell::VEnd:
      c.Merge.Vertical = block(0, false, true);
      break;
    // The only kind that reaches the Hierarchical pair in RunsThrough.
    case Cell::HierMid:
      c.Merge.Hierarchical = block(0, false, false);
      break;
  }
  return c;
}

// Mirrors RuleKind so that ruleOf can build a Formatting that the constructor sorts into each
// kind.
enum class Kind { Top, Middle, Bottom, Footer };

Formatting ruleOf(Kind kind) {
  // Two columns of width 3, matching columns 0 and 1 of the glyph cases.
  const std::vector<int> widths = {3, 3};
  switch (kind) {
    case Kind::Top:
      return topRule(widths);
    case Kind::Bottom:
      return bottomRule(widths);
    case Kind::Footer:
      // Level Footer with Position Row is a mix that the constructor reports as the Footer kind.
      return ruleLine(Position::Row, Location::Middle, Level::Footer, widths);
    case Kind::Middle:
      break;
  }
  // Middle breaks out of the switch and lands here, as does any value outside it.
  return middleRule(widths);
}

TEST_F(JunctionTest, RuleKinds) {
  const struct {
    const char* name;
    Level level;
    Location loc;
    Position pos;
    bool hasFooter, previous;
    RuleKind want;
  } cases[] = {
      {"header first", Level::Header, Location::First, Position::Header, false, false,
       RuleKind::Top},
      {"body first, nothing above", Level::Body, Location::First, Position::Row, false, false,
       RuleKind::Top},
      {"body first, a line above", Level::Body, Location::First, Position::Row, false, true,
       RuleKind::Middle},
      {"footer end", Level::Footer, Location::End, Position::Row, false, true, RuleKind::Bottom},
      {"body end without footer", Level::Body, Location::End, Position::Row, false, true,
       RuleKind::Bottom},
      {"body end before a footer", Level::Body, Location::End, Position::Row, true, true,
       RuleKind::Middle},
      {"above the footer", Level::Footer, Location::Middle, Position::Row, true, true,
       RuleKind::Footer},
      {"footer level from a header line", Level::Footer, Location::Middle, Position::Header, false,
       true, RuleKind::Footer},
      {"footer level from a footer line", Level::Footer, Location::Middle, Position::Footer, false,
       true, RuleKind::Middle},
      {"under the header", Level::Body, Location::Middle, Position::Header, false, false,
       RuleKind::Middle},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Formatting fm;
    fm.Level = c.level;
    fm.Row.Location = c.loc;
    fm.Row.Position = c.pos;
    fm.HasFooter = c.hasFooter;
    // A cell in Row.Previous is what turns "body first" from Top into Middle. Only the Body/First
    // cases depend on it.
    if (c.previous) fm.Row.Previous = cellsOf({cell("p")});
    EXPECT_EQ(Junction(*light_, fm).Kind(), c.want);
  }
}

TEST_F(JunctionTest, GlyphChoiceWithMergedCells) {
  const struct {
    const char* name;
    Kind kind;
    Cell above0, above1, below0, below1;
    std::string junction, left, right, segment0;
  } cases[] = {
      // Without merges: corners and tees of the rule's kind.
      {"top", Kind::Top, Cell::Plain, Cell::Plain, Cell::Plain, Cell::Plain, "┬", "┌", "┐", "─"},
      {"middle", Kind::Middle, Cell::Plain, Cell::Plain, Cell::Plain, Cell::Plain, "┼", "├", "┤",
       "─"},
      {"bottom", Kind::Bottom, Cell::Plain, Cell::Plain, Cell::Plain, Cell::Plain, "┴", "└", "┘",
       "─"},
      {"footer", Kind::Footer, Cell::Plain, Cell::Plain, Cell::Plain, Cell::Plain, "┼", "├", "┤",
       "─"},
      // A horizontal block below the top border hides its junction.
      {"top, block below", Kind::Top, Cell::Plain, Cell::Plain, Cell::HStart, Cell::HEnd, "─", "┌",
       "┐", "─"},
      {"top, block below ends here", Kind::Top, Cell::Plain, Cell::Plain, Cell::HEnd, Cell::Plain,
       "┬", "┌", "┐", "─"},
      // Vertical blocks running through a middle rule interrupt it.
      {"middle, runs through both", Kind::Middle, Cell::VStart, Cell::VStart, Cell::VEnd,
       Cell::VEnd, "│", "│", "│", ""},
      {"middle, runs through the left", Kind::Middle, Cell::VStart, Cell::Plain, Cell::VMid,
       Cell::Plain, "├", "│", "┤", ""},
      {"middle, runs through the right", Kind::Middle, Cell::Plain, Cell::VMid, Cell::Plain,
       Cell::VEnd, "┤", "├", "│", "─"},
      {"middle, hierarchical runs through", Kind::Middle, Cell::HierMid, Cell::Plain, Cell::HierMid,
       Cell::Plain, "├", "│", "┤", ""},
      {"middle, vertical block ends above", Kind::Middle, Cell::VEnd, Cell::Plain, Cell::VStart,
       Cell::Plain, "┼", "├", "┤", "─"},
      // Horizontal blocks above and below.
      {"middle, blocks above and below", Kind::Middle, Cell::HStart, Cell::HEnd, Cell::HMid,
       Cell::HEnd, "─", "├", "┤", "─"},
      {"middle, block above", Kind::Middle, Cell::HStart, Cell::HEnd, Cell::Plain, Cell::Plain, "┬",
       "├", "┤", "─"},
      {"middle, block below", Kind::Middle, Cell::Plain, Cell::Plain, Cell::HStart, Cell::HEnd, "┴",
       "├", "┤", "─"},
      {"bottom, block above", Kind::Bottom, Cell::HStart, Cell::HEnd, Cell::Plain, Cell::Plain, "─",
       "└", "┘", "─"},
      {"bottom, runs through the left", Kind::Bottom, Cell::VStart, Cell::Plain, Cell::VEnd,
       Cell::Plain, "├", "└", "┘", ""},
      // The rule above a footer.
      {"footer, block above continues into the next", Kind::Footer, Cell::HStart, Cell::HEnd,
       Cell::Plain, Cell::Plain, "┴", "├", "┤", "─"},
      {"footer, block above ends, next plain", Kind::Footer, Cell::HEnd, Cell::Plain, Cell::HStart,
       Cell::HEnd, "┼", "├", "┤", "─"},
      {"footer, block below", Kind::Footer, Cell::Plain, Cell::Plain, Cell::HStart, Cell::HEnd, "┴",
       "├", "┤", "─"},
      {"footer, block above, next outside it", Kind::Footer, Cell::HMid, Cell::Plain, Cell::Plain,
       Cell::Plain, "┬", "├", "┤", "─"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Formatting fm = ruleOf(c.kind);
    // Current is the row above the rule and Next the row below it. Each case fills columns 0 and 1
    // of both.
    fm.Row.Current = cellsOf({make(c.above0), make(c.above1)});
    fm.Row.Next = cellsOf({make(c.below0), make(c.below1)});
    Junction j(*light_, fm);
    // In "middle, runs through the right", above1 VMid and below1 VEnd run through column 1 only.
    // The junction is therefore MidRight ┤, the right end is │, and column 0 keeps ─.
    EXPECT_EQ(j.RenderJunction(0, 1), c.junction);
    EXPECT_EQ(j.RenderLeft(), c.left);
    EXPECT_EQ(j.RenderRight(1), c.right);
    // GetSegment reads the column from SetColumn, so the column is set just before the call.
    j.SetColumn(0);
    EXPECT_EQ(j.GetSegment(), c.segment0);
  }
}

TEST_F(JunctionTest, RightEndOfARuleWithoutColumns) {
  const struct {
    Level level;
    Location loc;
    std::string want;
  } cases[] = {
      {Level::Header, Location::Middle, "┐"}, {Level::Footer, Location::Middle, "┘"},
      {Level::Body, Location::First, "┐"},    {Level::Body, Location::End, "┘"},
      {Level::Body, Location::Middle, "┤"},
  };
  for (const auto& c : cases) {
    // Tags each case with a number built from its Level and Location, shown when an expectation
    // fails.
    SCOPED_TRACE(static_cast<int>(c.level) * 10 + static_cast<int>(c.loc));
    Formatting fm;
    fm.Level = c.level;
    fm.Row.Location = c.loc;
    // A cell above keeps a Body/First rule from being Top. Neither RenderRight form reads the
    // kind, though, so the answer rests on Level and Location alone.
    fm.Row.Previous = cellsOf({cell("p")});
    EXPECT_EQ(Junction(*light_, fm).RenderRight(), c.want);
    // A negative lastCol must give the same glyph as the overload without columns.
    EXPECT_EQ(Junction(*light_, fm).RenderRight(-1), c.want);
  }
}

TEST_F(JunctionTest, MergedColumnGlyphTakesItsOwnStyle) {
  Formatting fm = ruleOf(Kind::Middle);
  fm.Row.Current = cellsOf({make(Cell::VStart), make(Cell::Plain)});
  fm.Row.Next = cellsOf({make(Cell::VEnd), make(Cell::Plain)});
  // Two SGR sequences: the first styles ordinary glyphs, the second the column glyph.
  Junction j(*light_, fm, "\x1b[31m", "\x1b[32;40m");
  // Column 0 runs through, so the left end is the column glyph in the merged style. The tee beside
  // it keeps the ordinary one.
  EXPECT_EQ(j.RenderLeft(), "\x1b[32;40m│\x1b[0m");
  EXPECT_EQ(j.RenderJunction(0, 1), "\x1b[31m├\x1b[0m");
  EXPECT_EQ(j.RenderRight(1), "\x1b[31m┤\x1b[0m");
  j.SetColumn(0);
  EXPECT_EQ(j.GetSegment(), "");  // nothing to colour
}

// A whole rule through the Blueprint: a cell merged down the first column
// leaves a gap in the rule under it.
TEST_F(JunctionTest, BlueprintRuleInterruptedByAVerticalBlock) {
  Formatting fm = ruleOf(Kind::Middle);
  fm.Row.Current = cellsOf({make(Cell::VStart), make(Cell::Plain), make(Cell::Plain)});
  fm.Row.Next = cellsOf({make(Cell::VEnd), make(Cell::Plain), make(Cell::Plain)});
  fm.Row.Widths = widthsOf({3, 3, 3});
  // Canvas draws the whole rule from Widths. The blank segment of the interrupted column shows as
  // three spaces, its width.
  Canvas canvas(2);
  // Column 0 runs through: │, then the gap, then ├ where the rule resumes, then ┼ between the two
  // plain columns.
  EXPECT_EQ(canvas.rule(fm), "│   ├───┼───┤\n");
  fm.Row.Current = cellsOf({make(Cell::Plain), make(Cell::Plain), make(Cell::VStart)});
  fm.Row.Next = cellsOf({make(Cell::Plain), make(Cell::Plain), make(Cell::VEnd)});
  // The same at column 2: ┤ closes the rule before the gap, and the right end is │.
  EXPECT_EQ(canvas.rule(fm), "├───┼───┤   │\n");
}

}  // namespace
}  // namespace valquin::renderer
