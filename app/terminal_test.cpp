// The rate sheet in a real terminal: valquin-testbed runs inside tmux with a
// UTF-8 locale, and the pane is read back as the terminal laid it out. This
// counts cells the way a terminal does, not the way our own width code does:
// a window exactly as wide as the table holds every line whole, and a
// narrower one gets the sheet fitted to it, no line folded.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "testing/https_server.hpp"
#include "testing/tmux.hpp"

namespace valquin::app {
namespace {

using namespace ::valquin::testing;

// The sample sheet is 99 cells wide: 16 + 6 + 4 * 12 + 21 for the columns,
// 8 for the column borders.
constexpr int kSheetWidth = 99;

std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

bool isTableLine(const std::string& line) { return line.starts_with('+') || line.starts_with('|'); }

class TerminalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tmux_ = findOnPath("tmux");
    if (tmux_.empty()) GTEST_SKIP() << "tmux is not installed (scripts/install-deps installs it)";
  }

  void TearDown() override {
    if (!tmux_.empty()) tmux({"kill-server"});
  }

  // A private tmux server, on its own socket, ended when the test ends.
  ChildResult tmux(std::vector<std::string> args) {
    args.insert(args.begin(), {tmux_, "-u", "-S", socket_, "-f", config_});
    ChildOptions options;
    options.env = environmentWith({"LC_ALL=C.UTF-8"}, {"TMUX", "TMUX_PANE"});
    return runChild(args, options);
  }

  // The pane's lines, without the empty ones under the output, after the
  // testbed has run to its end in a window width cells wide.
  std::vector<std::string> sheetInWindow(int width) {
    const auto quote = [](const std::string& s) { return "'" + s + "'"; };
    const std::string command =
        "env VALQUIN_TESTBED_URL=" + quote(server_.url("/exchanges/ns/getLatest")) +
        " VALQUIN_TESTBED_ROOTS=" + quote(certsDir() + "/ca.pem") +
        " VALQUIN_TESTBED_TIMEOUT_MS=10000 " + quote(binaryDir() + "/valquin-testbed") + "; " +
        quote(tmux_) + " -S " + quote(socket_) + " wait-for -S done; exec cat";
    const ChildResult started =
        tmux({"new-session", "-d", "-x", std::to_string(width), "-y", "80", command});
    EXPECT_EQ(started.status, 0) << started.err;
    if (started.status != 0) return {};  // nothing would ever signal
    const ChildResult waited = tmux({"wait-for", "done"});
    EXPECT_EQ(waited.status, 0) << waited.err;
    const ChildResult pane = tmux({"capture-pane", "-p"});
    EXPECT_EQ(pane.status, 0) << pane.err;
    std::vector<std::string> lines = splitLines(pane.out);
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    return lines;
  }

  std::string tmux_;
  TempDir dir_;
  const std::string socket_ = dir_.path() + "/tmux.sock";
  const std::string config_ = dir_.write("tmux.conf", "set -g status off\n");
  TestServer server_;
};

TEST_F(TerminalTest, WindowAsWideAsTheTableHoldsEveryLineWhole) {
  const std::vector<std::string> want =
      splitLines(readFile(sourceDir() + "/rates/testdata/sample_latest_sheet.txt"));
  ASSERT_EQ(want.size(), 34u) << "the sample sheet fixture changed";
  ASSERT_EQ(want.front().size(), static_cast<std::size_t>(kSheetWidth));

  const std::vector<std::string> got = sheetInWindow(kSheetWidth);
  EXPECT_EQ(got, want);
  for (std::size_t i = 0; i < got.size() && isTableLine(got[i]); ++i) {
    SCOPED_TRACE(got[i]);
    EXPECT_TRUE(got[i].ends_with('+') || got[i].ends_with('|'));
  }
}

// A terminal narrower than the sheet gets the sheet fitted to it rather than
// folded: every table line starts and ends with a border on its own screen
// line, and every currency is still there.
TEST_F(TerminalTest, NarrowerWindowGetsAFittedSheet) {
  const std::vector<std::string> sample =
      splitLines(readFile(sourceDir() + "/rates/testdata/sample_latest_sheet.txt"));
  for (const int width : {kSheetWidth - 1, 80}) {
    SCOPED_TRACE(width);
    const std::vector<std::string> got = sheetInWindow(width);
    std::size_t tableLines = 0;
    std::string screen;
    for (const std::string& line : got) {
      screen += line + "\n";
      if (!isTableLine(line)) continue;
      ++tableLines;
      SCOPED_TRACE(line);
      EXPECT_TRUE(line.ends_with('+') || line.ends_with('|'));
    }
    EXPECT_GE(tableLines, 31u);
    EXPECT_TRUE(got.empty() || isTableLine(got.front()));
    for (const std::string& line : sample) {
      if (!line.starts_with("| ") || line.find("币种") != std::string::npos) continue;
      const std::string code = line.substr(line.find("| ", 2) + 2, 3);
      EXPECT_NE(screen.find(code), std::string::npos) << code;
    }
  }
}

// Fitted, the sheet keeps every header and every number, code and time
// whole (no "…", no "↩") in the fewest lines the width allows: at 80 the
// headers take two lines and only 哈萨克斯坦坚戈 wraps (2 + 26 + 2); at 76
// eight names wrap (2 + 19 + 8 × 2); at 72 the time wraps at its space, one
// line fewer than narrower names would take (2 + 27 × 2).
TEST_F(TerminalTest, AFittedSheetKeepsItsHeadersAndNumbersWhole) {
  struct Case {
    int width;
    std::size_t contentLines;  // header and rows
  };
  for (const Case c : {Case{80, 30}, Case{76, 37}, Case{72, 56}}) {
    SCOPED_TRACE(c.width);
    const std::vector<std::string> got = sheetInWindow(c.width);
    std::size_t content = 0;
    std::string screen;
    for (const std::string& line : got) {
      screen += line + "\n";
      if (line.starts_with('|')) ++content;
    }
    EXPECT_EQ(content, c.contentLines) << screen;
    EXPECT_EQ(screen.find("…"), std::string::npos) << screen;
    EXPECT_EQ(screen.find("↩"), std::string::npos) << screen;
    EXPECT_NE(screen.find("2025-11-04"), std::string::npos) << screen;
  }
}

}  // namespace
}  // namespace valquin::app
