#include "width/neutralize.hpp"

#include <gtest/gtest.h>

#include <clocale>
#include <cwchar>
#include <random>
#include <string>

#include "width/text_walk.hpp"
#include "width/utf8.hpp"
#include "width/width.hpp"

namespace valquin::width {
namespace {

const std::string R = "\uFFFD";

std::string times(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

struct Case {
  const char* name;
  std::string text;
  std::string styles;   // under KeepStyles
  std::string nothing;  // under KeepNothing
};

TEST(Neutralize, ReplacesEveryControlAndKeepsWhatThePolicyKeeps) {
  const std::string red = "\x1b[31mred\x1b[0m";
  const std::string link = "\x1b]8;;https://x/\xe4\xb8\xad\x1b\\go\x1b]8;;\x1b\\";
  const Case cases[] = {
      {"plain text and CJK", "USD 美元 711.29", "USD 美元 711.29", "USD 美元 711.29"},
      {"empty", "", "", ""},
      {"tab and line feed stay", "a\tb\nc", "a\tb\nc", "a\tb\nc"},
      {"colour", red, red, R + "[31mred" + R + "[0m"},
      {"link", link, link, R + "]8;;https://x/\xe4\xb8\xad" + R + "\\go" + R + "]8;;" + R + "\\"},
      {"clear screen, cursor home, cursor up", "\x1b[2J\x1b[H\x1b[3A",
       R + "[2J" + R + "[H" + R + "[3A", R + "[2J" + R + "[H" + R + "[3A"},
      {"alternate screen", "\x1b[?1049h", R + "[?1049h", R + "[?1049h"},
      {"full reset",
       "\x1b"
       "c",
       R + "c", R + "c"},
      {"window title, BEL and ST", "\x1b]0;t\a\x1b]2;u\x1b\\",
       R + "]0;t" + R + R + "]2;u" + R + "\\", R + "]0;t" + R + R + "]2;u" + R + "\\"},
      {"a link with ESC inside is broken whole", "\x1b]8;;u\x1b[2J\a", R + "]8;;u" + R + "[2J" + R,
       R + "]8;;u" + R + "[2J" + R},
      {"device control string", "\x1bPq#0\x1b\\", R + "Pq#0" + R + "\\", R + "Pq#0" + R + "\\"},
      {"unterminated OSC: its text stays", "\x1b]0;t", R + "]0;t", R + "]0;t"},
      {"lone ESC", "a\x1b", "a" + R, "a" + R},
      {"C0: CR, BS, VT, FF, NUL, BEL", std::string("\r\b\v\f\0\a", 6), times(R, 6), times(R, 6)},
      {"CR before LF goes without the log policy", "a\r\n", "a" + R + "\n", "a" + R + "\n"},
      {"DEL", "a\x7f", "a" + R, "a" + R},
      {"C1 CSI as a code point",
       "\xc2\x9b"
       "2J",
       R + "2J", R + "2J"},
      {"C1 edges", "\xc2\x80\xc2\x9f\xc2\xa0", R + R + "\xc2\xa0", R + R + "\xc2\xa0"},
      {"C1 as a byte",
       "a\x9b"
       "b",
       "a" + R + "b", "a" + R + "b"},
      {"each invalid byte", "a\xff\xc3\xe7\xbe", "a" + times(R, 4), "a" + times(R, 4)},
      {"overlong and surrogate", "\xc0\xaf\xed\xa0\x80", times(R, 5), times(R, 5)},
      {"bidi controls",
       "\xe2\x80\xae"
       "95.127\xd8\x9c\xe2\x81\xa6\xe2\x80\x8e",
       R + "95.127" + R + R + R, R + "95.127" + R + R + R},
      {"bidi neighbours stay", "\xe2\x80\x8d\xe2\x81\xa5\xe2\x81\xaa\xd8\x9b",
       "\xe2\x80\x8d\xe2\x81\xa5\xe2\x81\xaa\xd8\x9b",
       "\xe2\x80\x8d\xe2\x81\xa5\xe2\x81\xaa\xd8\x9b"},
      {"a control inside a broken OSC", "\x1b]0;a\x01\xc2\x85\xe2\x80\xae\tb\a",
       R + "]0;a" + R + R + R + "\tb" + R, R + "]0;a" + R + R + R + "\tb" + R},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Neutralize(c.text, KeepStyles), c.styles);
    EXPECT_EQ(Neutralize(c.text, KeepNothing), c.nothing);
    EXPECT_EQ(NeedsNeutralizing(c.text, KeepStyles), c.styles != c.text);
    EXPECT_EQ(NeedsNeutralizing(c.text, KeepNothing), c.nothing != c.text);
  }
}

TEST(Neutralize, CarriageReturnBeforeLineFeedUnderTheLogPolicy) {
  const NeutralizePolicy log{.keepCrBeforeLf = true};
  EXPECT_EQ(Neutralize("a\r\n", log), "a\r\n");
  EXPECT_EQ(Neutralize("\r\r\n", log), R + "\r\n");
  EXPECT_EQ(Neutralize("a\rb\r", log), "a" + R + "b" + R);
  EXPECT_EQ(Neutralize("\x1b[1m\r\n", log), R + "[1m\r\n");
  EXPECT_FALSE(NeedsNeutralizing("a\r\nb", log));
  EXPECT_TRUE(NeedsNeutralizing("a\r", log));
}

// Many unterminated openings are broken one by one, each looked at once.
TEST(Neutralize, UnterminatedOpeningsInBulk) {
  const std::string text = times("\x1b]\x1bP", 20000) + "\nx\x1b]8;;u\a";
  const std::string want = times(R + "]" + R + "P", 20000) + "\nx\x1b]8;;u\a";
  EXPECT_EQ(Neutralize(text, KeepStyles), want);
}

// The word-at-a-time scan finds a control at every offset of a long text.
TEST(NeedsNeutralizing, FindsAControlAtAnyOffset) {
  for (const std::string bad : {"\x01", "\x1b", "\x7f", "\x80", "\xc2\x85", "\xff"}) {
    for (std::size_t at = 0; at < 20; ++at) {
      std::string text(20, 'x');
      text.insert(at, bad);
      SCOPED_TRACE(testing::PrintToString(text));
      EXPECT_TRUE(NeedsNeutralizing(text, KeepStyles));
    }
  }
  EXPECT_FALSE(NeedsNeutralizing(std::string(100, '~') + " " + std::string(7, 'a'), KeepNothing));
  EXPECT_FALSE(NeedsNeutralizing(times("美元", 20), KeepNothing));
}

// The cells a terminal draws for text holding no control, by the C
// library's measure: the number of cells of each code point, kept escape
// sequences none.
int drawnCells(std::string_view text) {
  int cells = 0;
  for (const Piece& p : TextWalk(text, ClusterMode::CodePoints)) {
    if (p.kind == PieceKind::Sgr || p.kind == PieceKind::LinkOpen ||
        p.kind == PieceKind::LinkClose) {
      continue;
    }
    for (std::size_t at = 0; at < p.text.size();) {
      const Decoded d = DecodeUtf8(p.text, at);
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
  if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) GTEST_SKIP() << "no C.UTF-8 locale";
  std::mt19937 rng(30);
  const std::string alphabet[] = {"a",
                                  " ",
                                  "\x1b",
                                  "[",
                                  "]",
                                  "8",
                                  ";",
                                  "3",
                                  "m",
                                  "P",
                                  "\\",
                                  "\a",
                                  "\r",
                                  "\x01",
                                  "\x7f",
                                  "\x9b",
                                  "\xc2\x9b",
                                  "\xe2\x80\xae",
                                  "\xe7\xbe\x8e",
                                  "\xff",
                                  "\xe7",
                                  "\x1b[31m",
                                  "\x1b]8;;u\a",
                                  "\x1b]8;;\a",
                                  "\n",
                                  "\t"};
  std::uniform_int_distribution<std::size_t> pick(0, std::size(alphabet) - 1), length(0, 30);
  for (int round = 0; round < 5000; ++round) {
    std::string text;
    for (std::size_t k = length(rng); k > 0; --k) text += alphabet[pick(rng)];
    for (const NeutralizePolicy policy : {KeepStyles, KeepNothing}) {
      const std::string out = Neutralize(text, policy);
      SCOPED_TRACE(testing::PrintToString(text) + " -> " + testing::PrintToString(out));
      bool layout = false;  // a tab or line feed, which Width counts by its own rules
      for (const Piece& p : TextWalk(out, ClusterMode::CodePoints)) {
        const bool style = p.kind == PieceKind::Sgr || p.kind == PieceKind::LinkOpen ||
                           p.kind == PieceKind::LinkClose;
        const bool tabOrLf = p.kind == PieceKind::C0 && (p.text == "\t" || p.text == "\n");
        layout = layout || tabOrLf;
        EXPECT_TRUE(p.kind == PieceKind::Ascii || p.kind == PieceKind::Cluster || tabOrLf ||
                    (style && policy.keepStyles))
            << static_cast<int>(p.kind);
      }
      EXPECT_EQ(Neutralize(out, policy), out);
      EXPECT_FALSE(NeedsNeutralizing(out, policy));
      if (!layout) {
        EXPECT_EQ(Width(out), drawnCells(out));
      }
    }
  }
  std::setlocale(LC_CTYPE, "C");
}

}  // namespace
}  // namespace valquin::width
