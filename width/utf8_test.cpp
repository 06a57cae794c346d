// The one UTF-8 decoder every layer counts characters with, and its
// agreement with Width on what an invalid byte is.
#include "width/utf8_internal.hpp"

#include <gtest/gtest.h>

#include <cstdint>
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

// Unicode's table of well-formed byte sequences, row by row: the length of
// the sequence at p[0, n), or 0 when none starts there.
std::size_t wellFormedLength(const unsigned char* p, std::size_t n) {
  struct Row {
    unsigned char first, last, secondFirst, secondLast;
    std::size_t length;
  };
  static constexpr Row kRows[] = {
      {0x00, 0x7F, 0x00, 0x00, 1}, {0xC2, 0xDF, 0x80, 0xBF, 2}, {0xE0, 0xE0, 0xA0, 0xBF, 3},
      {0xE1, 0xEC, 0x80, 0xBF, 3}, {0xED, 0xED, 0x80, 0x9F, 3}, {0xEE, 0xEF, 0x80, 0xBF, 3},
      {0xF0, 0xF0, 0x90, 0xBF, 4}, {0xF1, 0xF3, 0x80, 0xBF, 4}, {0xF4, 0xF4, 0x80, 0x8F, 4},
  };
  for (const Row& row : kRows) {
    if (p[0] < row.first || p[0] > row.last) continue;
    if (row.length == 1) return 1;
    if (n < row.length || p[1] < row.secondFirst || p[1] > row.secondLast) return 0;
    for (std::size_t k = 2; k < row.length; ++k) {
      if (p[k] < 0x80 || p[k] > 0xBF) return 0;
    }
    return row.length;
  }
  return 0;
}

// Every sequence of three bytes, and of four from every pair of leading
// bytes, whole and cut short, against the table: the decoder judges a
// sequence by its code point rather than by these byte ranges.
TEST(DecodeUtf8, AgreesWithTheTableOfWellFormedSequences) {
  std::size_t disagreements = 0;
  auto check = [&](const unsigned char* p, std::size_t n) {
    const std::size_t length = wellFormedLength(p, n);
    const Decoded got = DecodeUtf8(p, n);
    // The value bits: what the lead byte's mask leaves, then six from each
    // continuation byte.
    char32_t cp = length == 0 ? kBad : p[0] & (0xFF >> (length == 1 ? 1 : length + 1));
    for (std::size_t k = 1; k < length; ++k) cp = cp << 6 | (p[k] & 0x3F);
    const bool agrees = got == Decoded{cp, length == 0 ? 1 : length};
    if (!agrees && ++disagreements <= 5) {
      ADD_FAILURE() << "bytes " << std::hex << int(p[0]) << " " << int(p[1]) << " " << int(p[2])
                    << " " << int(p[3]) << ", " << std::dec << n << " of them";
    }
  };
  unsigned char bytes[4];
  for (std::uint32_t x = 0; x < (1u << 24); ++x) {
    bytes[0] = static_cast<unsigned char>(x >> 16);
    bytes[1] = static_cast<unsigned char>(x >> 8);
    bytes[2] = static_cast<unsigned char>(x);
    bytes[3] = 0x80;
    check(bytes, 3);
    if (bytes[2] == 0x80) check(bytes, 2);
    if (bytes[1] == 0x80 && bytes[2] == 0x80) check(bytes, 1);
  }
  // Continuation bytes and their neighbours on either side.
  constexpr unsigned char kEdges[] = {0x7F, 0x80, 0xBF, 0xC0};
  for (std::uint32_t x = 0; x < (1u << 16); ++x) {
    for (const unsigned char third : kEdges) {
      for (const unsigned char fourth : kEdges) {
        bytes[0] = static_cast<unsigned char>(x >> 8);
        bytes[1] = static_cast<unsigned char>(x);
        bytes[2] = third;
        bytes[3] = fourth;
        check(bytes, 4);
      }
    }
  }
  EXPECT_EQ(disagreements, 0u);
}

// The byte test is written with a wrap-around subtraction on a char that may
// be signed: the edges on both sides of the range, and bytes above 0x7F
// (negative chars), are where that would go wrong.
TEST(AsciiBytes, PrintableIsSpaceToTildeAndControlIsC0AndDel) {
  for (int b = 0; b < 256; ++b) {
    EXPECT_EQ(IsPrintableAscii(static_cast<char>(b)), b >= 0x20 && b <= 0x7E) << "byte " << b;
    EXPECT_EQ(IsControlByte(static_cast<char>(b)), b < 0x20 || b == 0x7F) << "byte " << b;
  }
  struct Case {
    std::string_view text;
    std::size_t prefix;
  };
  for (const Case& c : std::initializer_list<Case>{{"", 0},
                                                   {"USD 7.25", 8},
                                                   {"a\tb", 1},
                                                   {"~\x7F", 1},
                                                   {"7.25\xE5\xB8\x81", 4},
                                                   {"\x1F ", 0}}) {
    EXPECT_EQ(PrintableAsciiPrefix(c.text), c.prefix) << c.text;
  }
}

}  // namespace
}  // namespace valquin::width
