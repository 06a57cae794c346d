/*
 * Checks how TextWalk cuts text into named pieces. A table covers each kind in the CodePoints
 * mode, and another covers cluster joining in the Graphemes and Terminal modes. Further tests
 * check that the default constructor follows the mode in force, that random texts are covered
 * exactly, that a bulk of unterminated openings is named once each, and EscapeAt on its own.
 * Results are compared as vectors of pieces gathered through the range-for iterator.
 */
#include "width/text_walk.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "testing/random_text.hpp"
#include "width/utf8_internal.hpp"

namespace valquin::width {
namespace {

using K = PieceKind;

// The pieces are views into text, so the caller's string must outlive the returned vector; each
// test keeps it alive through the comparison.
std::vector<Piece> walk(std::string_view text, ClusterMode mode) {
  std::vector<Piece> pieces;
  for (const Piece& p : TextWalk(text, mode)) pieces.push_back(p);
  return pieces;
}

// A named input with the exact pieces it must yield; Piece equality compares the bytes, not the
// addresses.
struct Case {
  const char* name;
  std::string text;
  std::vector<Piece> want;
};

TEST(TextWalk, NamesEveryPiece) {
  // Some literals are split after a hex escape, as in "\x1b" "c", because a hex escape swallows
  // every hex digit after it; "\x1bc" would be one character.
  const Case cases[] = {
      {"empty", "", {}},
      {"one ASCII run", "a b~", {{K::Ascii, "a b~"}}},
      {"the header's example",
       "a\x1b[31m\xe7\xbe\x8e\r",
       {{K::Ascii, "a"}, {K::Sgr, "\x1b[31m"}, {K::Cluster, "\xe7\xbe\x8e"}, {K::C0, "\r"}}},
      {"SGR forms", "\x1b[m\x1b[1;38:5:1m", {{K::Sgr, "\x1b[m"}, {K::Sgr, "\x1b[1;38:5:1m"}}},
      {"other CSI: clear, private, intermediate",
       "\x1b[2J\x1b[?25l\x1b[1 q",
       {{K::Csi, "\x1b[2J"}, {K::Csi, "\x1b[?25l"}, {K::Csi, "\x1b[1 q"}}},
      {"private sequence ending in m is no SGR", "\x1b[>4;2m", {{K::Csi, "\x1b[>4;2m"}}},
      {"link opens, ended by ST",
       "\x1b]8;;https://x\x1b\\",
       {{K::LinkOpen, "\x1b]8;;https://x\x1b\\"}}},
      {"link with parameters, ended by BEL",
       "\x1b]8;id=1;https://x/\xe4\xb8\xad\a",
       {{K::LinkOpen, "\x1b]8;id=1;https://x/\xe4\xb8\xad\a"}}},
      {"link closes",
       "\x1b]8;;\a\x1b]8;;\x1b\\",
       {{K::LinkClose, "\x1b]8;;\a"}, {K::LinkClose, "\x1b]8;;\x1b\\"}}},
      {"window title", "\x1b]0;pwned\a", {{K::Osc, "\x1b]0;pwned\a"}}},
      {"OSC 8 without its second ;", "\x1b]8;x\a", {{K::Osc, "\x1b]8;x\a"}}},
      {"a link with an ESC inside is an OSC",
       "\x1b]8;;u\x1b[2J\a",
       {{K::Osc, "\x1b]8;;u\x1b[2J\a"}}},
      {"a link with a bidi control inside is an OSC",
       "\x1b]8;;u\xe2\x80\xae\a",
       {{K::Osc, "\x1b]8;;u\xe2\x80\xae\a"}}},
      {"string sequences",
       "\x1bPq#0\x1b\\\x1bXs\x1b\\\x1b^p\x1b\\\x1b_a\x1b\\",
       {{K::StringSequence, "\x1bPq#0\x1b\\"},
        {K::StringSequence, "\x1bXs\x1b\\"},
        {K::StringSequence, "\x1b^p\x1b\\"},
        {K::StringSequence, "\x1b_a\x1b\\"}}},
      {"string sequence is not ended by BEL",
       "\x1bPq\a",
       {{K::EscapeChar, "\x1bP"}, {K::Ascii, "q"}, {K::C0, "\a"}}},
      {"ESC and one character",
       "\x1b"
       "c\x1b(0",
       {{K::EscapeChar,
         "\x1b"
         "c"},
        {K::EscapeChar, "\x1b("},
        {K::Ascii, "0"}}},
      {"CSI without its final byte", "\x1b[12", {{K::EscapeChar, "\x1b["}, {K::Ascii, "12"}}},
      {"OSC broken by a line feed",
       "\x1b]0;a\n\x1b]0;b\a",
       {{K::EscapeChar, "\x1b]"}, {K::Ascii, "0;a"}, {K::C0, "\n"}, {K::Osc, "\x1b]0;b\a"}}},
      {"unterminated string, then an OSC ended by BEL",
       "\x1bPa\x1b]0;t\a",
       {{K::EscapeChar, "\x1bP"}, {K::Ascii, "a"}, {K::Osc, "\x1b]0;t\a"}}},
      {"unterminated OSCs, one after another",
       "\x1b]\x1b]x",
       {{K::EscapeChar, "\x1b]"}, {K::EscapeChar, "\x1b]"}, {K::Ascii, "x"}}},
      {"lone ESC: at the end, before ESC, before UTF-8",
       "\x1b\x1b[m\x1b\xe7\xbe\x8e\x1b",
       {{K::C0, "\x1b"},
        {K::Sgr, "\x1b[m"},
        {K::C0, "\x1b"},
        {K::Cluster, "\xe7\xbe\x8e"},
        {K::C0, "\x1b"}}},
      {"C0 controls, tab and line feed among them",
       std::string("\t\n\0\b", 4),
       {{K::C0, "\t"}, {K::C0, "\n"}, {K::C0, std::string_view("\0", 1)}, {K::C0, "\b"}}},
      {"DEL", "a\x7f", {{K::Ascii, "a"}, {K::Del, "\x7f"}}},
      {"C1 as a code point, edges and CSI",
       "\xc2\x80\xc2\x9f\xc2\x9b"
       "31m\xc2\xa0",
       {{K::C1, "\xc2\x80"},
        {K::C1, "\xc2\x9f"},
        {K::C1, "\xc2\x9b"},
        {K::Ascii, "31m"},
        {K::Cluster, "\xc2\xa0"}}},
      {"C1 as a byte",
       "a\x9b"
       "b",
       {{K::Ascii, "a"}, {K::C1, "\x9b"}, {K::Ascii, "b"}}},
      {"bidi controls and neighbours",
       "\xd8\x9c\xe2\x80\x8e\xe2\x80\x8f\xe2\x80\xaa\xe2\x80\xae\xe2\x81\xa6\xe2\x81\xa9\xe2\x81"
       "\xaa\xe2\x80\x8d",
       {{K::Bidi, "\xd8\x9c"},
        {K::Bidi, "\xe2\x80\x8e"},
        {K::Bidi, "\xe2\x80\x8f"},
        {K::Bidi, "\xe2\x80\xaa"},
        {K::Bidi, "\xe2\x80\xae"},
        {K::Bidi, "\xe2\x81\xa6"},
        {K::Bidi, "\xe2\x81\xa9"},
        {K::Cluster, "\xe2\x81\xaa"},
        {K::Cluster, "\xe2\x80\x8d"}}},
      {"invalid bytes: F5-FF, overlong, truncated",
       "\xff\xc0\xaf\xe7\xbe",
       {{K::InvalidByte, "\xff"},
        {K::InvalidByte, "\xc0"},
        {K::InvalidByte, "\xaf"},
        {K::InvalidByte, "\xe7"},
        {K::InvalidByte, "\xbe"}}},
      {"code points alone",
       "e\xcc\x81x",
       {{K::Ascii, "e"}, {K::Cluster, "\xcc\x81"}, {K::Ascii, "x"}}},
  };
  // SCOPED_TRACE tags any failing expectation with the case's name.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(walk(c.text, ClusterMode::CodePoints), c.want);
  }
}

TEST(TextWalk, ClustersInTheClusterModes) {
  const std::string flag = "\xf0\x9f\x87\xa8\xf0\x9f\x87\xb3";  // 🇨🇳
  // An ASCII run gives up its last byte when a byte of 0x80 or more follows: "ab\xcc\x81x" walks
  // as "a", then "b" with its mark, then "x".
  const Case cases[] = {
      {"a mark joins the last byte of an ASCII run",
       "ab\xcc\x81x",
       {{K::Ascii, "a"}, {K::Cluster, "b\xcc\x81"}, {K::Ascii, "x"}}},
      {"one ASCII byte before UTF-8 is a cluster", "e\xcc\x81", {{K::Cluster, "e\xcc\x81"}}},
      {"a flag is one cluster", flag, {{K::Cluster, flag}}},
      {"a bidi control ends a cluster",
       "a\xe2\x80\x8f\xcc\x81",
       {{K::Cluster, "a"}, {K::Bidi, "\xe2\x80\x8f"}, {K::Cluster, "\xcc\x81"}}},
      {"C1 is never in a cluster", "a\xc2\x85", {{K::Cluster, "a"}, {K::C1, "\xc2\x85"}}},
      {"an escape sequence ends a cluster",
       "x\x1b[31m\xcc\x81",
       {{K::Ascii, "x"}, {K::Sgr, "\x1b[31m"}, {K::Cluster, "\xcc\x81"}}},
      {"CR LF stay two controls", "\r\n", {{K::C0, "\r"}, {K::C0, "\n"}}},
  };
  // Terminal counts what Graphemes cuts, so both modes must give the same pieces.
  for (const ClusterMode mode : {ClusterMode::Graphemes, ClusterMode::Terminal}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      EXPECT_EQ(walk(c.text, mode), c.want);
    }
  }
  // Without clustering the flag is two 4-byte code points, one Cluster piece each.
  EXPECT_EQ(walk(flag, ClusterMode::CodePoints),
            (std::vector<Piece>{{K::Cluster, flag.substr(0, 4)}, {K::Cluster, flag.substr(4)}}));
}

TEST(TextWalk, TheModeInForceDecidesByDefault) {
  const std::string text = "e\xcc\x81";
  // The one-argument constructor reads CurrentClusterMode, so with Graphemes in force "e" and its
  // mark come out as one cluster.
  RulesScope graphemes({Flags{}, ClusterMode::Graphemes});
  std::vector<Piece> pieces;
  for (const Piece& p : TextWalk(text)) pieces.push_back(p);
  EXPECT_EQ(pieces, (std::vector<Piece>{{K::Cluster, text}}));
}

// Whatever the bytes, the pieces cover the text in order, each of one kind
// only: an Ascii piece is printable ASCII, an escape piece starts with ESC,
// and only an Ascii or Cluster piece is longer than one byte without ESC.
TEST(TextWalk, PiecesCoverAnyText) {
  // A fixed seed keeps the random texts the same on every run.
  std::mt19937 rng(29);
  // A combining mark and a lone regional indicator are added so that clusters form in the
  // Graphemes mode.
  const std::vector<std::string> pieces =
      valquin::testing::EscapeTextPieces({"\xcc\x81", "\xf0\x9f\x87\xa8"});
  for (int round = 0; round < 3000; ++round) {
    const std::string text = valquin::testing::RandomText(rng, pieces, 40);
    for (const ClusterMode mode : {ClusterMode::CodePoints, ClusterMode::Graphemes}) {
      std::string joined;
      for (const Piece& p : walk(text, mode)) {
        // An empty piece would leave the position unchanged.
        ASSERT_FALSE(p.text.empty());
        joined += p.text;
        if (p.kind == K::Ascii) {
          for (char ch : p.text) EXPECT_TRUE(IsPrintableAscii(ch)) << text;
        } else if (p.kind >= K::Sgr && p.kind <= K::EscapeChar) {
          EXPECT_EQ(p.text[0], '\x1b') << text;
        } else if (p.kind != K::Cluster) {
          // C1 and Bidi may be multi-byte code points; every other non-cluster kind is exactly one
          // byte.
          EXPECT_TRUE(p.text.size() == 1 || p.kind == K::C1 || p.kind == K::Bidi) << text;
        }
      }
      // Concatenating the pieces must rebuild the text byte for byte, in order.
      EXPECT_EQ(joined, text);
    }
  }
}

// Many unterminated openings are each named once, the walk going on past
// them (a text is walked in time linear in its length).
TEST(TextWalk, UnterminatedOpeningsInBulk) {
  // Each repetition gives two EscapeChar pieces, 40000 in all; the line feed is piece 40000 and
  // the OSC is 40001. After the first unterminated OSC the walk marks everything up to the line
  // feed as hopeless, so later openings skip the terminator search.
  std::string text;
  for (int k = 0; k < 20000; ++k) text += "\x1b]\x1bP";
  text += "\n\x1b]0;t\a";
  const std::vector<Piece> pieces = walk(text, ClusterMode::CodePoints);
  ASSERT_EQ(pieces.size(), 40002u);
  EXPECT_EQ(pieces[39999], (Piece{K::EscapeChar, "\x1bP"}));
  // The OSC after the line feed lies past the recorded limit, so it is matched again and named
  // whole.
  EXPECT_EQ(pieces[40001], (Piece{K::Osc, "\x1b]0;t\a"}));
}

// Each EscapeAt call starts with fresh limits; an ESC with nothing after it is a C0 piece.
TEST(EscapeAt, NamesTheSequenceAtAnEsc) {
  EXPECT_EQ(EscapeAt("ab\x1b[31mc", 2), (Piece{K::Sgr, "\x1b[31m"}));
  EXPECT_EQ(EscapeAt("\x1b]8;;u\a", 0), (Piece{K::LinkOpen, "\x1b]8;;u\a"}));
  EXPECT_EQ(EscapeAt("\x1b", 0), (Piece{K::C0, "\x1b"}));
}

}  // namespace
}  // namespace valquin::width
