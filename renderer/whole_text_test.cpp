/*
 * Checks cleanText and trimSpace against tables of inputs. cleanText must keep printable text,
 * tabs and line breaks, drop escape sequences, lone controls, C1 controls and noncharacters, and
 * put U+FFFD in place of each byte that is not UTF-8. trimSpace must strip Unicode White_Space at
 * both ends and nothing else.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "renderer/whole_text_internal.hpp"

namespace valquin::renderer {
namespace {

TEST(WholeText, CleanTextKeepsWhatIsShownAndNothingATerminalActsOn) {
  struct Case {
    const char* name;
    std::string_view in, want;
  };
  // The NUL case is built with an explicit length of 9, five bytes plus four, because a plain
  // literal would end at the NUL. In the last case, two bytes of a cut character give two U+FFFD,
  // not one.
  const Case cases[] = {
      {"printable ASCII", "USD 7.1857", "USD 7.1857"},
      {"tab and line breaks stay", "a\tb\nc\r\nd\re", "a\tb\nc\r\nd\re"},
      {"Chinese and emoji", "币种 👍🏽", "币种 👍🏽"},
      {"a colour", "\x1b[1;31mred\x1b[0m", "red"},
      {"a link", "\x1b]8;;https://x.test\x1b\\link\x1b]8;;\x1b\\", "link"},
      {"a lone ESC, BEL, NUL and DEL",
       std::string_view("a\x1b b\x07"
                        "c\0d\x7f",
                        9),
       "a bcd"},
      {"C1 controls",
       "a\xc2\x9b"
       "31mb\xc2\x85",
       "a31mb"},
      {"noncharacters",
       "a\xef\xb7\x90"
       "b\xef\xbf\xbe",
       "ab"},
      {"bytes that are not UTF-8",
       "a\xff"
       "b\xe5\xb8",
       "a\xef\xbf\xbd"
       "b\xef\xbf\xbd\xef\xbf\xbd"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a fresh scratch string, so no case can see another's output.
    std::string scratch;
    EXPECT_EQ(cleanText(c.in, scratch), c.want);
  }
}

TEST(WholeText, TrimSpaceTakesUnicodeWhiteSpaceAtBothEnds) {
  EXPECT_EQ(trimSpace(" \t a b \r\n"), "a b");
  EXPECT_EQ(trimSpace("\u3000币\u00a0"), "币");
  EXPECT_EQ(trimSpace("\u200bx"), "\u200bx");  // a zero-width space is no White_Space
  EXPECT_EQ(trimSpace("   "), "");
  EXPECT_EQ(trimSpace("a\xe5"), "a\xe5");  // a cut character is not white space
}

}  // namespace
}  // namespace valquin::renderer
