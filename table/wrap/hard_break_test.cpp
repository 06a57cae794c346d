// The one-pass hard break and display cut against straightforward models
// that measure every remainder and every prefix whole, on random texts of
// every kind in both counting modes; and the bytes they measure.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "table/wrap/hard_break_internal.hpp"
#include "table/wrap/visible_internal.hpp"
#include "table/wrap/wrap.hpp"
#include "width/escape.hpp"
#include "width/utf8_internal.hpp"
#include "width/width.hpp"

namespace valquin::table {
namespace {

// Counts characters the way width::DecodeUtf8 steps through them; an empty text gives 0.
int charCount(std::string_view s) {
  int n = 0;
  for (std::size_t i = 0; i < s.size(); i += width::DecodeUtf8(s, i).size) ++n;
  return n;
}

// Gives the byte offset just past the first k characters, stopping at the end of s when k is
// larger than its count; k of 0 or less gives 0.
std::size_t charOffset(std::string_view s, int k) {
  std::size_t i = 0;
  for (; k > 0 && i < s.size(); --k) i += width::DecodeUtf8(s, i).size;
  return i;
}

// Characters of text that fit width, each measured alone; a first one too
// wide is taken alone.
int breakPoint(std::string_view text, int width) {
  // With no room, or nothing to take, it gives 0, and modelBreak then falls back on its own scan.
  if (width < 1 || text.empty()) return 0;
  int sum = 0;
  int count = 0;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t start = i;
    i += width::DecodeUtf8(text, i).size;
    const int cells = width::Width(text.substr(start, i - start));
    // A character that would overflow ends the count, but a first one wider than width alone is
    // still taken: for "汇率" at width 3, 汇 (2) fits and 率 would make 4, so 1; at width 1, 汇 alone
    // is too wide, so also 1.
    if (sum + cells > width) return sum > 0 ? count : 1;
    sum += cells;
    ++count;
  }
  return count;
}

// The model: every remainder measured whole, every piece counted afresh.
std::vector<std::string> modelBreak(std::string_view r, int w) {
  const std::string_view mark = kBreakMark;
  std::vector<std::string> out;
  // The cluster modes mirror breakClusters, but every remainder is measured whole with Width, so
  // the cost is quadratic; it is the reference the one-pass code must equal.
  if (width::CurrentClusterMode() != width::ClusterMode::CodePoints) {
    const int budget = std::max(w - width::Width(mark), 0);
    // next indexes the first cluster not yet taken and keeps its place across pieces.
    const std::vector<std::string_view> pieces = width::Graphemes(r);
    std::size_t next = 0;
    std::size_t at = 0;
    while (width::Width(r.substr(at)) > w) {
      std::size_t end = at;
      int sum = 0;
      for (; next < pieces.size(); ++next) {
        const int cells = width::Width(pieces[next]);
        // A cluster is refused only once the piece already takes room, so clusters of no width
        // always join the piece being built.
        if (sum > 0 && sum + cells > budget) break;
        sum += cells;
        end += pieces[next].size();
        // A first cluster that alone exceeds the budget is taken and closes the piece, so each
        // round moves on: at budget 1, a 2-cell ideograph makes sum 2 and ends the piece with just
        // itself.
        if (sum > budget) {
          ++next;
          break;
        }
      }
      // Nothing was taken only when the clusters have run out, and the loop stops rather than emit
      // an empty piece.
      if (end == at) break;
      out.push_back(std::string(r.substr(at, end - at)) + std::string(mark));
      at = end;
    }
    // A rest that takes no room is dropped, so a line of width 0 gives no piece at all.
    if (width::Width(r.substr(at)) > 0) out.emplace_back(r.substr(at));
    return out;
  }
  // In CodePoints mode the characters are counted in the text without its sequences, and each cut
  // is mapped back to the full text.
  std::optional<VisibleText> escapes;
  if (r.find('\x1b') != std::string_view::npos) escapes.emplace(r);
  const std::string_view visible = escapes ? escapes->visible() : r;
  std::size_t from = 0;
  std::size_t at = 0;
  while (width::Width(r.substr(from)) > w) {
    const std::string_view rest = visible.substr(at);
    // The mark must fit beside each piece; a width smaller than the mark clamps the budget to 0.
    const int budget = std::max(w - width::Width(mark), 0);
    const int chars = charCount(rest);
    int k = breakPoint(rest, budget);
    // breakPoint gives 0 for a budget below 1; the scan then takes one character per piece, since
    // the first character always meets sum >= 0.
    if (k < 1 || k > chars) {
      k = chars;
      int sum = 0;
      std::size_t i = 0;
      for (int c = 0; c < chars; ++c) {
        const std::size_t len = width::DecodeUtf8(rest, i).size;
        sum += width::Width(rest.substr(i, len));
        i += len;
        if (c == 0 && sum >= budget) {
          k = 1;
          break;
        }
        if (c > 0 && sum > budget) {
          k = c;
          break;
        }
      }
      if (k == 0 && !rest.empty()) k = 1;
    }
    // With no character left in the visible text, k stays 0 and the loop ends instead of cutting
    // an empty piece.
    if (k < 1 || k > chars) break;
    const std::size_t next = at + charOffset(rest, k);
    // cut decides whether the sequences standing at next go before or after the cut.
    const std::size_t cut = escapes ? escapes->cut(next) : next;
    out.push_back(std::string(r.substr(from, cut - from)) + std::string(mark));
    from = cut;
    at = next;
  }
  if (width::Width(r.substr(from)) > 0) out.emplace_back(r.substr(from));
  return out;
}

// The model of the cut of a text with escape sequences: every prefix that
// ends between clusters measured whole, the longest that fits kept.
DisplayCut modelCut(std::string_view text, int width) {
  // With no prefix that fits, the default DisplayCut is returned.
  DisplayCut cut;
  std::size_t end = 0;
  for (const std::string_view piece : width::Graphemes(text)) {
    end += piece.size();
    const int cells = width::Width(text.substr(0, end));
    // There is no break: a longer prefix that fits replaces an earlier one even after a prefix
    // that did not fit, because whole-text widths need not grow with the prefix.
    if (cells <= width) cut = {std::string(text.substr(0, end)), cells};
  }
  return cut;
}

// Pieces random texts are made of: every kind the measure treats apart.
constexpr std::string_view kAtoms[] = {"a",
                                       "b",
                                       " ",
                                       "lorem",
                                       "汇",
                                       "率",
                                       "，",
                                       "e\u0301",
                                       "\u0301",
                                       "\u200d",
                                       "👍🏽",
                                       "👨‍👩‍👧",
                                       "🇨🇳",
                                       "🇨",
                                       "1\ufe0f\u20e3",
                                       "\xe6",
                                       "\xb1\x87",
                                       "\x80",
                                       "\x01",
                                       "\x7f",
                                       "\t",
                                       "\r",
                                       "\x1b",
                                       "\x1b[31m",
                                       "\x1b[0m",
                                       "\x1b[1;",
                                       "\x1b]8;;https://x\x1b\\",
                                       "\x1b]8;;\x07",
                                       "\x1b]0;t",
                                       "\x1b]",
                                       "\x1bPq\x1b\\",
                                       "\x1b(",
                                       "\xc2\x85",
                                       "\u200e",
                                       "\u00a0",
                                       "￥"};

// Atoms are joined with nothing between them, so neighbours can combine, for example an ESC atom
// with the bytes of the atom after it.
std::string randomText(std::mt19937& rng, std::size_t atoms) {
  std::uniform_int_distribution<std::size_t> pick(0, std::size(kAtoms) - 1);
  std::string text;
  for (std::size_t i = 0; i < atoms; ++i) text.append(kAtoms[pick(rng)]);
  return text;
}

// The cluster mode is global state: SetUp switches it to the parameter and TearDown restores what
// it found, so later tests see the mode they started with.
class ClusterModes : public testing::TestWithParam<width::ClusterMode> {
 protected:
  void SetUp() override {
    before_ = width::CurrentClusterMode();
    width::SetClusterMode(GetParam());
  }
  void TearDown() override { width::SetClusterMode(before_); }

 private:
  width::ClusterMode before_ = width::ClusterMode::CodePoints;
};

TEST_P(ClusterModes, HardBreakIsTheModels) {
  // A fixed seed makes any failing text reproducible from the trace.
  std::mt19937 rng(31);
  for (int round = 0; round < 3000; ++round) {
    const std::string text = randomText(rng, rng() % 40);
    // Widths of -1 and 0 exercise the budget clamped to 0, where each piece is a single character.
    for (const int w : {-1, 0, 1, 2, 3, 4, 7}) {
      SCOPED_TRACE(testing::Message() << "width " << w << " text " << testing::PrintToString(text));
      std::vector<std::string> got;
      const std::size_t marked = hardBreakLine(text, w, got);
      const std::vector<std::string> want = modelBreak(text, w);
      ASSERT_EQ(got, want);
      const auto ends = std::count_if(want.begin(), want.end(),
                                      [](const std::string& p) { return p.ends_with(kBreakMark); });
      // The last piece may end in the mark only when nothing followed it.
      EXPECT_TRUE(marked == static_cast<std::size_t>(ends) ||
                  marked + 1 == static_cast<std::size_t>(ends));
    }
  }
}

TEST_P(ClusterModes, CutWithEscapesIsTheModels) {
  std::mt19937 rng(32);
  for (int round = 0; round < 3000; ++round) {
    const std::string text = "\x1b[0m" + randomText(rng, rng() % 30);
    for (const int w : {0, 1, 2, 5, 9}) {
      SCOPED_TRACE(testing::Message() << "width " << w << " text " << testing::PrintToString(text));
      const DisplayCut got = stringToDisplayWidth(text, w);
      const DisplayCut want = modelCut(text, w);
      ASSERT_EQ(got.text, want.text);
      ASSERT_EQ(got.width, want.width);
    }
  }
}

// The visible text is the text without what Width skips, as the escape
// pattern removes it.
TEST_P(ClusterModes, VisibleTextIsTheTextWithoutItsSequences) {
  std::mt19937 rng(33);
  // The visible text must equal what the escape pattern leaves when it removes every sequence.
  const width::EscapePattern pattern = width::Filter();
  for (int round = 0; round < 3000; ++round) {
    const std::string text = randomText(rng, rng() % 30);
    SCOPED_TRACE(testing::PrintToString(text));
    ASSERT_EQ(VisibleText(text).visible(), pattern.ReplaceAll(text));
    std::vector<std::string_view> pieces;
    GraphemeWalk walk(text);
    // The one-pass walk must give exactly the pieces width::Graphemes gives, in the same order.
    for (GraphemeWalk::Step s; walk.Next(s);) pieces.push_back(s.text);
    ASSERT_EQ(pieces, width::Graphemes(text));
  }
}

// Sums the bytes handed to the measure; each test resets it before breaking a line.
std::size_t gMeasured = 0;
int countingWidth(std::string_view text) {
  gMeasured += text.size();
  return width::Width(text);
}

// A line of a million bytes is measured a few times over, not once per
// piece: each kind of text, in each mode.
TEST_P(ClusterModes, HardBreakMeasuresEachByteAFewTimes) {
  // Plain words, ideographs, coloured words, emoji with modifiers and flags, and runs of combining
  // marks before an ideograph each take a different path through the measure.
  const std::string kinds[] = {"lorem ipsum dolor ", "汇率仅供参考", "\x1b[31mlorem\x1b[0m ",
                               "ab👍🏽c🇨🇳e\u0301", "\u0301\u0301\u0301\u0301汇"};
  for (const std::string& kind : kinds) {
    std::string line;
    while (line.size() < 1000000) line += kind;
    for (const int w : {1, 2, 40}) {
      SCOPED_TRACE(testing::Message() << "width " << w << " kind " << kind);
      std::vector<std::string> out;
      gMeasured = 0;
      hardBreakLine(line, w, out, countingWidth);
      EXPECT_GT(out.size(), 1u);
      // A measure that ran once per piece over each remainder would pass far more bytes on a
      // million-byte line; three per byte plus a small constant allows only linear work.
      EXPECT_LE(gMeasured, 3 * line.size() + 16);
    }
  }
}

// Every parameterised test runs once in CodePoints mode and once in Graphemes mode.
INSTANTIATE_TEST_SUITE_P(Modes, ClusterModes,
                         testing::Values(width::ClusterMode::CodePoints,
                                         width::ClusterMode::Graphemes));

TEST(HardBreakLine, BreaksAtTheWidthWithTheMark) {
  struct Case {
    std::string_view line;
    int width;
    std::vector<std::string> want;
  };
  // The mark takes one cell here: four columns hold three letters and the mark, and at width 5 the
  // budget of 4 holds two 2-cell ideographs.
  const Case cases[] = {
      {"abcdef", 4, {"abc↩", "def"}},
      {"abcd", 4, {"abcd"}},
      {"", 4, {}},
      {"汇率仅供参考", 5, {"汇率↩", "仅供↩", "参考"}},
      {"\x1b[31mabcdef\x1b[0m", 4, {"\x1b[31mabc↩", "def\x1b[0m"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::vector<std::string> out;
    hardBreakLine(c.line, c.width, out);
    EXPECT_EQ(out, c.want);
  }
}

}  // namespace
}  // namespace valquin::table
