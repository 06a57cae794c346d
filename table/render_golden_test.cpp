// Whole tables through the public API and the real Blueprint renderer,
// compared line by line with what a terminal shows.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "table/table.hpp"
#include "testing/sheet_goldens.hpp"

namespace valquin::table {
namespace {

using Texts = std::vector<std::string>;

// The settings the rate sheet uses: a glyph set, rows left-aligned.
Table sheetTable(std::ostream& out, int style, const Texts& header) {
  Rendition r;
  r.Symbols = NewSymbols(style);
  Config cfg;
  cfg.Row.Alignment.Global = "left";
  auto t = NewWriter(out);
  t.Header(header);
  t.Options(WithRenderer(renderer::NewBlueprint(r)), WithConfig(cfg));
  return t;
}

std::string lines(std::initializer_list<std::string_view> ls) {
  std::string s;
  for (auto l : ls) {
    s += l;
    s += '\n';
  }
  return s;
}

const Texts kSheetHeader = {"币种",       "缩写",       "现汇买入价", "现钞买入价",
                            "现汇卖出价", "现钞卖出价", "发布时间"};

TEST(RenderGolden, RateSheetTwoCurrencies) {
  std::ostringstream out;
  auto t = sheetTable(out, 1, kSheetHeader);
  ASSERT_TRUE(t.Append(
      Texts{"美元", "USD", "718.57", "712.78", "721.59", "721.59", "2025-11-04 10:30:00"}));
  ASSERT_TRUE(t.Append(
      Texts{"欧元", "EUR", "826.14", "800.47", "832.19", "834.89", "2025-11-04 10:30:00"}));
  ASSERT_TRUE(t.Render());
  EXPECT_EQ(out.str(), testing::kTwoRecordTable);
}

TEST(RenderGolden, RateSheetWithoutRecordsHasNoRuleUnderTheHeader) {
  std::ostringstream out;
  auto t = sheetTable(out, 1, kSheetHeader);
  ASSERT_TRUE(t.Render());
  EXPECT_EQ(
      out.str(),
      lines({"+------+------+------------+------------+------------+------------+----------+",
             "| 币种 | 缩写 | 现汇买入价 | 现钞买入价 | 现汇卖出价 | 现钞卖出价 | 发布时间 |",
             "+------+------+------------+------------+------------+------------+----------+"}));
}

TEST(RenderGolden, UntrimmedBodyCellsKeepTheirSpaces) {
  // Under the sheet's configuration body cells are not trimmed: a blank
  // publication cell stays one space, and a padded value widens its column.
  std::ostringstream out;
  auto t = sheetTable(out, 1, {"A", "B"});
  ASSERT_TRUE(t.Append(Texts{" 1.5 ", " "}));
  ASSERT_TRUE(t.Render());
  EXPECT_EQ(out.str(), lines({"+-------+---+", "|   A   | B |", "+-------+---+", "|  1.5  |   |",
                              "+-------+---+"}));
}

TEST(RenderGolden, TwoColumnExampleInAsciiAndLight) {
  struct Case {
    int style;
    std::string want;
  };
  const Case cases[] = {
      {1, lines({"+----+------+", "| AB | 币种 |", "+----+------+", "| x  | y    |",
                 "+----+------+"})},
      {2, lines({"┌────┬──────┐", "│ AB │ 币种 │", "├────┼──────┤", "│ x  │ y    │",
                 "└────┴──────┘"})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.style);
    std::ostringstream out;
    auto t = sheetTable(out, c.style, {"AB", "币种"});
    ASSERT_TRUE(t.Append(Texts{"x", "y"}));
    ASSERT_TRUE(t.Render());
    EXPECT_EQ(out.str(), c.want);
  }
}

TEST(RenderGolden, SecondRenderWidensForALongerCellButNeverNarrows) {
  std::ostringstream out;
  auto t = sheetTable(out, 1, {"AB", "CD"});
  ASSERT_TRUE(t.Append(Texts{"x", "y"}));
  ASSERT_TRUE(t.Render());
  const std::string first = out.str();
  EXPECT_EQ(first,
            lines({"+----+----+", "| AB | CD |", "+----+----+", "| x  | y  |", "+----+----+"}));

  out.str("");
  ASSERT_TRUE(t.Append(Texts{"longer", "z"}));
  ASSERT_TRUE(t.Render());
  EXPECT_EQ(out.str(), lines({"+--------+----+", "|   AB   | CD |", "+--------+----+",
                              "| x      | y  |", "| longer | z  |", "+--------+----+"}));

  // A shorter header does not give the width back.
  out.str("");
  t.Header(Texts{"A", "C"});
  ASSERT_TRUE(t.Render());
  EXPECT_EQ(out.str(), lines({"+--------+----+", "|   A    | C  |", "+--------+----+",
                              "| x      | y  |", "| longer | z  |", "+--------+----+"}));
}

TEST(RenderGolden, DefaultTableFormatsHeaderAndTrimsCells) {
  // Defaults: light glyphs, header formatted (upper case, words split) and
  // centred, body trimmed and left-aligned.
  std::ostringstream out;
  auto t = NewWriter(out);
  t.Header("user_id", "rate");
  ASSERT_TRUE(t.Append("  7 ", 1.5));
  ASSERT_TRUE(t.Render());
  EXPECT_EQ(out.str(), lines({"┌─────────┬──────┐", "│ USER ID │ RATE │", "├─────────┼──────┤",
                              "│ 7       │ 1.5  │", "└─────────┴──────┘"}));
}

}  // namespace
}  // namespace valquin::table
