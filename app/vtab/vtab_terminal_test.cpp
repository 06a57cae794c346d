// vtab in a real terminal: a CSV of Chinese, emoji and combining marks drawn
// in tmux panes 60 and 100 columns wide. The pane is first filled with dots
// and the table drawn over them from the top, so that the terminal's own
// layout shows where each line ends: every row of the table leaves the same
// run of dots (every line ends at one column), and the rows below it stay
// whole (nothing folded).

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "testing/process.hpp"
#include "testing/tmux.hpp"

namespace valquin::vtab {
namespace {

using namespace ::valquin::testing;

std::vector<std::string> split(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(VtabTerminal, FittedTableEndsAtOneColumnAndNothingFolds) {
  VALQUIN_SKIP_WITHOUT_TMUX();
  const std::string vtab = binaryDir() + "/vtab";
  const std::string csv = std::string(VALQUIN_TEST_DATA) + "/wide.csv";
  constexpr int kHeight = 40;
  for (int width : {60, 100}) {
    SCOPED_TRACE(width);
    // What vtab draws for this width, as the test reads it from a pipe.
    ChildOptions options;
    options.env = environmentWith({"RUNEWIDTH_EASTASIAN=0"}, {"NO_COLOR", "FORCE_COLOR"});
    const ChildResult drawn =
        runChild({vtab, "--width", std::to_string(width), "--color", "never", csv}, options);
    ASSERT_EQ(drawn.status, 0) << drawn.err;
    const std::vector<std::string> want = split(drawn.out);
    ASSERT_GT(want.size(), 8u);
    ASSERT_LT(want.size(), static_cast<std::size_t>(kHeight - 2));

    const std::string dots(static_cast<std::size_t>(width), '.');
    const std::string command = "i=1; while [ $i -lt " + std::to_string(kHeight) +
                                " ]; do printf '%s\\n' " + dots +
                                "; i=$((i+1)); done; printf '\\033[H'; " + quoteForShell(vtab) +
                                " --fit --color never " + quoteForShell(csv);
    TmuxSession tmux(command,
                     {.width = width, .height = kHeight, .set = {"RUNEWIDTH_EASTASIAN=0"}});
    ASSERT_EQ(tmux.waitForExit(), 0);
    const std::vector<std::string> rows = tmux.lines();
    ASSERT_GE(rows.size(), want.size());
    std::size_t left = std::string::npos;  // the dots every table row leaves
    for (std::size_t i = 0; i < want.size(); ++i) {
      SCOPED_TRACE(rows[i]);
      ASSERT_TRUE(rows[i].starts_with(want[i])) << want[i];
      const std::string rest = rows[i].substr(want[i].size());
      EXPECT_EQ(rest, std::string(rest.size(), '.'));
      if (left == std::string::npos) left = rest.size();
      EXPECT_EQ(rest.size(), left);
    }
    // The widest line fills the pane, and no line ran on into the next row.
    EXPECT_LE(left, 2u);
    for (std::size_t i = want.size(); i + 1 < static_cast<std::size_t>(kHeight); ++i) {
      EXPECT_EQ(rows.at(i), dots) << i;
    }
  }
}

}  // namespace
}  // namespace valquin::vtab
