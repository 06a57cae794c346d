/*
 * Checks NeutralizeControls under both settings of keepCrBeforeLf from one table, where each row
 * gives the input and its two expected outputs. CutQuote is then checked at and around its
 * 2048-byte default limit, with an explicit limit and with a huge input.
 */
#include "rates/sanitize.hpp"

#include <gtest/gtest.h>

#include <string>

namespace valquin::rates {
namespace {

// U+FFFD as UTF-8, the three bytes that replace each neutralized control or invalid byte.
const std::string kFffd = "\uFFFD";

std::string replacements(int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += kFffd;
  return out;
}

// keepCr is the expected result with keepCrBeforeLf true, and plain is the result with it false.
struct Case {
  const char* name;
  std::string text;
  std::string keepCr;  // with keepCrBeforeLf
  std::string plain;   // without
};

TEST(NeutralizeControls, ReplacesEveryTerminalControl) {
  // In "CR CR LF", only the CR directly before LF can stay. In "C1 edges", U+0080 and U+009F are
  // replaced while U+00A0 passes. A truncated lead byte at the end is replaced like the invalid
  // byte before it. The "neighbours" row holds code points next to the bidi ranges, all of which
  // stay.
  const Case cases[] = {
      {"plain text and CJK pass", "USD 美元 711.29", "USD 美元 711.29", "USD 美元 711.29"},
      {"tab and line feed stay", "a\tb\nc", "a\tb\nc", "a\tb\nc"},
      {"escape sequence is broken", "\x1b[2Jx", kFffd + "[2Jx", kFffd + "[2Jx"},
      {"CR before LF stays only when asked", "a\r\n", "a\r\n", "a" + kFffd + "\n"},
      {"lone CR never stays", "a\rb", "a" + kFffd + "b", "a" + kFffd + "b"},
      {"CR at the very end", "a\r", "a" + kFffd, "a" + kFffd},
      {"CR CR LF keeps only the last", "\r\r\n", kFffd + "\r\n", replacements(2) + "\n"},
      {"NUL, BEL, BS, VT, FF, US", std::string("\0\a\b\v\f\x1f", 6), replacements(6),
       replacements(6)},
      {"DEL", "a\x7f", "a" + kFffd, "a" + kFffd},
      {"C1 CSI as UTF-8",
       "\xc2\x9b"
       "31m",
       kFffd + "31m", kFffd + "31m"},
      {"C1 edges", "\xc2\x80\xc2\x9f\xc2\xa0", replacements(2) + "\xc2\xa0",
       replacements(2) + "\xc2\xa0"},
      {"stray 8-bit C1 byte",
       "a\x9b"
       "b",
       "a" + kFffd + "b", "a" + kFffd + "b"},
      {"every invalid byte is replaced", "a\xff\xc3", "a" + replacements(2), "a" + replacements(2)},
      {"empty", "", "", ""},
      // Bidirectional-text controls, each as UTF-8, and their neighbours.
      {"RLO reorders a rate", "\u202E95.127", kFffd + "95.127", kFffd + "95.127"},
      {"embeddings and overrides", "\u202A\u202B\u202C\u202D\u202E", replacements(5),
       replacements(5)},
      {"isolates", "\u2066\u2067\u2068\u2069", replacements(4), replacements(4)},
      {"marks LRM, RLM, ALM", "a\u200Eb\u200Fc\u061Cd",
       "a" + kFffd + "b" + kFffd + "c" + kFffd + "d",
       "a" + kFffd + "b" + kFffd + "c" + kFffd + "d"},
      {"neighbours stay", "\u200D\u2029\u2065\u206A\u061B\u061D\u2010",
       "\u200D\u2029\u2065\u206A\u061B\u061D\u2010", "\u200D\u2029\u2065\u206A\u061B\u061D\u2010"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(NeutralizeControls(c.text, true), c.keepCr);
    EXPECT_EQ(NeutralizeControls(c.text, false), c.plain);
  }
}

TEST(CutQuote, KeepsAtMostTheLimitOnACharacterBoundary) {
  const std::string x2046(2046, 'x');
  // The limit is the default 2048. x2046 leaves room for exactly two more bytes, which decides
  // whether a multi-byte character fits.
  const struct {
    const char* name;
    std::string text;
    std::string want;
  } cases[] = {
      {"short text whole", "{\"code\":1}\n", "{\"code\":1}\n"},
      {"exactly the limit, whole", std::string(2048, 'x'), std::string(2048, 'x')},
      {"one byte over", std::string(2049, 'x'), std::string(2048, 'x') + "\u2026 (1 more bytes)"},
      // A three-byte character on bytes 2047..2049 is left out whole.
      {"no split of a character", x2046 + "\u7F8E\u5143", x2046 + "\u2026 (6 more bytes)"},
      // A character that ends exactly at the limit stays.
      {"character ending at the limit", x2046.substr(1) + "\u7F8E" + "yy",
       x2046.substr(1) + "\u7F8E\u2026 (2 more bytes)"},
      {"four-byte character", x2046 + "\U0001F600", x2046 + "\u2026 (4 more bytes)"},
      // Invalid bytes are single units: the cut falls right at the limit.
      {"invalid bytes", x2046 + "\xE7\xBE\xFF\xFF", x2046 + "\xE7\xBE\u2026 (2 more bytes)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CutQuote(c.text), c.want);
  }
  // The first three-byte character ends at 3, within the limit of 4, but the second would end at
  // 6, so 3 bytes are left out.
  EXPECT_EQ(CutQuote("\u7F8E\u5143", 4), "\u7F8E\u2026 (3 more bytes)");
  // 8 << 20 = 8388608 bytes, and 8388608 − 2048 = 8386560 more bytes; only the size is compared,
  // to avoid building the expected text.
  EXPECT_EQ(CutQuote(std::string(8 << 20, 'x')).size(),
            2048 + std::string("\u2026 (8386560 more bytes)").size());
}

}  // namespace
}  // namespace valquin::rates
