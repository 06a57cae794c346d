// SelfContainedLines and EscapeState: each line re-opens what was in force
// where it starts and closes what is in force where it ends, so every
// character keeps its attributes and link while nothing leaks past a line.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "testing/terminal_look.hpp"
#include "width/escape.hpp"
#include "width/escape_state.hpp"

namespace valquin::width {
namespace {

using Lines = std::vector<std::string>;
using ::valquin::testing::Look;
using ::valquin::testing::show;
using ::valquin::testing::ShownGlyph;

TEST(EscapeState, LinesReopenAndCloseWhatIsInForce) {
  struct Case {
    const char* name;
    Lines in;
    Lines want;
  };
  // In "several sequences become one", line two re-opens "\x1b[1;4;32m" (bold bit, then underline,
  // then foreground). Line three opens the same before its own 22, which still leaves 4;32 on, so
  // it too closes with a reset.
  const Case cases[] = {
      {"no escape sequences: untouched", {"plain", "text"}, {"plain", "text"}},
      {"closed on its own line: untouched",
       {"\x1b[31mred\x1b[0m", "x"},
       {"\x1b[31mred\x1b[0m", "x"}},
      {"a colour over two lines",
       {"\x1b[31mred and", "more\x1b[0m"},
       {"\x1b[31mred and\x1b[0m", "\x1b[31mmore\x1b[0m"}},
      {"never reset: closed at the cell's end", {"\x1b[1mbold"}, {"\x1b[1mbold\x1b[0m"}},
      {"several sequences become one",
       {"\x1b[1m\x1b[4;32mx", "y", "\x1b[22mz"},
       {"\x1b[1m\x1b[4;32mx\x1b[0m", "\x1b[1;4;32my\x1b[0m", "\x1b[1;4;32m\x1b[22mz\x1b[0m"}},
      {"256 and 24-bit colours",
       {"\x1b[38;5;196;48;2;1;2;3ma", "b"},
       {"\x1b[38;5;196;48;2;1;2;3ma\x1b[0m", "\x1b[38;5;196;48;2;1;2;3mb\x1b[0m"}},
      {"a link over two lines",
       {"\x1b]8;;https://x.example\x1b\\click", "here\x1b]8;;\x1b\\ after"},
       {"\x1b]8;;https://x.example\x1b\\click\x1b]8;;\x1b\\",
        "\x1b]8;;https://x.example\x1b\\here\x1b]8;;\x1b\\ after"}},
      {"a reset in the middle ends the state",
       {"\x1b[31ma\x1b[0m b", "c"},
       {"\x1b[31ma\x1b[0m b", "c"}},
      {"an unknown parameter is re-sent",
       {"\x1b[73mx", "y"},
       {"\x1b[73mx\x1b[0m", "\x1b[73my\x1b[0m"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Lines got = c.in;
    SelfContainedLines(got);
    EXPECT_EQ(got, c.want);
  }
}

TEST(IsSgr, OnlyParametersOfDigitsAndSeparatorsEndingInM) {
  const struct {
    std::string_view seq;
    bool want;
  } cases[] = {
      {"\x1b[1;31m", true}, {"\x1b[m", true},    {"\x1b[38:5:208m", true},   {"\x1b[?1m", false},
      {"\x1b[2J", false},   {"\x1b[1 m", false}, {"\x1b]8;;x\x1b\\", false}, {"\x1b]0;am\a", false},
  };
  // The message shows the sequence without its ESC byte.
  for (const auto& c : cases) EXPECT_EQ(IsSgr(c.seq), c.want) << c.seq.substr(1);
}

TEST(EscapeState, UnknownParametersAreBounded) {
  std::string text;
  // Unbounded, Open would repeat "73" ten thousand times; with sixteen kept it is "\x1b[" plus
  // sixteen "73"s, fifteen ";" and "m", 50 bytes.
  for (int i = 0; i < 10000; ++i) text += "\x1b[73m";
  EscapeState s;
  s.Feed(text);
  EXPECT_LT(s.Open().size(), 200u);
}

TEST(EscapeState, RandomCellsKeepEveryCharactersLookAndLeakNothing) {
  const std::vector<std::string> pieces = {"a",
                                           "b",
                                           " ",
                                           "\x1b[1m",
                                           "\x1b[2m",
                                           "\x1b[22m",
                                           "\x1b[3m",
                                           "\x1b[23m",
                                           "\x1b[4m",
                                           "\x1b[24m",
                                           "\x1b[7m",
                                           "\x1b[27m",
                                           "\x1b[31m",
                                           "\x1b[92m",
                                           "\x1b[39m",
                                           "\x1b[44m",
                                           "\x1b[49m",
                                           "\x1b[0m",
                                           "\x1b[m",
                                           "\x1b[38;5;200m",
                                           "\x1b[48;2;1;2;3m",
                                           "\x1b[1;31;4m",
                                           "\x1b[0;32m",
                                           "\x1b]8;;https://a\x1b\\",
                                           "\x1b]8;id=1;https://b\a",
                                           "\x1b]8;;\x1b\\"};
  // A fixed seed makes every round reproducible, and the trace names the round that fails.
  std::mt19937 rng(7);
  for (int round = 0; round < 2000; ++round) {
    SCOPED_TRACE(round);
    std::string text;
    // Each text has from 1 to 20 pieces.
    const int n = 1 + static_cast<int>(rng() % 20);
    for (int k = 0; k < n; ++k) text += pieces[rng() % pieces.size()];
    // Cut between pieces, as a wrap would.
    Lines lines;
    std::string line;
    for (std::size_t i = 0; i < text.size();) {
      // MatchAt keeps each CSI or OSC whole, so a cut never falls inside a sequence; other bytes
      // are taken one at a time.
      const std::size_t len = Filter().MatchAt(text, i);
      line += text.substr(i, len > 0 ? len : 1);
      i += len > 0 ? len : 1;
      // A cut comes after about one position in four, so some lines end up empty, and
      // SelfContainedLines skips those.
      if (rng() % 4 == 0) {
        lines.push_back(line);
        line.clear();
      }
    }
    lines.push_back(line);

    // An oracle of its own: the look a terminal shows (testing/terminal_look.hpp).
    Look look;
    // want is what the uncut text shows, glyph by glyph, on one terminal from its default state.
    const std::vector<ShownGlyph> want = show(text, look);
    SelfContainedLines(lines);
    std::vector<ShownGlyph> got;
    for (const auto& l : lines) {
      // Each line gets a fresh Look, as if drawn alone, so a line that relied on state from an
      // earlier line would show differently and fail the comparison below.
      Look lineLook;
      for (const auto& s : show(l, lineLook)) got.push_back(s);
      EXPECT_TRUE(lineLook.attrs.empty()) << "attributes left on at the end of a line";
      EXPECT_TRUE(lineLook.link.empty()) << "a link left open at the end of a line";
    }
    // The same glyphs with the same attributes and links, in the same order.
    EXPECT_TRUE(got == want);
  }
}

}  // namespace
}  // namespace valquin::width
