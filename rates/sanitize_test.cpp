#include "rates/sanitize.hpp"

#include <gtest/gtest.h>

#include <string>

namespace valquin::rates {
namespace {

const std::string fffd = "\uFFFD";

std::string replacements(int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += fffd;
  return out;
}

struct Case {
  const char* name;
  std::string text;
  std::string keepCr;  // with keepCrBeforeLf
  std::string plain;   // without
};

TEST(NeutralizeControls, ReplacesEveryTerminalControl) {
  const Case cases[] = {
      {"plain text and CJK pass", "USD 美元 711.29", "USD 美元 711.29", "USD 美元 711.29"},
      {"tab and line feed stay", "a\tb\nc", "a\tb\nc", "a\tb\nc"},
      {"escape sequence is broken", "\x1b[2Jx", fffd + "[2Jx", fffd + "[2Jx"},
      {"CR before LF stays only when asked", "a\r\n", "a\r\n", "a" + fffd + "\n"},
      {"lone CR never stays", "a\rb", "a" + fffd + "b", "a" + fffd + "b"},
      {"CR at the very end", "a\r", "a" + fffd, "a" + fffd},
      {"CR CR LF keeps only the last", "\r\r\n", fffd + "\r\n", replacements(2) + "\n"},
      {"NUL, BEL, BS, VT, FF, US", std::string("\0\a\b\v\f\x1f", 6), replacements(6), replacements(6)},
      {"DEL", "a\x7f", "a" + fffd, "a" + fffd},
      {"C1 CSI as UTF-8", "\xc2\x9b" "31m", fffd + "31m", fffd + "31m"},
      {"C1 edges", "\xc2\x80\xc2\x9f\xc2\xa0", replacements(2) + "\xc2\xa0", replacements(2) + "\xc2\xa0"},
      {"stray 8-bit C1 byte", "a\x9b" "b", "a" + fffd + "b", "a" + fffd + "b"},
      {"other invalid UTF-8 passes", "a\xff\xc3", "a\xff\xc3", "a\xff\xc3"},
      {"empty", "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(NeutralizeControls(c.text, true), c.keepCr);
    EXPECT_EQ(NeutralizeControls(c.text, false), c.plain);
  }
}

}  // namespace
}  // namespace valquin::rates
