#pragma once
// UTF-8 decoding as every layer of Valquin counts characters.
//
// A well-formed sequence (shortest form, no surrogate, at most U+10FFFF) is
// one character. Every other byte is a character of its own, an invalid byte,
// which Width counts as one cell: overlong forms, encoded surrogates, F5 to FF,
// the start of a truncated sequence and a stray continuation byte all advance
// by one byte, so the next byte is decoded afresh.
//
//   DecodeUtf8("\xE5\xB8\x81", 0)  == {U'币', 3}
//   DecodeUtf8("\xC0\x80", 0)      == {kInvalidByte, 1}  (and "\x80" is another)
//   CountUtf8("a\xE5\xB8")         == 3

#include <cstddef>
#include <string_view>

namespace valquin::width {

// The code point given for a byte that starts no valid sequence.
inline constexpr char32_t kInvalidByte = 0xFFFFFFFF;

struct Decoded {
  char32_t cp;       // the code point, or kInvalidByte
  std::size_t size;  // bytes taken: 1 to 4, and 1 for an invalid byte

  friend bool operator==(const Decoded&, const Decoded&) = default;
};

// The character at the start of p[0, n), n > 0. Inlined: it sits in the
// width measure's inner loop.
[[gnu::always_inline]] inline Decoded DecodeUtf8(const unsigned char* p, std::size_t n) noexcept {
  const unsigned char b0 = p[0];
  if (b0 < 0x80) return {b0, 1};
  auto cont = [&](std::size_t i) { return i < n && (p[i] & 0xC0) == 0x80; };
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    if (cont(1)) return {char32_t(b0 & 0x1F) << 6 | (p[1] & 0x3F), 2};
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    if (n > 1) {
      // The second byte's range is narrower after E0 (no overlong form) and
      // ED (no surrogate), and after F0 and F4 below.
      const unsigned char lo = b0 == 0xE0 ? 0xA0 : 0x80;
      const unsigned char hi = b0 == 0xED ? 0x9F : 0xBF;
      if (p[1] >= lo && p[1] <= hi && cont(2))
        return {char32_t(b0 & 0x0F) << 12 | char32_t(p[1] & 0x3F) << 6 | (p[2] & 0x3F), 3};
    }
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    if (n > 1) {
      const unsigned char lo = b0 == 0xF0 ? 0x90 : 0x80;
      const unsigned char hi = b0 == 0xF4 ? 0x8F : 0xBF;  // nothing above U+10FFFF
      if (p[1] >= lo && p[1] <= hi && cont(2) && cont(3))
        return {char32_t(b0 & 0x07) << 18 | char32_t(p[1] & 0x3F) << 12 |
                    char32_t(p[2] & 0x3F) << 6 | (p[3] & 0x3F),
                4};
    }
  }
  return {kInvalidByte, 1};
}

// The character starting at text[at], at < text.size().
inline Decoded DecodeUtf8(std::string_view text, std::size_t at) noexcept {
  return DecodeUtf8(reinterpret_cast<const unsigned char*>(text.data()) + at, text.size() - at);
}

// The number of characters of text.
inline std::size_t CountUtf8(std::string_view text) noexcept {
  std::size_t count = 0;
  for (std::size_t i = 0; i < text.size(); i += DecodeUtf8(text, i).size) ++count;
  return count;
}

}  // namespace valquin::width
