#include "table/format.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace valquin::table {
namespace {

struct TextCase {
  std::string text;
  std::string want;
};

TEST(HeaderFormat, SplitsJoinsAndUpperCases) {
  const TextCase cases[] = {
      {"user_id", "USER ID"},
      {"XMLParser", "XML PARSER"},
      {"Version2", "VERSION 2"},
      {"userID", "USER ID"},
      {"HTTPServer2Go", "HTTP SERVER 2 GO"},
      // A hyphen or a dot is a word of its own, and a dot between spaces stays.
      {"a-b", "A - B"},
      {"3.14", "3 . 14"},
      {"rate.value", "RATE . VALUE"},
      {"币种", "币种"},
      {"现汇买入价", "现汇买入价"},
      {"__", " "},
      {"  ", ""},
      {"", ""},
      {"Éclair", "ÉCLAIR"},
      {"a\377b", "A\377B"},
      // An escape sequence stays whole and as it was: no space inside it, no
      // upper-cased final byte, no word split around it.
      {"\x1b[31mred\x1b[0m", "\x1b[31mRED\x1b[0m"},
      {"\x1b[0[m30", "\x1b[0[M 30"},
      {"user\x1b[1mName", "USER\x1b[1m NAME"},
      {"\x1b]8;;http://x\x1b\\link", "\x1b]8;;http://x\x1b\\LINK"},
      {"\x1b[m", "\x1b[m"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(HeaderFormat(c.text), c.want);
  }
}

TEST(Title, UnderscoresDotsTrimAndSimpleUpperCase) {
  const TextCase cases[] = {
      {"user_id", "USER ID"},
      {"3.14", "3.14"},
      {"rate.value", "RATE VALUE"},
      {"a.b.c", "A B C"},
      {"1.2.3", "1.2.3"},
      {".5", ".5"},
      {"5.", "5."},
      {"a.", "A"},
      {"x. y", "X  Y"},
      // The dot sees the text as changed so far: an "_" before it is already
      // a space, the "_" after it is not yet.
      {"_.1", ".1"},
      {"1._", "1"},
      {" x ", "X"},
      {"__", " "},
      {"   ", " "},
      {"", ""},
      {"币种", "币种"},
      // Simple case mapping only: one character for one.
      {"straße", "STRAßE"},
      {"σ", "Σ"},
      {"ǆ", "Ǆ"},
      {"a\377b", "A\377B"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Title(c.text), c.want);
  }
}

TEST(SplitCamelCase, RunsByCharacterClass) {
  const struct {
    std::string text;
    std::vector<std::string> want;
  } cases[] = {
      {"XMLParser", {"XML", "Parser"}},
      {"Version2", {"Version", "2"}},
      {"user_id", {"user", "id"}},
      {"ABc", {"A", "Bc"}},
      {"aB", {"a", "B"}},
      {"Éclair", {"Éclair"}},
      {"币种USD", {"币种", "USD"}},
      {"a b", {"a", "b"}},
      {"__", {"__"}},
      // "_" and a space are of one class, so they form one run that stays.
      {"a_ b", {"a", "_ ", "b"}},
      {"x٣", {"x", "٣"}},
      {"", {}},
      {"a\xff", {"a\xff"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(SplitCamelCase(c.text), c.want);
  }
}

TEST(BreakPoint, CharactersThatFit) {
  const struct {
    std::string text;
    int width;
    int want;
  } cases[] = {
      {"abc", 0, 0},
      {"abc", -1, 0},
      {"", 3, 0},
      {"abc", 2, 2},
      {"abc", 3, 3},
      {"abc", 5, 3},
      {"币种", 3, 1},
      {"a币", 2, 1},
      // Too wide for the whole room: taken alone.
      {"币种", 1, 1},
      {"e\u0301x", 1, 2},
      // Nothing counted yet: one character, even a zero-width one.
      {"\u0301币", 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text + " / " + std::to_string(c.width));
    EXPECT_EQ(BreakPoint(c.text, c.width), c.want);
  }
}

}  // namespace
}  // namespace valquin::table
