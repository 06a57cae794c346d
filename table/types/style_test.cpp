#include "table/types/style.hpp"

#include <gtest/gtest.h>

#include <string>

#include "width/width.hpp"

namespace valquin::table {
namespace {

TEST(Style, NamedHelpersGiveTheirCodes) {
  const struct {
    Tint tint;
    std::string sequence;
  } cases[] = {
      {Tint{}, ""},
      {Bold(), "\x1b[1m"},
      {Dim() | Italic() | Underline() | Reverse() | Strike(), "\x1b[2;3;4;7;9m"},
      {Foreground(Color::Red), "\x1b[31m"},
      {Foreground(Color::BrightWhite), "\x1b[97m"},
      {Background(Color::Blue), "\x1b[44m"},
      {Background(Color::BrightBlack), "\x1b[100m"},
      {Foreground(Color::Palette(208)), "\x1b[38;5;208m"},
      {Background(Color::Rgb(0, 128, 255)), "\x1b[48;2;0;128;255m"},
      // The background's codes come after every foreground code.
      {Background(Color::Green) | Bold(), "\x1b[1;42m"},
      {Tint{.FG = {1, 31}, .BG = {47}}, "\x1b[1;31;47m"},
      // Codes no terminal reads as one parameter are left out.
      {Tint{.FG = {-1, 300}, .BG = {}}, ""},
      {Tint{.FG = {-1, 4}, .BG = {}}, "\x1b[4m"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.tint.Sequence(), c.sequence) << c.sequence;
}

TEST(Style, ApplyDrawsTheTextInTheStyleAndOnlyIt) {
  const Tint red = Foreground(Color::Red);
  const struct {
    std::string_view text;
    std::string want;
  } cases[] = {
      {"", ""},
      {"+", "\x1b[31m+\x1b[0m"},
      // A reset in the text would end the style: it is put back after it.
      {"a\x1b[0mb", "\x1b[31ma\x1b[0m\x1b[31mb\x1b[0m"},
      {"a\x1b[mb", "\x1b[31ma\x1b[0m\x1b[31mb\x1b[0m"},
      // What follows a reset in the same sequence is laid over the style.
      {"a\x1b[1;0;4mb", "\x1b[31ma\x1b[0m\x1b[31m\x1b[4mb\x1b[0m"},
      // The text's own colour wins from where it stands.
      {"\x1b[32mgreen", "\x1b[31m\x1b[32mgreen\x1b[0m"},
      // A colour numbered 0 is no reset.
      {"\x1b[38;5;0mx", "\x1b[31m\x1b[38;5;0mx\x1b[0m"},
      {"\x1b[48;2;0;0;0mx", "\x1b[31m\x1b[48;2;0;0;0mx\x1b[0m"},
      // A text that ends with its own reset needs no second one.
      {"\x1b[1mx\x1b[0m", "\x1b[31m\x1b[1mx\x1b[0m"},
      {"\x1b]8;;http://e\x1b\\x\x1b[0m\x1b]8;;\x1b\\",
       "\x1b]8;;http://e\x1b\\\x1b[31mx\x1b]8;;\x1b\\\x1b[0m"},
      // What the text switches off falls back to the style.
      {"\x1b[1mbold\x1b[22m back", "\x1b[31m\x1b[1mbold\x1b[0m\x1b[31m back\x1b[0m"},
      {"\x1b[32mg\x1b[39mr", "\x1b[31m\x1b[32mg\x1b[0m\x1b[31mr\x1b[0m"},
      // Other sequences pass as they are.
      {"\x1b[2Kx", "\x1b[2K\x1b[31mx\x1b[0m"},
  };
  for (const auto& c : cases) EXPECT_EQ(red.Apply(c.text), c.want) << c.want;
  EXPECT_EQ(Tint{}.Apply("a\x1b[0mb"), "a\x1b[0mb");
}

TEST(Style, TakesNoRoom) {
  const Tint t = Bold() | Foreground(Color::Rgb(1, 2, 3)) | Background(Color::Palette(17));
  for (const std::string_view text : {"abc", "汇率", "\x1b[31mred\x1b[0m tail", "👍🏽"}) {
    EXPECT_EQ(width::Width(t.Apply(text)), width::Width(text)) << text;
  }
}

TEST(Style, CombinesInOrder) {
  Tint t = Bold();
  t |= Foreground(Color::Cyan);
  EXPECT_EQ(t, (Tint{.FG = {1, 36}, .BG = {}}));
  EXPECT_EQ((t | Background(Color::White)).Sequence(), "\x1b[1;36;47m");
}

}  // namespace
}  // namespace valquin::table
