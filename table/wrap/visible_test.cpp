// Escape sequences in the wrap: cuts made where the text without them would
// be cut, sequences placed at a cut by what they leave in force, and no
// sequence standing alone as a word.

#include "table/wrap/visible_internal.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "table/wrap/wrap.hpp"
#include "width/width.hpp"

namespace valquin::table {
namespace {

TEST(VisibleText, CutsWhereTheTextWithoutItsSequencesIsCut) {
  const struct {
    const char* name;
    std::string text;
    std::size_t at;  // in the visible text
    std::string before, after;
  } cases[] = {
      {"no sequence at the cut", "ab\x1b[31mcd", 3, "ab\x1b[31mc", "d"},
      {"a colour goes with what it colours", "ab\x1b[31mcd", 2, "ab", "\x1b[31mcd"},
      {"a reset stays with what it ends", "\x1b[31mab\x1b[0mcd", 2, "\x1b[31mab\x1b[0m", "cd"},
      {"from one colour to another: the cheaper state", "\x1b[31mab\x1b[0m\x1b[32mcd", 2,
       "\x1b[31mab\x1b[0m", "\x1b[32mcd"},
      {"a link closed and another opened", "\x1b]8;;x\aab\x1b]8;;\a\x1b]8;;y\acd", 2,
       "\x1b]8;;x\aab\x1b]8;;\a", "\x1b]8;;y\acd"},
      {"what sets nothing stays before", "ab\x1b]0;title\acd", 2, "ab\x1b]0;title\a", "cd"},
      {"at the end everything stays before", "ab\x1b[32m", 2, "ab\x1b[32m", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    VisibleText text(c.text);
    const std::size_t cut = text.cut(c.at);
    EXPECT_EQ(c.text.substr(0, cut), c.before);
    EXPECT_EQ(c.text.substr(cut), c.after);
  }
}

TEST(VisibleText, SequencesStandingAloneJoinAWord) {
  const struct {
    const char* name;
    std::string text, want;
  } cases[] = {
      {"between two words: the next", "a \x1b[31m b", "a  \x1b[31mb"},
      {"next to a word: part of it", "a\x1b[31m b\x1b[0m", "a\x1b[31m b\x1b[0m"},
      {"at the end: the word before", "a \x1b[0m ", "a\x1b[0m  "},
      {"at the start: the first word", "\x1b[1m  a b", "  \x1b[1ma b"},
      {"no word: as it is", " \x1b[1m ", " \x1b[1m "},
      {"no sequence: as it is", "a  b", "a  b"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(escapesOnWords(c.text), c.want);
  }
}

TEST(VisibleText, TheSpaceBetweenWordsIsNeverOneInsideASequence) {
  const struct {
    std::string text;
    std::size_t want;
  } cases[] = {
      {"ab c", 2},
      {"\x1b]0;a b\a c", 8},
      {"\x1b]8;;https://x.example/a b\x1b\\link\x1b]8;;\x1b\\ c", 39},
      {"a\x1b[2 qb", std::string::npos},
      // Unterminated, it is no sequence: its space is a space.
      {"\x1b]0;a b", 5},
      {"", std::string::npos},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(spaceOutsideEscapes(c.text), c.want);
  }
}

// Taken word after word with the sequences found so far, a text splits where
// each rest of it alone would: terminated sequences and unterminated
// openings, before and after a line feed.
TEST(VisibleText, WordAfterWordSplitsAsEachRestAlone) {
  for (const std::string& text : {
           std::string("\x1b]0;t \x1b]0;t \x1b]0;t x"),
           std::string("\x1b]0;a b\a c \x1b]0;d e\n\x1b]0;f g\a h i"),
           std::string("a \x1b[31mb c\x1b[0m \x1b]8;;u v\x1b\\w\x1b]8;;\x1b\\ \x1b]0;x"),
       }) {
    SCOPED_TRACE(text);
    SkippedSequences sequences(text);
    std::string_view rest = text;
    while (!rest.empty()) {
      const std::size_t sp = spaceOutsideEscapes(rest, sequences);
      ASSERT_EQ(sp, spaceOutsideEscapes(rest));
      if (sp == std::string_view::npos) break;
      rest.remove_prefix(sp + 1);
    }
  }
}

// A word cut at its line-break opportunities is cut where the word without
// its sequences is; the pieces measure what the word measures, so the limit
// used is never above the widest word. (Bytes that are not UTF-8 on either
// side of a sequence count as one character to the measure, Width, of the
// whole.)
TEST(VisibleText, WrappedPiecesMeasureWhatTheWordMeasures) {
  const struct {
    const char* name;
    std::string text;
    int limit;
    std::vector<std::string> lines;
  } cases[] = {
      {"a colour inside ideographs",
       "汇率\x1b[31m仅供\x1b[0m参考",
       4,
       {"汇率", "\x1b[31m仅供\x1b[0m", "参考"}},
      {"a link over the cut",
       "\x1b]8;;u\a汇率仅\x1b]8;;\a供",
       4,
       {"\x1b]8;;u\a汇率", "仅\x1b]8;;\a供"}},
      {"bad bytes joined across a sequence",
       "\xcd\x1b]0;\x07\x81汇率",
       2,
       {"\xcd\x1b]0;\x07\x81汇", "率"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const WrapResult got = WrapString(c.text, c.limit);
    EXPECT_EQ(got.lines, c.lines);
    EXPECT_LE(got.limit, std::max(c.limit, width::Width(c.text)));
    int sum = 0;
    for (const auto& line : got.lines) sum += width::Width(line);
    EXPECT_EQ(sum, width::Width(c.text));
  }
}

}  // namespace
}  // namespace valquin::table
