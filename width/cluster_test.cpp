// Grapheme clusters: the segmentation against the Unicode test file, the
// widths of the three modes, cuts that never split a cluster, and the modes
// and flags set from code.
#include "width/cluster.hpp"
#include "width/utf8_internal.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "width/cluster_internal.hpp"
#include "width/width.hpp"
#include "width/width_internal.hpp"

namespace valquin::width {
namespace {

using Pieces = std::vector<std::string_view>;

constexpr Flags kOff{};
constexpr Flags kEastAsian{.eastAsian = true};

// Sets the mode for the life of the object.
class ScopedMode {
 public:
  explicit ScopedMode(ClusterMode mode) : saved_(CurrentClusterMode()) { SetClusterMode(mode); }
  ~ScopedMode() { SetClusterMode(saved_); }
  ScopedMode(const ScopedMode&) = delete;
  ScopedMode& operator=(const ScopedMode&) = delete;

 private:
  ClusterMode saved_;
};

// Standard output is no terminal for the life of the object, so that the
// Terminal mode finds none to ask even when the test runs in one. Nothing
// may be reported while it lives: the report would go nowhere.
class ScopedNoTerminal {
 public:
  ScopedNoTerminal() : saved_(dup(STDOUT_FILENO)) {
    std::fflush(stdout);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    close(null);
  }
  ~ScopedNoTerminal() {
    std::fflush(stdout);
    dup2(saved_, STDOUT_FILENO);
    close(saved_);
  }
  ScopedNoTerminal(const ScopedNoTerminal&) = delete;
  ScopedNoTerminal& operator=(const ScopedNoTerminal&) = delete;

 private:
  int saved_;
};

TEST(Graphemes, PassesTheUnicodeTestFile) {
  const std::string path = std::string(VALQUIN_UCD_DIR) + "/auxiliary/GraphemeBreakTest.json";
  std::ifstream in(path);
  if (!in) GTEST_SKIP() << "no " << path;
  const nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
  ASSERT_FALSE(doc.is_discarded());
  int lines = 0;
  for (const auto& entry : doc.at("GraphemeBreakTest")) {
    // "÷ 0020 × 0308 ÷": a code point between marks, ÷ a boundary.
    const std::string line = entry.get<std::string>();
    std::istringstream tokens(line);
    std::string text;
    std::vector<std::size_t> ends;
    for (std::string token; tokens >> token;) {
      if (token == "÷") {
        if (!text.empty()) ends.push_back(text.size());
      } else if (token != "×") {
        text += EncodeUtf8(static_cast<char32_t>(std::stoul(token, nullptr, 16)));
      }
    }
    Pieces want;
    std::size_t start = 0;
    for (const std::size_t end : ends) {
      want.push_back(std::string_view(text).substr(start, end - start));
      start = end;
    }
    EXPECT_EQ(Graphemes(text), want) << line;
    ++lines;
  }
  EXPECT_GT(lines, 1000);
}

TEST(Graphemes, EscapeSequencesAndBadBytesArePiecesOfTheirOwn) {
  const struct {
    const char* name;
    std::string text;
    std::vector<std::string> want;
  } cases[] = {
      {"empty", "", {}},
      {"mark with its base, flag", "e\u0301🇨🇳", {"e\u0301", "🇨🇳"}},
      {"colour around an emoji", "\x1b[31m👍🏽\x1b[0m", {"\x1b[31m", "👍🏽", "\x1b[0m"}},
      {"an escape sequence ends a cluster", "🇨\x1b[0m🇳", {"🇨", "\x1b[0m", "🇳"}},
      {"nor does a ZWJ join across one", "👨‍\x1b[1m👩", {"👨‍", "\x1b[1m", "👩"}},
      {"hyperlink", "\x1b]8;;http://x\x1b\\ab", {"\x1b]8;;http://x\x1b\\", "a", "b"}},
      {"bad bytes",
       "a\xff"
       "b\u0301\xe4\xb8",
       {"a", "\xff", "b\u0301", "\xe4", "\xb8"}},
      {"a bad byte ends a cluster", "e\xff\u0301", {"e", "\xff", "\u0301"}},
      {"bytes around a sequence stay apart",
       "\xe4\x1b[0m\xb8\xad",
       {"\xe4", "\x1b[0m", "\xb8", "\xad"}},
      {"ESC that starts no sequence is a control",
       "\x1b"
       "c",
       {"\x1b", "c"}},
      {"unfinished sequence", "\x1b[3", {"\x1b", "[", "3"}},
      {"CR LF", "a\r\nb", {"a", "\r\n", "b"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Pieces got = Graphemes(c.text);
    EXPECT_EQ(std::vector<std::string>(got.begin(), got.end()), c.want);
  }
}

std::string englandFlag() {
  std::string s = "🏴";
  for (char c : std::string("gbeng")) s += EncodeUtf8(0xE0000 + static_cast<char32_t>(c));
  return s + EncodeUtf8(0xE007F);
}

struct ClusterCase {
  const char* name;
  std::string text;
  int codePoints;  // CodePoints mode, East Asian flag off
  int codePointsEastAsian;
  int graphemes;  // Graphemes mode (and Terminal without a terminal), flag off
  int graphemesEastAsian;
};

std::vector<ClusterCase> clusterCases() {
  return {
      {"flag: regional indicator pair", "🇨🇳", 4, 4, 2, 2},
      {"emoji modifier sequence", "👍🏽", 4, 4, 2, 2},
      {"emoji variation sequence (heart)", "\u2764\uFE0F", 1, 1, 2, 2},
      {"emoji variation sequence (warning sign)", "\u26A0\uFE0F", 1, 1, 2, 2},
      {"Ambiguous base of an emoji variation sequence", "\u2660\uFE0F", 1, 2, 2, 2},
      {"keycap with U+FE0F", "1\uFE0F\u20E3", 1, 1, 2, 2},
      {"keycap without U+FE0F", "#\u20E3", 1, 1, 1, 1},
      {"ZWJ sequence: rainbow flag", "🏳\uFE0F\u200D🌈", 3, 3, 2, 2},
      {"ZWJ sequence with a modifier", "👩🏿\u200D💻", 6, 6, 2, 2},
      {"ZWJ sequence: family", "👨\u200D👩\u200D👧", 6, 6, 2, 2},
      {"tag sequence: flag of England", englandFlag(), 2, 2, 2, 2},
      {"Hangul jamo L V T", "\u1112\u1161\u11AB", 4, 4, 2, 2},
      {"Hangul jamo L V", "\u1100\u1161", 3, 3, 2, 2},
      {"Hangul syllable and trailing jamo: no leading jamo", "\uD55C\u11AB", 3, 3, 3, 3},
      {"combining mark", "e\u0301", 1, 1, 1, 1},
      {"lone regional indicator", "🇨", 2, 2, 2, 2},
      {"three regional indicators: a pair and one", "🇨🇳🇯", 6, 6, 4, 4},
      {"ZWJ between two letters", "a\u200Db", 2, 2, 2, 2},
      {"U+FE0E never narrows", "\u231A\uFE0E", 2, 2, 2, 2},
      {"U+FE0F after a character without an emoji style", "a\uFE0F", 1, 1, 1, 1},
      {"Devanagari conjunct (GB9c): sum", "\u0915\u094D\u0937", 2, 2, 2, 2},
      {"escape inside a text", "\x1b[1m🇨🇳\x1b[0m🇨🇳", 8, 8, 4, 4},
      {"Ambiguous outside any rule keeps the flag", "é👍🏽", 5, 6, 3, 4},
  };
}

TEST(ClusterWidths, EveryRuleInEveryMode) {
  for (const Flags flags : {kOff, kEastAsian}) {
    ScopedFlagsForTesting scoped(flags);
    for (const ClusterCase& c : clusterCases()) {
      SCOPED_TRACE(std::string(c.name) + " eastAsian=" + std::to_string(flags.eastAsian));
      const int graphemes = flags.eastAsian ? c.graphemesEastAsian : c.graphemes;
      const int codePoints = flags.eastAsian ? c.codePointsEastAsian : c.codePoints;
      int got[3][2];  // per mode: Width, then the uncached measure
      {
        ScopedNoTerminal noTerminal;
        for (const ClusterMode mode :
             {ClusterMode::CodePoints, ClusterMode::Graphemes, ClusterMode::Terminal}) {
          ScopedMode m(mode);
          got[static_cast<int>(mode)][0] = Width(c.text);
          got[static_cast<int>(mode)][1] = measure(c.text, CurrentRules());
        }
      }
      EXPECT_EQ(got[0][0], codePoints) << "CodePoints";
      EXPECT_EQ(got[0][1], codePoints) << "CodePoints, uncached";
      EXPECT_EQ(got[1][0], graphemes) << "Graphemes";
      EXPECT_EQ(got[1][1], graphemes) << "Graphemes, uncached";
      EXPECT_EQ(got[2][0], graphemes) << "Terminal without a terminal";
      EXPECT_EQ(got[2][1], graphemes) << "Terminal without a terminal, uncached";
    }
  }
}

// Texts from pieces that make and break clusters, escape sequences and bad
// bytes among them.
std::vector<std::string> randomTexts(int count, unsigned seed) {
  const std::string alphabet[] = {
      "a",      "é",      "中",     "\u0301",     "\u200D",     "\uFE0F",  "\uFE0E",
      "\u20E3", "1",      "#",      "🇨",          "🇳",          "👍",       "🏽",
      "👩",      "💻",      "🏴",   "\U000E0067", "\U000E007F", "\u2764",  "\u1100",
      "\u1161", "\u11AB", "한",     "\u0915",     "\u094D",     "\x1b[1m", "\x1b",
      "\xff",   "\t",     "\u0600", "\r",         "\n",         "─",       "\u2660",
  };
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> pick(0, std::size(alphabet) - 1), length(0, 12);
  std::vector<std::string> texts;
  for (int i = 0; i < count; ++i) {
    std::string text;
    for (int n = length(rng); n > 0; --n) text += alphabet[pick(rng)];
    texts.push_back(std::move(text));
  }
  return texts;
}

// Whatever the text, the measure of the cluster modes is the sum of its
// pieces (an escape sequence and a lone control inside a text count
// nothing), whether the walk or the cluster scan gives it.
TEST(ClusterWidths, TextIsTheSumOfItsPieces) {
  const EscapePattern pattern = Filter();
  for (const Flags flags : {kOff, kEastAsian, Flags{.eastAsian = true, .narrowBoxDrawing = true}}) {
    const Rules rules{flags, ClusterMode::Graphemes};
    for (const std::string& text : randomTexts(3000, 11)) {
      int sum = 0;
      for (const std::string_view piece : Graphemes(text)) {
        const bool control = piece.size() == 1 && piece[0] != '\t' &&
                             (static_cast<unsigned char>(piece[0]) < 0x20 || piece[0] == 0x7F);
        if (!control) sum += Width(piece, rules);
      }
      ASSERT_EQ(measure(text, rules), sum)
          << testing::PrintToString(text) << " eastAsian=" << flags.eastAsian;
      ASSERT_EQ(clusteredWidth(text, rules, pattern), measure(text, rules))
          << testing::PrintToString(text);
    }
  }
}

// A text without a code point that can join a cluster measures the same in
// every mode.
TEST(ClusterWidths, TextsWithoutJoiningCharactersMeasureAlike) {
  for (const std::string text :
       {"币种 5.99", "e\u0301\u0915\u094D\u0937", "\x1b[31m中文 ─ é\x1b[0m", "한국어 \u302E",
        "a\xff\t\u0301 long enough to be looked up in the cache"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(Width(text, {kOff, ClusterMode::Graphemes}), Width(text, {kOff}));
    EXPECT_EQ(Width(text, {kEastAsian, ClusterMode::Graphemes}), Width(text, {kEastAsian}));
  }
}

// The cut keeps whole pieces: what it copies of the text is a run of
// leading pieces, and never wider than asked.
TEST(ClusterCuts, TruncateNeverSplitsACluster) {
  const Rules rules{kOff, ClusterMode::Graphemes};
  for (const std::string& text : randomTexts(1500, 5)) {
    if (text.find('\xff') != std::string::npos) continue;  // copied as U+FFFD
    const Pieces pieces = Graphemes(text);
    for (int max = 0; max <= 8; ++max) {
      const std::string cut = Truncate(text, max, "", rules);
      ASSERT_LE(Width(cut, rules), max) << testing::PrintToString(text) << " max=" << max;
      // Leading pieces, give or take escape sequences and an ESC the cut
      // drops, then maybe the reset sequence.
      std::string copied = cut;
      if (copied.ends_with("\x1b[0m")) copied.resize(copied.size() - 4);
      std::string visible;
      for (const std::string_view piece : Graphemes(copied)) {
        if (piece.front() != '\x1b') visible += piece;
      }
      std::string prefix;
      bool whole = visible.empty();
      for (const std::string_view piece : pieces) {
        if (piece.front() == '\x1b') continue;
        prefix += piece;
        whole = whole || prefix == visible;
      }
      ASSERT_TRUE(whole) << testing::PrintToString(text) << " max=" << max << " -> "
                         << testing::PrintToString(cut);
    }
  }
}

TEST(ClusterCuts, TableOfCases) {
  const struct {
    const char* name;
    std::string text;
    int max;
    std::string suffix;
    std::string want;
  } cases[] = {
      {"flag kept whole", "🇨🇳🇯🇵", 3, "", "🇨🇳"},
      {"flag and suffix", "🇨🇳🇯🇵", 3, "…", "🇨🇳…"},
      {"ZWJ sequence kept whole", "👨\u200D👩\u200D👧x", 2, "", "👨\u200D👩\u200D👧"},
      {"ZWJ sequence too wide for the room", "👨\u200D👩\u200D👧x", 1, "", ""},
      {"emoji with U+FE0F", "\u2764\uFE0Fab", 3, "",
       "\u2764\uFE0F"
       "a"},
      {"jamo syllable kept whole", "\u1112\u1161\u11ABx", 2, "", "\u1112\u1161\u11AB"},
      {"colour around a flag", "\x1b[31m🇨🇳🇯🇵", 2, "", "\x1b[31m🇨🇳\x1b[0m"},
      {"conjunct kept whole", "\u0915\u094D\u0937x", 2, "", "\u0915\u094D\u0937"},
      {"conjunct too wide for the room", "\u0915\u094D\u0937x", 1, "", ""},
  };
  const Rules rules{kOff, ClusterMode::Graphemes};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Truncate(c.text, c.max, c.suffix, rules), c.want);
  }
  // The rules in force are the ones set.
  ScopedMode mode(ClusterMode::Graphemes);
  ScopedFlagsForTesting flags(kOff);
  EXPECT_EQ(Truncate("🇨🇳🇯🇵", 3), "🇨🇳");
}

TEST(Modes, StartModeFromTheEnvironment) {
  const struct {
    const char* value;
    ClusterMode want;
  } cases[] = {
      {"", ClusterMode::CodePoints},         {"codepoints", ClusterMode::CodePoints},
      {"graphemes", ClusterMode::Graphemes}, {"GraPhemes", ClusterMode::Graphemes},
      {"TERMINAL", ClusterMode::Terminal},   {" graphemes", ClusterMode::CodePoints},
      {"grapheme", ClusterMode::CodePoints}, {"terminal\n", ClusterMode::CodePoints},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(startupClusterMode(Environment::FromMap({{"VALQUIN_WIDTH_CLUSTERS", c.value}})),
              c.want);
  }
}

// Widths measured under one mode or one setting of the flags are never
// served under another: the cache keeps them apart.
TEST(Modes, ChangesTakeEffectAtOnceThroughTheCache) {
  ScopedFlagsForTesting fresh(kOff);
  const std::string text = "🇨🇳 long enough to be cached, α and ─";
  const ClusterMode before = CurrentClusterMode();
  for (int round = 0; round < 3; ++round) {
    SetClusterMode(ClusterMode::CodePoints);
    SetFlags(kOff);
    EXPECT_EQ(Width(text), 38);
    SetClusterMode(ClusterMode::Graphemes);
    EXPECT_EQ(CurrentClusterMode(), ClusterMode::Graphemes);
    EXPECT_EQ(Width(text), 36);
    SetFlags(kEastAsian);
    EXPECT_EQ(CurrentFlags(), kEastAsian);
    EXPECT_EQ(Width(text), 38);
    SetFlags({.eastAsian = true, .narrowBoxDrawing = true});
    EXPECT_EQ(Width(text), 37);
  }
  EXPECT_GT(widthCache().Len(), 1);
  SetClusterMode(before);
}

// Modes and flags change while other threads measure: each measure is one
// of the answers of some mode, and a measure under fixed rules is always
// the same (this is the test to run under ThreadSanitizer).
TEST(Modes, ChangedWhileOtherThreadsMeasure) {
  const std::string text = "👨\u200D👩\u200D👧 and 한 and a text long enough to cache";
  const int kCodePoints = 6 + 5 + 2 + 5 + 27, kGraphemes = 2 + 5 + 2 + 5 + 27;
  std::atomic<bool> done{false};
  std::atomic<int> failures{0};
  std::vector<std::thread> readers;
  readers.reserve(4);
  for (int t = 0; t < 4; ++t) {
    readers.emplace_back([&] {
      while (!done.load()) {
        const int w = Width(text);
        if (w != kCodePoints && w != kGraphemes) ++failures;
        if (Width(text, {kOff, ClusterMode::Graphemes}) != kGraphemes) ++failures;
        if (Truncate(text, 2, "", {kOff, ClusterMode::Graphemes}) != "👨\u200D👩\u200D👧") ++failures;
      }
    });
  }
  for (int i = 0; i < 2000; ++i) {
    SetClusterMode(i % 2 == 0 ? ClusterMode::Graphemes : ClusterMode::CodePoints);
    SetFlags(kOff);
  }
  done = true;
  for (auto& r : readers) r.join();
  EXPECT_EQ(failures.load(), 0);
  SetClusterMode(ClusterMode::CodePoints);
}

}  // namespace
}  // namespace valquin::width
