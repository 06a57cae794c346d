// Cell merging: which blocks the passes find, what they record, which texts
// they empty, how the width pass widens a block, and whole merged tables.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "table/render_internal.hpp"
#include "table/table.hpp"
#include "table/test_support_internal.hpp"

namespace valquin::table {
namespace {

using Texts = std::vector<std::string>;
using test_support::lines;

// One option as a short code: "." not present; else "S" for Start, the Span,
// "E" for End ("S2", "2", "2E", "S1E", "0").
std::string code(const MergeStateOption& o) {
  // An option that is not present but still carries a span or a flag reads as "?", so stray fields
  // on an absent option fail the comparison instead of passing as ".".
  if (!o.Present) return o == MergeStateOption{} ? "." : "?";
  // Worked codes: {true, 2, true, false} gives "S2", {true, 0, false, false} gives "0" and {true,
  // 1, true, true} gives "S1E".
  return (o.Start ? "S" : "") + std::to_string(o.Span) + (o.End ? "E" : "");
}

// Reads columns 0 to n-1 through Get and joins their codes with single spaces; a column the map
// never set reads as a default state and shows ".", e.g. "S2 2E .".
std::string horizontalCodes(const MergeMap& merges, std::size_t n) {
  std::string s;
  for (std::size_t j = 0; j < n; ++j)
    s += (j ? " " : "") + code(merges.Get(static_cast<int>(j)).Horizontal);
  return s;
}

// The output goes to a string writer that no test reads; only the table's state is used.
Table quietTable() { return NewTable(std::make_shared<StringWriter>()); }

// Each case runs prepareWithMerges on a copy of its lines, then checks both the texts it left in
// place and the horizontal options it recorded.
TEST(Merge, HorizontalDetection) {
  struct Case {
    const char* name;
    Position position;
    int mode;
    CellLines lines;
    CellLines want;
    std::string states;
  };
  const Case cases[] = {
      {"A A B: the first two join",
       Position::Row,
       kMergeHorizontal,
       {{"A", "A", "B"}},
       {{"A", "", "B"}},
       "S2 2E ."},
      {"two dashes never join", Position::Row, kMergeHorizontal, {{"-", "-"}}, {{"-", "-"}}, ". ."},
      {"the same text everywhere: one block",
       Position::Header,
       kMergeHorizontal,
       {{"x", "x", "x"}},
       {{"x", "", ""}},
       "S3 3 3E"},
      {"merging off", Position::Row, 0, {{"A", "A"}}, {{"A", "A"}}, ". ."},
      {"empty texts never join",
       Position::Row,
       kMergeHorizontal,
       {{"", "", "a"}},
       {{"", "", "a"}},
       ". . ."},
      {"texts of all lines compared: differ below",
       Position::Header,
       kMergeHorizontal,
       {{"a", "a"}, {"b", "c"}},
       {{"a", "a"}, {"b", "c"}},
       ". ."},
      {"texts of all lines compared: equal",
       Position::Header,
       kMergeHorizontal,
       {{"a", "a"}, {"b", "b"}},
       {{"a", ""}, {"b", ""}},
       "S2 2E"},
      {"trimmed before comparing",
       Position::Row,
       kMergeHorizontal,
       {{"A ", " A"}},
       {{"A ", ""}},
       "S2 2E"},
      {"a short line is padded",
       Position::Header,
       kMergeHorizontal,
       {{"A", "A"}, {"B"}},
       {{"A", "A"}, {"B", ""}},
       ". ."},
      {"two blocks side by side",
       Position::Row,
       kMergeHorizontal,
       {{"a", "a", "b", "b"}},
       {{"a", "", "b", ""}},
       "S2 2E S2 2E"},
      {"footer: the lead text moves to the first column",
       Position::Footer,
       kMergeHorizontal,
       {{"", "", "Total"}},
       {{"Total", "", ""}},
       "S3 3 3E"},
      {"footer: later lines lose the lead columns",
       Position::Footer,
       kMergeHorizontal,
       {{"", "Total", "9"}, {"x", "y", "z"}},
       {{"Total", "", "9"}, {"", "", "z"}},
       "S2 2E ."},
      {"footer: a lead dash moves nothing",
       Position::Footer,
       kMergeHorizontal,
       {{"", "-", "x"}},
       {{"", "-", "x"}},
       ". . ."},
      {"footer: nothing but empty cells",
       Position::Footer,
       kMergeHorizontal,
       {{"", " "}},
       {{"", " "}},
       ". ."},
      {"footer: a text in the first column is no lead",
       Position::Footer,
       kMergeHorizontal,
       {{"Sum", "Sum", "5"}},
       {{"Sum", "", "5"}},
       "S2 2E ."},
      {"footer: lead block, then equal texts after it",
       Position::Footer,
       kMergeHorizontal,
       {{" ", "T", "5", "5"}},
       {{"T", "", "5", ""}},
       "S2 2E S2 2E"},
      {"body: leading empty cells stay where they are",
       Position::Row,
       kMergeHorizontal,
       {{"", "", "Total"}},
       {{"", "", "Total"}},
       ". . ."},
  };
  Table t = quietTable();  // trims white space
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // prepareWithMerges empties and moves texts in place, and the cases are const, so it gets a
    // copy.
    CellLines lines = c.lines;
    const MergeMap merges =
        prepareWithMerges(TableInternals::state(t), lines, c.position, c.mode, 0);
    EXPECT_EQ(lines, c.want);
    // The codes cover as many columns as the first expected line has, so a case's state string
    // must name one code per column of that line.
    EXPECT_EQ(horizontalCodes(merges, c.want.front().size()), c.states);
  }
}

// The header's widths after the merge width pass: the first column of a
// merged block takes the block's width (its columns and the separators
// between them), the others 0; a hidden column (AutoHide) adds nothing.
// The body sets the widths: each text plus the one-cell paddings.
TEST(Merge, WidthPassWidensTheFirstColumnOfABlock) {
  // Widths are each text plus one cell on both sides. "abc" gives 5 and "abcde" gives 7, so the
  // block takes 5 + 1 + 7 = 13 with a separator and 12 without. In the middle case 5 + 1 + 6 = 12.
  struct Case {
    const char* name;
    Texts header;
    Texts row;
    bool separators;
    bool autoHide;
    std::vector<int> want;
  };
  // With AutoHide the empty middle column of {"a", "", "abc"} is hidden, so the block takes 3 + 1
  // + 5 = 9, with one separator only. In the last case the hidden first column leaves 4 + 1 + 5 =
  // 10.
  const Case cases[] = {
      {"5 + 7 with a one-cell separator", {"h", "h"}, {"abc", "abcde"}, true, false, {13, 0}},
      {"without separators", {"h", "h"}, {"abc", "abcde"}, false, false, {12, 0}},
      {"no block: unchanged", {"h", "i"}, {"abc", "abcde"}, true, false, {5, 7}},
      {"a block in the middle", {"a", "h", "h"}, {"ab", "abc", "abcd"}, true, false, {4, 12, 0}},
      {"hidden columns add neither width nor separator",
       {"h", "h", "h"},
       {"a", "", "abc"},
       true,
       true,
       {9, 0, 0}},
      {"a hidden first column", {"h", "h", "h"}, {"", "ab", "abc"}, true, true, {10, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Rendition r;
    r.Symbols = NewSymbols(1);
    r.Settings.Separators.BetweenColumns = c.separators ? State::On : State::Off;
    Config cfg;
    cfg.Header.Formatting.MergeMode = kMergeHorizontal;
    cfg.Behavior.AutoHide = c.autoHide ? State::On : State::Off;
    Table t = NewTable(std::make_shared<StringWriter>());
    t.Header(c.header);
    t.Options(WithRenderer(renderer::NewBlueprint(r)), WithConfig(cfg));
    ASSERT_TRUE(t.Append(c.row));
    // The layout keeps one width vector per position, indexed by the Position value.
    EXPECT_EQ(test_support::layoutOf(t).widths[static_cast<std::size_t>(Position::Header)], c.want);
  }
}

// A column past the end of a short line reads as an empty string, not out of range. The string is
// static, so the returned reference stays valid after the call.
const std::string& textOf(const CellLine& line, int j) {
  static const std::string kNone;
  return static_cast<std::size_t>(j) < line.size() ? line[static_cast<std::size_t>(j)] : kNone;
}

// The body after the render's preparation, one column at a time: each row's
// text in that column and the code of the chosen merge option, e.g.
// "x/S2 /2E y/S1E".
std::string bodyColumn(const test_support::Layout& l, int j, MergeStateOption MergeState::*option) {
  // A cell emptied by a merge shows no text before its slash. In "x/S2 /2E" the second row's "x"
  // was emptied and only its option remains.
  std::string s;
  for (std::size_t r = 0; r < l.rows.size(); ++r) {
    std::string text;
    // All the lines of a row are joined for column j, and a line too short for j adds nothing.
    for (const CellLine& line : l.rows[r]) text += textOf(line, j);
    // Rows with no entry in rowMerges read as a default state and so show ".".
    const MergeState state = r < l.rowMerges.size() ? l.rowMerges[r].Get(j) : MergeState{};
    s += (r ? " " : "") + text + "/" + code(state.*option);
  }
  return s;
}

// One expected column string per column, read left to right. A byColumn of nullopt sets no filter,
// so every column is treated.
struct BodyCase {
  const char* name;
  std::vector<Texts> rows;
  std::vector<std::string> want;  // one per column
  int mode;
  std::optional<Mapper<int, bool>> byColumn = std::nullopt;
};

void checkBody(const BodyCase& c, MergeStateOption MergeState::*option) {
  SCOPED_TRACE(c.name);
  Config cfg;
  cfg.Row.Merging.Mode = c.mode;
  cfg.Row.Merging.ByColumnIndex = c.byColumn;
  // With trimming on, "a " compares equal to "a" and a lone blank counts as an empty text, which
  // the vertical and hierarchical cases rely on.
  cfg.Behavior.TrimSpace = State::On;
  Table t = NewTable(std::make_shared<StringWriter>(), WithConfig(cfg));
  for (const auto& row : c.rows) ASSERT_TRUE(t.Append(row));
  const test_support::Layout l = test_support::layoutOf(t);
  for (std::size_t j = 0; j < c.want.size(); ++j) {
    EXPECT_EQ(bodyColumn(l, static_cast<int>(j), option), c.want[j]) << "column " << j;
  }
  // The table's own rows keep their texts.
  const std::vector<Texts> kept = TableInternals::state(t).rows.lines();
  EXPECT_EQ(kept, c.rows);
}

// Trace of "x x y y y": each "y" block opens as S1. Closing it sets the first cell's Span to 3
// with End false, leaves the middle cell at 0 and gives the last cell 3E. A block of one row
// closes as S1E.
TEST(Merge, VerticalBlocks) {
  const BodyCase cases[] = {
      {"x x y y y: blocks of two and three rows",
       {{"x"}, {"x"}, {"y"}, {"y"}, {"y"}},
       {"x/S2 /2E y/S3 /0 /3E"},
       kMergeVertical},
      {"an empty cell ends a block and opens none",
       {{"x"}, {""}, {"x"}},
       {"x/S1E /. x/S1E"},
       kMergeVertical},
      {"a block closed by a blank last row",
       {{"x"}, {"x"}, {" "}},
       {"x/S2 /2E /."},
       kMergeVertical},
      {"lone cells are one-row blocks", {{"a"}, {"b"}}, {"a/S1E b/S1E"}, kMergeVertical},
      {"a dash is an ordinary text here", {{"-"}, {"-"}}, {"-/S2 /2E"}, kMergeVertical},
      {"compared with the block's first text",
       {{"a"}, {"a "}, {"a"}},
       {"a/S3 /0 /3E"},
       kMergeVertical},
      {"only the columns named by the filter, whatever their flag",
       {{"a", "b"}, {"a", "b"}},
       {"a/. a/.", "b/S2 /2E"},
       kMergeVertical,
       Mapper<int, bool>{{1, false}}},
      {"the legacy mode bit", {{"a"}, {"a"}}, {"a/S2 /2E"}, kMergeVertical | kMergeHorizontal},
      {"merging off", {{"a"}, {"a"}}, {"a/. a/."}, 0},
      {"hierarchical only: no vertical state", {{"a"}, {"a"}}, {"a/. /."}, kMergeHierarchical},
  };
  for (const auto& c : cases) checkBody(c, &MergeState::Vertical);
}

// A first row never opens a hierarchical block by itself. A block starts only when the next row
// continues it, which marks the row above as its start. So lone cells stay ".", unlike the
// vertical S1E.
TEST(Merge, HierarchicalBlocks) {
  // In (a,1) (a,1) (a,2) column 0 continues twice and gives S3 0 3E. Column 1 continues once
  // because column 0 did, and "2" then differs and closes it.
  const BodyCase cases[] = {
      {"(a,1) (a,1) (a,2)",
       {{"a", "1"}, {"a", "1"}, {"a", "2"}},
       {"a/S3 /0 /3E", "1/S2 /2E 2/."},
       kMergeHierarchical},
      {"a column continues only after its left neighbour did",
       {{"a", "1"}, {"b", "1"}},
       {"a/. b/.", "1/. 1/."},
       kMergeHierarchical},
      {"a single row: nothing", {{"a", "1"}}, {"a/.", "1/."}, kMergeHierarchical},
      {"a dash never continues",
       {{"-", "x"}, {"-", "x"}},
       {"-/. -/.", "x/. x/."},
       kMergeHierarchical},
      {"empty texts never continue",
       {{"", "1"}, {"", "1"}},
       {"/. /.", "1/. 1/."},
       kMergeHierarchical},
      {"a block ends, the next one starts",
       {{"a"}, {"a"}, {"b"}, {"b"}},
       {"a/S2 /2E b/S2 /2E"},
       kMergeHierarchical},
      {"the filter leaves the other columns alone",
       {{"a", "1"}, {"a", "1"}},
       {"a/S2 /2E", "1/. 1/."},
       kMergeHierarchical,
       Mapper<int, bool>{{0, true}}},
      {"a column left out breaks the chain to its right",
       {{"a", "1", "p"}, {"a", "1", "p"}},
       {"a/S2 /2E", "1/. 1/.", "p/. p/."},
       kMergeHierarchical,
       Mapper<int, bool>{{0, true}, {2, true}}},
  };
  for (const auto& c : cases) checkBody(c, &MergeState::Hierarchical);
}

// Equal header texts, equal rows and a footer with a lead empty cell would all merge under any
// mode. With every mode off, no state is set and no text moves.
TEST(Merge, AllModesOffLeaveEverythingAsItIs) {
  Config cfg;
  cfg.Behavior.TrimSpace = State::On;
  Table t = NewTable(std::make_shared<StringWriter>(), WithConfig(cfg));
  t.Header(Texts{"A", "A"});
  ASSERT_TRUE(t.Append(Texts{"x", "x"}));
  ASSERT_TRUE(t.Append(Texts{"x", "x"}));
  t.Footer(Texts{"", "Total"});
  const test_support::Layout l = test_support::layoutOf(t);
  // Only checks that each state the map holds equals the default, so an entry that is present but
  // empty still passes.
  auto untouched = [](const MergeMap& m) {
    for (const auto& [j, s] : m) {
      if (s != MergeState{}) return false;
    }
    return true;
  };
  EXPECT_TRUE(untouched(l.headerMerges));
  EXPECT_TRUE(untouched(l.footerMerges));
  for (const auto& m : l.rowMerges) EXPECT_TRUE(untouched(m));
  EXPECT_EQ(l.headerLines, (CellLines{{"A", "A"}}));
  EXPECT_EQ(l.footerLines, (CellLines{{"", "Total"}}));
  // front() is each row's first line, the only one these one-line texts give.
  for (const auto& row : l.rows) EXPECT_EQ(row.front(), (Texts{"x", "x"}));
}

// A sales report: a header merged over the two location columns, regions and
// cities merged hierarchically, a totals footer whose lead text spans the
// empty columns before it.
std::string salesReport(int style, int bodyMode, bool betweenRows) {
  // Output goes through a writer on the string stream, and the whole drawn table is returned for
  // an exact comparison.
  std::ostringstream out;
  Rendition look;
  look.Symbols = NewSymbols(style);
  look.Settings.Separators.BetweenRows = betweenRows ? State::On : State::Off;
  Config cfg;
  cfg.Header.Formatting.MergeMode = kMergeHorizontal;
  cfg.Row.Merging.Mode = bodyMode;
  cfg.Footer.Formatting.MergeMode = kMergeHorizontal;
  cfg.Behavior.TrimSpace = State::On;
  auto t = NewWriter(out);
  t.Options(WithRenderer(renderer::NewBlueprint(look)), WithConfig(cfg));
  t.Header(Texts{"Place", "Place", "Units"});
  for (const Texts& row : std::vector<Texts>{{"North", "Oslo", "12"},
                                             {"North", "Oslo", "8"},
                                             {"North", "Bergen", "5"},
                                             {"South", "Rome", "5"}}) {
    EXPECT_TRUE(t.Append(row));
  }
  // The lead empty cell before "Total" makes the footer pass move "Total" into column 0 and join
  // the two location columns, as the golden footer line shows.
  t.Footer("", "Total", "30");
  EXPECT_TRUE(t.Render());
  return out.str();
}

// Header block width: the region column is "North" plus padding, 7, and the city column is
// "Bergen" plus padding, 8, so "PLACE" spans 7 + 1 + 8 = 16 cells.
TEST(MergeGolden, SalesReportInAsciiAndLight) {
  struct Case {
    const char* name;
    int style;
    int mode;
    bool betweenRows;
    std::string want;
  };
  // Under hierarchical mode the two 5s cannot join, because their city column changes from Bergen
  // to Rome. Vertical mode compares the units column alone and joins them.
  const Case cases[] = {
      {"ascii, hierarchical", 1, kMergeHierarchical, false,
       lines({"+----------------+-------+", "|     PLACE      | UNITS |",
              "+-------+--------+-------+", "| North | Oslo   | 12    |",
              "|       |        | 8     |", "|       | Bergen | 5     |",
              "| South | Rome   | 5     |", "+-------+--------+-------+",
              "|          Total |    30 |", "+----------------+-------+"})},
      // The two 5s are in different regions: hierarchically they stay apart.
      {"light, hierarchical, rules between rows", 2, kMergeHierarchical, true,
       lines({"┌────────────────┬───────┐", "│     PLACE      │ UNITS │",
              "├───────┬────────┼───────┤", "│ North │ Oslo   │ 12    │",
              "│       │        ├───────┤", "│       │        │ 8     │",
              "│       ├────────┼───────┤", "│       │ Bergen │ 5     │",
              "├───────┼────────┼───────┤", "│ South │ Rome   │ 5     │",
              "├───────┴────────┼───────┤", "│          Total │    30 │",
              "└────────────────┴───────┘"})},
      // Vertically each column merges on its own: the rule stops short of the 5s.
      {"light, vertical, rules between rows", 2, kMergeVertical, true,
       lines({"┌────────────────┬───────┐", "│     PLACE      │ UNITS │",
              "├───────┬────────┼───────┤", "│ North │ Oslo   │ 12    │",
              "│       │        ├───────┤", "│       │        │ 8     │",
              "│       ├────────┼───────┤", "│       │ Bergen │ 5     │",
              "├───────┼────────┤       │", "│ South │ Rome   │       │",
              "├───────┴────────┼───────┤", "│          Total │    30 │",
              "└────────────────┴───────┘"})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(salesReport(c.style, c.mode, c.betweenRows), c.want);
  }
}

}  // namespace
}  // namespace valquin::table
