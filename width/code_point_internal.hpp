#pragma once
// Per-code-point widths: UTF-8 decoding and the compact width-class table
// generated at build time from ICU. Shared by the measure, the cut and their tests.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "width/width.hpp"

namespace valquin::width {

// Width class of a code point, before the flags are applied.
enum class WidthClass : std::uint8_t { kZero = 0, kOne = 1, kTwo = 2, kAmbiguous = 3 };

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
    static constexpr CodePointTable table;
    return table;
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

// A byte that does not start a valid UTF-8 sequence.
inline constexpr char32_t kInvalidByte = 0xFFFFFFFF;
inline constexpr char32_t kReplacement = 0xFFFD;

struct Decoded {
  char32_t cp;       // kInvalidByte for a bad byte
  std::size_t size;  // bytes consumed, 1 for a bad byte
};

// Decodes the sequence at p (n > 0 bytes available). Overlong forms,
// surrogates and values above U+10FFFF are bad bytes, one at a time.
[[gnu::always_inline]] inline Decoded decodeUtf8(const unsigned char* p, std::size_t n) noexcept {
  const unsigned char b0 = p[0];
  if (b0 < 0x80) return {b0, 1};
  auto cont = [&](std::size_t i) { return i < n && (p[i] & 0xC0) == 0x80; };
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    if (cont(1)) return {char32_t(b0 & 0x1F) << 6 | (p[1] & 0x3F), 2};
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    if (n > 1) {
      const unsigned char lo = b0 == 0xE0 ? 0xA0 : 0x80;
      const unsigned char hi = b0 == 0xED ? 0x9F : 0xBF;
      if (p[1] >= lo && p[1] <= hi && cont(2))
        return {char32_t(b0 & 0x0F) << 12 | char32_t(p[1] & 0x3F) << 6 | (p[2] & 0x3F), 3};
    }
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    if (n > 1) {
      const unsigned char lo = b0 == 0xF0 ? 0x90 : 0x80;
      const unsigned char hi = b0 == 0xF4 ? 0x8F : 0xBF;
      if (p[1] >= lo && p[1] <= hi && cont(2) && cont(3))
        return {char32_t(b0 & 0x07) << 18 | char32_t(p[1] & 0x3F) << 12 | char32_t(p[2] & 0x3F) << 6 | (p[3] & 0x3F),
                4};
    }
  }
  return {kInvalidByte, 1};
}

// Width of one code point under the flags, the rules in their order.
// A bad byte counts 1 whatever the flags: it is not the Ambiguous U+FFFD.
inline int codePointWidth(char32_t cp, Flags flags, const CodePointTable& table) {
  if (cp == kInvalidByte) return 1;
  if (flags.narrowBoxDrawing && cp >= 0x2500 && cp <= 0x257F) return 1;
  if (cp == '\t') return TabWidth();
  if (cp < 0x80) return cp >= 0x20 && cp < 0x7F ? 1 : 0;
  if (cp >= CodePointTable::kEnd) return 1;
  switch (table.Class(cp)) {
    case WidthClass::kZero: return 0;
    case WidthClass::kTwo: return 2;
    case WidthClass::kAmbiguous: return flags.eastAsian ? 2 : 1;
    case WidthClass::kOne: break;
  }
  return 1;
}

}  // namespace valquin::width
