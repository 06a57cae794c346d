// The escape scanner against a regular-expression engine running the same
// pattern, on hand-picked corner cases and on random texts.
#include "width/escape.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>

// g++ 12's <regex> trips a false maybe-uninitialized warning inside
// std::function when built with the sanitizers.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <regex>
#pragma GCC diagnostic pop
#else
#include <regex>
#endif

namespace valquin::width {
namespace {

// The reference is std::regex in ECMAScript mode running Source(), built once because it is
// static; regex_replace removes each leftmost non-overlapping match.
std::string viaRegex(const std::string& text) {
  static const std::regex kPattern(std::string(EscapePattern::Source()), std::regex::ECMAScript);
  return std::regex_replace(text, kPattern, "");
}

struct Case {
  const char* name;
  std::string text;
  std::string want;
};

// In "OSC broken by LF, a later OSC matches", "\x1b]a" meets the line feed before any terminator
// and stays, while "\x1b]b\x07" goes, leaving "\x1b]a\nc". In "ESC [ then ESC [ m", the first CSI
// meets ESC where a final byte should be, so only its ESC is copied and "\x1b[m" at 3 matches.
const Case kCases[] = {
    {"no ESC", "plain 中文", "plain 中文"},
    {"colour", "\x1b[31mred\x1b[0m", "red"},
    {"parameters, intermediate, final", "\x1b[1;2 qx", "x"},
    {"private parameter bytes", "\x1b[?25lx", "x"},
    {"intermediate before parameter: none", "\x1b[ 1mx", "\x1b[ 1mx"},
    {"control byte inside: none", "\x1b[3\x01mx", "\x1b[3\x01mx"},
    {"CSI without final at the end", "a\x1b[31", "a\x1b[31"},
    {"ESC [ then ESC [ m: second one matches", "\x1b[3\x1b[mx", "\x1b[3x"},
    {"final byte @ and ~", "\x1b[@\x1b[~x", "x"},
    {"OSC ended by ESC backslash", "\x1b]8;;u\x1b\\link", "link"},
    {"OSC ended by BEL",
     "\x1b]0;t\x07"
     "x",
     "x"},
    {"OSC: first terminator wins (non-greedy)",
     "\x1b]0;a\x07"
     "b\x07"
     "c",
     "b\x07"
     "c"},
    {"OSC: ESC not followed by backslash is content",
     "\x1b]0;a\x1b[31mb\x07"
     "c",
     "c"},
    {"OSC: ESC ESC backslash", "\x1b]0;\x1b\x1b\\x", "x"},
    {"OSC broken by a line feed stays",
     "\x1b]0;a\nb\x07"
     "c",
     "\x1b]0;a\nb\x07"
     "c"},
    {"line feed after the terminator is fine", "\x1b]0;a\x07\nc", "\nc"},
    {"OSC broken by LF, a later OSC matches",
     "\x1b]a\n\x1b]b\x07"
     "c",
     "\x1b]a\nc"},
    {"unterminated OSC", "\x1b]0;title", "\x1b]0;title"},
    {"ESC backslash alone", "\x1b\\x", "\x1b\\x"},
    {"ESC then other letter",
     "\x1b"
     "cx",
     "\x1b"
     "cx"},
    {"lone ESC at the end", "x\x1b", "x\x1b"},
    {"CSI inside an unterminated OSC", "\x1b]0;\x1b[1mx", "\x1b]0;x"},
    {"OSC with UTF-8 inside",
     "\x1b]0;币种\x07"
     "x",
     "x"},
    {"OSC with invalid bytes inside",
     "\x1b]0;\xff\xfe\x07"
     "x",
     "x"},
};

TEST(EscapePattern, CornerCases) {
  const EscapePattern pattern = Filter();
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(pattern.ReplaceAll(c.text), c.want);
    // Both must equal want, so each case pins down the scanner and the pattern together.
    EXPECT_EQ(viaRegex(c.text), c.want) << "the regular expression agrees";
  }
}

TEST(EscapePattern, MatchAtGivesTheLength) {
  const EscapePattern pattern = Filter();
  // From position 2, "\x1b[0m" is four bytes long; position 1 is 'b', not ESC.
  EXPECT_EQ(pattern.MatchAt("ab\x1b[0mcd", 2), 4u);
  EXPECT_EQ(pattern.MatchAt("ab\x1b[0mcd", 1), 0u);
  EXPECT_EQ(pattern.MatchAt("\x1b]x\x1b\\", 0), 5u);
  EXPECT_EQ(pattern.MatchAt("\x1b", 0), 0u);
  // pos + 1 >= n holds for both, so neither reads past the end.
  EXPECT_EQ(pattern.MatchAt("", 0), 0u);
}

// Many unterminated commands stay, each looked at once; a command after the
// line feed that breaks them is still removed.
TEST(EscapePattern, UnterminatedCommandsInBulk) {
  std::string openings;
  // Every opening is unterminated up to the line feed. noOscBefore lets ReplaceAll scan past them
  // once, so 20000 of them stay linear, and the command after the line feed is still removed.
  for (int k = 0; k < 20000; ++k) openings += "\x1b]0;";
  EXPECT_EQ(Filter().ReplaceAll(openings + "\n\x1b]0;t\ax"), openings + "\nx");
}

TEST(StringSequenceAt, ShortestRunUpToTheTerminator) {
  const struct {
    const char* name;
    std::string text;
    std::size_t want;
  } cases[] = {
      {"device control", "\x1bPq#0\x1b\\x", 7},
      {"start of string, privacy message, program command", "\x1bX\x1b\\", 4},
      {"privacy message", "\x1b^a\x1b\\", 5},
      {"program command, first terminator wins", "\x1b_a\x1b\\b\x1b\\", 5},
      {"ESC inside is content", "\x1bPa\x1b[1m\x1b\\", 9},
      {"BEL ends nothing", "\x1bPa\a", 0},
      {"a line feed breaks it", "\x1bPa\n\x1b\\", 0},
      {"unterminated", "\x1bPa", 0},
      {"no string opener", "\x1b[1m", 0},
      {"ESC alone", "\x1b", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(StringSequenceAt(c.text, 0), c.want);
  }
  // The length counts from pos: from 2, ESC P ESC backslash is four bytes.
  EXPECT_EQ(StringSequenceAt("ab\x1bP\x1b\\", 2), 4u);
  EXPECT_EQ(Filter().ReplaceAll("\x1bPq\x1b\\"), "\x1bPq\x1b\\") << "Width does not skip them";
}

// The one place where engines differ: ECMAScript's "." stops at a carriage
// return too, the pattern's "." only at a line feed.
TEST(EscapePattern, CarriageReturnInsideACommandIsContent) {
  // The carriage return is crossed like any other byte, so the whole command goes and "c" stays.
  EXPECT_EQ(Filter().ReplaceAll("\x1b]0;a\rb\x07"
                                "c"),
            "c");
}

TEST(EscapePattern, AgreesWithTheRegularExpressionOnRandomTexts) {
  // The alphabet holds the bytes that steer the scanner, plus multibyte UTF-8 and an invalid byte;
  // "\r" is left out because the two engines differ on it.
  const std::string alphabet[] = {"\x1b", "[", "]", "\\", "\x07", "\n", "a",
                                  "3",    ";", " ", "m",  "?",    "中", "\xff"};
  // A fixed seed: every run sees the same 20000 texts of up to 12 pieces each.
  std::mt19937 rng(20240611);
  std::uniform_int_distribution<int> pick(0, std::size(alphabet) - 1), length(0, 12);
  const EscapePattern pattern = Filter();
  for (int i = 0; i < 20000; ++i) {
    std::string text;
    for (int n = length(rng); n > 0; --n) text += alphabet[pick(rng)];
    // ASSERT stops at the first disagreement and prints that text escaped.
    ASSERT_EQ(pattern.ReplaceAll(text), viaRegex(text)) << testing::PrintToString(text);
  }
}

}  // namespace
}  // namespace valquin::width
