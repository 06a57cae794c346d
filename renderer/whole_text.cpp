#include <algorithm>
#include <iterator>
#include <string>
#include <string_view>

#include "renderer/whole_text_internal.hpp"
#include "width/escape.hpp"
#include "width/utf8_internal.hpp"

namespace valquin::renderer {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// A character no renderer writes: a control a terminal would act on (tab and
// line breaks excepted, the renderers write those in their own way), or a
// noncharacter, which HTML parsers refuse.
bool dropped(char32_t cp) {
  if (cp < 0x20) return cp != '\t' && cp != '\n' && cp != '\r';
  if (cp >= 0x7F && cp <= 0x9F) return true;
  return (cp >= 0xFDD0 && cp <= 0xFDEF) || (cp & 0xFFFE) == 0xFFFE;
}

// The Unicode White_Space property.
bool whiteSpace(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

}  // namespace

int lineColumns(const table::Formatting& fm) {
  const auto& cells = fm.Row.Current;
  const auto& widths = fm.NormalizedWidths;
  const int fromCells = cells.Empty() ? 0 : std::prev(cells.end())->first + 1;
  const int fromWidths = widths.Empty() ? 0 : std::prev(widths.end())->first + 1;
  return std::max({fromCells, fromWidths, 0});
}

std::string_view cleanText(std::string_view text, std::string& scratch) {
  std::size_t i = width::PrintableAsciiPrefix(text);
  if (i == text.size()) return text;
  // Most texts keep every character: they are read once and given back.
  while (i < text.size()) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b >= 0x80) {
      const width::Decoded d = width::DecodeUtf8(text, i);
      if (d.cp == width::kInvalidByte || dropped(d.cp)) break;
      i += d.size;
    } else if (width::IsPrintableAscii(text[i]) || b == '\t' || b == '\n' || b == '\r') {
      ++i;
    } else {
      break;  // an escape sequence or a control
    }
  }
  if (i == text.size()) return text;
  static const width::EscapePattern kPattern = width::Filter();
  scratch.assign(text.substr(0, i));
  while (i < text.size()) {
    if (const std::size_t match = kPattern.MatchAt(text, i); match > 0) {
      i += match;
      continue;
    }
    const width::Decoded d = width::DecodeUtf8(text, i);
    if (d.cp == width::kInvalidByte) {
      scratch += kReplacement;
    } else if (!dropped(d.cp)) {
      scratch.append(text.substr(i, d.size));
    }
    i += d.size;
  }
  return scratch;
}

std::size_t unclean(std::string_view text, std::size_t i, bool& replaced) {
  static const width::EscapePattern kPattern = width::Filter();
  replaced = false;
  if (text[i] == '\x1b') {
    if (const std::size_t match = kPattern.MatchAt(text, i); match > 0) return match;
  }
  const width::Decoded d = width::DecodeUtf8(text, i);
  if (d.cp == width::kInvalidByte) {
    replaced = true;
    return 1;
  }
  return dropped(d.cp) ? d.size : 0;
}

std::string_view trimSpace(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    const width::Decoded d = width::DecodeUtf8(text, begin);
    if (d.cp == width::kInvalidByte || !whiteSpace(d.cp)) break;
    begin += d.size;
  }
  std::size_t end = text.size();
  while (end > begin) {
    // Back over continuation bytes to the start of the last character.
    std::size_t start = end - 1;
    while (start > begin && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80 &&
           end - start < 4)
      --start;
    const width::Decoded d = width::DecodeUtf8(text, start);
    if (d.cp == width::kInvalidByte || start + d.size != end || !whiteSpace(d.cp)) break;
    end = start;
  }
  return text.substr(begin, end - begin);
}

}  // namespace valquin::renderer
