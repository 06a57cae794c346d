#pragma once
// Per-code-point widths: the compact width-class table generated from the
// Unicode Character Database (width/code_point_table.cpp, rewritten by
// `make unicode`), read over the decoding of width/utf8_internal.hpp. Shared by the
// measure, the cut and their tests.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "width/utf8_internal.hpp"
#include "width/width.hpp"

namespace valquin::width {

// Width class of a code point, before the flags are applied.
enum class WidthClass : std::uint8_t { Zero = 0, One = 1, Two = 2, Ambiguous = 3 };

// Two-level table over all code points: a block index per 128 code points
// and the distinct blocks (a few hundred), about 50 KB in all. The data is
// constant and committed (width/generate/unicode_tables.cpp writes it), so
// that nothing is derived when a process starts and nothing outside the
// library is asked.
//
// An entry is the width class in its low two bits, plus kJoins.
class CodePointTable {
 public:
  static constexpr int kBlockBits = 7;
  static constexpr std::uint8_t kClassMask = 3;
  // The code point can make a grapheme cluster that the Graphemes rules count
  // otherwise than the sum of its code points (a zero-width joiner, U+FE0F,
  // a regional indicator, an emoji modifier, a tag character, a leading
  // Hangul jamo): a text without one measures the same in every mode.
  static constexpr std::uint8_t kJoins = 4;
  static constexpr std::size_t kBlockSize = std::size_t{1} << kBlockBits;
  static constexpr char32_t kEnd = 0x110000;
  static constexpr std::size_t kIndexSize = kEnd >> kBlockBits;

  // The process-wide table; nothing to build.
  static const CodePointTable& Get() noexcept {
    static constexpr CodePointTable kTable;
    return kTable;
  }

  std::uint8_t Entry(char32_t cp) const noexcept {
    const std::size_t block = kIndex[cp >> kBlockBits];
    return kBlocks[block << kBlockBits | (cp & (kBlockSize - 1))];
  }
  WidthClass Class(char32_t cp) const noexcept {
    return static_cast<WidthClass>(Entry(cp) & kClassMask);
  }
  std::size_t DistinctBlocks() const noexcept { return kDistinctBlocks; }

  // The Unicode version of the data the tables were generated from, "17.0.0".
  static const char kUnicodeVersion[];

 private:
  constexpr CodePointTable() = default;
  static const std::uint16_t kIndex[kIndexSize];
  static const std::uint8_t kBlocks[];
  static const std::size_t kDistinctBlocks;
};

// What the cut writes in place of an invalid byte.
inline constexpr char32_t kReplacement = 0xFFFD;

// Width of one code point under the flags, the rules in their order.
// A bad byte counts 1 whatever the flags: it is not the Ambiguous U+FFFD.
inline int codePointWidth(char32_t cp, Flags flags, const CodePointTable& table) {
  if (cp == kInvalidByte) return 1;
  if (flags.narrowBoxDrawing && cp >= 0x2500 && cp <= 0x257F) return 1;
  if (cp == '\t') return TabWidth();
  if (cp < 0x80) return cp >= 0x20 && cp < 0x7F ? 1 : 0;
  if (cp >= CodePointTable::kEnd) return 1;
  switch (table.Class(cp)) {
    case WidthClass::Zero:
      return 0;
    case WidthClass::Two:
      return 2;
    case WidthClass::Ambiguous:
      return flags.eastAsian ? 2 : 1;
    case WidthClass::One:
      break;
  }
  return 1;
}

}  // namespace valquin::width
