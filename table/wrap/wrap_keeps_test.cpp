// wrapKeepsLine against the wraps themselves (exact for every line that
// fits its limit, never wrong for one that does not), on random lines of words,
// spaces of every kind and wide characters, in both counting modes.
#include <gtest/gtest.h>
#include <unicode/uchar.h>

#include <algorithm>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "table/wrap/wrap.hpp"
#include "table/wrap/wrap_internal.hpp"
#include "width/width.hpp"

namespace valquin::table {
namespace {

constexpr std::string_view kAtoms[] = {"a",        "bc",      "lorem",  " ",         " ",  "  ",
                                       "\u00a0",   "\t",      "\u3000", "汇",        "率", "，",
                                       "👍🏽", "e\u0301", "\u0301", "\u200d",    "🇨🇳", "\xe6",
                                       "\x01",     "\r",      "-",      "well-known"};

TEST(WrapKeepsLine, IsWhetherTheWrapGivesTheLineBack) {
  const width::ClusterMode before = width::CurrentClusterMode();
  std::mt19937 rng(34);
  for (const auto mode : {width::ClusterMode::CodePoints, width::ClusterMode::Graphemes}) {
    width::SetClusterMode(mode);
    for (int round = 0; round < 20000; ++round) {
      std::string text;
      for (std::size_t k = rng() % 8; k > 0; --k) text += kAtoms[rng() % std::size(kAtoms)];
      for (const int limit : {1, 2, 3, 5, 8, 13, 40}) {
        SCOPED_TRACE(testing::Message()
                     << "limit " << limit << " " << testing::PrintToString(text));
        const std::vector<std::string> one{text};
        const bool trimmedBack = WrapString(text, limit).lines == one;
        const bool spacedBack = WrapStringWithSpaces(text, limit).lines == one;
        // Never a line the wrap changes; every line that fits and comes back.
        if (wrapKeepsLine(text, limit, true)) {
          ASSERT_TRUE(trimmedBack);
        }
        if (wrapKeepsLine(text, limit, false)) {
          ASSERT_TRUE(spacedBack);
        }
        // The width given, for a text without control bytes.
        if (text.find_first_of("\x01\r\t") == std::string::npos) {
          const int w = width::Width(text);
          ASSERT_EQ(wrapKeepsLine(text, limit, true, w), wrapKeepsLine(text, limit, true));
          ASSERT_EQ(wrapKeepsLine(text, limit, false, w), wrapKeepsLine(text, limit, false));
        }
        if (width::Width(text) <= limit) {
          ASSERT_EQ(wrapKeepsLine(text, limit, true), trimmedBack);
          ASSERT_EQ(wrapKeepsLine(text, limit, false), spacedBack);
        }
      }
    }
  }
  width::SetClusterMode(before);
}

// wrapAsciiInPlace gives the wrap's own lines whenever it answers, and
// answers for every single-spaced line of printable ASCII words that fit;
// texts long enough to be read sixteen bytes at a time, with a stray byte
// anywhere in them.
TEST(WrapAsciiInPlace, IsTheWrapsLinesAsPartsOfTheText) {
  constexpr std::string_view kPieces[] = {
      "a",  "bc", "lorem", "exchange-rate",        " ", " ", "  ", "~!", "\x7f",
      "\t", "率", "0.25",  "aaaaaaaaaaaaaaaaaaaaa"};
  std::mt19937 rng(32);
  for (int round = 0; round < 20000; ++round) {
    std::string text;
    if (round % 2 == 0) {
      for (std::size_t k = rng() % 40; k > 0; --k) text += kPieces[rng() % std::size(kPieces)];
    } else {
      // Words of few lengths, where breaks tie.
      for (std::size_t k = rng() % 30; k > 0; --k)
        text.append(text.empty() ? "" : " ").append(1 + rng() % 3, 'w');
    }
    const bool usual = !text.empty() && text.front() != ' ' && text.back() != ' ' &&
                       text.find("  ") == std::string::npos &&
                       text.find_first_of("\x7f\t\xe7") == std::string::npos;
    std::size_t longest = 0;
    for (std::size_t at = 0; at <= text.size();) {
      const std::size_t end = std::min(text.find(' ', at), text.size());
      longest = std::max(longest, end - at);
      at = end + 1;
    }
    for (const int limit : {1, 4, 9, 16, 25, 60}) {
      for (const bool trimming : {true, false}) {
        SCOPED_TRACE(testing::Message() << "limit " << limit << " trimming " << trimming << " "
                                        << testing::PrintToString(text));
        std::vector<std::string_view> lines{"kept"};
        const bool answered = wrapAsciiInPlace(text, limit, trimming, lines);
        if (usual && longest <= static_cast<std::size_t>(limit)) {
          ASSERT_TRUE(answered);
        }
        if (!answered) {
          ASSERT_EQ(lines, std::vector<std::string_view>{"kept"});
          continue;
        }
        const WrapResult wrap =
            trimming ? WrapString(text, limit) : WrapStringWithSpaces(text, limit);
        ASSERT_EQ(std::vector<std::string>(lines.begin() + 1, lines.end()), wrap.lines);
        for (std::size_t k = 1; k < lines.size(); ++k) {
          ASSERT_LE(lines[k].size(), static_cast<std::size_t>(limit));
          ASSERT_GE(lines[k].data(), text.data());
          ASSERT_LE(lines[k].data() + lines[k].size(), text.data() + text.size());
        }
      }
    }
  }
}

// The wrap's white space is Unicode's, as ICU has it: what parts words and
// what the fast path calls spacing.
TEST(WrapKeepsLine, WhiteSpaceIsUnicodes) {
  for (char32_t c = 1; c <= 0x10FFFF; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    std::string encoded;
    if (c < 0x80) {
      encoded = {static_cast<char>(c)};
    } else if (c < 0x800) {
      encoded = {static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F))};
    } else if (c < 0x10000) {
      encoded = {static_cast<char>(0xE0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
                 static_cast<char>(0x80 | (c & 0x3F))};
    } else {
      encoded = {static_cast<char>(0xF0 | (c >> 18)), static_cast<char>(0x80 | ((c >> 12) & 0x3F)),
                 static_cast<char>(0x80 | ((c >> 6) & 0x3F)), static_cast<char>(0x80 | (c & 0x3F))};
    }
    if (c == 0x1b) continue;  // an escape belongs to its word
    const bool white = u_isUWhiteSpace(static_cast<UChar32>(c)) != 0;
    ASSERT_EQ(SplitWords("a" + encoded + "b").size(), white ? 2u : 1u) << static_cast<unsigned>(c);
  }
}

}  // namespace
}  // namespace valquin::table
