// Cells that hold terminal controls, shown by a real terminal (tmux): a
// caller's text can colour and link its cell, and nothing else. Whatever a
// cell holds (a carriage return, a screen clear, a full reset, the
// alternate screen, a new window title, a C1 control, bidi overrides, bytes
// that are no UTF-8), the lines before and after the table stay on the
// screen, every line of the table ends at the same column, and the window
// title is the one it was. Batch and stream.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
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

// Set for the child that draws the tables: the file it draws them into.
constexpr const char* kChildOut = "VALQUIN_HOSTILE_TERMINAL_OUT";

// Each control and sequence a cell could use to take over the terminal,
// between two letters.
const struct {
  const char* name;
  std::string text;
} kHostile[] = {
    {"CR", "a\rbc"},
    {"BS", "a\b\bbc"},
    {"VT", "a\vbc"},
    {"FF", "a\fbc"},
    {"NUL", std::string("a\0bc", 4)},
    {"clear", "a\x1b[2Jbc"},
    {"up", "a\x1b[5Abc"},
    {"home", "a\x1b[Hbc"},
    {"column", "a\x1b[40Gbc"},
    {"reset",
     "a\x1b"
     "cbc"},
    {"altscreen", "a\x1b[?1049hbc"},
    {"title BEL",
     "a\x1b]0;pwned\x07"
     "bc"},
    {"title ST", "a\x1b]2;pwned\x1b\\bc"},
    {"C1 CSI",
     "a\xc2\x9b"
     "2Jbc"},
    {"C1 byte",
     "a\x9b"
     "2Jbc"},
    {"DCS", "a\x1bPq#0;2;0;0;0\x1b\\bc"},
    {"bidi", "a\u202Ecba\u202C"},
    {"isolate", "a\u2067bc\u2069"},
    {"bad UTF-8", "a\xff\xc3(bc"},
    {"DEL",
     "a\x7f"
     "bc"},
};

const std::string kRed = "\x1b[31mred\x1b[0m";
const std::string kLink = "\x1b]8;;https://example.com\x1b\\link\x1b]8;;\x1b\\";

void fill(Table& t) {
  for (const auto& h : kHostile) ASSERT_TRUE(t.Append(Texts{h.name, h.text}));
  ASSERT_TRUE(t.Append(Texts{"colour", kRed}));
  ASSERT_TRUE(t.Append(Texts{"hyperlink", kLink}));
}

Table asciiTable(WriterPtr out, bool stream) {
  Config cfg;
  cfg.Stream.Enable = stream;
  // Fixed, so that the stream draws what the batch draws.
  cfg.Widths.PerColumn.Set(0, 13);
  cfg.Widths.PerColumn.Set(1, 24);
  Rendition look;
  look.Symbols = NewSymbols(1);
  Table t = NewTable(std::move(out));
  t.Options(WithRenderer(renderer::NewBlueprint(look)), WithConfig(cfg));
  t.Header(Texts{"case", "cell"});
  return t;
}

// Run by the test below, under RUNEWIDTH_EASTASIAN=0 as tmux counts: the
// batch table, a line, and the streamed table, into the file it is given.
TEST(HostileTerminalChild, DrawsBothTables) {
  const char* path = std::getenv(kChildOut);
  if (path == nullptr) GTEST_SKIP() << "run by HostileTerminal in tmux";
  auto out = std::make_shared<StringWriter>();
  Table batch = asciiTable(out, false);
  fill(batch);
  ASSERT_TRUE(batch.Render());
  ASSERT_TRUE(out->Write("between\n"));
  Table stream = asciiTable(out, true);
  ASSERT_TRUE(stream.Start());
  fill(stream);
  ASSERT_TRUE(stream.Close());
  std::ofstream(path, std::ios::binary) << out->String();
}

// The characters of a row of capture-pane -e, each with the SGR parameters
// in force for it ("31" red, "" none).
std::vector<std::pair<std::string, std::string>> cellsOf(std::string_view row) {
  std::set<std::string> on;
  std::vector<std::pair<std::string, std::string>> cells;
  for (std::size_t i = 0; i < row.size();) {
    if (row[i] == '\x1b' && i + 1 < row.size() && row[i + 1] == '[') {
      const std::size_t end = row.find('m', i);
      std::istringstream in(std::string(row.substr(i + 2, end - i - 2)));
      for (std::string p; std::getline(in, p, ';');) {
        if (p.empty() || p == "0" || p == "39") {
          on.clear();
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
    cells.emplace_back(std::string(row.substr(i, len)), attrs);
    i += len;
  }
  return cells;
}

// The number of cells a row of the capture takes: every character in it is
// one cell wide (ASCII and U+FFFD).
std::size_t cellCount(std::string_view row) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < row.size(); i += width::DecodeUtf8(row, i).size) ++n;
  return n;
}

TEST(HostileTerminal, NoCellTextDrivesTheTerminal) {
  VALQUIN_SKIP_WITHOUT_TMUX();
  TempDir dir;
  const std::string drawn = dir.path() + "/drawn";
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  const std::string command = std::string(kChildOut) + "=" + quoteForShell(drawn) +
                              " RUNEWIDTH_EASTASIAN=0 " + quoteForShell(self) +
                              " --gtest_filter=HostileTerminalChild.* >" +
                              quoteForShell(dir.path() + "/log") + " 2>&1 || exit 1\n" +
                              "printf '\\033]2;the title\\033\\\\'\n"
                              "echo before\n"
                              "cat " +
                              quoteForShell(drawn) +
                              "\n"
                              "echo after";
  TmuxSession tmux(command, {.width = 50, .height = 2 * 26 + 8});
  ASSERT_EQ(tmux.waitForExit(), 0) << testing::readFile(dir.path() + "/log") << tmux.capture();

  const std::vector<std::string> rows = tmux.lines();
  ASSERT_GE(rows.size(), 3u) << tmux.capture();
  EXPECT_EQ(rows.front(), "before") << tmux.capture();
  EXPECT_EQ(rows.back(), "after") << tmux.capture();
  EXPECT_EQ(tmux.display("#{pane_title}"), "the title");
  EXPECT_EQ(tmux.display("#{alternate_on}"), "0");

  // Two tables of a header, a rule and one line per case between three
  // borders, with "between" between them.
  const std::size_t tableRows = std::size(kHostile) + 2 + 4;
  ASSERT_EQ(rows.size(), 3 + 2 * tableRows) << tmux.capture();
  EXPECT_EQ(rows[1 + tableRows], "between");
  for (const std::size_t start : {std::size_t{1}, 2 + tableRows}) {
    const std::size_t width = cellCount(rows[start]);
    for (std::size_t r = start; r < start + tableRows; ++r) {
      SCOPED_TRACE(rows[r]);
      EXPECT_EQ(cellCount(rows[r]), width);
      EXPECT_TRUE(rows[r].starts_with('+') || rows[r].starts_with('|'));
      EXPECT_TRUE(rows[r].ends_with('+') || rows[r].ends_with('|'));
    }
    // The cases in order, each between its borders.
    for (std::size_t k = 0; k < std::size(kHostile); ++k) {
      EXPECT_TRUE(rows[start + 3 + k].starts_with("| " + std::string(kHostile[k].name)))
          << rows[start + 3 + k];
    }
    EXPECT_NE(rows[start + 3 + std::size(kHostile)].find("| red "), std::string::npos);
    EXPECT_NE(rows[start + 4 + std::size(kHostile)].find("| link "), std::string::npos);
  }

  // The coloured cell is red and nothing else is; tmux 3.3a keeps no link in
  // its screen, so of the link cell only its text is seen above.
  std::vector<std::string> attributed;
  std::istringstream in(tmux.captureWithAttributes());
  for (std::string row; std::getline(in, row);) attributed.push_back(row);
  int redRows = 0;
  for (const std::string& row : attributed) {
    for (const auto& [ch, attrs] : cellsOf(row)) {
      if (attrs.empty()) continue;
      EXPECT_EQ(attrs, "31") << row;
      EXPECT_TRUE(ch == "r" || ch == "e" || ch == "d") << row;
    }
    if (row.find("\x1b[31mred") != std::string::npos) ++redRows;
  }
  EXPECT_EQ(redRows, 2);
}

}  // namespace
}  // namespace valquin::table
