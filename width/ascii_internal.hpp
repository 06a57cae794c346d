#pragma once
// The ASCII scan every measure starts with: how far a text's leading ASCII
// goes and what it counts, a word of eight bytes at a time. Most cell texts
// are ASCII and end here, without the flags or the cache.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "width/utf8_internal.hpp"
#include "width/width.hpp"

namespace valquin::width {

// The ASCII bytes a text starts with, up to its first other byte or ESC:
// where they end and how many cells they take.
struct AsciiRun {
  std::size_t end = 0;
  int width = 0;
};

// Eight bytes from p on, the first lowest.
inline std::uint64_t loadWord(const unsigned char* p) noexcept {
  std::uint64_t w;
  std::memcpy(&w, p, 8);
  return w;
}
// The n bytes of a text shorter than eight, zeros after them: two
// overlapping reads rather than a byte loop.
inline std::uint64_t loadShort(const unsigned char* p, std::size_t n) noexcept {
  auto part = [p](std::size_t at, std::size_t size) {
    std::uint32_t v = 0;
    std::memcpy(&v, p + at, size);
    return std::uint64_t{v} << (8 * at);
  };
  if (n >= 4) return part(0, 4) | part(n - 4, 4);
  if (n >= 2) return part(0, 2) | part(n - 2, 2);
  return n == 1 ? p[0] : 0;
}

// The high bit of every byte of w that is not printable ASCII: a byte below
// 0x20 borrows into its high bit, one of 0x7F or above carries into it or
// has it set. Borrows and carries spill only from such a byte upwards, so
// the lowest marked byte is exact, and its place is the length of the
// printable bytes the word starts with.
inline std::uint64_t stops(std::uint64_t w) noexcept {
  constexpr std::uint64_t kOnes = 0x0101010101010101ull, kHighs = 0x8080808080808080ull;
  return (((w - 0x20 * kOnes) & ~w) | ((w + kOnes) | w)) & kHighs;
}

inline AsciiRun asciiRun(std::string_view text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  // Where the printable bytes end, found a word at a time and counted
  // rather than walked: a byte loop's exit is mispredicted on nearly every
  // text of a mixed stream. The last word of a text is its last eight
  // bytes, shifted so that the ones not yet read come first.
  std::size_t i = 0;
  std::uint64_t s = 0;
  for (; i + 8 <= n; i += 8) {
    s = stops(loadWord(p + i));
    if (s != 0) break;
  }
  if (s == 0 && i < n) {
    s = stops(n >= 8 ? loadWord(p + n - 8) >> (8 * (8 - (n - i))) : loadShort(p, n));
  }
  if (s != 0) i += static_cast<std::size_t>(std::countr_zero(s) >> 3);
  if (i == n || p[i] >= 0x80) return {i, static_cast<int>(i)};
  // A control byte: the run goes on to the first other byte or ESC, its
  // tabs counted.
  int width = static_cast<int>(i), tabs = 0;
  for (; i < n; ++i) {
    const unsigned char b = p[i];
    if (b >= 0x80 || b == 0x1B) break;
    width += IsPrintableAscii(static_cast<char>(b));
    tabs += b == '\t';
  }
  return {i, tabs == 0 ? width : width + tabs * TabWidth()};
}

}  // namespace valquin::width
