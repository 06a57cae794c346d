#pragma once
// Code point stepping shared by the wrapping and header-formatting code, so
// that both count characters the way the width measure does: a byte that does
// not start a valid UTF-8 sequence is one character on its own.

#include <unicode/utf8.h>

#include <cstddef>
#include <string_view>

namespace valquin::table::internal {

// The code point starting at text[i] (negative for an invalid byte); i moves
// past it.
inline UChar32 nextCodePoint(std::string_view text, std::size_t& i) {
  const std::size_t start = i;
  UChar32 c = 0;
  U8_NEXT(text.data(), i, text.size(), c);
  if (c < 0) i = start + 1;
  return c;
}

}  // namespace valquin::table::internal
