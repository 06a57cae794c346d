#include "table/wrap/wrap.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "width/width.hpp"

namespace valquin::table {
namespace {

using Lines = std::vector<std::string>;

struct WrapCase {
  const char* name;
  std::string text;
  int limit;
  Lines wantLines;
  int wantLimit;
};

TEST(WrapString, BalancesLinesAndCollapsesWhiteSpace) {
  const WrapCase cases[] = {
      // Greedy filling would give "aaa bb", "cc", "ddddd".
      {"even lines beat greedy", "aaa bb cc ddddd", 6, {"aaa", "bb cc", "ddddd"}, 6},
      {"word wider than limit raises it", "abcdefgh ij", 4, {"abcdefgh", "ij"}, 8},
      {"single space stays", " ", 6, {" "}, 6},
      {"three spaces give one empty line", "   ", 6, {""}, 6},
      {"empty text gives one empty line", "", 6, {""}, 6},
      {"inner runs collapse, ends dropped", "  a \t  b  ", 10, {"a b"}, 10},
      {"fits on one line", "ab cd", 5, {"ab cd"}, 5},
      // Measured in cells: "币种 汇率" is 9 cells but 13 bytes.
      {"wide characters count two cells", "币种 汇率 买入", 9, {"币种 汇率", "买入"}, 9},
      {"ideographic space separates words", "ab\u3000cd", 2, {"ab", "cd"}, 2},
      // "aa" / "bb cc" / "ddd" and "aa bb" / "cc" / "ddd" both cost 9.
      {"equal cost keeps the earlier break", "aa bb cc ddd", 5, {"aa", "bb cc", "ddd"}, 5},
      {"zero limit: every word alone", "ab cd", 0, {"ab", "cd"}, 2},
      // An invalid byte is one character of one cell, as Width counts it, and
      // never swallows the white space after it.
      {"invalid bytes are characters of one cell",
       "\xC0\x80 \xED\xA0\x80 ab\xE3\xE3\x80\x80" "cd",
       4,
       {"\xC0\x80", "\xED\xA0\x80", "ab\xE3", "cd"},
       4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const WrapResult got = WrapString(c.text, c.limit);
    EXPECT_EQ(got.lines, c.wantLines);
    EXPECT_EQ(got.limit, c.wantLimit);
  }
}

TEST(WrapStringWithSpaces, KeepsOuterWhiteSpace) {
  const WrapCase cases[] = {
      {"leading on every line, trailing on the last", "  ab cd  ", 3, {"  ab", "  cd  "}, 3},
      {"empty text", "", 5, {""}, 5},
      {"white space that fits gives its width", "   ", 5, {"   "}, 3},
      {"white space cut to the limit", "     ", 3, {"   "}, 3},
      {"white space with no room", "   ", 0, {""}, 0},
      {"inner runs collapse", " a   b ", 10, {" a b "}, 10},
      {"word wider than limit raises it", " abcdef gh", 2, {" abcdef", " gh"}, 6},
      {"no outer white space", "aaa bb cc ddddd", 6, {"aaa", "bb cc", "ddddd"}, 6},
      {"wide white space is kept whole", "\u3000ab\u3000", 4, {"\u3000ab\u3000"}, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const WrapResult got = WrapStringWithSpaces(c.text, c.limit);
    EXPECT_EQ(got.lines, c.wantLines);
    EXPECT_EQ(got.limit, c.wantLimit);
  }
}

TEST(SplitWords, RunsOfNonWhiteSpace) {
  const struct {
    std::string text;
    Lines want;
  } cases[] = {
      {"", {}},
      {" \t\n ", {}},
      {"  one  two ", {"one", "two"}},
      {"a\tb\nc\rd\ve\ff", {"a", "b", "c", "d", "e", "f"}},
      {"币种\u3000缩写", {"币种", "缩写"}},
      {"a\u00a0b\u2003c\u0085d", {"a", "b", "c", "d"}},
      // Zero-width space is not white space: it stays inside the word.
      {"a\u200bb", {"a\u200bb"}},
      // Invalid bytes are word characters and are kept as they are.
      {"\xff a\xc3", {"\xff", "a\xc3"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(SplitWords(c.text), c.want);
  }
}

TEST(WrapWords, ChoosesMinimumRaggedness) {
  using WordLines = std::vector<Lines>;
  const struct {
    const char* name;
    Lines words;
    int spaceWidth;
    int limit;
    std::int64_t penalty;
    WordLines want;
  } cases[] = {
      {"no words, no lines", {}, 1, 10, 100000, {}},
      {"all on one line", {"a", "b"}, 1, 3, 100000, {{"a", "b"}}},
      {"space width counts", {"aa", "bb"}, 3, 6, 100000, {{"aa"}, {"bb"}}},
      {"equal cost keeps the earlier break",
       {"aa", "bb", "cc", "ddd"},
       1,
       5,
       100000,
       {{"aa"}, {"bb", "cc"}, {"ddd"}}},
      // Without a raised limit an over-wide last word still gets a line.
      {"over-wide last word", {"a", "bbbbbb"}, 1, 3, 100000, {{"a"}, {"bbbbbb"}}},
      // A small penalty lets an over-wide line beat a badly filled one.
      {"small penalty allows overflow", {"a", "bbbb", "c"}, 1, 5, 1, {{"a", "bbbb"}, {"c"}}},
      {"large penalty avoids overflow", {"a", "bbbb", "c"}, 1, 5, 100000, {{"a"}, {"bbbb"}, {"c"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(WrapWords(c.words, c.spaceWidth, c.limit, c.penalty), c.want);
  }
}

// A lone first word leaves 65536 cells of slack: its square is 2^32, which a
// 32-bit cost would wrap round to 0 and so prefer over the nearly full line.
TEST(WrapWords, CostsDoNotWrapAroundForWideLimits) {
  const std::string b(65530, 'b');
  const Lines words = {"a", b, "ccccc"};
  const std::vector<Lines> want = {{"a", b}, {"ccccc"}};
  EXPECT_EQ(WrapWords(words, 1, 65537, 100000), want);
}

TEST(StringToDisplayWidth, CutsBetweenGraphemeClusters) {
  const struct {
    const char* name;
    std::string text;
    int width;
    std::string wantText;
    int wantWidth;
  } cases[] = {
      {"ascii", "abc", 2, "ab", 2},
      {"whole text fits", "abc", 5, "abc", 3},
      {"wide character not split", "币种", 3, "币", 2},
      {"zero width", "abc", 0, "", 0},
      {"negative width", "abc", -1, "", 0},
      {"empty text", "", 4, "", 0},
      {"combining mark stays with its base", "e\u0301x", 1, "e\u0301", 1},
      // Leading jamo (2 cells) and vowel jamo (1 cell) form one cluster of 3:
      // a cut by code point would keep the leading jamo alone.
      {"cluster wider than room is left out", "\u1100\u1161x", 2, "", 0},
      {"cluster that fits is kept whole", "\u1100\u1161x", 3, "\u1100\u1161", 3},
      {"white space", "     ", 3, "   ", 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const DisplayCut got = stringToDisplayWidth(c.text, c.width);
    EXPECT_EQ(got.text, c.wantText);
    EXPECT_EQ(got.width, c.wantWidth);
  }
}

// Escape sequences and control bytes make a longer prefix narrower than a
// shorter one or than its parts; the cut must find the longest that fits. The
// expectation is found by measuring every prefix (in these texts every code
// point is a cluster of its own, or the prefix inside a cluster is too wide).
TEST(StringToDisplayWidth, LongestPrefixAgreesWithWholeMeasure) {
  const struct {
    std::string text;
    int width;
  } cases[] = {
      {"\x1b[31mab\x1b[0m", 1},
      {"\x1b[31mab\x1b[0m", 2},
      {"x\x1b[1mbold", 3},
      {"\x1b]8;;http://e\x1b\\ab", 1},
      // A lone control byte counts one cell, inside a longer text none.
      {"\v", 1},
      {"\v", 0},
      {"\v ab", 1},
      {"a\r\nb", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text + " / " + std::to_string(c.width));
    std::string want;
    int wantWidth = 0;
    for (std::size_t end = 1; end <= c.text.size(); ++end) {
      const std::string prefix = c.text.substr(0, end);
      if (width::Width(prefix) <= c.width) {
        want = prefix;
        wantWidth = width::Width(prefix);
      }
    }
    const DisplayCut got = stringToDisplayWidth(c.text, c.width);
    EXPECT_EQ(got.text, want);
    EXPECT_EQ(got.width, wantWidth);
  }
}

}  // namespace
}  // namespace valquin::table
