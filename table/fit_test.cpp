// Fitting a table to a width (Config::Fit): which width, how the columns
// share it, what the narrowed table draws, and the stream's fit at Start.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "table/render_internal.hpp"
#include "table/table.hpp"
#include "table/test_support_internal.hpp"
#include "testing/pseudo_terminal.hpp"
#include "width/environment.hpp"
#include "width/width.hpp"

namespace valquin::table {
namespace {

using Texts = std::vector<std::string>;
using test_support::lines;

struct Drawn {
  std::string text;
  std::string trace;
};

// A table with the "ascii" glyphs and the given rows (the first one is the
// header when header is true), drawn by Render.
Drawn draw(const Config& cfg, const std::vector<Texts>& rows, bool header = false,
           const std::shared_ptr<Writer>& target = nullptr) {
  auto sink = std::make_shared<StringWriter>();
  Rendition look;
  look.Symbols = NewSymbols(1);
  Config withTrace = cfg;
  withTrace.Debug = true;
  Table t = NewTable(target ? target : sink);
  t.Options(WithRenderer(renderer::NewBlueprint(look)), WithConfig(withTrace));
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (header && i == 0) {
      t.Header(rows[0]);
    } else {
      EXPECT_TRUE(t.Append(rows[i]));
    }
  }
  EXPECT_TRUE(t.Render());
  return {sink->String(), t.Trace()};
}

Config fitTo(int width) {
  Config cfg;
  cfg.Fit.Width = width;
  return cfg;
}

// The column widths an "ascii" table was drawn with, from its top border.
std::vector<int> columnWidths(std::string_view drawn) {
  const std::string_view top = drawn.substr(0, drawn.find('\n'));
  std::vector<int> widths;
  int run = 0;
  for (std::size_t i = 1; i < top.size(); ++i) {
    if (top[i] == '+') {
      widths.push_back(run);
      run = 0;
    } else {
      ++run;
    }
  }
  return widths;
}

// Every line's display width.
std::vector<int> lineWidths(std::string_view drawn) {
  std::vector<int> out;
  while (!drawn.empty()) {
    const std::size_t nl = drawn.find('\n');
    out.push_back(width::Width(drawn.substr(0, nl)));
    if (nl == std::string_view::npos) break;
    drawn.remove_prefix(nl + 1);
  }
  return out;
}

const Texts kLongText = {"1", "Alice", "a b c d e f g h i j k l m n o p q r s t"};

TEST(Fit, ATableThatFitsIsDrawnAsWithoutTheSetting) {
  const std::vector<Texts> rows = {{"code", "name"}, kLongText, {"22", "币种", "x"}};
  const Drawn natural = draw(Config{}, rows, true);
  const int width = lineWidths(natural.text).front();
  for (const int fit : {width, width + 1, 1000}) {
    const Drawn fitted = draw(fitTo(fit), rows, true);
    EXPECT_EQ(fitted.text, natural.text) << "fit " << fit;
    EXPECT_NE(fitted.trace.find("fit: " + std::to_string(width) + " cells fit in "),
              std::string::npos)
        << fitted.trace;
  }
}

TEST(Fit, HowTheColumnsShareTheWidth) {
  struct Case {
    const char* name;
    std::vector<Texts> rows;
    int fit;
    std::vector<int> want;
    std::function<void(Config&)> set = [](Config&) {};
  };
  const Case cases[] = {
      // natural 3, 7, 41 and 4 cells of borders: 26 to share: the first two
      // keep theirs (narrowing them saves no line), the third takes the rest.
      {"short columns keep their width", {kLongText}, 30, {3, 7, 16}},
      // Natural 61 and 121, room 25: every share draws at least 10 lines
      // (the second column's); of those, the one nearest each column's
      // natural width in proportion.
      {"the fewest lines, then the most even share",
       {{"aa aa aa aa aa aa aa aa aa aa aa aa aa aa aa aa aa aa aa aa",
         "bb bb bb bb bb bb bb bb bb bb bb bb bb bb bb bb bb bb bb bb bb bb bb bb bb bb bb bb bb "
         "bb bb bb bb bb bb bb bb bb bb bb"}},
       28,
       {12, 13}},
      // "breakfast" needs 11 with its padding; every share that keeps it
      // whole draws 5 lines.
      {"a column keeps its widest word whole where the room allows",
       {{"breakfast at ten",
         "lunch is served from noon until two in the afternoon, dinner at eight"}},
       33,
       {13, 17}},
      // 21 cells cannot hold both "breakfast" and "supercalifragilistic"
      // (11 and 22 with the padding): the first keeps its word, the second
      // has its broken.
      {"a word is broken only where the room does not allow it",
       {{"breakfast at ten", "supercalifragilistic and more words after it"}},
       24,
       {11, 10}},
      // Room 52; natural 12, 6, 12 (four times) and 21; every column holds
      // wide characters (least 4). The words ("718.57" four times, "USD",
      // "2025-11-04") need 53: some word breaks whatever the share, and the
      // lines decide. Keeping the rates whole starves the names and the
      // time (three lines a row or more); this share draws two.
      {"where some word must break, the fewest lines",
       {{"币种", "缩写", "现汇买入价", "现钞买入价", "现汇卖出价", "现钞卖出价", "发布时间"},
        {"美元", "USD", "718.57", "712.78", "721.59", "721.59", "2025-11-04 10:30:00"},
        {"澳大利亚元", "AUD", "468.30", "712.78", "721.59", "721.59", "2025-11-04 10:30:00"}},
       60,
       {8, 5, 7, 6, 7, 7, 12}},
      // Room 12 beside the fixed 10: "Alice" keeps its word, the third
      // column takes the other 5.
      {"a fixed width is kept",
       {kLongText},
       26,
       {10, 7, 5},
       [](Config& c) {
         c.Widths.PerColumn = {{0, 10}};
       }},
      // The limit of 12 wraps the second column's text to 9 cells (11 with
      // its padding): it never grows past that, and 10 draws as many lines.
      {"a column never grows past its content limit",
       {{"x", "c c c c c c c c c c c c", "d d d d d d d d d d d d d d d d d d d d d d d d d"}},
       40,
       {3, 10, 23},
       [](Config& c) {
         c.Row.ColMaxWidths.PerColumn = {{1, 12}};
       }},
      // Two columns drawn, 3 cells of borders and separator: 17 to share.
      {"a hidden column takes no room",
       {{"a b c d e f g h i j k l m", "", "1"}, {"n o p q r s t u v w x y z", "", "2"}},
       20,
       {14, 0, 3},
       [](Config& c) { c.Behavior.AutoHide = State::On; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Config cfg = fitTo(c.fit);
    c.set(cfg);
    const Drawn d = draw(cfg, c.rows);
    std::vector<int> want = c.want;
    std::erase(want, 0);  // a hidden column is not drawn at all
    EXPECT_EQ(columnWidths(d.text), want) << d.text;
    for (const int w : lineWidths(d.text)) EXPECT_EQ(w, c.fit) << d.text;
  }
}

// Narrowed below its text, the header wraps like a body cell although it
// truncates by default: no header is cut.
TEST(Fit, ANarrowedTableWrapsItsTextsAndItsHeader) {
  const Drawn d = draw(fitTo(36),
                       {{"currency code", "rate", "description"},
                        {"USD", "7.1234", "美元，全球储备货币，报价以每一百外币折合人民币计"},
                        {"EUR", "7.7410", "code supercalifragilisticexpialidocious"}},
                       true);
  EXPECT_EQ(d.text, lines({
                        "+----------+--------+--------------+",
                        "| CURRENCY |  RATE  | DESCRIPTION  |",
                        "|   CODE   |        |              |",
                        "+----------+--------+--------------+",
                        "| USD      | 7.1234 | 美元，全球储 |",
                        "|          |        | 备货币，报价 |",
                        "|          |        | 以每一百外币 |",
                        "|          |        | 折合人民币计 |",
                        "| EUR      | 7.7410 | code         |",
                        "|          |        | supercalifr↩ |",
                        "|          |        | agilisticex↩ |",
                        "|          |        | pialidocious |",
                        "+----------+--------+--------------+",
                    }));
}

TEST(Fit, MergedCellsKeepTheirSpans) {
  Config cfg = fitTo(34);
  cfg.Header.Formatting.MergeMode = kMergeHorizontal;
  cfg.Row.Merging.Mode = kMergeVertical | kMergeHorizontal;
  cfg.Row.Formatting.MergeMode = kMergeHorizontal;
  const std::vector<Texts> rows = {
      {"price", "price", "note"},
      {"buy and sell", "buy and sell", "first of the two rows of quotes"},
      {"7.12", "7.15", "first of the two rows of quotes"},
  };
  const Drawn d = draw(cfg, rows, true);
  EXPECT_EQ(d.text, lines({
                        "+-------------+------------------+",
                        "|    PRICE    |       NOTE       |",
                        "+-------------+------------------+",
                        "| buy and     | first of the two |",
                        "| sell        | rows of quotes   |",
                        "| 7.12 | 7.15 |                  |",
                        "+------+------+------------------+",
                    }));
}

TEST(Fit, BelowTheFloorTheTableIsDrawnAtItsFloorAndLosesNoText) {
  const Drawn d = draw(fitTo(10), {{"abc", "中文字", "x y"}});
  // Borders and separators 4; each column its padding and one character,
  // two for the column with wide characters.
  EXPECT_EQ(d.text, lines({
                        "+---+----+---+",
                        "| a | 中 | x |",
                        "| b | 文 | y |",
                        "| c | 字 |   |",
                        "+---+----+---+",
                    }));
  EXPECT_NE(d.trace.find("fit: 10 cells is below the floor of 14: drawn at the floor"),
            std::string::npos)
      << d.trace;
}

// After a render the table tells the width it drew and whether that is
// wider than its fit width.
TEST(Fit, TheTableTellsTheWidthItDrew) {
  struct Case {
    const char* name;
    std::vector<Texts> rows;
    int fit;
    DrawnWidth want;
  };
  std::vector<Texts> twelve(1);
  for (int j = 0; j < 12; ++j)
    twelve[0].push_back("name" + std::string(1, static_cast<char>('a' + j)));
  const Case cases[] = {
      {"no fit", {{"abc", "中文字", "x y"}}, 0, {22, 0, false}},
      {"fits", {{"abc", "中文字", "x y"}}, 40, {22, 40, false}},
      {"narrowed", {{"abc", "中文字", "x y"}}, 15, {15, 15, false}},
      {"below the floor", {{"abc", "中文字", "x y"}}, 10, {14, 10, true}},
      // Borders and separators 13, each column 3 at least: 49.
      {"twelve columns in 40", twelve, 40, {49, 40, true}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto sink = std::make_shared<StringWriter>();
    Rendition look;
    look.Symbols = NewSymbols(1);
    Table t = NewTable(sink);
    t.Options(WithRenderer(renderer::NewBlueprint(look)), WithConfig(fitTo(c.fit)));
    for (const auto& row : c.rows) ASSERT_TRUE(t.Append(row));
    ASSERT_TRUE(t.Render());
    const DrawnWidth got = t.LastWidth();
    EXPECT_EQ(got.Width, c.want.Width);
    EXPECT_EQ(got.Limit, c.want.Limit);
    EXPECT_EQ(got.OverLimit, c.want.OverLimit);
    EXPECT_EQ(lineWidths(sink->String()).front(), c.want.Width);
  }
}

// Columns of the same kind share the width within one cell, their headers
// wrapped rather than cut.
TEST(Fit, EqualColumnsShareTheWidth) {
  for (const int columns : {6, 8}) {
    std::vector<Texts> rows(2);
    for (int j = 0; j < columns; ++j) {
      const std::string letter(1, static_cast<char>('a' + j));
      rows[0].push_back("name" + letter);
      rows[1].push_back("value" + letter);
    }
    for (const int fit : {40, 50, 60}) {
      SCOPED_TRACE(std::to_string(columns) + " columns in " + std::to_string(fit));
      const Drawn d = draw(fitTo(fit), rows, true);
      const std::vector<int> widths = columnWidths(d.text);
      const auto [lo, hi] = std::minmax_element(widths.begin(), widths.end());
      EXPECT_LE(*hi - *lo, 1) << d.text;
      EXPECT_EQ(d.text.find("…"), std::string::npos) << d.text;
    }
  }
}

// A footer label merged over columns is fitted over its block: it neither
// widens the first column it spans nor starves the wrapped column beside it.
TEST(Fit, AMergedFooterLabelSpansItsColumns) {
  Config cfg = fitTo(50);
  cfg.Footer.Formatting.MergeMode = kMergeHorizontal;
  auto sink = std::make_shared<StringWriter>();
  Rendition look;
  look.Symbols = NewSymbols(1);
  Table t = NewTable(sink);
  t.Options(WithRenderer(renderer::NewBlueprint(look)), WithConfig(cfg));
  t.Header(Texts{"rate", "buy", "note"});
  ASSERT_TRUE(t.Append(
      Texts{"7.12", "7.15", "quoted at noon for every branch of the bank and its counters"}));
  ASSERT_TRUE(t.Append(Texts{"0.04", "0.05", "per hundred units"}));
  t.Footer(Texts{"Average of the day", "Average of the day", ""});
  ASSERT_TRUE(t.Render());
  const std::vector<int> widths = columnWidths(sink->String());
  ASSERT_EQ(widths.size(), 3u) << sink->String();
  // "7.12" and its padding; the label wraps over the block of 6 + 6 + 1.
  EXPECT_EQ(widths[0], 6) << sink->String();
  EXPECT_EQ(widths[1], 6) << sink->String();
  EXPECT_EQ(widths[2], 34) << sink->String();
}

TEST(Fit, TheCaptionFitsToo) {
  auto sink = std::make_shared<StringWriter>();
  Table t = NewTable(sink);
  Rendition look;
  look.Symbols = NewSymbols(1);
  t.Options(WithRenderer(renderer::NewBlueprint(look)), WithConfig(fitTo(20)));
  ASSERT_TRUE(t.Append(Texts{"a", "b b b b b b b b b b b b"}));
  t.Caption({.Text = "rates at noon, see https://example.com/r", .Spot = 4, .Width = 40});
  ASSERT_TRUE(t.Render());
  EXPECT_EQ(sink->String(), lines({
                                "+---+--------------+",
                                "| a | b b b b b b  |",
                                "|   | b b b b b b  |",
                                "+---+--------------+",
                                "rates at noon, see  ",
                                "https://example.com/",
                                "r                   ",
                            }));
}

TEST(Fit, AStreamFitsAtStartAndFitsLaterRowsToThoseWidths) {
  auto sink = std::make_shared<StringWriter>();
  Config cfg = fitTo(30);
  cfg.Stream.Enable = true;
  Rendition look;
  look.Symbols = NewSymbols(1);
  Table t = NewTable(sink);
  t.Options(WithRenderer(renderer::NewBlueprint(look)), WithConfig(cfg));
  t.Header(Texts{"n", "remark"});
  ASSERT_TRUE(t.Append(Texts{"1", "a sample row that is far wider than thirty cells"}));
  ASSERT_TRUE(t.Start());
  ASSERT_TRUE(t.Append(Texts{"2", "a later row, wider still than the sample was, wrapped"}));
  ASSERT_TRUE(t.Append(Texts{"3", "中文中文中文中文中文中文中文中文中文"}));
  ASSERT_TRUE(t.Close());
  // The sample and the header fix the widths; a later row is fitted as a
  // stream fits every row, a word too wide broken at the room.
  EXPECT_EQ(sink->String(), lines({
                                "+----+-----------------------+",
                                "| N  |        REMARK         |",
                                "+----+-----------------------+",
                                "| 1  | a sample row that is  |",
                                "|    | far wider than thirty |",
                                "|    | cells                 |",
                                "| 2  | a later row, wider    |",
                                "|    | still than the sample |",
                                "|    | was, wrapped          |",
                                "| 3  | 中文中文中文中文中文↩ |",
                                "|    | 中文中文中文中文      |",
                                "+----+-----------------------+",
                            }));
}

// A stream fitted at Start wraps its header and its footer as a batch render
// does: neither is cut.
TEST(Fit, AStreamWrapsItsHeaderAndFooterRatherThanCutting) {
  auto sink = std::make_shared<StringWriter>();
  Config cfg = fitTo(24);
  cfg.Stream.Enable = true;
  cfg.Footer.Formatting.AutoWrap = kWrapTruncate;  // as the header by default
  Rendition look;
  look.Symbols = NewSymbols(1);
  Table t = NewTable(sink);
  t.Options(WithRenderer(renderer::NewBlueprint(look)), WithConfig(cfg));
  t.Header(Texts{"currency code", "rate of the day"});
  t.Footer(Texts{"quoted at noon", "per hundred units of each currency"});
  ASSERT_TRUE(t.Append(Texts{"USD", "7.1234"}));
  ASSERT_TRUE(t.Start());
  ASSERT_TRUE(t.Append(Texts{"EUR", "7.7410"}));
  ASSERT_TRUE(t.Close());
  const std::string drawn = sink->String();
  EXPECT_EQ(drawn.find("…"), std::string::npos) << drawn;
  EXPECT_EQ(drawn.find("↩"), std::string::npos) << drawn;
  for (const int w : lineWidths(drawn)) EXPECT_EQ(w, 24) << drawn;
  EXPECT_EQ(t.LastWidth().Width, 24);
}

// The fit width: Fit.Width, the terminal's, COLUMNS.
TEST(FitWidth, FromTheSettingTheTerminalAndColumns) {
  testing::PseudoTerminal pty(70);
  const DescriptorWriter terminal(pty.fd());
  const StringWriter memory;
  struct Case {
    const char* name;
    int width;
    State terminal;
    const Writer* target;
    std::optional<std::string> columns;  // COLUMNS, unset when empty
    int want;
  };
  const Case cases[] = {
      {"no setting", 0, State::Unset, &terminal, "50", 0},
      {"Fit.Width alone", 90, State::Unset, &terminal, "50", 90},
      {"a negative width is no width", -5, State::Unset, &memory, {}, 0},
      {"Terminal off", 0, State::Off, &terminal, "50", 0},
      {"the terminal's width", 0, State::On, &terminal, {}, 70},
      {"the terminal wins over COLUMNS", 0, State::On, &terminal, "50", 70},
      {"with Fit.Width, the smaller", 60, State::On, &terminal, {}, 60},
      {"with Fit.Width, the smaller (the terminal)", 90, State::On, &terminal, {}, 70},
      {"no terminal: COLUMNS", 0, State::On, &memory, "50", 50},
      {"no terminal: COLUMNS, with Fit.Width", 40, State::On, &memory, "50", 40},
      {"no writer: COLUMNS", 0, State::On, nullptr, "50", 50},
      {"leading zeros", 0, State::On, &memory, "0080", 80},
      {"no terminal, no COLUMNS: no fit", 0, State::On, &memory, {}, 0},
      {"no terminal, no COLUMNS: Fit.Width", 45, State::On, &memory, {}, 45},
      {"COLUMNS empty", 0, State::On, &memory, "", 0},
      {"COLUMNS zero", 0, State::On, &memory, "0", 0},
      {"COLUMNS negative", 0, State::On, &memory, "-80", 0},
      {"COLUMNS signed", 0, State::On, &memory, "+80", 0},
      {"COLUMNS with a space", 0, State::On, &memory, " 80", 0},
      {"COLUMNS with a unit", 0, State::On, &memory, "80px", 0},
      {"COLUMNS a fraction", 0, State::On, &memory, "80.5", 0},
      {"COLUMNS wider than any terminal", 0, State::On, &memory, "65536", 0},
      {"COLUMNS far too large", 0, State::On, &memory, "99999999999999999999", 0},
      {"COLUMNS not a number, with Fit.Width", 30, State::On, &memory, "wide", 30},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Config cfg;
    cfg.Fit.Width = c.width;
    cfg.Fit.Terminal = c.terminal;
    std::map<std::string, std::string, std::less<>> vars;
    if (c.columns) vars["COLUMNS"] = *c.columns;
    EXPECT_EQ(fitWidth(cfg, c.target, width::Environment::FromMap(vars)), c.want);
  }
}

// Sets an environment variable for one test and puts the old value back.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const char* value) : name_(name) {
    if (const char* old = getenv(name)) old_ = old;
    if (value != nullptr) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedVariable() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// Drawn by Render to a pipe with Fit.Terminal on.
std::string drawnThroughAPipe(const std::vector<Texts>& rows) {
  int fds[2];
  if (pipe(fds) != 0) throw std::runtime_error("pipe failed");
  Config cfg;
  cfg.Fit.Terminal = State::On;
  draw(cfg, rows, false, std::make_shared<DescriptorWriter>(fds[1]));
  close(fds[1]);
  std::string out;
  char buf[4096];
  for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;)
    out.append(buf, static_cast<std::size_t>(n));
  close(fds[0]);
  return out;
}

TEST(FitWidth, ATableOnAPipeTakesColumnsOnlyWhenItIsAWidth) {
  const std::vector<Texts> rows = {kLongText};
  const std::string natural = draw(Config{}, rows).text;
  {
    ScopedVariable columns("COLUMNS", "30");
    EXPECT_EQ(drawnThroughAPipe(rows), draw(fitTo(30), rows).text);
  }
  for (const char* notAWidth : {"", "0", "-30", "30 ", "thirty"}) {
    ScopedVariable columns("COLUMNS", notAWidth);
    EXPECT_EQ(drawnThroughAPipe(rows), natural) << "COLUMNS=" << notAWidth;
  }
  ScopedVariable columns("COLUMNS", nullptr);
  EXPECT_EQ(drawnThroughAPipe(rows), natural);
}

}  // namespace
}  // namespace valquin::table
