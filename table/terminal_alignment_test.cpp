// A table drawn with emoji, Hangul jamo and CJK clusters in its rows, in
// Terminal mode: every line ends at the same column, as the widths come from
// the terminal itself, in a real terminal (tmux), where the same table
// counted code point by code point does not line up, and in a pretend
// terminal that draws code point by code point and answers late, where the
// Graphemes rules do not line up. The drawing program is
// table/probe/terminal_table.cpp.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "testing/process.hpp"
#include "testing/pseudo_terminal.hpp"
#include "testing/tmux.hpp"
#include "width/utf8_internal.hpp"
#include "width/width.hpp"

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

// --- On a pretend terminal ---------------------------------------------------

// The cells the pretend terminal gives a code point: each alone, as xterm
// draws them.
int cellsAlone(char32_t cp) {
  return width::Width(width::EncodeUtf8(cp), width::Rules{.mode = width::ClusterMode::CodePoints});
}

struct PretendDrawing {
  PretendRun run;
  std::vector<DrawnLine> table;  // the lines drawn that are the table's
};

// The table drawn in mode on a pretend terminal that answers as answers
// say; with bytes typed, the program reads a line at the end.
PretendDrawing drawOnPretendTerminal(const std::string& mode, PretendAnswers answers) {
  std::vector<std::string> argv = {kTable, mode, "1000"};
  if (!answers.typed.empty()) argv.push_back("--read-line");
  answers.cells = cellsAlone;
  PretendDrawing drawing{runInPretendTerminal(argv, answers), {}};
  for (const DrawnLine& line : drawing.run.lines)
    for (const std::string_view border : {"\u250C", "\u2502", "\u251C", "\u2514"})
      if (line.text.starts_with(border)) drawing.table.push_back(line);
  return drawing;
}

std::set<int> lineEnds(const std::vector<DrawnLine>& lines) {
  std::set<int> ends;
  for (const DrawnLine& line : lines) ends.insert(line.end);
  return ends;
}

class TerminalAlignmentOnPretendTerminal
    : public ::testing::TestWithParam<std::chrono::milliseconds> {};

// Whatever the delay, up to one that the old probe (one cluster a round
// trip) could not afford: two writes answered in two round trips, every
// line ending at one column, nothing echoed from the answers, and the line
// typed while the first question was on its way read by the program after
// the table.
TEST_P(TerminalAlignmentOnPretendTerminal, TerminalModeLinesUpInTwoRoundTrips) {
  const PretendDrawing drawing =
      drawOnPretendTerminal("terminal", {.delay = GetParam(), .typed = "typed ahead\n"});
  EXPECT_EQ(drawing.run.status, 0);
  ASSERT_EQ(drawing.table.size(), 4u + 16u);  // the borders, the header and 16 rows
  EXPECT_EQ(lineEnds(drawing.table).size(), 1u) << ::testing::PrintToString(drawing.run.written);
  EXPECT_EQ(drawing.run.rounds, 2);
  const std::string& written = drawing.run.written;
  std::size_t writes = 0;
  for (std::size_t at = written.find("\x1b[c"); at != std::string::npos;
       at = written.find("\x1b[c", at + 1))
    ++writes;
  EXPECT_EQ(writes, 2u);
  // Echoed answers would show as ^[ (and the typed line's echo once).
  EXPECT_EQ(written.find("^["), std::string::npos);
  EXPECT_EQ(written.find("typed ahead"), written.rfind("typed ahead\r\n"));
  ASSERT_FALSE(drawing.run.lines.empty());
  EXPECT_EQ(drawing.run.lines.back().text, "read=typed ahead");
}

INSTANTIATE_TEST_SUITE_P(Delays, TerminalAlignmentOnPretendTerminal,
                         ::testing::Values(std::chrono::milliseconds(0),
                                           std::chrono::milliseconds(5),
                                           std::chrono::milliseconds(30)),
                         [](const ::testing::TestParamInfo<std::chrono::milliseconds>& p) {
                           return std::to_string(p.param.count()) + "ms";
                         });

// What the Terminal mode falls back on does not line up in that terminal:
// the alignment above is the answers' doing.
TEST(TerminalAlignmentOnPretendTerminal, GraphemesRulesDoNotLineUpThere) {
  const PretendDrawing drawing = drawOnPretendTerminal("graphemes", {});
  EXPECT_EQ(drawing.run.status, 0);
  EXPECT_EQ(drawing.table.size(), 4u + 16u);
  EXPECT_GT(lineEnds(drawing.table).size(), 1u);
}

}  // namespace
}  // namespace valquin::table
