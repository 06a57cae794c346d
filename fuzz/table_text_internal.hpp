#pragma once
// Tables drawn from fuzz input: the cells an input gives, and the checks of
// what a Blueprint draws of them.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/utf8_internal.hpp"
#include "table/table.hpp"
#include "width/escape.hpp"
#include "width/width.hpp"

namespace valquin::fuzz {

// The cell with control characters replaced by "?", ESC kept only where a
// whole escape sequence starts, and bytes that are not UTF-8 as U+FFFD (see
// render_check.cpp for why).
inline std::string Tame(std::string_view cell) {
  static const width::EscapePattern kPattern = width::Filter();
  std::string out;
  for (std::size_t i = 0; i < cell.size();) {
    if (const std::size_t match = kPattern.MatchAt(cell, i); match > 0) {
      out.append(cell.substr(i, match));
      i += match;
      continue;
    }
    const CodePoint cp = ReadCodePoint(cell, i);
    if (cp.value == kBadByte) {
      out += "\uFFFD";
    } else if ((cp.value < 0x20 && cp.value != '\t' && cp.value != '\n') || cp.value == 0x7F) {
      out.push_back('?');
    } else {
      out.append(cell.substr(i, cp.size));
    }
    i += cp.size;
  }
  return out;
}

// Bit `bit` of an input byte as a setting.
inline table::State OnOff(std::uint8_t bits, int bit) {
  return (bits >> bit & 1) != 0 ? table::State::On : table::State::Off;
}

// The text split into rows at 0x1E and into cells at 0x1F.
inline std::vector<std::vector<std::string>> SplitCells(std::string_view text) {
  std::vector<std::vector<std::string>> rows(1, std::vector<std::string>(1));
  for (const char c : text) {
    if (c == '\x1e') {
      rows.emplace_back(1);
    } else if (c == '\x1f') {
      rows.back().emplace_back();
    } else {
      rows.back().back().push_back(c);
    }
  }
  return rows;
}

// Every line whole, and all of one width. A style whose rule glyph is empty
// ("nothing") draws its rules as empty lines, which are left out.
inline std::string CheckLinesAligned(std::string_view out, const table::Rendition& rendition,
                                     const width::Flags& flags) {
  if (!out.empty() && !out.ends_with('\n')) return "the table does not end with a line feed";
  const bool emptyRules = width::Width(rendition.Symbols->Row()) == 0;
  std::vector<std::string_view> drawn;
  for (std::string_view rest = out; !rest.empty();) {
    const std::size_t end = rest.find('\n');
    drawn.push_back(rest.substr(0, end));
    rest.remove_prefix(end + 1);
  }
  std::vector<int> widths;
  widths.reserve(drawn.size());
  for (const std::string_view line : drawn) widths.push_back(width::Width(line));
  int first = -1;
  bool aligned = true;
  for (const int w : widths) {
    if (w == 0 && emptyRules) continue;
    if (first < 0) first = w;
    aligned = aligned && w == first;
  }
  if (!aligned) {
    std::string shown = "the lines are not all of one width (style \"" +
                        std::string(rendition.Symbols->Name()) + "\"" +
                        (flags.eastAsian ? ", East Asian" : "") +
                        (flags.narrowBoxDrawing ? ", narrow box" : "") + "):";
    for (std::size_t i = 0; i < drawn.size(); ++i) {
      shown += "\n  " + std::to_string(widths[i]) + "\t" + Readable(drawn[i]);
    }
    return shown;
  }
  return "";
}

// The first line in which two drawings differ, shown from both.
inline std::string FirstDifference(std::string_view a, std::string_view b) {
  for (int line = 1;; ++line) {
    const std::size_t endA = std::min(a.find('\n'), a.size());
    const std::size_t endB = std::min(b.find('\n'), b.size());
    if (a.substr(0, endA) != b.substr(0, endB) || a.empty() || b.empty()) {
      return "line " + std::to_string(line) + ":\n  " + Readable(a.substr(0, endA)) + "\n  " +
             Readable(b.substr(0, endB));
    }
    a.remove_prefix(std::min(endA + 1, a.size()));
    b.remove_prefix(std::min(endB + 1, b.size()));
  }
}

}  // namespace valquin::fuzz
