#pragma once
// Text from outside (a caller's cells, a service's answer) made harmless to
// the terminal it is drawn on: nothing in it can move the cursor, clear or
// retitle the screen, reset the terminal or reorder what is read.
//
//   Neutralize("a\x1b[2Jb\r\n", kKeepStyles)  == "a\uFFFD[2Jb\uFFFD\n"
//   Neutralize("\x1b[31mred\x1b[0m", kKeepStyles) == "\x1b[31mred\x1b[0m"
//   Neutralize("\x1b[31mred\x1b[0m", kKeepNothing) == "\uFFFD[31mred\uFFFD[0m"
//   Neutralize("\u202E95.127", kKeepNothing) == "\uFFFD95.127"
//
// Visible text, tab and line feed stay. Every other control becomes U+FFFD:
// C0 controls, DEL, C1 controls (as a code point or as a byte 0x80-0x9F),
// ESC unless it opens a sequence the policy keeps, and the bidirectional-
// text controls (IsBidiControl); so does each byte that starts no valid
// UTF-8 sequence, which a terminal would draw as nothing or as a guess. A
// sequence broken so shows its printable bytes ("[2J" above), and a control
// inside it becomes U+FFFD too. Pieces are named by the text walk
// (width/text_walk.hpp).

#include <string>
#include <string_view>

namespace valquin::width {

// What Neutralize lets through besides visible text, tab and line feed.
struct NeutralizePolicy {
  // SGR sequences and OSC 8 links (with no control inside) stay: a table
  // carries them line by line and a terminal only colours and links by them.
  bool keepStyles = false;
  // A carriage return directly before a line feed stays: a line of a log,
  // where CR LF ends the line.
  bool keepCrBeforeLf = false;

  // Equal when both fields are.
  friend bool operator==(const NeutralizePolicy&, const NeutralizePolicy&) = default;
};

// The table engine's default: colours and links stay.
inline constexpr NeutralizePolicy kKeepStyles{.keepStyles = true};
// Nothing stays: text that must never colour the terminal (the bank's).
inline constexpr NeutralizePolicy kKeepNothing{};

// True when Neutralize(text, policy) differs from text. Cheap: a word at a
// time over printable ASCII, one decode per other character, and it stops
// at the first thing to neutralise.
bool NeedsNeutralizing(std::string_view text, NeutralizePolicy policy) noexcept;

// text with everything but what policy keeps neutralised as above. The
// result is valid UTF-8, and neutralising it again changes nothing.
std::string Neutralize(std::string_view text, NeutralizePolicy policy);

}  // namespace valquin::width
