#include "table/format.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "table/text_internal.hpp"
#include "width/escape.hpp"
#include "width/utf8_internal.hpp"
#include "width/width.hpp"

namespace valquin::table {
namespace {

// One character of a text: its bytes in place and its code point, negative
// for a byte that is not valid UTF-8 (kept as it is, never re-encoded). A
// whole escape sequence counts as one character that takes no part in the
// formatting: a space put inside it or an upper-cased final byte would change
// what the terminal does with it, and could leave an open sequence that
// swallows the padding drawn after the cell.
struct Character {
  std::string_view bytes;
  UChar32 code = 0;
  bool escape = false;
};

std::vector<Character> characters(std::string_view text) {
  std::vector<Character> out;
  out.reserve(text.size());
  text::walkAsWidth(
      text,
      [&out](std::string_view seq) { out.push_back({.bytes = seq, .code = 0, .escape = true}); },
      [&out](std::string_view chars) {
        for (std::size_t i = 0; i < chars.size();) {
          const width::Decoded d = width::DecodeUtf8(chars, i);
          const UChar32 code = d.cp == width::kInvalidByte ? -1 : static_cast<UChar32>(d.cp);
          out.push_back({chars.substr(i, d.size), code});
          i += d.size;
        }
      });
  return out;
}

bool isSpace(UChar32 c) { return c >= 0 && u_isUWhiteSpace(c); }
bool isDigit(UChar32 c) { return c >= 0 && u_charType(c) == U_DECIMAL_DIGIT_NUMBER; }

bool validUtf8(const std::vector<Character>& chars) {
  for (const auto& c : chars) {
    if (c.code < 0) return false;
  }
  return true;
}

enum class CharClass { Lower, Upper, Digit, Other };

CharClass classOf(UChar32 c) {
  switch (u_charType(c)) {
    case U_LOWERCASE_LETTER:
      return CharClass::Lower;
    case U_UPPERCASE_LETTER:
      return CharClass::Upper;
    case U_DECIMAL_DIGIT_NUMBER:
      return CharClass::Digit;
    default:
      return CharClass::Other;
  }
}

std::string joined(const std::vector<Character>& run) {
  std::string out;
  for (const auto& c : run) out.append(c.bytes);
  return out;
}

bool blank(const std::vector<Character>& run) {
  for (const auto& c : run) {
    if (c.escape || !isSpace(c.code)) return false;
  }
  return true;
}

void appendUpper(std::string& out, UChar32 c) {
  const UChar32 upper = u_toupper(c);
  char buffer[U8_MAX_LENGTH];
  std::size_t length = 0;
  U8_APPEND_UNSAFE(buffer, length, upper);  // a valid code point fits in U8_MAX_LENGTH
  out.append(buffer, length);
}

}  // namespace

std::vector<std::string> SplitCamelCase(std::string_view text) {
  const std::vector<Character> chars = characters(text);
  if (!validUtf8(chars)) return {std::string(text)};

  std::vector<std::vector<Character>> runs;
  CharClass previous = CharClass::Other;
  // Escape sequences go with the run around them, so they never split a word;
  // those before the first character go with the first run.
  std::vector<Character> leading;
  for (const auto& c : chars) {
    if (c.escape) {
      (runs.empty() ? leading : runs.back()).push_back(c);
      continue;
    }
    const CharClass current = classOf(c.code);
    if (runs.empty() || current != previous) runs.emplace_back();
    runs.back().push_back(c);
    previous = current;
  }
  if (runs.empty() && !leading.empty()) runs.emplace_back();
  if (!leading.empty()) runs.front().insert(runs.front().begin(), leading.begin(), leading.end());

  // An upper-case run followed by a lower-case one gives its last letter to
  // the lower-case run: "XMLParser" is "XML" then "Parser".
  for (std::size_t i = 0; i + 1 < runs.size(); ++i) {
    auto& earlier = runs[i];
    auto& later = runs[i + 1];
    if (earlier.empty() || later.empty()) continue;
    if (!earlier.front().escape && !earlier.back().escape && !later.front().escape &&
        u_charType(earlier.front().code) == U_UPPERCASE_LETTER &&
        u_charType(later.front().code) == U_LOWERCASE_LETTER) {
      later.insert(later.begin(), earlier.back());
      earlier.pop_back();
    }
  }

  std::vector<std::string> words;
  for (const auto& run : runs) {
    if (blank(run)) continue;  // also drops empty runs
    std::string word = joined(run);
    if (word == "_") continue;
    words.push_back(std::move(word));
  }
  return words;
}

std::string Title(std::string_view text) {
  std::vector<Character> chars = characters(text);
  static constexpr std::string_view kSpace = " ";
  // Left to right over the text as changed so far: an "_" already turned
  // into a space lets a following dot stay.
  for (std::size_t i = 0; i < chars.size(); ++i) {
    if (chars[i].escape) continue;
    if (chars[i].code == '_') {
      chars[i] = {kSpace, ' '};
    } else if (chars[i].code == '.') {
      const bool afterOk = i == 0 || isDigit(chars[i - 1].code) || isSpace(chars[i - 1].code);
      const bool beforeOk =
          i + 1 == chars.size() || isDigit(chars[i + 1].code) || isSpace(chars[i + 1].code);
      if (!(afterOk && beforeOk)) chars[i] = {kSpace, ' '};
    }
  }

  std::size_t first = 0;
  std::size_t last = chars.size();
  while (first < last && !chars[first].escape && isSpace(chars[first].code)) ++first;
  while (last > first && !chars[last - 1].escape && isSpace(chars[last - 1].code)) --last;
  if (first == last) return text.empty() ? std::string() : std::string(" ");

  std::string out;
  out.reserve(text.size());
  for (std::size_t i = first; i < last; ++i) {
    if (chars[i].escape || chars[i].code < 0) {
      out.append(chars[i].bytes);
    } else {
      appendUpper(out, chars[i].code);
    }
  }
  return out;
}

std::string HeaderFormat(std::string_view text) {
  std::string spaced;
  for (const auto& word : SplitCamelCase(text)) {
    if (!spaced.empty()) spaced.push_back(' ');
    spaced.append(word);
  }
  return Title(spaced);
}

int BreakPoint(std::string_view text, int width) {
  if (width < 1 || text.empty()) return 0;
  int sum = 0;
  int count = 0;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t start = i;
    i += width::DecodeUtf8(text, i).size;
    const int charWidth = width::Width(text.substr(start, i - start));
    // A character too wide for the whole room is taken alone anyway, so
    // that the caller always moves on.
    if (sum + charWidth > width) return sum > 0 ? count : 1;
    sum += charWidth;
    ++count;
  }
  return count;
}

}  // namespace valquin::table
