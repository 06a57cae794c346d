#pragma once
// Per-code-point widths: the compact width-class table generated at build
// time from ICU, read over the decoding of width/utf8.hpp. Shared by the
// measure, the cut and their tests.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "width/utf8.hpp"
#include "width/width.hpp"

namespace valquin::width {

// Width class of a code point, before the flags are applied.
enum class WidthClass : std::uint8_t { Zero = 0, One = 1, Two = 2, Ambiguous = 3 };

// Two-level table over all code points: a block index per 128 code points
// and the distinct blocks (a few hundred), about 50 KB in all. The data is
// constant, generated at build time from ICU (code_point_table_generator),
// so that nothing is derived when a process starts.
class CodePointTable {
 public:
  static constexpr int kBlockBits = 7;
  static constexpr std::size_t kBlockSize = std::size_t{1} << kBlockBits;
  static constexpr char32_t kEnd = 0x110000;
  static constexpr std::size_t kIndexSize = kEnd >> kBlockBits;

  // The process-wide table; nothing to build.
  static const CodePointTable& Get() noexcept {
    static constexpr CodePointTable kTable;
    return kTable;
  }

  WidthClass Class(char32_t cp) const noexcept {
    const std::size_t block = kIndex[cp >> kBlockBits];
    return static_cast<WidthClass>(kBlocks[block << kBlockBits | (cp & (kBlockSize - 1))]);
  }
  std::size_t DistinctBlocks() const noexcept { return kDistinctBlocks; }

  // The Unicode version of the ICU the tables were generated from, "15.0.0".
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
