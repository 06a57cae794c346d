// The fit's search (fit_internal.hpp) on samples counted with the engine's
// own wrap: against a brute-force oracle over small random tables, equal
// columns, merged blocks, the floor, and the rate sheet.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "table/fit_internal.hpp"
#include "table/render_internal.hpp"
#include "table/wrap/wrap.hpp"
#include "testing/random_draw.hpp"
#include "width/width.hpp"

namespace valquin::table {
namespace {

using Texts = std::vector<std::string>;

constexpr int kPad = 2;  // one space each side

// A sample of texts laid out as groups of cells: every text in the engine's
// word wrap at its room.
struct Sample {
  // Shared with the counter, which outlives a copy of the sample.
  std::shared_ptr<std::vector<std::string>> texts = std::make_shared<std::vector<std::string>>();
  FitProblem problem;

  void add(int group, int first, int span, std::string text) {
    problem.cells.push_back({.group = group,
                             .first = first,
                             .span = span,
                             .pad = kPad,
                             .word = WrapString(text, 1).limit});
    texts->push_back(std::move(text));
  }
  // The oracle scores every assignment on its own: the counts are kept.
  void bind() {
    auto counted = std::make_shared<std::map<std::pair<std::size_t, int>, int>>();
    problem.count = [texts = texts, counted](std::size_t cell, int room) {
      const auto [at, fresh] = counted->try_emplace({cell, room}, 0);
      if (fresh) at->second = countText((*texts)[cell], room);
      return at->second;
    };
  }
  static int countText(const std::string& text, int room) {
    if (width::Width(text) <= room) return 1;
    std::vector<std::string> out;
    fitText(text, room, kWrapNormal, true, true, out);
    return static_cast<int>(out.size());
  }
};

// A table of rows (the first one a header when header is true) as a sample
// whose columns' bounds are as the layout gives them: natural the widest text
// and the padding, least the padding and one or two characters.
Sample tableSample(const std::vector<Texts>& rows, int room) {
  Sample s;
  std::size_t n = 0;
  for (const auto& r : rows) n = std::max(n, r.size());
  s.problem.columns.assign(n, {});
  std::vector<bool> wide(n, false);
  for (std::size_t g = 0; g < rows.size(); ++g) {
    for (std::size_t j = 0; j < rows[g].size(); ++j) {
      const std::string& t = rows[g][j];
      s.add(static_cast<int>(g), static_cast<int>(j), 1, t);
      auto& b = s.problem.columns[j];
      b.natural = std::max(b.natural, width::Width(t) + kPad);
      const auto chars =
          std::count_if(t.begin(), t.end(), [](char c) { return (c & 0xC0) != 0x80; });
      wide[j] = wide[j] || width::Width(t) > chars;
    }
  }
  for (std::size_t j = 0; j < n; ++j) {
    auto& b = s.problem.columns[j];
    b.least = std::min(b.natural, kPad + (wide[j] ? 2 : 1));
  }
  s.problem.room = room;
  s.bind();
  return s;
}

// The best score any assignment gives, counted one by one, and the first
// assignment that gives it.
struct Best {
  FitScore score;
  std::vector<int> widths;
};
Best oracle(const FitProblem& p) {
  const std::size_t n = p.columns.size();
  std::vector<int> w(n);
  Best best;
  bool found = false;
  auto walk = [&](auto&& self, std::size_t j, int left) -> void {
    if (j == n) {
      if (left != 0) return;
      const FitScore s = scoreFit(p, w);
      if (!found || s < best.score) best = {s, w};
      found = true;
      return;
    }
    for (int v = p.columns[j].least; v <= p.columns[j].natural && v <= left; ++v) {
      w[j] = v;
      self(self, j + 1, left - v);
    }
  };
  walk(walk, 0, p.room);
  return best;
}

const Texts kWords = {"rate",       "exchange",   "the",
                      "of",         "currency",   "718.57",
                      "2025-11-04", "10:30:02",   "USD",
                      "1.3557",     "汇率",       "人民币",
                      "美元",       "现汇买入价", "哈萨克斯坦坚戈",
                      "仅供参考",   "a",          "supercalifragilistic"};

std::string phrase(testing::Draw& d) {
  std::string out;
  for (int k = 0, words = 1 + d.upTo(3); k < words; ++k) {
    if (!out.empty()) out += ' ';
    out += d.pick(kWords);
  }
  return out;
}

// Over random small tables: the exact search finds the oracle's score; the
// search alone (no exhaustive count) breaks a word only where the oracle
// must, and draws at most kSearchBound lines more (over 3,300 such tables:
// 23 drew one line more, 42,678 lines against the oracle's 42,655).
constexpr int kSearchBound = 1;

TEST(FitSearch, AgainstTheOracle) {
  int tables = 0, exactSame = 0, searchSameLines = 0, searchMore = 0, worst = 0;
  std::int64_t oracleLines = 0, searchLines = 0;
  for (unsigned seed = 1; tables < 300; ++seed) {
    testing::Draw d(seed);
    const int cols = 1 + d.upTo(3);
    std::vector<Texts> rows;
    for (int r = 0, count = 1 + d.upTo(6); r < count; ++r) {
      Texts row;
      for (int j = 0; j < cols; ++j) row.push_back(phrase(d));
      rows.push_back(row);
    }
    Sample probe = tableSample(rows, 0);
    int least = 0, natural = 0;
    for (const auto& b : probe.problem.columns) {
      least += b.least;
      natural += b.natural;
    }
    if (natural - least < 2) continue;
    Sample s = tableSample(rows, least + d.upTo(natural - least - 1));
    ++tables;
    std::string text;
    for (const auto& r : rows) {
      for (const auto& t : r) text += "[" + t + "] ";
      text += "\n";
    }
    SCOPED_TRACE("seed " + std::to_string(seed) + " room " + std::to_string(s.problem.room) + "\n" +
                 text);
    const Best found = oracle(s.problem);
    const FitScore& best = found.score;
    SCOPED_TRACE("oracle " + ::testing::PrintToString(found.widths));

    s.problem.exactBudget = std::int64_t{1} << 40;
    const FitAnswer exact = solveFit(s.problem);
    EXPECT_TRUE(exact.exact);
    EXPECT_EQ(exact.score, best);
    exactSame += exact.score == best;

    s.problem.exactBudget = 0;
    const FitAnswer searched = solveFit(s.problem);
    ASSERT_EQ(searched.widths.size(), s.problem.columns.size());
    int sum = 0;
    for (std::size_t j = 0; j < searched.widths.size(); ++j) {
      EXPECT_GE(searched.widths[j], s.problem.columns[j].least);
      EXPECT_LE(searched.widths[j], s.problem.columns[j].natural);
      sum += searched.widths[j];
    }
    EXPECT_EQ(sum, s.problem.room);
    EXPECT_EQ(searched.score, scoreFit(s.problem, searched.widths));
    EXPECT_EQ(searched.score.broken, best.broken) << ::testing::PrintToString(searched.widths);
    {
      EXPECT_LE(searched.score.lines, best.lines + kSearchBound);
      const int more = static_cast<int>(searched.score.lines - best.lines);
      searchSameLines += more == 0;
      searchMore += more > 0;
      worst = std::max(worst, more);
      oracleLines += best.lines;
      searchLines += searched.score.lines;
    }
  }
  std::cout << "fit search over " << tables << " tables: exact equal " << exactSame
            << "; search alone equal lines " << searchSameLines << ", more " << searchMore
            << ", worst +" << worst << ", lines " << searchLines << " against " << oracleLines
            << "\n";
}

// Columns of the same kind share the room within one cell.
TEST(FitSearch, EqualColumnsShareEvenly) {
  for (const int columns : {6, 8, 12}) {
    std::vector<Texts> rows(2);
    for (int j = 0; j < columns; ++j) {
      const std::string letter(1, static_cast<char>('a' + j));
      rows[0].push_back("name" + letter);
      rows[1].push_back("value" + letter);
    }
    for (const int room : {columns * 4, columns * 5 + 1, columns * 6 + 3, columns * 7 + 2}) {
      SCOPED_TRACE(std::to_string(columns) + " columns in " + std::to_string(room));
      Sample s = tableSample(rows, room);
      for (const std::int64_t budget : {std::int64_t{0}, std::int64_t{400000}}) {
        s.problem.exactBudget = budget;
        const FitAnswer a = solveFit(s.problem);
        const auto [lo, hi] = std::minmax_element(a.widths.begin(), a.widths.end());
        EXPECT_LE(*hi - *lo, 1) << ::testing::PrintToString(a.widths);
      }
    }
  }
}

// A merged footer label is counted over its block: it leaves the first
// column at its body's width and is kept whole over the block.
TEST(FitSearch, AMergedLabelIsCountedOverItsBlock) {
  Sample s;
  s.problem.separator = 1;
  s.problem.columns = {{3, 8}, {3, 8}, {3, 40}};
  s.problem.room = 40;
  const Texts body[] = {{"718.57", "712.78", "a note that wraps at this width"},
                        {"1.3557", "1.3496", "another note"}};
  for (int g = 0; g < 2; ++g) {
    for (int j = 0; j < 3; ++j) s.add(g, j, 1, body[g][static_cast<std::size_t>(j)]);
  }
  s.add(2, 0, 2, "Total amount");  // 12 cells over two columns of 8 and a separator
  s.bind();
  const FitAnswer a = solveFit(s.problem);
  EXPECT_EQ(a.widths, (std::vector<int>{8, 8, 24}));
  EXPECT_EQ(a.score.broken, 0);
  EXPECT_EQ(a.score.lines, 2 + 1 + 1);
}

TEST(FitSearch, BelowTheFloorTheFloorsAreTheWidths) {
  Sample s = tableSample({{"abc", "中文字", "x y"}}, 8);
  const FitAnswer a = solveFit(s.problem);
  EXPECT_TRUE(a.belowFloor);
  EXPECT_EQ(a.widths, (std::vector<int>{3, 4, 3}));
  s.problem.room = 10;
  EXPECT_FALSE(solveFit(s.problem).belowFloor);
}

// The rate sheet (its header and 27 rows), its borders and separators 8
// cells: at 80 every header whole and every number and time kept in 30
// lines; at 76 in 37 (eight names wrap); at 72 in 56 (the time wraps at its
// space: narrower names would take 58).
TEST(FitSearch, TheRateSheet) {
  std::vector<Texts> rows = {
      {"币种", "缩写", "现汇买入价", "现钞买入价", "现汇卖出价", "现钞卖出价", "发布时间"}};
  const char* names[] = {"美元",     "港币",       "日元",         "欧元",           "英镑",
                         "瑞士法郎", "加拿大元",   "澳大利亚元",   "新加坡元",       "丹麦克朗",
                         "挪威克朗", "瑞典克朗",   "新西兰元",     "澳门元",         "泰国铢",
                         "韩元",     "卢布",       "南非兰特",     "哈萨克斯坦坚戈", "菲律宾比索",
                         "林吉特",   "沙特里亚尔", "阿联酋迪拉姆", "土耳其里拉",     "巴西里亚尔",
                         "印尼卢比", "匈牙利福林"};
  for (const char* name : names)
    rows.push_back({name, "USD", "710.79", "707.59", "712.93", "716.13", "2025-11-04 10:30:02"});
  struct Case {
    int width;
    std::vector<int> widths;
    int lines;
  };
  for (const Case& c :
       {Case{80, {14, 5, 8, 8, 8, 8, 21}, 30}, Case{76, {}, 37}, Case{72, {}, 56}}) {
    SCOPED_TRACE(c.width);
    Sample s = tableSample(rows, c.width - 8);
    for (const std::int64_t budget : {std::int64_t{0}, std::int64_t{1} << 40}) {
      s.problem.exactBudget = budget;
      const FitAnswer a = solveFit(s.problem);
      EXPECT_EQ(a.score.broken, 0);
      EXPECT_EQ(a.score.lines, c.lines) << ::testing::PrintToString(a.widths);
      if (!c.widths.empty()) {
        EXPECT_EQ(a.widths, c.widths);
      }
    }
  }
}

}  // namespace
}  // namespace valquin::table
