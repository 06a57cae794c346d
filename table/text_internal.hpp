#pragma once
// Small text helpers of the table engine: stepping over characters as
// width/utf8_internal.hpp decodes them (a byte that starts no valid sequence
// counts as one character, as Width counts it), trimming by the Unicode
// White_Space property, and walking a text's pieces as Width reads them.

#include <cstddef>
#include <string>
#include <string_view>

#include "table/wrap/visible_internal.hpp"
#include "width/text_walk.hpp"
#include "width/utf8_internal.hpp"

namespace valquin::table::text {

// Length in bytes of the character starting at s[i] (1 for an invalid byte).
inline std::size_t charLen(std::string_view s, std::size_t i) noexcept {
  return width::DecodeUtf8(s, i).size;
}

// Start of the character that ends just before byte `end` (end > 0).
inline std::size_t prevStart(std::string_view s, std::size_t end) noexcept {
  std::size_t start = end - 1;
  for (std::size_t back = 0;
       back < 3 && start > 0 && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80; ++back) {
    --start;
  }
  // Only a well-formed sequence covering exactly [start, end) counts as one character.
  return charLen(s, start) == end - start ? start : end - 1;
}

// Number of characters.
inline int charCount(std::string_view s) noexcept { return static_cast<int>(width::CountUtf8(s)); }

// Byte offset of character number k (or s.size() when there are fewer).
inline std::size_t charOffset(std::string_view s, int k) noexcept {
  std::size_t i = 0;
  for (; k > 0 && i < s.size(); --k) i += charLen(s, i);
  return i;
}

// The Unicode White_Space property.
constexpr bool isSpace(char32_t c) noexcept {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

// The trimming rule of the TrimSpace / TrimTab switches:
//   space and tab: all white space at both ends;
//   space only:    white space, but a tab stops the trimming at that end;
//   tab only:      tab characters only;
//   neither:       unchanged.
inline std::string_view trim(std::string_view s, bool space, bool tab) noexcept {
  if (!space && !tab) return s;
  auto strips = [&](char32_t c) {
    if (c == U'\t') return tab;
    return space && isSpace(c);
  };
  std::size_t begin = 0;
  while (begin < s.size()) {
    const width::Decoded c = width::DecodeUtf8(s, begin);
    if (!strips(c.cp)) break;
    begin += c.size;
  }
  std::size_t end = s.size();
  while (end > begin) {
    const std::size_t start = prevStart(s, end);
    if (!strips(width::DecodeUtf8(s, start).cp)) break;
    end = start;
  }
  return s.substr(begin, end - begin);
}

// The pieces Width takes no room for, as the wrap reads them.
using table::skippedByWidth;

// Walks a text as Width reads it: seq(bytes) for each escape sequence it
// takes no room for, chars(bytes) for the other bytes between them (whole
// characters), in order. A string sequence (DCS, SOS, PM, APC) is no such
// sequence, but a CSI or OSC inside it is: after its ESC it is walked again.
template <class Seq, class Chars>
void walkAsWidth(std::string_view text, const Seq& seq, const Chars& chars) {
  for (const width::Piece& p : width::TextWalk(text, width::ClusterMode::CodePoints)) {
    if (skippedByWidth(p.kind)) {
      seq(p.text);
    } else if (p.kind == width::PieceKind::StringSequence) {
      chars(p.text.substr(0, 1));
      walkAsWidth(p.text.substr(1), seq, chars);
    } else {
      chars(p.text);
    }
  }
}

}  // namespace valquin::table::text
