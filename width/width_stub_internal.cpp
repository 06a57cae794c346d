// Temporary stand-in so that the rest of the tree links while the real
// measure is written. Replaced by width.cpp.
#include <string>
#include <string_view>

#include "width/width.hpp"

namespace valquin::width {
namespace {
// Reads one UTF-8 sequence at i and advances i past it; for example C3 A9 has lead bits 110, so
// len is 2 and cp is (0x03 << 6) | 0x29 = 0xE9.
char32_t decode(std::string_view s, std::size_t& i) {
  unsigned char c = static_cast<unsigned char>(s[i]);
  int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
  // A sequence cut short by the end of the text falls back to its lead byte alone, so i always
  // moves forward and callers' loops end.
  if (i + len > s.size()) len = 1;
  char32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
  for (int k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
  i += len;
  return cp;
}
// Counts 0 for the U+0300–U+036F combining marks, zero-width space and joiner, 2 for the listed
// ranges and everything from U+20000 up, and 1 otherwise.
int cpWidth(char32_t cp) {
  if (cp >= 0x300 && cp <= 0x36F) return 0;
  if (cp == 0x200B || cp == 0x200D) return 0;
  if ((cp >= 0x1100 && cp <= 0x115F) || (cp >= 0x2E80 && cp <= 0xA4CF) ||
      (cp >= 0xAC00 && cp <= 0xD7A3) || (cp >= 0xF900 && cp <= 0xFAFF) ||
      (cp >= 0xFE30 && cp <= 0xFE4F) || (cp >= 0xFF00 && cp <= 0xFF60) ||
      (cp >= 0xFFE0 && cp <= 0xFFE6) || (cp >= 0x1F300 && cp <= 0x1FAFF) || cp >= 0x20000)
    return 2;
  return 1;
}
}  // namespace
int Width(std::string_view text) {
  int w = 0;
  for (std::size_t i = 0; i < text.size();) w += cpWidth(decode(text, i));
  return w;
}
std::string Truncate(std::string_view text, int maxWidth) { return Truncate(text, maxWidth, ""); }
// Example: "币种" with max 3 measures 4, so the budget is 3; 币 brings w to 2, 种 would make 4, so the
// result is "币".
std::string Truncate(std::string_view text, int maxWidth, std::string_view suffix) {
  if (maxWidth < 0) return "";
  if (Width(text) + Width(suffix) <= maxWidth) return std::string(text) + std::string(suffix);
  // The suffix's width comes out of the budget first: "abcdef", 4, "..." leaves 1, giving "a...".
  int budget = maxWidth - Width(suffix);
  if (budget < 0) return "";
  std::string out;
  int w = 0;
  for (std::size_t i = 0; i < text.size();) {
    std::size_t start = i;
    int cw = cpWidth(decode(text, i));
    if (w + cw > budget) break;
    w += cw;
    // Copies the original bytes of each whole code point, so a multi-byte character is never
    // split.
    out.append(text.substr(start, i - start));
  }
  return out + std::string(suffix);
}
int TabWidth() { return 8; }
}  // namespace valquin::width
