// Widths and cuts of the display-width library, including the cache and
// many threads measuring at once.
#include "width/width.hpp"

#include <gtest/gtest.h>

#include <random>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "width/east_asian.hpp"
#include "width/width_internal.hpp"

namespace valquin::width {
namespace {

const std::string kEsc = "\x1b";
const std::string kReset = "\x1b[0m";

constexpr Flags kOff{};
constexpr Flags kEastAsian{.eastAsian = true};
constexpr Flags kEastAsianNarrowBox{.eastAsian = true, .narrowBoxDrawing = true};
constexpr Flags kNarrowBoxOnly{.narrowBoxDrawing = true};

struct WidthCase {
  const char* name;
  std::string text;
  int off;        // East Asian flag off
  int eastAsian;  // on
  int narrowBox;  // on, with narrow box drawing
};

std::vector<WidthCase> widthCases() {
  return {
      {"empty", "", 0, 0, 0},
      {"one ASCII letter", "a", 1, 1, 1},
      {"lone line feed (one-byte rule)", "\n", 1, 1, 1},
      {"lone DEL (one-byte rule)", "\x7f", 1, 1, 1},
      {"two line feeds", "\n\n", 0, 0, 0},
      {"controls between letters", "a\r\x01z", 2, 2, 2},
      {"Chinese", "币种", 4, 4, 4},
      {"decimal", "5.99", 4, 4, 4},
      {"colour sequence", "\x1b[31mred\x1b[0m", 3, 3, 3},
      {"e acute precomposed (Ambiguous)", "é", 1, 2, 2},
      {"box drawing U+2500 (Ambiguous)", "─", 1, 2, 1},
      {"box drawing U+2573 (Ambiguous)", "\u2573", 1, 2, 1},
      {"box drawing U+257F (Neutral)", "\u257F", 1, 1, 1},
      {"U+2580 just past the block (Ambiguous)", "\u2580", 1, 2, 2},
      {"combining acute after e", "e\u0301", 1, 1, 1},
      {"zero-width joiner", "a\u200Db", 2, 2, 2},
      {"zero-width space, soft hyphen, BOM", "\u200B\u00AD\uFEFF", 0, 0, 0},
      {"line and paragraph separators", "\u2028\u2029", 0, 0, 0},
      {"C1 control", "\u0085x", 1, 1, 1},
      {"flag: two regional indicators", "\U0001F1E8\U0001F1F3", 4, 4, 4},
      {"emoji with skin tone modifier", "\U0001F44D\U0001F3FD", 4, 4, 4},
      {"emoji, variation selector adds nothing", "\u2764\uFE0F", 1, 1, 1},
      {"family joined by ZWJ counts its parts", "\U0001F468\u200D\U0001F469", 4, 4, 4},
      {"ideographic tone mark (W, Mn) counts 0", "中\u302A", 2, 2, 2},
      {"Hangul tone mark (W, Mc) counts 2", "\u302E", 2, 2, 2},
      {"leading jamo wide, medial jamo one", "\u1100\u1161", 3, 3, 3},
      {"Hangul syllable", "한", 2, 2, 2},
      {"fullwidth A", "Ａ", 2, 2, 2},
      {"halfwidth katakana", "ｱ", 1, 1, 1},
      {"unassigned in CJK Extension A gap? no: assigned end", "\u4DBF", 2, 2, 2},
      {"unassigned in plane 2 defaults to wide", "\U0002FFFD", 2, 2, 2},
      {"unassigned in plane 3 defaults to wide", "\U0003FFFD", 2, 2, 2},
      {"noncharacter U+2FFFE is not in the wide default", "\U0002FFFE", 1, 1, 1},
      {"unassigned outside the defaults", "\U00040000", 1, 1, 1},
      {"private use (Ambiguous)", "\uE000", 1, 2, 2},
      {"real U+FFFD (Ambiguous)", "\uFFFD", 1, 2, 2},
      {"invalid bytes count one each in every mode", "\xff\xfe", 2, 2, 2},
      {"truncated sequence: each byte", "a\xe4\xb8", 3, 3, 3},
      {"overlong slash", "\xc0\xaf", 2, 2, 2},
      {"encoded surrogate is three bad bytes", "\xed\xa0\x80", 3, 3, 3},
      {"above U+10FFFF", "\xf4\x90\x80\x80", 4, 4, 4},
      {"OSC hyperlink ended by ESC backslash", "\x1b]8;;https://x.cn\x1b\\link\x1b]8;;\x1b\\", 4, 4,
       4},
      {"OSC ended by BEL", "\x1b]0;title\x07ok", 2, 2, 2},
      {"unterminated OSC stays visible", "\x1b]0;ab", 5, 5, 5},
      {"OSC broken by a line feed stays visible", "\x1b]0;a\nb\x07", 5, 5, 5},
      {"ESC not starting a known sequence",
       "\x1b"
       "c"
       "x",
       2, 2, 2},
      {"bytes joined by removing a sequence decode as one", "\xe4\x1b[0m\xb8\xad", 2, 2, 2},
  };
}

TEST(Width, TableOfCasesInThreeModes) {
  for (const auto& [mode, pick] : std::vector<std::pair<Flags, int WidthCase::*>>{
           {kOff, &WidthCase::off},
           {kEastAsian, &WidthCase::eastAsian},
           {kEastAsianNarrowBox, &WidthCase::narrowBox}}) {
    ScopedFlagsForTesting flags(mode);
    for (const WidthCase& c : widthCases()) {
      SCOPED_TRACE(std::string(c.name) + " eastAsian=" + std::to_string(mode.eastAsian) +
                   " narrowBox=" + std::to_string(mode.narrowBoxDrawing));
      EXPECT_EQ(Width(c.text), c.*pick);
      EXPECT_EQ(Width(c.text), c.*pick) << "second measure (from the cache)";
      if (c.text.size() != 1) {
        EXPECT_EQ(measure(c.text, mode), c.*pick) << "uncached walk";
      }
    }
  }
}

TEST(Width, NarrowBoxDrawingAloneKeepsOtherAmbiguousNarrow) {
  ScopedFlagsForTesting flags(kNarrowBoxOnly);
  EXPECT_EQ(Width("─é"), 2);
}

TEST(Width, TabCountsTheTabWidth) {
  EXPECT_EQ(Width("\t"), TabWidth());
  EXPECT_EQ(Width("a\tb"), TabWidth() + 2);
  EXPECT_EQ(Width("中\t"), TabWidth() + 2);
}

TEST(Width, CacheKeepsTheEastAsianFlagApart) {
  ScopedFlagsForTesting off(kOff);
  EXPECT_EQ(Width("αβ"), 2);
  {
    // Swapping the flags empties the cache, so go below it: an entry stored
    // under one flag must not answer for the other.
    widthCache().Add(cacheKey{true, "αβ"}, 99);
    EXPECT_EQ(Width("αβ"), 2);
  }
  auto [stored, found] = widthCache().Get(CacheKeyView{true, "αβ"});
  EXPECT_TRUE(found);
  EXPECT_EQ(stored, 99);
}

TEST(Width, CacheEvictsTheLeastRecentlyUsedText) {
  ScopedFlagsForTesting fresh(kOff);  // starts from an empty cache
  WidthCache& cache = widthCache();
  ASSERT_EQ(cache.Capacity(), 8192);
  // Long enough and not ASCII, so worth caching; each is measured until it
  // is admitted (the second time, unless another text took its place in
  // the admission window).
  auto text = [](int i) { return "缓存里的文本 text number " + std::to_string(i); };
  auto admit = [&](const std::string& t) {
    for (int k = 0; k < 64 && !cache.Get(CacheKeyView{false, t}).second; ++k) Width(t);
  };
  for (int i = 0; i < 8192; ++i) admit(text(i));
  EXPECT_EQ(cache.Len(), 8192);
  Width(text(0));  // touch the oldest: it becomes the most recent
  admit("one more 文本, long enough to cache");
  EXPECT_EQ(cache.Len(), 8192);
  EXPECT_TRUE(cache.Get(CacheKeyView{false, text(0)}).second);
  EXPECT_FALSE(cache.Get(CacheKeyView{false, text(1)}).second) << "text 1 was the least recent";
  EXPECT_TRUE(cache.Get(CacheKeyView{false, text(2)}).second);
  EXPECT_TRUE(cache.Get(CacheKeyView{false, "one more 文本, long enough to cache"}).second);
}

// The cache is bounded in bytes: a long text is measured every time and
// never kept, so a long-running program that measures ever new long texts
// (a table of one large cell after another) does not grow.
TEST(Width, LongTextsNeverEnterTheCache) {
  ScopedFlagsForTesting fresh(kOff);
  WidthCache& cache = widthCache();
  ASSERT_EQ(cache.MaxBytes(), kWidthCacheBytes);
  const std::string kept = "缓存里的文本, short enough to keep";
  Width(kept);
  Width(kept);
  ASSERT_EQ(cache.Len(), 1);
  const std::size_t bytes = cache.Bytes();
  // 1 MiB of Chinese after a four-digit number that makes each text distinct.
  std::string text = "0000";
  while (text.size() + 3 <= (std::size_t{1} << 20)) text += "汉";
  const int want = 4 + 2 * static_cast<int>((text.size() - 4) / 3);
  for (int i = 0; i < 1000; ++i) {
    const std::string number = std::to_string(10000 + i).substr(1);
    text.replace(0, 4, number);
    // Twice, as a text worth caching is admitted on its second measure.
    ASSERT_EQ(Width(text), want);
    ASSERT_EQ(Width(text), want);
    ASSERT_EQ(cache.Bytes(), bytes) << "text " << i;
  }
  EXPECT_EQ(cache.Len(), 1);
  EXPECT_TRUE(cache.Get(CacheKeyView{false, kept}).second);
}

// Texts up to the longest the cache keeps: their bytes, not their number,
// bound the cache, and the most recent are the ones kept.
TEST(Width, CacheStaysWithinItsBytes) {
  ScopedFlagsForTesting fresh(kOff);
  WidthCache& cache = widthCache();
  auto text = [](int i) {
    std::string t = std::to_string(i) + " ";
    while (t.size() + 3 <= 1024) t += "文";
    return t;
  };
  constexpr int kTexts = 4000;
  for (int i = 0; i < kTexts; ++i) {
    Width(text(i));
    Width(text(i));
    ASSERT_LE(cache.Bytes(), cache.MaxBytes()) << "text " << i;
  }
  EXPECT_LT(cache.Len(), kTexts) << "bounded by bytes before entries";
  EXPECT_GT(cache.Len(), 1000);
  EXPECT_TRUE(cache.Get(CacheKeyView{false, text(kTexts - 1)}).second);
  EXPECT_FALSE(cache.Get(CacheKeyView{false, text(0)}).second);
}

// Measuring these costs less than looking them up: they never touch the cache.
TEST(Width, CheapTextsSkipTheCache) {
  ScopedFlagsForTesting fresh(kOff);
  const auto hits = widthCache().Hits(), misses = widthCache().Misses();
  const std::string longAscii(300, 'x');
  for (const std::string text : {"x", "\n", "xy", "a\tb", "数", "αβγ", "short 数据"}) {
    SCOPED_TRACE(text);
    Width(text);
    Width(text);
  }
  Width(longAscii), Width(longAscii);
  EXPECT_EQ(widthCache().Hits(), hits);
  EXPECT_EQ(widthCache().Misses(), misses);
  EXPECT_EQ(widthCache().Len(), 0);
}

TEST(Width, RepeatedTextEntersTheCacheOnItsSecondMeasure) {
  ScopedFlagsForTesting fresh(kOff);
  const std::string text = "现汇买入价 现钞买入价 现汇卖出价";
  const auto hits = widthCache().Hits(), misses = widthCache().Misses();
  EXPECT_EQ(Width(text), 32);
  EXPECT_EQ(widthCache().Len(), 0) << "a text seen once stays out";
  EXPECT_EQ(Width(text), 32);
  EXPECT_EQ(widthCache().Len(), 1);
  EXPECT_EQ(Width(text), 32);
  EXPECT_EQ(widthCache().Hits(), hits + 1);
  // Not looked up while it could not be cached.
  EXPECT_EQ(widthCache().Misses(), misses);
}

// Texts measured round after round enter the cache only when they come back
// within the admission window (as many misses as the cache holds): a hit on
// a text that comes back later finds the cache's memory cold and costs more
// than the walk it saves.
TEST(Width, OnlyTextsComingBackSoonEnterTheCache) {
  struct Case {
    int texts;
    bool admitted;
  };
  for (const Case c : {Case{6000, true}, Case{12000, false}}) {
    SCOPED_TRACE(c.texts);
    ScopedFlagsForTesting fresh(kOff);
    for (int round = 0; round < 2; ++round) {
      for (int i = 0; i < c.texts; ++i)
        Width("缓存里的文本 round after round " + std::to_string(i));
    }
    EXPECT_EQ(widthCache().Len() > 0, c.admitted) << widthCache().Len() << " admitted";
  }
}

// Evicted texts are looked up no more, and measured right either way.
TEST(Width, EvictedTextIsMeasuredAgain) {
  ScopedFlagsForTesting fresh(kOff);
  auto text = [](int i) { return "缓存里的文本 evicted or not " + std::to_string(i); };
  auto want = [](int i) { return 28 + static_cast<int>(std::to_string(i).size()); };
  for (int i = 0; i < 2 * 8192; ++i) {
    for (int k = 0; k < 3; ++k) ASSERT_EQ(Width(text(i)), want(i));
  }
  EXPECT_EQ(widthCache().Len(), 8192);
  EXPECT_FALSE(widthCache().Get(CacheKeyView{false, text(0)}).second);
  for (int i : {0, 1, 8191, 2 * 8192 - 1}) {
    SCOPED_TRACE(i);
    EXPECT_EQ(Width(text(i)), want(i));
  }
}

// Texts that escape sequences or tabs make ASCII still measure right when
// they skip the cache, and escape sequences still count nothing when cached.
TEST(Width, EscapesAndTabsOnEveryPath) {
  ScopedFlagsForTesting fresh(kOff);
  struct Case {
    std::string text;
    int want;
  };
  const Case cases[] = {
      {"\x1b[31mred\x1b[0m", 3},
      {"\x1b[31m红色的字 long enough to be cached\x1b[0m", 33},
      {"a\tb", TabWidth() + 2},
      {"\t中文字符\t中文字符\t中文字符", 3 * TabWidth() + 24},
      {"\x7f\x01"
       "abc",
       3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(Width(c.text), c.want);
  }
}

struct TruncateCase {
  const char* name;
  std::string text;
  int maxWidth;
  std::string suffix;
  std::string want;
};

void checkTruncations(Flags mode, std::span<const TruncateCase> cases) {
  ScopedFlagsForTesting flags(mode);
  for (const TruncateCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Truncate(c.text, c.maxWidth, c.suffix), c.want);
    if (c.suffix.empty()) {
      EXPECT_EQ(Truncate(c.text, c.maxWidth), c.want) << "no-suffix overload";
    }
  }
}

TEST(Truncate, TableOfCases) {
  const TruncateCase cases[] = {
      {"wide character never split", "币种", 3, "", "币"},
      {"cut with suffix", "abcdef", 4, "...", "a..."},
      {"fits with room for the suffix", "abc", 10, "...", "abc..."},
      {"fits, no room for the suffix", "abc", 4, "...", "abc"},
      {"suffix alone too wide", "abcdef", 2, "...", ""},
      {"suffix fills the width", "abcdef", 3, "...", "..."},
      {"zero width", "abc", 0, "", ""},
      {"negative width", "abc", -1, "", ""},
      {"negative width with suffix", "", -1, "…", ""},
      {"empty text takes the suffix", "", 5, "…", "…"},
      {"empty text, suffix too wide", "", 0, "…", ""},
      {"empty text, no suffix", "", 5, "", ""},
      {"zero-width text kept", "\u0301", 3, "", "\u0301"},
      {"zero-width text, zero width", "\u0301", 0, "", ""},
      {"fits exactly", "abc", 3, "", "abc"},
      {"no suffix", "abcdef", 4, "", "abcd"},
      {"wide character before the budget edge", "a币种", 4, "", "a币"},
      {"zero-width marks ride along", "e\u0301e\u0301e", 2, "", "e\u0301e\u0301"},
      {"wide suffix", "abcdef", 4, "……", "ab……"},
      {"colour cut gains the reset", "\x1b[31mabcdef", 3, "", "\x1b[31mabc" + kReset},
      {"colour cut with suffix", "\x1b[31mabcdef", 4, "...", "\x1b[31ma" + kReset + "..."},
      {"fitting text with ESC gains the reset", "\x1b[31mab", 5, "", "\x1b[31mab" + kReset},
      {"fitting text already reset", "\x1b[31mab\x1b[0m", 5, "", "\x1b[31mab\x1b[0m"},
      {"fitting text: reset, then the suffix", "\x1b[31mab", 5, "..", "\x1b[31mab" + kReset + ".."},
      {"only escape sequences (width 0) unchanged", "\x1b[31m\x1b[0m", 3, "", "\x1b[31m\x1b[0m"},
      {"sequence before the stopping character is copied", "ab\x1b[31mcd", 2, "",
       "ab\x1b[31m" + kReset},
      {"sequence past the stop is not copied", "abc\x1b[31md", 2, "", "ab"},
      {"sequence at the stop point is copied", "ab\x1b[31mcd", 3, "", "ab\x1b[31mc" + kReset},
      {"budget 0 still copies leading sequences", "\x1b[1mabcdef", 3, "...",
       "\x1b[1m" + kReset + "..."},
      {"OSC link kept whole", "\x1b]8;;http://a\x1b\\abcdef\x1b]8;;\x1b\\", 3, "",
       "\x1b]8;;http://a\x1b\\abc" + kReset},
      {"OSC with BEL kept whole",
       "\x1b]0;t\x07"
       "abcdef",
       2, "",
       "\x1b]0;t\x07"
       "ab" +
           kReset},
      {"ESC inside OSC belongs to it",
       "\x1b]0;a\x1bz\x07"
       "abcdef",
       2, "",
       "\x1b]0;a\x1bz\x07"
       "ab" +
           kReset},
      {"unfinished sequence dropped by the next ESC", "a\x1b[3\x1b[1mbcdef", 3, "",
       "a\x1b[1mbc" + kReset},
      {"stopped before an unfinished sequence: no reset", "abcdef\x1b[3", 3, "", "abc"},
      {"invalid bytes become U+FFFD", "\xff\xfe\xfd\xfc", 2, "", "\uFFFD\uFFFD"},
      {"ESC plus other char: ESC goes with it",
       "ab\x1b"
       "cdef",
       3, "",
       "ab\x1b"
       "c"},
      {"ESC plus other char at the stop: ESC dropped",
       "ab\x1b"
       "cdef",
       2, "", "ab"},
      {"tab counts the tab width", "\tabc", TabWidth(), "", "\t"},
      {"several suffixes joined", "abcdef", 4, "..", "ab.."},
  };
  checkTruncations(kOff, cases);
}

TEST(Truncate, PendingSequenceAtEndGetsReset) {
  // "ab" + ESC "[3" measures 4 (the unfinished sequence is visible), so it is
  // cut; the walk ends inside the sequence with "ab" copied, and the reset
  // closes whatever the text may have started.
  ScopedFlagsForTesting flags(kOff);
  EXPECT_EQ(Truncate("ab\x1b[3", 3), "ab" + kReset);
}

TEST(Truncate, SeveralSuffixesAreJoined) {
  std::string_view a = ".", b = "..";
  EXPECT_EQ(Truncate("abcdef", 5, a, b), "ab...");
  EXPECT_EQ(Truncate("abcdef", 5, ".", "", ".."), "ab...");
  EXPECT_EQ(Truncate("ab", 5, std::string("<"), ">"), "ab<>");
}

TEST(Truncate, EastAsianMode) {
  const TruncateCase cases[] = {
      {"Ambiguous counts two", "αβγ", 3, "", "α"},
      {"suffix as wide as the width is all that is left", "αβγ", 2, "…", "…"},
      {"same suffix, flag off would give room", "abc", 2, "…", "…"},
      {"bad bytes are charged what the U+FFFD in the result measures", "\xff\xfe\xfd", 2, "",
       "\uFFFD"},
  };
  checkTruncations(kEastAsian, cases);
}

// Whatever the input, the cut fits: the result measures no more than asked.
TEST(Truncate, ResultNeverWiderThanAsked) {
  const std::string texts[] = {
      // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): split to end the \x escape
      "abc\x1b]0;a\nb\x07"
      "defgh",                // command broken by a line feed
      "ab\x1b[ 1mcdefgh",     // intermediate before a parameter: no sequence
      "ab\x1b[3\x01mcdefgh",  // control byte inside
      "\x1b]8;;u\x1b\\中文字符\x1b]8;;\x1b\\",
      "\xff\xfe\xfd\xfc\xfb",
      "ab\x1b"
      "cdefgh",
      "αβγδεζ─═",
  };
  for (Flags mode : {kOff, kEastAsian, kEastAsianNarrowBox}) {
    ScopedFlagsForTesting flags(mode);
    for (const std::string& text : texts) {
      for (int max = 0; max <= 8; ++max) {
        for (std::string_view suffix : {"", "…"}) {
          SCOPED_TRACE(testing::PrintToString(text) + " max=" + std::to_string(max) + " suffix=" +
                       std::string(suffix) + " eastAsian=" + std::to_string(mode.eastAsian));
          EXPECT_LE(Width(Truncate(text, max, suffix)), max);
        }
      }
    }
  }
}

TEST(Truncate, RandomTextsNeverComeOutWider) {
  const std::string alphabet[] = {"\x1b", "[", "]",  "\\", "\x07", "\n",   "a",     "3",
                                  ";",    "m", "中", "é",  "─",    "\xff", "\u0301"};
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> pick(0, std::size(alphabet) - 1), length(0, 14), width(0, 6);
  for (Flags mode : {kOff, kEastAsian, kEastAsianNarrowBox}) {
    ScopedFlagsForTesting flags(mode);
    for (int i = 0; i < 4000; ++i) {
      std::string text;
      for (int n = length(rng); n > 0; --n) text += alphabet[pick(rng)];
      const int max = width(rng);
      const std::string suffix = i % 3 == 0 ? "…" : "";
      const std::string cut = Truncate(text, max, suffix);
      ASSERT_LE(Width(cut), max) << testing::PrintToString(text) << " max=" << max
                                 << " suffix=" << suffix << " eastAsian=" << mode.eastAsian
                                 << " -> " << testing::PrintToString(cut);
    }
  }
}

// Many threads measuring and cutting the same and distinct texts at once
// (this is the test to run under ThreadSanitizer).
TEST(Width, ManyThreadsAgree) {
  constexpr int kThreads = 8;
  constexpr int kRounds = 3000;
  std::vector<std::thread> threads;
  threads.reserve(kThreads);
  std::vector<int> failures(kThreads, 0);
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t, &failures] {
      for (int i = 0; i < kRounds; ++i) {
        const std::string own = "线程" + std::to_string(t) + "-" + std::to_string(i);
        const int want = 4 + static_cast<int>(own.size()) - 6;
        if (Width(own) != want) ++failures[t];
        if (Width("币种 shared") != 11) ++failures[t];
        // Long enough to be cached: admitted, looked up and evicted (three
        // times the cache's worth of distinct texts) from every thread.
        const std::string longOwn =
            "线程里的一段更长文本 " + std::to_string(t) + "-" + std::to_string(i);
        const int longWant = 21 + static_cast<int>(longOwn.size()) - 31;
        if (Width(longOwn) != longWant || Width(longOwn) != longWant) ++failures[t];
        if (Width("所有线程共用的一段长文本 shared") != 31) ++failures[t];
        if (Truncate("\x1b[31m币种abc", 3) != "\x1b[31m币" + kReset) ++failures[t];
        if (Width("a\tb") != TabWidth() + 2) ++failures[t];
        CurrentFlags();
        EastAsianDetect();
      }
    });
  }
  for (auto& th : threads) th.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(failures[t], 0) << "thread " << t;
}

}  // namespace
}  // namespace valquin::width
