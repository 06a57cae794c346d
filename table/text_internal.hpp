#pragma once
// Small UTF-8 helpers of the table engine: stepping over characters (code
// points; a byte that starts no valid sequence counts as one character) and
// trimming by the Unicode White_Space property.

#include <cstddef>
#include <string>
#include <string_view>

namespace valquin::table::text {

// Length in bytes of the character starting at s[i] (1 for an invalid byte).
inline std::size_t charLen(std::string_view s, std::size_t i) noexcept {
  const auto c = static_cast<unsigned char>(s[i]);
  std::size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
  if (i + len > s.size()) return 1;
  for (std::size_t k = 1; k < len; ++k) {
    if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 1;
  }
  return len;
}

// The code point of the character at s[i] of length len; U+FFFD for an invalid byte.
inline char32_t decode(std::string_view s, std::size_t i, std::size_t len) noexcept {
  const auto c = static_cast<unsigned char>(s[i]);
  if (len == 1) return c < 0x80 ? char32_t(c) : char32_t(0xFFFD);
  char32_t cp = len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
  for (std::size_t k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
  return cp;
}

// Start of the character that ends just before byte `end` (end > 0).
inline std::size_t prevStart(std::string_view s, std::size_t end) noexcept {
  std::size_t start = end - 1;
  for (std::size_t back = 0; back < 3 && start > 0 && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80; ++back) {
    --start;
  }
  // Only a well-formed sequence covering exactly [start, end) counts as one character.
  return charLen(s, start) == end - start ? start : end - 1;
}

// Number of characters.
inline int charCount(std::string_view s) noexcept {
  int n = 0;
  for (std::size_t i = 0; i < s.size(); i += charLen(s, i)) ++n;
  return n;
}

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
    const std::size_t len = charLen(s, begin);
    if (!strips(decode(s, begin, len))) break;
    begin += len;
  }
  std::size_t end = s.size();
  while (end > begin) {
    const std::size_t start = prevStart(s, end);
    if (!strips(decode(s, start, end - start))) break;
    end = start;
  }
  return s.substr(begin, end - begin);
}

}  // namespace valquin::table::text
