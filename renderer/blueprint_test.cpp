/*
 * Tests for the Blueprint renderer. They drive it call by call, as the render driver would,
 * through the Canvas and the line builders of the test support (contentLine, topRule, middleRule,
 * bottomRule, cell). Each drawn line is checked against a golden string. The tests cover one Write
 * per line, ignored write failures, how settings are laid over the defaults, the trace name, where
 * content lines place their cells, and that rules keep the width of content lines in every style
 * number tried. They also test formatCell, the Pad functions, and the East Asian width flags.
 */
#include "renderer/blueprint.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "renderer/blueprint_internal.hpp"
#include "renderer/test_support_internal.hpp"

namespace valquin::renderer {
namespace {

using namespace valquin::renderer::testing;  // NOLINT: test builders
using table::State;

// Keeps the East Asian flags off (whatever the environment says) for tests
// whose goldens count box-drawing characters one cell wide.
class BlueprintTest : public ::testing::Test {
  // As a member, the cleared flags hold from the fixture's construction through the whole test
  // body.
  width::ScopedFlagsForTesting flags_{width::Flags{}};
};

// The two-column table of headers "AB" / "币种" and one row "x" / "y", drawn
// call by call as the render driver does it.
std::string drawSmallTable(int style) {
  // The widths fit the texts exactly: "AB" plus one space each side is 4 cells, and "币种" (two
  // 2-cell characters) plus the two spaces is 6, so nothing is cut or filled.
  const std::vector<int> widths = {4, 6};
  Canvas canvas(style);
  auto& bp = *canvas.bp;

  Formatting top = topRule(widths);
  // The rule above the header is given the header's cells as its next row, as the driver passes a
  // rule its neighbours.
  top.Row.Next = cellsOf({cell("AB", ""), cell("币种", "")});
  bp.Line(top);

  // Centred with no room to spare: for "AB" in 4 the gap is 2 and the paddings take both cells, so
  // the fill on each side is 0.
  Formatting header = contentLine(Position::Header, {cell("AB", "center"), cell("币种", "center")},
                                  widths, Location::First);
  bp.Header({{"AB", "币种"}}, header);

  Formatting under = middleRule(widths);
  // The rule under the header sees the header as its current row and the body row as the next one.
  under.Row.Current = header.Row.Current;
  under.Row.Next = cellsOf({cell("x", ""), cell("y", "")});
  bp.Line(under);

  Formatting body = contentLine(Position::Row, {cell("x"), cell("y")}, widths, Location::End);
  body.Row.Previous = header.Row.Current;
  bp.Row({"x", "y"}, body);

  Formatting bottom = bottomRule(widths);
  bottom.Row.Current = body.Row.Current;
  bottom.Row.Previous = header.Row.Current;
  bp.Line(bottom);
  // Close reports success, so the render ends without a stored failure.
  EXPECT_TRUE(bp.Close());
  return canvas.out->String();
}

TEST_F(BlueprintTest, SmallTableInAsciiAndLight) {
  const struct {
    int style;
    std::string want;
  } cases[] = {
      {1,
       "+----+------+\n"
       "| AB | 币种 |\n"
       "+----+------+\n"
       "| x  | y    |\n"
       "+----+------+\n"},
      {2,
       "┌────┬──────┐\n"
       "│ AB │ 币种 │\n"
       "├────┼──────┤\n"
       "│ x  │ y    │\n"
       "└────┴──────┘\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.style);
    EXPECT_EQ(drawSmallTable(c.style), c.want);
  }
}

TEST_F(BlueprintTest, EveryLineIsOneWrite) {
  struct CountingWriter final : table::Writer {
    // Keeps each Write's bytes apart, so the test can count the calls and see where each line
    // ends.
    std::expected<std::size_t, table::Error> Write(std::string_view bytes) override {
      writes.emplace_back(bytes);
      return bytes.size();
    }
    std::vector<std::string> writes;
  };
  auto out = std::make_shared<CountingWriter>();
  auto bp = NewBlueprint();
  ASSERT_TRUE(bp->Start(out));
  const std::vector<int> widths = {3, 3};
  bp->Line(topRule(widths));
  bp->Header({{"a", "b"}}, contentLine(Position::Header, {cell("a"), cell("b")}, widths));
  bp->Row({"c", "d"}, contentLine(Position::Row, {cell("c"), cell("d")}, widths));
  bp->Footer({{"e", "f"}}, contentLine(Position::Footer, {cell("e"), cell("f")}, widths));
  bp->Line(bottomRule(widths));
  // Five calls (a rule, header, row, footer, rule) give exactly five writes.
  ASSERT_EQ(out->writes.size(), 5u);
  for (const auto& w : out->writes) {
    // The first newline is the last byte, so each write holds exactly one whole line.
    EXPECT_EQ(w.find('\n'), w.size() - 1) << w;
  }
}

// The Blueprint does not act on a failed Write itself: each later line is still written, and Close
// still succeeds.
TEST_F(BlueprintTest, WriteFailureIsIgnored) {
  struct FailingWriter final : table::Writer {
    std::expected<std::size_t, table::Error> Write(std::string_view) override {
      ++calls;
      return std::unexpected(table::Error("disk full"));
    }
    int calls = 0;
  };
  auto out = std::make_shared<FailingWriter>();
  auto bp = NewBlueprint();
  ASSERT_TRUE(bp->Start(out));
  bp->Row({"a"}, contentLine(Position::Row, {cell("a")}, {3}));
  bp->Line(bottomRule({3}));
  // One attempt for the row and one for the rule, even though the first one failed.
  EXPECT_EQ(out->calls, 2);
  EXPECT_TRUE(bp->Close());
}

TEST(NewBlueprint, LaysSetSettingsOverTheDefaults) {
  const table::Rendition defaults = defaultBlueprint();
  EXPECT_EQ(defaults.Symbols->Name(), "light");
  EXPECT_TRUE(defaults.Streaming);

  table::Rendition in;
  in.Symbols = table::NewSymbols(1);
  in.Borders.Left = State::Off;
  // Set here but expected false below: Overwrite is not carried over from the settings.
  in.Borders.Overwrite = true;
  in.Settings.Separators.BetweenRows = State::On;
  in.Settings.Lines.ShowTop = State::Off;
  in.Settings.CompactMode = State::On;
  // Streaming is a plain bool, not a State, so it is not laid over: the result below keeps the
  // default true.
  in.Streaming = false;
  // Takes the variadic overload, which passes only the first Rendition on.
  const table::Rendition got = NewBlueprint(in, defaults)->Config();  // the second is ignored

  EXPECT_EQ(got.Symbols->Name(), "ascii");
  EXPECT_EQ(got.Borders.Left, State::Off);
  EXPECT_EQ(got.Borders.Right, State::On);
  EXPECT_EQ(got.Borders.Top, State::On);
  EXPECT_EQ(got.Borders.Bottom, State::On);
  EXPECT_FALSE(got.Borders.Overwrite);
  EXPECT_EQ(got.Settings.Separators.BetweenRows, State::On);
  EXPECT_EQ(got.Settings.Separators.BetweenColumns, State::On);
  EXPECT_EQ(got.Settings.Separators.ShowHeader, State::On);
  EXPECT_EQ(got.Settings.Separators.ShowFooter, State::On);
  EXPECT_EQ(got.Settings.Lines.ShowTop, State::Off);
  EXPECT_EQ(got.Settings.Lines.ShowBottom, State::On);
  EXPECT_EQ(got.Settings.Lines.ShowHeaderLine, State::On);
  EXPECT_EQ(got.Settings.Lines.ShowFooterLine, State::On);
  EXPECT_EQ(got.Settings.CompactMode, State::On);
  EXPECT_TRUE(got.Streaming);

  // Nothing set: exactly the defaults, glyph set included.
  const table::Rendition plain = NewBlueprint(table::Rendition{})->Config();
  EXPECT_EQ(plain.Symbols->Name(), "light");
  EXPECT_EQ(plain.Settings.Separators.BetweenRows, State::Off);
  EXPECT_EQ(plain.Settings.CompactMode, State::Off);
  EXPECT_TRUE(NewBlueprint()->Config().Streaming);
}

TEST(NewBlueprint, TraceGoesToTheAttachedLoggerUnderItsOwnName) {
  auto log = table::Logger::New("table");
  log->Enable(true);
  auto bp = NewBlueprint();
  bp->Logger(log);
  (void)bp->Start(std::make_shared<table::NullWriter>());
  EXPECT_NE(log->Buffer().find("[table.blueprint]"), std::string::npos) << log->Buffer();
}

struct LineCase {
  const char* name;
  std::vector<int> widths;
  std::vector<CellContext> cells;
  std::string want;
};

TEST_F(BlueprintTest, ContentLines) {
  // The lambdas put merge blocks on a cell; what each block does is judged here only by the
  // goldens below.
  auto starting = [](CellContext c, int span) {
    c.Merge.Horizontal = block(span, true, false);
    return c;
  };
  auto inside = [](CellContext c, bool end) {
    c.Merge.Horizontal = block(0, false, end);
    return c;
  };
  auto mergedBelow = [](CellContext c) {
    c.Merge.Vertical = block(2, false, true);
    return c;
  };
  // Worked examples. With width 4 and one-space paddings the room is 2, so "币种" is cut to "币" and
  // "abcdef" to "ab". Centring "x" in 6 leaves a gap of 5, so the room is 3 and the odd cell goes
  // right: one fill cell before and two after. A block over 3+3 is 3+3+1 (the separator) = 7 cells
  // wide.
  const LineCase cases[] = {
      {"wide text cut between paddings", {4, 4}, {cell("币种"), cell("abcdef")}, "| 币 | ab |\n"},
      {"odd leftover goes right when centred", {6}, {cell("x", "center")}, "|  x   |\n"},
      {"right", {4}, {cell("x", "right")}, "|  x |\n"},
      {"left", {4}, {cell("x", "left")}, "| x  |\n"},
      {"missing cell is blank", {3, 4}, {cell("a")}, "| a |    |\n"},
      {"first column of width 0 left out", {0, 3}, {cell("zz"), cell("b")}, "| b |\n"},
      {"last column of width 0 left out", {3, 0}, {cell("a"), cell("zz")}, "| a |\n"},
      {"column of width 0 between vanishes",
       {3, 0, 3},
       {cell("a"), cell("zz"), cell("c")},
       "| a | c |\n"},
      {"no widths: just the borders", {}, {cell("a")}, "||\n"},
      {"unknown alignment placed left", {5}, {cell("x", "middle")}, "| x   |\n"},
      {"none placed left", {5}, {cell("x", "none")}, "| x   |\n"},
      {"body default for an unset alignment is left", {5}, {cell("x", "")}, "| x   |\n"},
      {"text of a cell merged from above is blank",
       {3, 3},
       {mergedBelow(cell("a")), cell("b")},
       "|   | b |\n"},
      {"horizontal block spans widths and the separator",
       {3, 3, 3},
       {starting(cell("ab"), 2), inside(cell("ab"), true), cell("c")},
       "| ab    | c |\n"},
      {"none in a block after a total goes right",
       {7, 4, 4, 4},
       {cell("TOTAL"), starting(cell("9", "none"), 2), inside(cell("9", "none"), true), cell("z")},
       "| TOTAL |       9 | z  |\n"},
  };
  // One Canvas serves every case, and row is compared with just the line drawn for that case.
  Canvas canvas(1);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(canvas.row(contentLine(Position::Row, c.cells, c.widths)), c.want);
  }
}

// Width 5 and "x" give a gap of 4. Header centred: a room of 2, one fill cell on each side. Footer
// right: 4 - 1 = 3 cells before the text, no left padding, then the right padding.
TEST_F(BlueprintTest, SectionDefaultsForUnsetAlignment) {
  Canvas canvas(1);
  const struct {
    Position pos;
    std::string want;
  } cases[] = {
      {Position::Header, "|  x  |\n"},
      {Position::Row, "| x   |\n"},
      {Position::Footer, "|   x |\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(table::String(c.pos));
    EXPECT_EQ(canvas.row(contentLine(c.pos, {cell("x", "")}, {5})), c.want);
  }
  // A footer "none" that starts a block goes right; a plain footer "none" stays left.
  CellContext start = cell("9", "none");
  start.Merge.Horizontal = block(1, true, true);
  EXPECT_EQ(canvas.row(contentLine(Position::Footer, {start}, {5})), "|   9 |\n");
  EXPECT_EQ(canvas.row(contentLine(Position::Footer, {cell("9", "none")}, {5})), "| 9   |\n");
}

// Without separators the two cells " a " and " b " touch, and the rule is one run of 6 dashes.
// Without borders the line has no outer glyphs.
TEST_F(BlueprintTest, BordersAndSeparatorsOff) {
  table::Rendition noSeparators;
  noSeparators.Settings.Separators.BetweenColumns = State::Off;
  table::Rendition noBorders;
  noBorders.Borders.Left = State::Off;
  noBorders.Borders.Right = State::Off;
  const struct {
    const char* name;
    table::Rendition settings;
    std::string content, rule;
  } cases[] = {
      {"no separators", noSeparators, "| a  b |\n", "+------+\n"},
      {"no borders", noBorders, " a | b \n", "---+---\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Canvas canvas(1, c.settings);
    EXPECT_EQ(canvas.row(contentLine(Position::Row, {cell("a"), cell("b")}, {3, 3})), c.content);
    EXPECT_EQ(canvas.rule(middleRule({3, 3})), c.rule);
  }
  // A rule without columns and without borders writes nothing at all.
  Canvas bare(1, noBorders);
  // Nothing at all is written here, not even the newline.
  EXPECT_EQ(bare.rule(middleRule({})), "");
}

TEST_F(BlueprintTest, RulesKeepTheWidthOfContentLines) {
  // A glyph set whose horizontal segment is two cells wide: for width 5 the golden has two such
  // segments and one space.
  auto dashed =
      std::make_shared<table::Glyphs>(table::StyleName("dashed"), "┄┄", "|", "+",
                                      std::array<std::array<std::string, 3>, 3>{
                                          {{"+", "+", "+"}, {"+", "+", "+"}, {"+", "+", "+"}}},
                                      "+", "+", "+");
  table::Rendition noBorders;
  noBorders.Borders.Left = State::Off;
  noBorders.Borders.Right = State::Off;
  const struct {
    const char* name;
    Canvas canvas;
    Formatting fm;
    std::string want;
  } cases[] = {
      {"ascii top", Canvas(1), topRule({4, 6}), "+----+------+\n"},
      {"light middle", Canvas(2), middleRule({4, 6}), "├────┼──────┤\n"},
      {"light bottom", Canvas(2), bottomRule({4, 6}), "└────┴──────┘\n"},
      // Empty corners: the outer segments take their place.
      {"markdown top", Canvas(11), topRule({4, 6}), "-----|-------\n"},
      {"markdown middle", Canvas(11), middleRule({4, 6}), "|----|------|\n"},
      // Three-cell corners and junctions fall back to the one-cell centre.
      {"doublelong top", Canvas(5), topRule({4, 6}), "╔═╡═╡╪═╡═ ╡═╗\n"},
      {"doublelong middle", Canvas(5), middleRule({4, 6}), "╟ ═╡═╪═╡═   ╢\n"},
      {"two-cell glyph on an odd width", Canvas(dashed, noBorders), middleRule({5}), "┄┄┄┄ \n"},
      {"columns of width 0 left out", Canvas(1), middleRule({0, 3, 0, 3, 0}), "+---+---+\n"},
      {"no widths: the two corners", Canvas(1), middleRule({}), "++\n"},
      {"only hidden columns: the two corners", Canvas(2), bottomRule({0, 0}), "└┘\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Canvas canvas = c.canvas;
    EXPECT_EQ(canvas.rule(c.fm), c.want);
  }
}

TEST_F(BlueprintTest, RuleAndContentWidthsAgreeInEveryStyle) {
  const std::vector<int> widths = {4, 7, 5};
  // Each style number from 1 to 44 must draw rules exactly as wide as a content line holding wide
  // and accented text.
  for (int style = 1; style <= 44; ++style) {
    Canvas canvas(style);
    SCOPED_TRACE(std::string(canvas.bp->Config().Symbols->Name()));
    // Compared in display cells, not bytes, since the glyphs differ in byte length between styles.
    const int content = width::Width(
        canvas.row(contentLine(Position::Row, {cell("币种"), cell("é"), cell("x")}, widths)));
    for (const Formatting& fm : {topRule(widths), middleRule(widths), bottomRule(widths)}) {
      EXPECT_EQ(width::Width(canvas.rule(fm)), content);
    }
  }
}

TEST(FormatCell, Placement) {
  const Padding stars{.Left = "*", .Right = "*"};
  const Padding wide{.Left = "<<", .Right = ">>"};
  const Padding none{};
  const struct {
    const char* text;
    int width;
    const char* align;
    Padding pad;
    std::string want;
  } cases[] = {
      {"x", 6, "center", kSpaces, "  x   "},
      {"ab", 6, "center", kSpaces, "  ab  "},
      {"x", 4, "right", kSpaces, "  x "},
      {"x", 4, "left", kSpaces, " x  "},
      {"币种", 4, "left", kSpaces, " 币 "},
      {"币种", 5, "right", kSpaces, "  币 "},
      {"abcdef", 4, "center", kSpaces, " ab "},
      {"x", 0, "left", kSpaces, ""},
      {"x", -3, "left", kSpaces, ""},
      {"x", 1, "left", kSpaces, " "},
      {"", 3, "left", kSpaces, "   "},
      // The paddings fill their own side; the right padding only serves as fill on the left.
      {"ab", 6, "left", stars, "*ab***"},
      {"ab", 6, "right", stars, "***ab*"},
      {"ab", 7, "center", stars, "**ab***"},
      {"ab", 5, "left", none, "ab   "},
      {"ab", 5, "right", none, "   ab"},
      // Two-cell fill units overshoot by one and are cut back.
      {"a", 6, "left", wide, "<<a>>>"},
      {"a", 5, "right", wide, "<<<<a"},
      // Escape sequences take no room.
      {"\x1b[31mx\x1b[0m", 4, "right", kSpaces, "  \x1b[31mx\x1b[0m "},
      // A lone control byte counts one cell alone and none inside a text.
      {"\x01", 3, "left", kSpaces, " \x01  "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " in " + std::to_string(c.width) + " " + c.align);
    const std::string got = formatCell(c.text, c.width, c.align, c.pad);
    EXPECT_EQ(got, c.want);
    // Widths below 1 give an empty cell, so only positive widths are measured.
    if (c.width > 0) {
      EXPECT_EQ(width::Width(got), c.width);
    }
  }
}

TEST(Pad, AllFour) {
  const struct {
    const char* name;
    std::string got, want;
  } cases[] = {
      {"center odd to the left", PadCenter("ab", "*", 5), "**ab*"},
      {"center even", PadCenter("ab", "*", 6), "**ab**"},
      {"center no room", PadCenter("abc", "*", 2), "abc"},
      {"right", PadRight("ab", ".", 4), "ab.."},
      {"right counts display cells", PadRight("币", ".", 4), "币.."},
      {"left", PadLeft("ab", ".", 4), "..ab"},
      {"pad repeated once per missing cell", PadRight("a", "--", 3), "a----"},
      {"cut whatever the alignment", Pad("abcdef", " ", 3, "right"), "abc"},
      {"cut centre", Pad("abcdef", " ", 3, "center"), "abc"},
      {"cut left", Pad("abcdef", " ", 3, "left"), "abc"},
      {"pad right aligned", Pad("ab", " ", 4, "right"), "  ab"},
      {"pad centred", Pad("ab", " ", 5, "center"), "  ab "},
      {"pad otherwise", Pad("ab", " ", 4, "none"), "ab  "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.got, c.want);
  }
}

// Under the East Asian flag box-drawing glyphs take two cells; the rules must
// still line up with the content lines.
TEST(BlueprintEastAsian, LightStaysAlignedWithWideGlyphs) {
  // With this flag each box glyph takes two cells, so a column of 4 gets two segments and one of 6
  // gets three.
  width::ScopedFlagsForTesting flags(width::Flags{.eastAsian = true, .narrowBoxDrawing = false});
  const std::vector<int> widths = {4, 6};
  Canvas canvas(2);
  const std::string content =
      canvas.row(contentLine(Position::Row, {cell("AB"), cell("币种")}, widths));
  EXPECT_EQ(content, "│ AB │ 币种 │\n");
  const struct {
    Formatting fm;
    std::string want;
  } cases[] = {
      {topRule(widths), "┌──┬───┐\n"},
      {middleRule(widths), "├──┼───┤\n"},
      {bottomRule(widths), "└──┴───┘\n"},
  };
  for (const auto& c : cases) {
    const std::string got = canvas.rule(c.fm);
    EXPECT_EQ(got, c.want);
    // The content line's text is the same, and only its measured width changes; the rules must
    // still match it.
    EXPECT_EQ(width::Width(got), width::Width(content));
  }
  // The narrow box-drawing flag brings them back to one cell.
  width::ScopedFlagsForTesting narrow(width::Flags{.eastAsian = true, .narrowBoxDrawing = true});
  EXPECT_EQ(canvas.rule(topRule(widths)), "┌────┬──────┐\n");
}

}  // namespace
}  // namespace valquin::renderer
