// Column widths: content widths, fixed widths, the whole-header expansion,
// the table width limit and the hiding of empty columns.

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "table/render_internal.hpp"
#include "table/table.hpp"
#include "table/test_support_internal.hpp"

namespace valquin::table {
namespace {

using Texts = std::vector<std::string>;

// Each test builds a fresh table that writes into a string stream. widths() returns the widths one
// render prepares, as three lists: header, rows, footer.
struct Tables {
  std::ostringstream out;
  Table t = NewWriter(out);

  // The three sections' widths of one render's preparation.
  std::vector<std::vector<int>> widths() {
    const test_support::Layout l = test_support::layoutOf(t);
    return {l.widths.begin(), l.widths.end()};
  }
};

TEST(Widths, RateSheet) {
  Tables x;
  x.t.Header(
      Texts{"币种", "缩写", "现汇买入价", "现钞买入价", "现汇卖出价", "现钞卖出价", "发布时间"});
  Config cfg;
  cfg.Row.Alignment.Global = "left";
  x.t.Options(WithConfig(cfg));
  ASSERT_TRUE(x.t.Append(
      Texts{"美元", "USD", "718.57", "712.78", "721.59", "721.59", "2025-11-04 10:30:00"}));
  // Default padding adds one cell on each side, and these CJK characters are two cells wide. So 币种
  // gives 4 + 2 = 6, and USD's 3 + 2 = 5 stays under it. The five-character headers give 10 + 2 =
  // 12, and the 19-character time gives 21.
  const std::vector<int> want = {6, 6, 12, 12, 12, 12, 21};
  EXPECT_EQ(x.widths(), (std::vector<std::vector<int>>{want, want, want}));
}

struct WidthCase {
  const char* name;
  Texts header;  // empty: none
  std::vector<Texts> rows;
  std::function<void(Config&)> set;
  std::vector<int> want;
  // The header's widths after the merge width pass, when they differ: the
  // first column of a merged block takes the block's width, the others 0.
  std::vector<int> wantHeader = {};
};

TEST(Widths, Calculation) {
  const Texts tenWide = {"abcdefgh", "abcdefgh", "abcdefgh"};  // natural width 10 with paddings
  const WidthCase cases[] = {
      {"cell wider than the header widens the column",
       {"a", "b"},
       {{"abcdef", "b"}},
       [](Config&) {},
       {8, 3}},
      {"header wider than its cells", {"abcdef", "b"}, {{"a", "b"}}, [](Config&) {}, {8, 3}},
      {"empty cells without padding are 1 wide",
       {},
       {{"", "x"}},
       [](Config& c) { c.Row.Padding.Global = Padding{.Overwrite = true}; },
       {1, 1}},
      {"a fixed width wins over content",
       {"abcdef"},
       {{"abcdefghij"}},
       [](Config& c) {
         c.Widths.PerColumn = {{0, 4}};
       },
       {4}},
      {"a fixed width of 0 is used as it is",
       {"a", "b"},
       {{"x", "y"}},
       [](Config& c) {
         // Column 1 is fixed at 0, and that 0 is kept rather than replaced by its content width.
         // Column 0 keeps "a" plus padding, which is 3.
         c.Widths.PerColumn = {{1, 0}};
       },
       {3, 0}},
      {"limit 20 with a wrapping header: the spare room by share",
       {"h", "h2", "h3"},
       {tenWide},
       [](Config& c) {
         // Natural widths of 30 plus 2 separator cells exceed 20, so 18 is shared out. With a
         // wrapping header each minimum is 1, and the spare 15 goes by room, 9 of 27 per column,
         // so each gets 5 and ends at 6. The truncating case below instead keeps the header
         // minimums of 8 each, scaled by 18/24 to 6.
         c.Widths.Global = 20;
         c.Header.Formatting.AutoWrap = kWrapNormal;
       },
       {6, 6, 6}},
      {"limit 20 with a truncating header: minimums scaled down",
       {"abcdef", "ghijkl", "mnopqr"},
       {tenWide},
       [](Config& c) { c.Widths.Global = 20; },
       {6, 6, 6}},
      {"a limit wider than the table changes nothing",
       {"h"},
       {tenWide},
       [](Config& c) { c.Widths.Global = 1000; },
       {10, 10, 10}},
      {"rounding difference goes to the first flexible columns",
       {"a", "b", "c"},
       {{"x", "y", "z"}},
       [](Config& c) {
         // The budget is 9 − 2 = 7. Minimums of 1 leave 4 spare, shared by room 2/6, and
         // round(4/3) = 1 each gives 2, 2, 2; the missing cell goes to the first column. With
         // limit 12 below, the minimums of 5 scale by 10/15 to 3 each, and the leftover 1 again
         // goes leftmost.
         c.Widths.Global = 9;
         c.Header.Formatting.AutoWrap = kWrapNormal;
       },
       {3, 2, 2}},
      {"scaled minimums: the remainder from the left",
       {"abc", "def", "ghi"},
       {{"x", "y", "z"}},
       [](Config& c) { c.Widths.Global = 12; },
       {4, 3, 3}},
      {"a budget below one column each still gives 1",
       {"abc", "def", "ghi"},
       {{"x", "y", "z"}},
       [](Config& c) { c.Widths.Global = 3; },
       {1, 1, 1}},
      {"hidden: an empty body column even under a header",
       {"a", "b", "c"},
       {{"x", " ", "z"}},
       [](Config& c) { c.Behavior.AutoHide = State::On; },
       {3, 0, 3}},
      {"not hidden while AutoHide is not set",
       {"a", "b", "c"},
       {{"x", "", "z"}},
       [](Config& c) { c.Behavior.AutoHide = State::Unset; },
       {3, 3, 3}},
      {"compact merge: a header merged over all columns is fitted over their body widths",
       {"abcdefghijklmnopqrst", "abcdefghijklmnopqrst"},
       {{"a", "b"}},
       [](Config& c) {
         // Both header cells hold the same 20-character text, so they form one span over both
         // columns.
         c.Header.Formatting.MergeMode = kMergeHorizontal;
         // Compact merge first gives each spanned column its body width, 3. The whole header needs
         // 20 + 2 = 22, but 3 + 3 + 1 separator gives only 7, so each column grows by ceil(15/2) =
         // 8 to 11. The one cell over is taken back from the last column, giving 11 and 10, and
         // the merged header spans 11 + 1 + 10 = 22.
         c.Behavior.Compact.Merge = State::On;
         c.Header.Formatting.AutoFormat = State::Off;
       },
       {11, 10},
       {22, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Tables x;
    c.set(TableInternals::state(x.t).config);  // the defaults, changed in place
    if (!c.header.empty()) x.t.Header(c.header);
    for (const auto& row : c.rows) ASSERT_TRUE(x.t.Append(row));
    // wantHeader, when set, replaces want only for the header section.
    const std::vector<int>& header = c.wantHeader.empty() ? c.want : c.wantHeader;
    EXPECT_EQ(x.widths(), (std::vector<std::vector<int>>{header, c.want, c.want}));
  }
}

TEST(Widths, ContentWidthsOnlyGrow) {
  Tables x;
  x.t.Header("abcdef");
  ASSERT_TRUE(x.t.Append("a"));
  EXPECT_EQ(x.widths()[1], std::vector<int>{8});
  x.t.Header("a");  // shorter header: the column keeps its width
  EXPECT_EQ(x.widths()[1], std::vector<int>{8});
  // Ten characters plus padding raise the column to 12, past the 8 the old header left.
  ASSERT_TRUE(x.t.Append("abcdefghij"));
  EXPECT_EQ(x.widths()[1], std::vector<int>{12});
}

TEST(Widths, UpdateWidthsRaisesToTheWidestPieceAndPadding) {
  WidthMap m{{0, 2}, {1, 9}};
  const std::vector<Padding> perColumn = {Padding{}, Padding{.Left = "<<", .Right = ">"},
                                          Padding{.Overwrite = true}};
  updateWidths({"ab\n币种币", "x", "", "y"}, m, Padding{.Left = " ", .Right = " "}, perColumn);
  // 0: widest piece 6 + global padding 2; 1: kept (9 > 1 + 3); 2: no padding, empty: 1; 3: global.
  EXPECT_EQ(m, (WidthMap{{0, 8}, {1, 9}, {2, 1}, {3, 3}}));
}

TEST(Widths, EmptyColumnInfo) {
  struct Case {
    const char* name;
    State autoHide;
    std::vector<Texts> rows;
    int numCols;
    std::vector<bool> empty;
    int visible;
  };
  // In the first case, column 2's " " trims to empty, but "b" in the next row makes the column
  // visible, so 2 of 3 columns are visible. In the last case, the "x" sits past numCols 2 and is
  // never read, so no column is visible.
  const Case cases[] = {
      {"not set: computed",
       State::Unset,
       {{"a", "", " "}, {"", "", "b"}},
       3,
       {false, true, false},
       2},
      {"trimmed blank counts as empty", State::On, {{"a", " \t"}}, 2, {false, true}, 1},
      {"off: every column visible without looking", State::Off, {{"", ""}}, 2, {false, false}, 2},
      {"cells past the column count are not looked at",
       State::Unset,
       {{"", "", "x"}},
       2,
       {true, true},
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Tables x;
    TableInternals::state(x.t).config.Behavior.AutoHide = c.autoHide;
    std::vector<PreparedRow> rows;
    rows.reserve(c.rows.size());
    // Each case row becomes a prepared row of one line holding its cells.
    for (const auto& r : c.rows) rows.push_back(PreparedRow::Own(CellLines{r}));
    // Settings are resolved from the table's config with no extra options, so in these cases
    // AutoHide decides whether empty columns are looked for.
    const auto info =
        getEmptyColumnInfo(TableInternals::state(x.t),
                           resolveSettings(TableInternals::state(x.t), {}), rows, c.numCols);
    EXPECT_EQ(info.emptyColumns, c.empty);
    EXPECT_EQ(info.visibleColCount, c.visible);
  }
}

}  // namespace
}  // namespace valquin::table
