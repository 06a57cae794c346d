// Table intake: Header and Append, options, filters and the column count.

#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "table/table.hpp"
#include "table/table_internal.hpp"

namespace valquin::table {
namespace {

using Texts = std::vector<std::string>;

struct Point {
  int x = 0, y = 0;
};
VALQUIN_DESCRIBE(Point, VALQUIN_FIELD(x), VALQUIN_FIELD(y));

struct Quote {
  std::string Currency;
  double Rate = 0;
  int Lots = 0;
  std::string Secret;
};
VALQUIN_DESCRIBE(Quote, VALQUIN_FIELD(Currency, R"(json:"currency_name")"), VALQUIN_FIELD(Rate),
                 VALQUIN_FIELD(Lots, R"(json:"lots,omitempty")"),
                 VALQUIN_FIELD(Secret, R"(json:"-")"));

struct Fixture {
  std::ostringstream out;
  Table t = NewWriter(out);
  const CellLines& headers() const { return TableInternals::state(t).headers; }
  CellLines rows() const { return TableInternals::state(t).rows.lines(); }
};

// A table moves whole, rows and settings included; the one moved from is a
// new, empty table that writes nowhere and can be filled and drawn again.
TEST(Table, MovesWholeAndLeavesAnEmptyTable) {
  std::ostringstream out;
  Table t = NewWriter(out);
  t.Header(Texts{"a", "b"});
  ASSERT_TRUE(t.Append(Texts{"x", "y"}));
  std::ostringstream want;
  {
    Table same = NewWriter(want);
    same.Header(Texts{"a", "b"});
    ASSERT_TRUE(same.Append(Texts{"x", "y"}));
    ASSERT_TRUE(same.Render());
  }
  Table moved = std::move(t);
  ASSERT_TRUE(moved.Render());
  EXPECT_EQ(out.str(), want.str());

  out.str("");
  // NOLINTNEXTLINE(bugprone-use-after-move): a moved-from table is a valid empty one
  EXPECT_EQ(t.GetConfig().Row.Formatting.AutoWrap, defaultConfig().Row.Formatting.AutoWrap);
  t.Header(Texts{"c"});
  ASSERT_TRUE(t.Append(Texts{"z"}));
  EXPECT_TRUE(t.Render());
  EXPECT_EQ(out.str(), "");
}

TEST(Intake, HeaderFromOneListOrSeparateValues) {
  Fixture a, b;
  a.t.Header(
      Texts{"币种", "缩写", "现汇买入价", "现钞买入价", "现汇卖出价", "现钞卖出价", "发布时间"});
  b.t.Header("币种", "缩写", "现汇买入价", "现钞买入价", "现汇卖出价", "现钞卖出价", "发布时间");
  ASSERT_EQ(a.headers().size(), 1u);
  EXPECT_EQ(a.headers().front().size(), 7u);
  EXPECT_EQ(a.headers(), b.headers());
}

TEST(Intake, HeaderIsPreparedOnceWithTheSettingsOfItsMoment) {
  Fixture f;
  f.t.Options(WithConfig(Config{}));  // leaves header formatting not set ...
  f.t.Header("user_id");              // ... so Header switches it on
  EXPECT_EQ(f.t.GetConfig().Header.Formatting.AutoFormat, State::On);
  EXPECT_EQ(f.headers(), (CellLines{{"USER ID"}}));

  Config off;
  off.Header.Formatting.AutoFormat = State::Off;
  f.t.Options(WithConfig(off));
  EXPECT_EQ(f.headers(), (CellLines{{"USER ID"}}));  // a header already set is not redone
  f.t.Header("user_id");
  EXPECT_EQ(f.headers(), (CellLines{{"user_id"}}));
}

TEST(Intake, HiddenHeaderIgnoresItsValues) {
  Fixture f;
  f.t.Header("a", "b");
  Config cfg;
  cfg.Behavior.Header.Hide = State::On;
  f.t.Options(WithConfig(cfg));
  f.t.Header("c");
  EXPECT_EQ(f.headers(), (CellLines{{"A", "B"}}));
}

TEST(Intake, AppendShapesAndColumnCount) {
  Fixture f;
  f.t.Header("a", "b");
  ASSERT_TRUE(f.t.Append());
  ASSERT_TRUE(f.t.Append("one"));
  ASSERT_TRUE(f.t.Append(1, 2.5, true, "x", std::optional<int>{}));
  EXPECT_EQ(f.rows(), (CellLines{{}, {"one"}, {"1", "2.5", "true", "x", ""}}));
  EXPECT_EQ(TableInternals::state(f.t).maxColumns(), 5);
  EXPECT_EQ(TableInternals::state(f.t).getNumColsToUse(), 5);
}

TEST(Intake, RowsKeepTheirTextsAndCellCounts) {
  // Kept back to back in one buffer: no text may run into its neighbour, and
  // empty texts and rows keep their places.
  Fixture f;
  const CellLines rows = {{"a long text that is not stored inline", "b"},
                          {},
                          {"", "币种", ""},
                          {std::string("nul\0inside", 10)}};
  for (const auto& row : rows) ASSERT_TRUE(f.t.Append(row));
  EXPECT_EQ(f.rows(), rows);
  EXPECT_EQ(TableInternals::state(f.t).maxColumns(), 3);
}

TEST(Intake, RowsKeepTheirTextsAcrossStorageBlocks) {
  // Enough rows to fill several blocks, and a row larger than a block.
  Fixture f;
  CellLines rows;
  for (int i = 0; i < 3000; ++i) rows.push_back({std::to_string(i), std::string(i % 40, 'x')});
  rows.insert(rows.begin() + 1500, CellLines::value_type{std::string(200000, 'y'), "z"});
  for (const auto& row : rows) ASSERT_TRUE(f.t.Append(row));
  EXPECT_EQ(f.rows(), rows);
}

TEST(Intake, FiltersApplyAfterConversion) {
  Fixture f;
  Config cfg;
  cfg.Row.Filter.Global = [](Texts cells) {
    cells.push_back("added");
    return cells;
  };
  cfg.Row.Filter.PerColumn = {nullptr, [](const std::string& s) { return "[" + s + "]"; },
                              [](const std::string& s) { return s + "!"; },
                              [](const std::string& s) { return s + "?"; }};
  cfg.Header.Filter.PerColumn = {[](const std::string& s) { return s + "_x"; }};
  f.t.Options(WithConfig(cfg));
  f.t.Header("h");
  ASSERT_TRUE(f.t.Append("a", "b"));
  ASSERT_TRUE(f.t.Append("c"));
  // The global filter first, then per column; filters past the last cell are skipped.
  EXPECT_EQ(f.rows(), (CellLines{{"a", "[b]", "added!"}, {"c", "[added]"}}));
  EXPECT_EQ(f.headers(), (CellLines{{"H X"}}));
}

TEST(Intake, RecordsAndTheAutomaticHeader) {
  Fixture f;
  Config cfg;
  cfg.Behavior.Structs.AutoHeader = State::On;
  f.t.Options(WithConfig(cfg));
  ASSERT_TRUE(f.t.Append(Quote{"USD", 7.25, 0, "hidden"}));
  ASSERT_TRUE(f.t.Append(Quote{"EUR", 0.1, 3, "hidden"}));
  EXPECT_EQ(f.headers(), (CellLines{{"CURRENCY NAME", "RATE", "LOTS"}}));
  EXPECT_EQ(f.rows(), (CellLines{{"USD", "7.25", ""}, {"EUR", "0.1", "3"}}));
}

TEST(Intake, CallerStringerForItsOwnTypeOnly) {
  Fixture f;
  f.t.Options(WithStringer<Point>(
      [](const Point& p) { return Texts{std::to_string(p.x) + "," + std::to_string(p.y)}; }));
  ASSERT_TRUE(f.t.Append(Point{3, 4}));
  ASSERT_TRUE(f.t.Append(Quote{"USD", 1, 0, ""}));  // not a Point: converted the usual way
  EXPECT_EQ(f.rows(), (CellLines{{"3,4"}, {"USD", "1", ""}}));
}

}  // namespace
}  // namespace valquin::table
