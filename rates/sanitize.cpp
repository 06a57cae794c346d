/*
 * Wraps width::Neutralize with styles turned off, and cuts quotes by stepping over whole UTF-8
 * sequences.
 */
#include "rates/sanitize.hpp"

#include "width/neutralize.hpp"
#include "width/utf8.hpp"

namespace valquin::rates {

std::string NeutralizeControls(std::string_view text, bool keepCrBeforeLf) {
  return width::Neutralize(text, {.keepStyles = false, .keepCrBeforeLf = keepCrBeforeLf});
}

std::string CutQuote(std::string_view text, std::size_t limit) {
  if (text.size() <= limit) return std::string(text);
  std::size_t kept = 0;
  // kept moves only past complete steps: with 2046 ASCII bytes and then a three-byte character,
  // the step from 2046 would end at 2049, so the cut stays at 2046.
  for (std::size_t at = 0; at < limit;) {
    // A stray byte stands alone: the decoder steps over it by one.
    const std::size_t step = width::DecodeUtf8(text, at).size;
    if (at + step > limit) break;
    at += step;
    kept = at;
  }
  std::string out(text.substr(0, kept));
  out += "\xE2\x80\xA6 (" + std::to_string(text.size() - kept) + " more bytes)";
  return out;
}

}  // namespace valquin::rates
