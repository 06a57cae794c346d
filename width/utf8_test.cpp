// The one UTF-8 decoder every layer counts characters with, and its
// agreement with Width on what an invalid byte is.
#include "width/utf8.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "width/width.hpp"
#include "width/width_internal.hpp"

namespace valquin::width {

// For failure messages (found by argument-dependent lookup).
void PrintTo(const Decoded& d, std::ostream* os) {
  *os << "{U+" << std::hex << static_cast<unsigned long>(d.cp) << std::dec << ", " << d.size << "}";
}

namespace {

constexpr char32_t kBad = kInvalidByte;

struct Utf8Case {
  const char* name;
  std::string bytes;
  std::vector<Decoded> want;  // the characters of the whole text, in order
  int width;                  // Width with both flags off
};

TEST(DecodeUtf8, OneRuleForEveryByte) {
  const Utf8Case cases[] = {
      {"ASCII", "A", {{U'A', 1}}, 1},
      {"NUL is a character", std::string(1, '\0'), {{0, 1}}, 1},
      {"two bytes, lowest", "\xC2\x80", {{0x80, 2}}, 0},
      {"two bytes", "\xC2\xA2", {{0xA2, 2}}, 1},
      {"three bytes", "\xE5\xB8\x81", {{0x5E01, 3}}, 2},
      {"three bytes, lowest", "\xE0\xA0\x80", {{0x800, 3}}, 1},
      {"three bytes, last before the surrogates", "\xED\x9F\xBF", {{0xD7FF, 3}}, 1},
      {"four bytes", "\xF0\x9F\x98\x80", {{0x1F600, 4}}, 2},
      {"four bytes, lowest", "\xF0\x90\x80\x80", {{0x10000, 4}}, 1},
      {"four bytes, highest", "\xF4\x8F\xBF\xBF", {{0x10FFFF, 4}}, 1},
      {"overlong two bytes", "\xC0\x80", {{kBad, 1}, {kBad, 1}}, 2},
      {"overlong two bytes, C1", "\xC1\xBF", {{kBad, 1}, {kBad, 1}}, 2},
      {"overlong three bytes", "\xE0\x80\x80", {{kBad, 1}, {kBad, 1}, {kBad, 1}}, 3},
      {"overlong four bytes", "\xF0\x80\x80\x80", {{kBad, 1}, {kBad, 1}, {kBad, 1}, {kBad, 1}}, 4},
      {"encoded surrogate", "\xED\xA0\x80", {{kBad, 1}, {kBad, 1}, {kBad, 1}}, 3},
      {"above U+10FFFF", "\xF4\x90\x80\x80", {{kBad, 1}, {kBad, 1}, {kBad, 1}, {kBad, 1}}, 4},
      {"F5", "\xF5\x80\x80\x80", {{kBad, 1}, {kBad, 1}, {kBad, 1}, {kBad, 1}}, 4},
      {"F8 to FF",
       "\xF8\xFB\xFC\xFE\xFF",
       {{kBad, 1}, {kBad, 1}, {kBad, 1}, {kBad, 1}, {kBad, 1}},
       5},
      {"truncated at the end", "a\xE5\xB8", {{U'a', 1}, {kBad, 1}, {kBad, 1}}, 3},
      {"truncated before ASCII", "\xE5\xB8z", {{kBad, 1}, {kBad, 1}, {U'z', 1}}, 3},
      {"truncated four bytes before a character",
       "\xF0\x9F\x98\xE5\xB8\x81",
       {{kBad, 1}, {kBad, 1}, {kBad, 1}, {0x5E01, 3}},
       5},
      {"lone lead at the end", "\xC2", {{kBad, 1}}, 1},
      {"stray continuation", "\x80", {{kBad, 1}}, 1},
      {"stray continuations after a character",
       "\xC2\xA2\xBF\x80",
       {{0xA2, 2}, {kBad, 1}, {kBad, 1}},
       3},
  };
  const ScopedFlagsForTesting flags(Flags{});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Decoded> got;
    for (std::size_t i = 0; i < c.bytes.size(); i += got.back().size) {
      got.push_back(DecodeUtf8(c.bytes, i));
    }
    EXPECT_EQ(got, c.want);
    EXPECT_EQ(CountUtf8(c.bytes), c.want.size());
    EXPECT_EQ(Width(c.bytes), c.width);
  }
}

}  // namespace
}  // namespace valquin::width
