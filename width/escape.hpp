#pragma once
// The escape pattern: terminal control sequences that take no room on screen.
//
//   Filter().ReplaceAll("\x1b[31mred\x1b[0m") == "red"
//   Filter().ReplaceAll("\x1b]8;;https://x\x1b\\link") == "link"
//
// It recognises, leftmost first and without overlap:
//   - a control sequence: ESC "[", parameter bytes 0x30-0x3F, intermediate
//     bytes 0x20-0x2F, one final byte 0x40-0x7E;
//   - an operating-system command: ESC "]", then the shortest run of anything
//     but a line feed up to ESC "\" or BEL.
// An unterminated command, or one broken by a line feed, is no match: its
// characters stay visible. Matching is a hand-written scan of the same
// language as Source(), which is the pattern as a regular expression.
//
// Width skips only those two. A terminal acts on more: the text walk
// (width/text_walk.hpp) names every kind, with the string sequences of
// StringSequenceAt below, and nothing else recognises escape sequences.

#include <cstddef>
#include <string>
#include <string_view>

namespace valquin::width {

// A matcher of the sequences above. It holds no state: any copy serves any thread.
class EscapePattern {
 public:
  // The pattern as a regular expression (leftmost-first, ".*?" non-greedy,
  // "." not matching a line feed).
  static std::string_view Source() noexcept;

  // Length of the match starting at text[pos], 0 when none starts there.
  std::size_t MatchAt(std::string_view text, std::size_t pos) const noexcept;
  // text with every match removed.
  std::string ReplaceAll(std::string_view text) const;
};

// A newly compiled escape pattern.
EscapePattern Filter();

// Length of the string sequence starting at text[pos], 0 when none starts
// there: ESC and "P" (device control string), "X" (start of string), "^"
// (privacy message) or "_" (application program command), then the shortest
// run of anything but a line feed up to the string terminator ESC "\".
// Width does not skip these: they are the walk's to name.
//
//   StringSequenceAt("\x1bPq#0\x1b\\x", 0) == 7
std::size_t StringSequenceAt(std::string_view text, std::size_t pos) noexcept;

}  // namespace valquin::width
