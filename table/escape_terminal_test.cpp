// A table with a red note wrapped over lines and a link that wraps, shown by
// a real terminal (tmux): on every line its borders and paddings are drawn
// with no attribute, and every line of the note is red. (tmux 3.3a keeps no
// OSC 8 link in its screen: of the link, the capture shows the text and that
// the sequences left nothing visible behind.) Then the colour mode's
// automatic choice, made by a table drawing to the pane or into a pipe.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "table/table.hpp"
#include "testing/process.hpp"
#include "testing/tmux.hpp"
#include "width/utf8_internal.hpp"

namespace valquin::table {
namespace {

using Texts = std::vector<std::string>;
using ::valquin::testing::quoteForShell;
using ::valquin::testing::TempDir;
using ::valquin::testing::TmuxOptions;
using ::valquin::testing::TmuxSession;

constexpr const char* kStyleChild = "VALQUIN_STYLE_TERMINAL_CHILD";

// One cell of the screen: its character, and the attributes tmux reports
// for it ("" for none), e.g. "31" for a red foreground.
struct ScreenCell {
  std::string ch;
  std::string attrs;
};

// A row of capture-pane -e: the SGR sequences tmux writes before the
// characters whose attributes change.
std::vector<ScreenCell> parseRow(std::string_view row) {
  std::set<std::string> on;
  std::vector<ScreenCell> cells;
  for (std::size_t i = 0; i < row.size();) {
    if (row[i] == '\x1b' && i + 1 < row.size() && row[i + 1] == '[') {
      const std::size_t end = row.find('m', i);
      std::string params(row.substr(i + 2, end - i - 2));
      std::istringstream in(params);
      for (std::string p; std::getline(in, p, ';');) {
        if (p.empty() || p == "0") {
          on.clear();
        } else if (p == "39") {
          std::erase_if(on, [](const std::string& a) { return a[0] == '3' || a[0] == '9'; });
        } else if (p == "49") {
          std::erase_if(on, [](const std::string& a) { return a[0] == '4' || a[0] == '1'; });
        } else {
          on.insert(p);
        }
      }
      i = end + 1;
      continue;
    }
    const std::size_t len = width::DecodeUtf8(row, i).size;
    std::string attrs;
    for (const auto& a : on) attrs += (attrs.empty() ? "" : ";") + a;
    cells.push_back({std::string(row.substr(i, len)), attrs});
    i += len;
  }
  return cells;
}

class EscapeTerminal : public ::testing::Test {
 protected:
  void SetUp() override { VALQUIN_SKIP_WITHOUT_TMUX(); }
};

TEST_F(EscapeTerminal, BordersAndPaddingsKeepNoAttributeOnAnyLine) {
  auto sink = std::make_shared<StringWriter>();
  Config cfg;
  cfg.MaxWidth = 30;
  Rendition look;
  look.Symbols = NewSymbols(1);
  Table t = NewTable(sink);
  t.Options(WithRenderer(renderer::NewBlueprint(look)), WithConfig(cfg));
  t.Header(Texts{"note", "link"});
  ASSERT_TRUE(t.Append(Texts{"\x1b[31mthis is a long red note that wraps over lines\x1b[0m",
                             "\x1b]8;;https://example.com\x1b\\the rates page of the bank"}));
  ASSERT_TRUE(t.Append(Texts{"plain", "text"}));
  ASSERT_TRUE(t.Render());

  TempDir dir;
  const std::string file = dir.write("table.txt", sink->String());
  TmuxSession tmux("cat " + quoteForShell(file), {.width = 40, .height = 16});
  ASSERT_EQ(tmux.waitForExit(), 0) << tmux.capture();
  std::vector<std::string> rows;
  std::istringstream in(tmux.captureWithAttributes());
  for (std::string row; std::getline(in, row);) {
    if (!row.empty()) rows.push_back(row);
  }
  const std::vector<std::string> shown = tmux.lines();
  ASSERT_EQ(shown, (std::vector<std::string>{
                       "+---------------+-------------+",
                       "|     NOTE      |    LINK     |",
                       "+---------------+-------------+",
                       "| this is a     | the rates   |",
                       "| long red note | page of the |",
                       "| that wraps    | bank        |",
                       "| over lines    |             |",
                       "| plain         | text        |",
                       "+---------------+-------------+",
                   }));
  ASSERT_EQ(rows.size(), shown.size());

  int redLines = 0;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    SCOPED_TRACE(rows[r]);
    const std::vector<ScreenCell> cells = parseRow(rows[r]);
    for (std::size_t x = 0; x < cells.size(); ++x) {
      const std::string& ch = cells[x].ch;
      const bool border = ch == "|" || ch == "+" || ch == "-";
      // A padding cell: next to a column glyph, or a blank run up to one.
      bool padding = ch == " " && ((x > 0 && cells[x - 1].ch == "|") ||
                                   (x + 1 < cells.size() && cells[x + 1].ch == "|"));
      for (std::size_t k = x; ch == " " && k < cells.size() && cells[k].ch == " "; ++k) {
        padding = padding || (k + 1 < cells.size() && cells[k + 1].ch == "|");
      }
      if (border || padding) {
        EXPECT_EQ(cells[x].attrs, "") << "column " << x;
      }
    }
    // Every line of the note opens its colour again.
    if (r >= 3 && r <= 6) {
      ASSERT_GT(cells.size(), 2u);
      EXPECT_EQ(cells[2].attrs, "31") << "the note's first letter on its line";
      ++redLines;
    }
  }
  EXPECT_EQ(redLines, 4);
}

// Run in a tmux pane by the test below: a table with a styled column and a
// wrapped styled cell, drawn to standard output in the automatic mode.
TEST(StyleTerminalChild, DrawsToStandardOutput) {
  if (std::getenv(kStyleChild) == nullptr) GTEST_SKIP() << "run by StyleTerminal in tmux";
  Config cfg;
  cfg.Row.ColumnStyles = {Foreground(Color::Red)};
  cfg.Widths.PerColumn.Set(0, 12);
  Rendition look;
  look.Symbols = NewSymbols(1);
  Table t = NewWriter(std::cout);
  t.Options(WithRenderer(renderer::NewBlueprint(look)), WithConfig(cfg));
  ASSERT_TRUE(t.Append(Texts{"a long red note", "x"}));
  ASSERT_TRUE(t.Render());
  std::cout.flush();
}

TEST_F(EscapeTerminal, TheAutomaticColourModeFollowsTheTerminalAndTheEnvironment) {
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  const std::string child = quoteForShell(self) +
                            " --gtest_filter=StyleTerminalChild.* --gtest_brief=1"
                            " --gtest_color=no";
  struct Case {
    const char* name;
    std::vector<std::string> set;
    bool pipe;
    bool coloured;
  };
  const Case cases[] = {
      {"a terminal", {}, false, true},
      {"NO_COLOR on a terminal", {"NO_COLOR=1"}, false, false},
      {"a pipe", {}, true, false},
      {"FORCE_COLOR into a pipe", {"FORCE_COLOR=1"}, true, true},
      {"FORCE_COLOR=0 into a pipe", {"FORCE_COLOR=0"}, true, false},
      {"NO_COLOR wins over FORCE_COLOR", {"FORCE_COLOR=1", "NO_COLOR=1"}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TmuxOptions options{.width = 40, .height = 12};
    options.set = c.set;
    options.set.push_back(std::string(kStyleChild) + "=1");
    for (const char* name : {"NO_COLOR", "FORCE_COLOR"}) {
      const bool given = std::any_of(c.set.begin(), c.set.end(), [&](const std::string& e) {
        return e.starts_with(std::string(name) + "=");
      });
      if (!given) options.unset.emplace_back(name);
    }
    TmuxSession tmux(c.pipe ? child + " | cat" : child, options);
    ASSERT_EQ(tmux.waitForExit(), 0) << tmux.capture();
    // The table's rows, without the test runner's own lines around them.
    auto tableRow = [](std::string_view row) {
      return row.starts_with('+') || row.starts_with('|');
    };
    std::vector<std::string> shown;
    for (const std::string& row : tmux.lines())
      if (tableRow(row)) shown.push_back(row);
    EXPECT_EQ(shown, (std::vector<std::string>{
                         "+------------+---+",
                         "| a long red | x |",
                         "| note       |   |",
                         "+------------+---+",
                     }));
    std::vector<std::vector<ScreenCell>> rows;
    std::istringstream in(tmux.captureWithAttributes());
    for (std::string row; std::getline(in, row);) {
      std::vector<ScreenCell> cells = parseRow(row);
      if (!cells.empty() && tableRow(cells.front().ch)) rows.push_back(std::move(cells));
    }
    ASSERT_EQ(rows.size(), 4u);
    for (const std::size_t r : {std::size_t{1}, std::size_t{2}}) {
      const std::vector<ScreenCell>& cells = rows[r];
      ASSERT_GT(cells.size(), 12u);
      EXPECT_EQ(cells[2].attrs, c.coloured ? "31" : "") << "row " << r;
      // Never the border or the padding around the text.
      EXPECT_EQ(cells[0].attrs, "") << "row " << r;
      EXPECT_EQ(cells[1].attrs, "") << "row " << r;
      EXPECT_EQ(cells[12].attrs, "") << "row " << r;
    }
  }
}
}  // namespace
}  // namespace valquin::table
