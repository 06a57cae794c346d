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
#include <string>
#include <string_view>

namespace valquin::width {

// The code point given for a byte that starts no valid sequence.
inline constexpr char32_t kInvalidByte = 0xFFFFFFFF;

// One character as decoded: its code point and the bytes it took.
struct Decoded {
  char32_t cp;       // the code point, or kInvalidByte
  std::size_t size;  // bytes taken: 1 to 4, and 1 for an invalid byte

  // Equal when both fields are.
  friend bool operator==(const Decoded&, const Decoded&) = default;
};

// The character at the start of p[0, n), n > 0. Inlined: it sits in the
// width measure's inner loop.
//
// Each form is decoded first and judged afterwards, its continuation bytes
// and its code point's range in one test, rather than byte by byte against
// each byte's allowed range: the second byte's limits after E0 (no overlong
// form), ED (no surrogate), F0 and F4 (nothing above U+10FFFF) are exactly
// the code point's limits. The three-byte form, every CJK character, comes
// first after ASCII. (BM_Walk, BM_CountUtf8; the rule is unchanged for
// every sequence of up to four bytes.)
[[gnu::always_inline]] inline Decoded DecodeUtf8(const unsigned char* p, std::size_t n) noexcept {
  constexpr Decoded kBad{kInvalidByte, 1};
  const unsigned char b0 = p[0];
  if (b0 < 0x80) return {b0, 1};
  if ((b0 & 0xF0) == 0xE0) {
    if (n < 3) return kBad;
    const unsigned c1 = p[1] ^ 0x80u, c2 = p[2] ^ 0x80u;  // below 0x40 when continuation bytes
    const char32_t cp = char32_t(b0 & 0x0F) << 12 | c1 << 6 | c2;
    // One branch, not three: each part is rarely false, and three branches
    // cost more than computing all three.
    const bool valid = ((c1 | c2) < 0x40) & (cp >= 0x800) & ((cp & 0xF800) != 0xD800);
    return valid ? Decoded{cp, 3} : kBad;
  }
  if ((b0 & 0xE0) == 0xC0) {
    if (n < 2 || b0 < 0xC2 || (p[1] & 0xC0) != 0x80) return kBad;
    return {char32_t(b0 & 0x1F) << 6 | (p[1] & 0x3F), 2};
  }
  if ((b0 & 0xF8) == 0xF0) {
    if (n < 4) return kBad;
    const unsigned c1 = p[1] ^ 0x80u, c2 = p[2] ^ 0x80u, c3 = p[3] ^ 0x80u;
    const char32_t cp = char32_t(b0 & 0x07) << 18 | c1 << 12 | c2 << 6 | c3;
    const bool valid = ((c1 | c2 | c3) < 0x40) & (cp >= 0x10000) & (cp <= 0x10FFFF);
    return valid ? Decoded{cp, 4} : kBad;
  }
  return kBad;  // a stray continuation byte, or F8 to FF
}

// A printable ASCII byte, space to tilde: one cell in every width mode and
// next to anything. The usual cell is made of nothing else, which is why
// every layer asks.
constexpr bool IsPrintableAscii(char ch) noexcept {
  return static_cast<unsigned char>(ch - 0x20) < 0x5F;
}

// A C0 control or DEL: a byte whose effect on the width depends on what
// surrounds it (a tab, the start of an escape sequence).
constexpr bool IsControlByte(char ch) noexcept {
  const auto b = static_cast<unsigned char>(ch);
  return b < 0x20 || b == 0x7F;
}

// The number of printable ASCII bytes text starts with.
inline std::size_t PrintableAsciiPrefix(std::string_view text) noexcept {
  std::size_t i = 0;
  while (i < text.size() && IsPrintableAscii(text[i])) ++i;
  return i;
}

// The character starting at text[at], at < text.size().
inline Decoded DecodeUtf8(std::string_view text, std::size_t at) noexcept {
  return DecodeUtf8(reinterpret_cast<const unsigned char*>(text.data()) + at, text.size() - at);
}

// The UTF-8 bytes of one code point (up to U+10FFFF; surrogates are encoded
// as they come).
//
//   EncodeUtf8(U'币') == "\xe5\xb8\x81"
inline std::string EncodeUtf8(char32_t cp) {
  std::string s;
  if (cp < 0x80) {
    s += static_cast<char>(cp);
  } else if (cp < 0x800) {
    s += static_cast<char>(0xC0 | (cp >> 6));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    s += static_cast<char>(0xE0 | (cp >> 12));
    s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    s += static_cast<char>(0xF0 | (cp >> 18));
    s += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  }
  return s;
}

// The number of characters of text.
inline std::size_t CountUtf8(std::string_view text) noexcept {
  std::size_t count = 0;
  for (std::size_t i = 0; i < text.size(); i += DecodeUtf8(text, i).size) ++count;
  return count;
}

}  // namespace valquin::width
