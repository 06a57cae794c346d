#pragma once
// A strict UTF-8 reader of the checks' own, written independently of the
// decoders under test so that the two can disagree.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace valquin::fuzz {

inline constexpr char32_t kBadByte = 0xFFFFFFFF;

struct CodePoint {
  char32_t value;     // kBadByte for a byte that starts no valid sequence
  std::size_t start;  // byte offset in the text
  std::size_t size;   // bytes taken, 1 for a bad byte
};

// Shortest forms only; surrogates and values above U+10FFFF are bad bytes.
inline CodePoint ReadCodePoint(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
  const unsigned char b0 = byte(0);
  if (b0 < 0x80) return {b0, at, 1};
  std::size_t len = 0;
  char32_t cp = 0;
  char32_t least = 0;
  if ((b0 & 0xE0) == 0xC0) {
    len = 2, cp = b0 & 0x1F, least = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    len = 3, cp = b0 & 0x0F, least = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    len = 4, cp = b0 & 0x07, least = 0x10000;
  } else {
    return {kBadByte, at, 1};
  }
  if (at + len > text.size()) return {kBadByte, at, 1};
  for (std::size_t i = 1; i < len; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return {kBadByte, at, 1};
    cp = cp << 6 | (byte(i) & 0x3F);
  }
  if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return {kBadByte, at, 1};
  return {cp, at, len};
}

inline std::vector<CodePoint> CodePoints(std::string_view text) {
  std::vector<CodePoint> out;
  for (std::size_t i = 0; i < text.size();) {
    out.push_back(ReadCodePoint(text, i));
    i += out.back().size;
  }
  return out;
}

inline bool IsValidUtf8(std::string_view text) {
  for (const CodePoint& cp : CodePoints(text)) {
    if (cp.value == kBadByte) return false;
  }
  return true;
}

// The text with every byte that is not printable ASCII shown as \xNN, for
// failure messages.
inline std::string Printable(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (const char c : text) {
    const auto b = static_cast<unsigned char>(c);
    if (b >= 0x20 && b < 0x7F && b != '\\') {
      out.push_back(c);
    } else {
      out += "\\x";
      out.push_back(kHex[b >> 4]);
      out.push_back(kHex[b & 0xF]);
    }
  }
  return out;
}

// The text with control characters and bad bytes shown as \xNN, and every
// other character as itself: for failure messages about drawn lines.
inline std::string Readable(std::string_view text) {
  std::string out;
  for (const CodePoint& cp : CodePoints(text)) {
    const bool control =
        cp.value == kBadByte || cp.value < 0x20 || cp.value == 0x7F || cp.value == '\\';
    out += control ? Printable(text.substr(cp.start, cp.size))
                   : std::string(text.substr(cp.start, cp.size));
  }
  return out;
}

}  // namespace valquin::fuzz
