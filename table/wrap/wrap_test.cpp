#include "table/wrap/wrap.hpp"

#include <gtest/gtest.h>

#include <algorithm>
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
      // Alone, "a" leaves 999² cells of slack, far more than the overflow
      // penalty of narrow limits: a line of 1002 cells would look cheaper.
      {"wide limit: no line overflows",
       "a " + std::string(1000, 'b') + " c",
       1000,
       {"a", std::string(1000, 'b'), "c"},
       1000},
      // An invalid byte is one character of one cell, as Width counts it, and
      // never swallows the white space after it.
      {"invalid bytes are characters of one cell",
       "\xC0\x80 \xED\xA0\x80 ab\xE3\xE3\x80\x80"
       "cd",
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

// The bank's footnote: one 60-cell run without white space.
const std::string kFootnote = "本牌价展示的汇率仅供参考，成交价以各地分行实际交易汇率为准。";

TEST(WrapString, BreaksWordsWiderThanTheLimitAtLineBreakOpportunities) {
  const WrapCase cases[] = {
      {"ideographs break anywhere", "汇率仅供参考", 4, {"汇率", "仅供", "参考"}, 4},
      {"footnote in lines of 20 cells",
       kFootnote,
       20,
       {"本牌价展示的汇率仅供", "参考，成交价以各地分", "行实际交易汇率为准。"},
       20},
      // Cut by cells alone the second line would start with "，".
      {"closing punctuation stays with the ideograph before it",
       kFootnote,
       24,
       {"本牌价展示的汇率仅供参", "考，成交价以各地分行实际", "交易汇率为准。"},
       24},
      {"after a hyphen", "well-known", 5, {"well-", "known"}, 5},
      // Cut, "aaaa well-" / "known" would be less ragged; whole words stay whole.
      {"a word that fits is not split", "aaaa well-known", 10, {"aaaa", "well-known"}, 10},
      // "USD/CNY" and "仅供参考" are split, "7.1234" has no opportunity and
      // raises the limit to 6, which then holds everything else.
      {"mixed, narrow",
       "汇率 USD/CNY 7.1234 仅供参考",
       3,
       {"汇率", "USD/", "CNY", "7.1234", "仅供参", "考"},
       6},
      {"mixed, every word fits",
       "汇率 USD/CNY 7.1234 仅供参考",
       10,
       {"汇率", "USD/CNY", "7.1234", "仅供参考"},
       10},
      {"no opportunity: the word raises the limit", "abcdefgh", 3, {"abcdefgh"}, 8},
      // "well-known" is wider than the raised limit too, so it is still split.
      {"raised limit, other words still split",
       "abcdefgh well-known",
       3,
       {"abcdefgh", "well-", "known"},
       8},
      // The break before "[" inside the closing sequence is not taken.
      {"escape sequences are never split",
       "\x1b[31m汇率仅供\x1b[0m",
       4,
       {"\x1b[31m汇率", "仅供\x1b[0m"},
       4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const WrapResult got = WrapString(c.text, c.limit);
    EXPECT_EQ(got.lines, c.wantLines);
    EXPECT_EQ(got.limit, c.wantLimit);
  }
}

// At every limit: no line wider than the limit used, the text kept whole and
// in order, and no line opened by closing punctuation.
TEST(WrapString, FootnoteAtEveryLimit) {
  for (int limit = -1; limit <= 62; ++limit) {
    SCOPED_TRACE(limit);
    const WrapResult got = WrapString(kFootnote, limit);
    EXPECT_EQ(got.limit, std::max(limit, 4));  // "考，" and "准。" cannot be split
    std::string joined;
    for (const auto& line : got.lines) {
      EXPECT_LE(width::Width(line), got.limit) << line;
      EXPECT_FALSE(line.starts_with("，") || line.starts_with("。")) << line;
      joined += line;
    }
    EXPECT_EQ(joined, kFootnote);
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
      {"a split word keeps the outer white space",
       "  汇率仅供参考\u3000",
       4,
       {"  汇率", "  仅供", "  参考\u3000"},
       4},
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
      // An escape sequence is one piece of its word, even with spaces in it;
      // an unterminated one is no sequence, and its text splits as text.
      {"go \x1b]0;a title\a on", {"go", "\x1b]0;a title\a", "on"}},
      {"a\x1b]8;;https://x.example/a b\x1b\\link\x1b]8;;\x1b\\ c",
       {"a\x1b]8;;https://x.example/a b\x1b\\link\x1b]8;;\x1b\\", "c"}},
      {"a\x1b[2 qb c", {"a\x1b[2 qb", "c"}},
      {"\x1b]0;no end", {"\x1b]0;no", "end"}},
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

// The search stops at the first line past the limit that cannot win; the
// breaks must still be those of trying every one, whatever the penalty. The
// reference below tries every break, straight from the definition.
TEST(WrapWords, StoppingEarlyKeepsTheBreaksOfTryingThemAll) {
  const auto tryAll = [](const Lines& words, int limit, std::int64_t penalty) {
    const std::size_t n = words.size();
    const auto span = [&](std::size_t j, std::size_t k) {
      std::int64_t sum = static_cast<std::int64_t>(k - j - 1);
      for (std::size_t i = j; i < k; ++i) sum += static_cast<std::int64_t>(words[i].size());
      return sum;
    };
    std::vector<std::int64_t> cost(n + 1, 0);
    std::vector<std::size_t> next(n + 1, n);
    for (std::size_t j = n; j-- > 0;) {
      if (span(j, n) <= limit) continue;
      std::int64_t best = -1;
      if (j + 1 == n) best = (limit - span(j, n)) * (limit - span(j, n)) + penalty;
      for (std::size_t k = j + 1; k < n; ++k) {
        const std::int64_t filled = span(j, k);
        const std::int64_t c =
            (limit - filled) * (limit - filled) + (filled > limit ? penalty : 0) + cost[k];
        if (best < 0 || c < best) best = c, next[j] = k;
      }
      cost[j] = best;
    }
    std::vector<Lines> lines;
    for (std::size_t at = 0; at < n; at = next[at])
      lines.emplace_back(words.begin() + at, words.begin() + next[at]);
    return lines;
  };
  std::uint32_t seed = 12345;  // a fixed sequence, so a failure repeats
  const auto draw = [&](std::uint32_t below) {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) % below;
  };
  for (int round = 0; round < 3000; ++round) {
    Lines words(1 + draw(12));
    for (auto& word : words) word.assign(1 + draw(9), 'a');
    const int limit = static_cast<int>(draw(12));
    const std::int64_t penalty = std::int64_t{draw(3) == 0 ? 0u : draw(60)};
    SCOPED_TRACE(testing::Message()
                 << "round " << round << ", limit " << limit << ", penalty " << penalty);
    EXPECT_EQ(WrapWords(words, 1, limit, penalty), tryAll(words, limit, penalty));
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

// In the width library's cluster modes (the Terminal mode cuts as the
// Graphemes mode does) a word too wide for the limit is cut only where a
// grapheme cluster ends, even where the line breaking rules would allow
// more; the CodePoints mode keeps every opportunity.
TEST(WrapString, ClusterModesCutWordsOnlyBetweenClusters) {
  const struct {
    const char* name;
    std::string text;
    int limit;
    Lines codePoints;
    Lines clusters;
  } cases[] = {
      // The skin tone after a letter is no emoji modifier sequence, yet it
      // extends the letter's cluster; line breaking allows a break before it.
      {"skin tone after a letter", "a🏽b🏽", 2, {"a", "🏽", "b", "🏽"}, {"a🏽", "b🏽"}},
      {"flags", "🇨🇳🇯🇵🇺🇸", 2, {"🇨🇳", "🇯🇵", "🇺🇸"}, {"🇨🇳", "🇯🇵", "🇺🇸"}},
      {"ZWJ sequences",
       "👨\u200D👩\u200D👧👨\u200D👩\u200D👧",
       2,
       {"👨\u200D👩\u200D👧", "👨\u200D👩\u200D👧"},
       {"👨\u200D👩\u200D👧", "👨\u200D👩\u200D👧"}},
      {"ideographs", "汇率仅供参考", 4, {"汇率", "仅供", "参考"}, {"汇率", "仅供", "参考"}},
  };
  const width::ClusterMode before = width::CurrentClusterMode();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    width::SetClusterMode(width::ClusterMode::CodePoints);
    EXPECT_EQ(WrapString(c.text, c.limit).lines, c.codePoints) << "CodePoints";
    width::SetClusterMode(width::ClusterMode::Graphemes);
    EXPECT_EQ(WrapString(c.text, c.limit).lines, c.clusters) << "Graphemes";
  }
  width::SetClusterMode(before);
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
