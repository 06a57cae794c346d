#pragma once
// Grapheme cluster properties of every code point (UAX #29 with the emoji
// and Hangul data), generated from the Unicode Character Database like the
// width table (width/grapheme_table.cpp, rewritten by `make unicode`).
// Shared by the cluster scan and its tests.

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace valquin::width {

// Grapheme_Cluster_Break.
enum class GraphemeBreak : std::uint8_t {
  Other,
  CR,
  LF,
  Control,
  Extend,
  ZWJ,
  RegionalIndicator,
  Prepend,
  SpacingMark,
  L,
  V,
  T,
  LV,
  LVT,
};

// Indic_Conjunct_Break.
enum class ConjunctBreak : std::uint8_t { None, Linker, Consonant, Extend };

// What the cluster rules ask of one code point.
struct GraphemeProperties {
  GraphemeBreak brk = GraphemeBreak::Other;
  bool pictographic = false;  // Extended_Pictographic
  ConjunctBreak conjunct = ConjunctBreak::None;
  bool modifierBase = false;  // Emoji_Modifier_Base
};

struct CodePointRange {
  char32_t first;
  char32_t last;
};

// Code points fixed by UTS #51 rather than listed in the data files.
inline constexpr char32_t kZeroWidthJoiner = 0x200D;
inline constexpr char32_t kEmojiPresentationSelector = 0xFE0F;
inline constexpr char32_t kCombiningKeycap = 0x20E3;
inline constexpr char32_t kFirstTag = 0xE0020;   // tag_spec: U+E0020 to U+E007E
inline constexpr char32_t kCancelTag = 0xE007F;  // tag_end

// A byte per code point in two levels, as in CodePointTable: the grapheme
// break value in bits 0-3, Extended_Pictographic in bit 4, the conjunct
// break value in bits 5-6 and Emoji_Modifier_Base in bit 7. The few
// properties that only the width rules ask, once per cluster, are sorted
// lists beside it.
class GraphemeTable {
 public:
  static constexpr int kBlockBits = 7;
  static constexpr std::size_t kBlockSize = std::size_t{1} << kBlockBits;
  static constexpr char32_t kEnd = 0x110000;
  static constexpr std::size_t kIndexSize = kEnd >> kBlockBits;

  static constexpr std::uint8_t kBreakMask = 0x0F;
  static constexpr std::uint8_t kPictographic = 0x10;
  static constexpr int kConjunctShift = 5;
  static constexpr std::uint8_t kModifierBase = 0x80;

  static const GraphemeTable& Get() noexcept {
    static constexpr GraphemeTable kTable;
    return kTable;
  }

  std::uint8_t Entry(char32_t cp) const noexcept {
    if (cp >= kEnd) return 0;
    const std::size_t block = kIndex[cp >> kBlockBits];
    return kBlocks[block << kBlockBits | (cp & (kBlockSize - 1))];
  }
  GraphemeProperties Properties(char32_t cp) const noexcept {
    const std::uint8_t e = Entry(cp);
    return {static_cast<GraphemeBreak>(e & kBreakMask), (e & kPictographic) != 0,
            static_cast<ConjunctBreak>((e >> kConjunctShift) & 3), (e & kModifierBase) != 0};
  }

  // The base of an emoji variation sequence ("emoji style", cp U+FE0F).
  static bool EmojiVariationBase(char32_t cp) noexcept {
    return std::binary_search(kEmojiVariationBases, kEmojiVariationBases + kEmojiVariationCount,
                              cp);
  }
  // Emoji_Modifier (the skin tones).
  static bool EmojiModifier(char32_t cp) noexcept {
    return inRanges(kEmojiModifiers, kEmojiModifierRanges, cp);
  }
  // A Hangul jamo or syllable that is not a leading jamo
  // (Hangul_Syllable_Type V, T, LV or LVT).
  static bool HangulAfterLeading(char32_t cp) noexcept {
    return inRanges(kHangulAfterLeading, kHangulAfterLeadingRanges, cp);
  }

 private:
  constexpr GraphemeTable() = default;
  static bool inRanges(const CodePointRange* ranges, std::size_t count, char32_t cp) noexcept {
    const CodePointRange* end = ranges + count;
    const CodePointRange* at = std::upper_bound(
        ranges, end, cp, [](char32_t c, const CodePointRange& r) { return c < r.first; });
    return at != ranges && cp <= (at - 1)->last;
  }

  static const std::uint16_t kIndex[kIndexSize];
  static const std::uint8_t kBlocks[];
  static const char32_t kEmojiVariationBases[];
  static const std::size_t kEmojiVariationCount;
  static const CodePointRange kEmojiModifiers[];
  static const std::size_t kEmojiModifierRanges;
  static const CodePointRange kHangulAfterLeading[];
  static const std::size_t kHangulAfterLeadingRanges;
};

}  // namespace valquin::width
