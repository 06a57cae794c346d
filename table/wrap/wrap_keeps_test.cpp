// wrapKeepsLine against the wraps themselves (exact for every line that
// fits its limit, never wrong for one that does not), on random lines of words,
// spaces of every kind and wide characters, in both counting modes.
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace valquin::table
