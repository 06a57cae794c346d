/*
 * Tests Neutralize and NeedsNeutralizing side by side. A table gives each input with its expected
 * output under kKeepStyles and kKeepNothing, and further tests cover the log policy's CR LF rule,
 * many unterminated openings, a control at each offset of a long text, and random texts. Every
 * table case also checks that NeedsNeutralizing is true exactly when Neutralize changes the text.
 * The random test walks each output with TextWalk and compares Width against a count built from
 * the C library's wcwidth.
 */
#include "width/neutralize.hpp"

#include <gtest/gtest.h>

#include <clocale>
#include <cwchar>
#include <random>
#include <string>
#include <vector>

#include "testing/random_text.hpp"
#include "width/text_walk.hpp"
#include "width/utf8_internal.hpp"
#include "width/width.hpp"

namespace valquin::width {
namespace {

// The UTF-8 bytes of U+FFFD, which each neutralised control or bad byte becomes in the expected
// outputs.
const std::string kFffd = "\uFFFD";

// s repeated n times; zero or a negative n gives the empty string.
std::string times(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// One input and its expected output under each of the two named policies.
struct Case {
  const char* name;
  std::string text;
  std::string styles;   // under kKeepStyles
  std::string nothing;  // under kKeepNothing
};

TEST(Neutralize, ReplacesEveryControlAndKeepsWhatThePolicyKeeps) {
  const std::string red = "\x1b[31mred\x1b[0m";
  const std::string link = "\x1b]8;;https://x/\xe4\xb8\xad\x1b\\go\x1b]8;;\x1b\\";
  // A truncated sequence counts byte by byte: in "each invalid byte", the lone C3 and the two
  // bytes E7 BE each give their own U+FFFD, and the overlong C0 AF with the surrogate ED A0 80
  // give five.
  const Case cases[] = {
      {"plain text and CJK", "USD 美元 711.29", "USD 美元 711.29", "USD 美元 711.29"},
      {"empty", "", "", ""},
      {"tab and line feed stay", "a\tb\nc", "a\tb\nc", "a\tb\nc"},
      {"colour", red, red, kFffd + "[31mred" + kFffd + "[0m"},
      {"link", link, link,
       kFffd + "]8;;https://x/\xe4\xb8\xad" + kFffd + "\\go" + kFffd + "]8;;" + kFffd + "\\"},
      {"clear screen, cursor home, cursor up", "\x1b[2J\x1b[H\x1b[3A",
       kFffd + "[2J" + kFffd + "[H" + kFffd + "[3A", kFffd + "[2J" + kFffd + "[H" + kFffd + "[3A"},
      {"alternate screen", "\x1b[?1049h", kFffd + "[?1049h", kFffd + "[?1049h"},
      {"full reset",
       "\x1b"
       "c",
       kFffd + "c", kFffd + "c"},
      {"window title, BEL and ST", "\x1b]0;t\a\x1b]2;u\x1b\\",
       kFffd + "]0;t" + kFffd + kFffd + "]2;u" + kFffd + "\\",
       kFffd + "]0;t" + kFffd + kFffd + "]2;u" + kFffd + "\\"},
      {"a link with ESC inside is broken whole", "\x1b]8;;u\x1b[2J\a",
       kFffd + "]8;;u" + kFffd + "[2J" + kFffd, kFffd + "]8;;u" + kFffd + "[2J" + kFffd},
      {"device control string", "\x1bPq#0\x1b\\", kFffd + "Pq#0" + kFffd + "\\",
       kFffd + "Pq#0" + kFffd + "\\"},
      {"unterminated OSC: its text stays", "\x1b]0;t", kFffd + "]0;t", kFffd + "]0;t"},
      {"lone ESC", "a\x1b", "a" + kFffd, "a" + kFffd},
      {"C0: CR, BS, VT, FF, NUL, BEL", std::string("\r\b\v\f\0\a", 6), times(kFffd, 6),
       times(kFffd, 6)},
      {"CR before LF goes without the log policy", "a\r\n", "a" + kFffd + "\n", "a" + kFffd + "\n"},
      {"DEL", "a\x7f", "a" + kFffd, "a" + kFffd},
      {"C1 CSI as a code point",
       "\xc2\x9b"
       "2J",
       kFffd + "2J", kFffd + "2J"},
      {"C1 edges", "\xc2\x80\xc2\x9f\xc2\xa0", kFffd + kFffd + "\xc2\xa0",
       kFffd + kFffd + "\xc2\xa0"},
      {"C1 as a byte",
       "a\x9b"
       "b",
       "a" + kFffd + "b", "a" + kFffd + "b"},
      {"each invalid byte", "a\xff\xc3\xe7\xbe", "a" + times(kFffd, 4), "a" + times(kFffd, 4)},
      {"overlong and surrogate", "\xc0\xaf\xed\xa0\x80", times(kFffd, 5), times(kFffd, 5)},
      {"bidi controls",
       "\xe2\x80\xae"
       "95.127\xd8\x9c\xe2\x81\xa6\xe2\x80\x8e",
       kFffd + "95.127" + kFffd + kFffd + kFffd, kFffd + "95.127" + kFffd + kFffd + kFffd},
      {"bidi neighbours stay", "\xe2\x80\x8d\xe2\x81\xa5\xe2\x81\xaa\xd8\x9b",
       "\xe2\x80\x8d\xe2\x81\xa5\xe2\x81\xaa\xd8\x9b",
       "\xe2\x80\x8d\xe2\x81\xa5\xe2\x81\xaa\xd8\x9b"},
      {"a control inside a broken OSC", "\x1b]0;a\x01\xc2\x85\xe2\x80\xae\tb\a",
       kFffd + "]0;a" + kFffd + kFffd + kFffd + "\tb" + kFffd,
       kFffd + "]0;a" + kFffd + kFffd + kFffd + "\tb" + kFffd},
  };
  // A case whose expected output equals its input doubles as a check that NeedsNeutralizing
  // answers false for it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Neutralize(c.text, kKeepStyles), c.styles);
    EXPECT_EQ(Neutralize(c.text, kKeepNothing), c.nothing);
    EXPECT_EQ(NeedsNeutralizing(c.text, kKeepStyles), c.styles != c.text);
    EXPECT_EQ(NeedsNeutralizing(c.text, kKeepNothing), c.nothing != c.text);
  }
}

TEST(Neutralize, CarriageReturnBeforeLineFeedUnderTheLogPolicy) {
  const NeutralizePolicy log{.keepCrBeforeLf = true};
  EXPECT_EQ(Neutralize("a\r\n", log), "a\r\n");
  // Only the CR directly before the LF stays; the first CR, followed by another CR, is replaced.
  EXPECT_EQ(Neutralize("\r\r\n", log), kFffd + "\r\n");
  // A CR followed by a letter, or ending the text, is replaced even under the log policy.
  EXPECT_EQ(Neutralize("a\rb\r", log), "a" + kFffd + "b" + kFffd);
  // The log policy keeps no styles, so the ESC of the SGR is replaced while the CR before LF
  // stays.
  EXPECT_EQ(Neutralize("\x1b[1m\r\n", log), kFffd + "[1m\r\n");
  EXPECT_FALSE(NeedsNeutralizing("a\r\nb", log));
  EXPECT_TRUE(NeedsNeutralizing("a\r", log));
}

// Many unterminated openings are broken one by one, each looked at once.
TEST(Neutralize, UnterminatedOpeningsInBulk) {
  // 20000 openings, none of them terminated. The link at the end, closed by BEL, must still be
  // kept whole, so no earlier opening may swallow what follows it.
  const std::string text = times("\x1b]\x1bP", 20000) + "\nx\x1b]8;;u\a";
  const std::string want = times(kFffd + "]" + kFffd + "P", 20000) + "\nx\x1b]8;;u\a";
  EXPECT_EQ(Neutralize(text, kKeepStyles), want);
}

// The word-at-a-time scan finds a control at every offset of a long text.
TEST(NeedsNeutralizing, FindsAControlAtAnyOffset) {
  // A C0 control, ESC, DEL, a lone 0x80 byte, C1 as a code point and an invalid 0xFF byte, each
  // inserted at offsets 0 to 19 of twenty 'x's.
  for (const std::string bad : {"\x01", "\x1b", "\x7f", "\x80", "\xc2\x85", "\xff"}) {
    for (std::size_t at = 0; at < 20; ++at) {
      std::string text(20, 'x');
      text.insert(at, bad);
      SCOPED_TRACE(::testing::PrintToString(text));
      EXPECT_TRUE(NeedsNeutralizing(text, kKeepStyles));
    }
  }
  // Space and '~' are the two ends of printable ASCII, so 107 bytes between them must not trigger.
  EXPECT_FALSE(NeedsNeutralizing(std::string(100, '~') + " " + std::string(7, 'a'), kKeepNothing));
  // Multibyte text with no control must not trigger either.
  EXPECT_FALSE(NeedsNeutralizing(times("美元", 20), kKeepNothing));
}

// The cells a terminal draws for text holding no control, by the C
// library's measure: the number of cells of each code point, kept escape
// sequences none.
int drawnCells(std::string_view text) {
  int cells = 0;
  // Kept SGR and link pieces draw nothing, so they are skipped; every other piece is decoded code
  // point by code point and the wcwidth of each is added.
  for (const Piece& p : TextWalk(text, ClusterMode::CodePoints)) {
    if (p.kind == PieceKind::Sgr || p.kind == PieceKind::LinkOpen ||
        p.kind == PieceKind::LinkClose) {
      continue;
    }
    for (std::size_t at = 0; at < p.text.size();) {
      const Decoded d = DecodeUtf8(p.text, at);
      // wcwidth measures by the LC_CTYPE locale, which the caller sets to C.UTF-8.
      cells += wcwidth(static_cast<wchar_t>(d.cp));
      at += d.size;
    }
  }
  return cells;
}

// Whatever the bytes: nothing survives that starts a sequence but a kept SGR
// or OSC 8, nor any control but tab and line feed; the result is valid UTF-8
// and neutral; and Width measures it as it is drawn.
TEST(Neutralize, NothingButStylesSurvivesAnyText) {
  // drawnCells needs a UTF-8 LC_CTYPE for wcwidth to measure non-ASCII code points, so the test is
  // skipped without one.
  if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) GTEST_SKIP() << "no C.UTF-8 locale";
  // A fixed seed makes a failing text come back on every run.
  std::mt19937 rng(30);
  const std::vector<std::string> pieces = valquin::testing::EscapeTextPieces(
      {"3", "\r", "\x01", "\x1b[31m", "\x1b]8;;u\a", "\x1b]8;;\a"});
  for (int round = 0; round < 5000; ++round) {
    const std::string text = valquin::testing::RandomText(rng, pieces, 30);
    for (const NeutralizePolicy policy : {kKeepStyles, kKeepNothing}) {
      const std::string out = Neutralize(text, policy);
      SCOPED_TRACE(::testing::PrintToString(text) + " -> " + ::testing::PrintToString(out));
      bool layout = false;  // a tab or line feed, which Width counts by its own rules
      for (const Piece& p : TextWalk(out, ClusterMode::CodePoints)) {
        const bool style = p.kind == PieceKind::Sgr || p.kind == PieceKind::LinkOpen ||
                           p.kind == PieceKind::LinkClose;
        const bool tabOrLf = p.kind == PieceKind::C0 && (p.text == "\t" || p.text == "\n");
        layout = layout || tabOrLf;
        // Only plain ASCII, clusters, tab and line feed may survive, plus SGR and link pieces when
        // the policy keeps styles.
        EXPECT_TRUE(p.kind == PieceKind::Ascii || p.kind == PieceKind::Cluster || tabOrLf ||
                    (style && policy.keepStyles))
            << static_cast<int>(p.kind);
      }
      // Neutralising must be idempotent, and NeedsNeutralizing must agree that the output is
      // already neutral.
      EXPECT_EQ(Neutralize(out, policy), out);
      EXPECT_FALSE(NeedsNeutralizing(out, policy));
      if (!layout) {
        EXPECT_EQ(Width(out), drawnCells(out));
      }
    }
  }
  // Puts the C locale back so that later tests do not measure under C.UTF-8.
  std::setlocale(LC_CTYPE, "C");
}

}  // namespace
}  // namespace valquin::width
