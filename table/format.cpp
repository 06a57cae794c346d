#include "table/format.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "table/text_internal.hpp"
#include "width/text_walk.hpp"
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

// The characters of a text one at a time, so that formatting a text of any
// length holds none of them but the few it looks at.
class Characters {
 public:
  explicit Characters(std::string_view text)
      : text_(text), walk_(text, width::ClusterMode::CodePoints) {}

  // The next character into c; false at the end of the text.
  bool Next(Character& c) {
    if (at_ >= text_.size()) return false;
    if (text_[at_] == '\x1b') {
      walk_.Seek(at_);
      width::Piece piece;
      walk_.Next(piece);
      if (text::skippedByWidth(piece.kind)) {
        c = {piece.text, 0, true};
        at_ += piece.text.size();
        return true;
      }
    }
    const width::Decoded d = width::DecodeUtf8(text_, at_);
    c = {text_.substr(at_, d.size), d.cp == width::kInvalidByte ? -1 : static_cast<UChar32>(d.cp)};
    at_ += d.size;
    return true;
  }

 private:
  std::string_view text_;
  width::TextWalk walk_;
  std::size_t at_ = 0;
};

bool isSpace(UChar32 c) { return c >= 0 && u_isUWhiteSpace(c); }
bool isDigit(UChar32 c) { return c >= 0 && u_charType(c) == U_DECIMAL_DIGIT_NUMBER; }

bool validUtf8(std::string_view text) {
  Characters chars(text);
  for (Character c; chars.Next(c);) {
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

bool blank(std::string_view run) {
  Characters chars(run);
  for (Character c; chars.Next(c);) {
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

// The words of SplitCamelCase of a valid text, each given to word as a view
// into the text. A run is a stretch of the text; the runs are found one
// ahead of the one given out, since a run may still give its last letter to
// the next.
template <class Word>
void forEachWord(std::string_view text, Word word) {
  struct Run {
    std::size_t begin = 0, end = 0;
    Character front, back;  // its first and last character
    CharClass kind = CharClass::Other;
  };
  const auto giveOut = [&](const Run& run) {
    const std::string_view bytes = text.substr(run.begin, run.end - run.begin);
    if (!blank(bytes) && bytes != "_") word(bytes);  // blank also drops empty runs
  };
  std::optional<Run> current;
  // Escape sequences go with the run around them, so they never split a
  // word; those before the first character go with the first run.
  std::optional<Character> leading;
  Characters chars(text);
  for (Character c; chars.Next(c);) {
    const std::size_t at = static_cast<std::size_t>(c.bytes.data() - text.data());
    if (c.escape) {
      if (current) {
        current->end = at + c.bytes.size();
        current->back = c;
      } else if (!leading) {
        leading = c;
      }
      continue;
    }
    const CharClass kind = classOf(c.code);
    if (current && kind == current->kind) {
      current->end = at + c.bytes.size();
      current->back = c;
      continue;
    }
    Run next{current ? at : 0, at + c.bytes.size(), current || !leading ? c : *leading, c, kind};
    if (current) {
      // An upper-case run followed by a lower-case one gives its last
      // letter to the lower-case run: "XMLParser" is "XML" then "Parser".
      Run& earlier = *current;
      if (!earlier.front.escape && !earlier.back.escape &&
          u_charType(earlier.front.code) == U_UPPERCASE_LETTER &&
          u_charType(next.front.code) == U_LOWERCASE_LETTER) {
        next.begin = static_cast<std::size_t>(earlier.back.bytes.data() - text.data());
        next.front = earlier.back;
        earlier.end = next.begin;
      }
      giveOut(earlier);
    }
    current = next;
  }
  if (!current && leading) current = Run{0, text.size(), *leading, *leading, CharClass::Other};
  if (current) giveOut(*current);
}

}  // namespace

std::vector<std::string> SplitCamelCase(std::string_view text) {
  if (!validUtf8(text)) return {std::string(text)};
  std::vector<std::string> words;
  forEachWord(text, [&](std::string_view w) { words.emplace_back(w); });
  return words;
}

std::string Title(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  // Left to right over the text as changed so far: an "_" already turned
  // into a space lets a following dot stay. The ends are trimmed as the
  // characters are written: none is written before the first that stays,
  // and what follows the last is cut off at the end.
  std::size_t kept = 0;  // the end of the last character that stays
  UChar32 before = 0;    // the character before, as changed (0 for a sequence)
  bool started = false;
  bool first = true;  // c is the text's first character
  Characters chars(text);
  Character c;
  Character after;
  bool more = chars.Next(c);
  while (more) {
    const bool last = !chars.Next(after);
    if (c.escape) {
      out.append(c.bytes);
      kept = out.size();
      started = true;
      before = 0;
    } else {
      UChar32 code = c.code;
      if (code == '_') {
        code = ' ';
      } else if (code == '.') {
        const bool afterOk = first || isDigit(before) || isSpace(before);
        const UChar32 next = last ? 0 : (after.escape ? 0 : after.code);
        const bool beforeOk = last || isDigit(next) || isSpace(next);
        if (!(afterOk && beforeOk)) code = ' ';
      }
      before = code;
      if (started || !isSpace(code)) {
        started = true;
        if (code < 0) {
          out.append(c.bytes);
        } else {
          appendUpper(out, code);
        }
        if (!isSpace(code)) kept = out.size();
      }
    }
    c = after;
    first = false;
    more = !last;
  }
  out.resize(kept);
  if (out.empty() && !text.empty()) return " ";
  return out;
}

std::string HeaderFormat(std::string_view text) {
  if (!validUtf8(text)) return Title(text);
  std::string spaced;
  spaced.reserve(text.size());
  forEachWord(text, [&](std::string_view w) {
    if (!spaced.empty()) spaced.push_back(' ');
    spaced.append(w);
  });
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
