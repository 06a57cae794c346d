// A table drawn in a real terminal (tmux) with emoji and Hangul jamo
// clusters in its rows: in Terminal mode every line ends at the same
// column, as the widths come from the terminal itself; counted code point
// by code point, the same table does not line up there. The drawing
// program is table/probe/terminal_table.cpp.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "testing/process.hpp"
#include "testing/tmux.hpp"

namespace valquin::table {
namespace {

using namespace ::valquin::testing;

const std::string kTable = VALQUIN_TERMINAL_TABLE;

struct Drawing {
  std::vector<std::string> lines;  // the table as the program drew it
  std::vector<int> ends;           // the cursor's column at the end of each line
};

struct Pane {
  int cursorX = -1;
  int cursorY = -1;
  std::vector<std::string> rows;
};

// The table drawn in mode up to line (past the end: all of it), in a pane
// of its own; with a file, the whole table is written there too.
Pane drawInPane(const std::string& mode, std::size_t line, const std::string& file = "") {
  TmuxSession tmux(quoteForShell(kTable) + " " + mode + " " + std::to_string(line) + " " +
                   (file.empty() ? "" : quoteForShell(file)));
  EXPECT_EQ(tmux.waitForExit(), 0) << tmux.capture();
  return {tmux.cursorX(), tmux.cursorY(), tmux.lines()};
}

// The table drawn in mode one line more each time, the cursor read back
// where each line ends. The pane holding the whole table holds nothing else,
// none of the probes in particular. (tmux does not keep every code point of
// a cluster as it was written, so only each row's first and last glyphs are
// compared.)
Drawing drawInTmux(const std::string& mode) {
  Drawing drawing;
  TempDir dir;
  const std::string file = dir.path() + "/table.txt";
  const Pane whole = drawInPane(mode, 1000, file);
  std::istringstream in(readFile(file));
  for (std::string line; std::getline(in, line);) drawing.lines.push_back(line);
  const std::size_t n = drawing.lines.size();
  EXPECT_EQ(whole.cursorY, static_cast<int>(n) - 1);
  EXPECT_EQ(whole.rows.size(), n);
  for (std::size_t i = 0; i < std::min(n, whole.rows.size()); ++i) {
    const std::string& line = drawing.lines[i];
    EXPECT_TRUE(whole.rows[i].starts_with(line.substr(0, 3)) &&
                whole.rows[i].ends_with(line.substr(line.size() - 3)))
        << whole.rows[i] << " for " << line;
  }
  for (std::size_t i = 0; i + 1 < n; ++i) {
    const Pane pane = drawInPane(mode, i);
    EXPECT_EQ(pane.cursorY, static_cast<int>(i));
    drawing.ends.push_back(pane.cursorX);
  }
  drawing.ends.push_back(whole.cursorX);
  return drawing;
}

class TerminalAlignment : public ::testing::Test {
 protected:
  void SetUp() override { VALQUIN_SKIP_WITHOUT_TMUX(); }
};

TEST_F(TerminalAlignment, TerminalModeEndsEveryLineAtTheSameColumn) {
  const Drawing drawing = drawInTmux("terminal");
  ASSERT_FALSE(drawing.ends.empty());
  for (std::size_t i = 0; i < drawing.ends.size(); ++i)
    EXPECT_EQ(drawing.ends[i], drawing.ends.front()) << drawing.lines[i];
}

TEST_F(TerminalAlignment, CodePointsModeDoesNotLineUpInTheSameTerminal) {
  const Drawing drawing = drawInTmux("codepoints");
  ASSERT_FALSE(drawing.ends.empty());
  const std::set<int> ends(drawing.ends.begin(), drawing.ends.end());
  EXPECT_GT(ends.size(), 1u);
}

}  // namespace
}  // namespace valquin::table
