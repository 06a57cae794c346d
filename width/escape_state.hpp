#pragma once
// The SGR attributes and the OSC 8 link that a text leaves in force, so that a
// text cut into lines can have each line drawn on its own: each line re-opens
// what was in force where it starts and closes what is in force where it ends.
//
//   std::vector<std::string> lines = {"\x1b[31mred and", "more\x1b[0m"};
//   SelfContainedLines(lines);
//   // {"\x1b[31mred and\x1b[0m", "\x1b[31mmore\x1b[0m"}
//
// Attributes are followed as a terminal applies them (a reset clears all, 22
// ends bold and dim, 39 the foreground colour, …), so a line re-opens one
// canonical sequence however many led to its state. Parameters this model does
// not know are kept in order and re-sent as they came, a bounded number of
// them. Sequences are the text walk's (width/text_walk.hpp): an OSC 8 with a
// control inside is no link.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace valquin::width {

// What a text leaves in force on a terminal: SGR attributes and an OSC 8 link.
class EscapeState {
 public:
  // Follows every SGR and OSC 8 sequence of text, in order.
  void Feed(std::string_view text);
  // Nothing is in force: no attribute, no colour, no link.
  bool Default() const noexcept;
  // The sequences that put this state in force on a terminal in the default
  // state; "" when Default().
  std::string Open() const;
  // The SGR sequence of Open() alone, without the link; "" when no
  // attribute is in force.
  std::string OpenAttributes() const;
  // The sequences that take a terminal in this state back to the default:
  // an SGR reset and an OSC 8 close, each only where needed.
  std::string Close() const;

  // Equal when the same attributes and link are in force.
  friend bool operator==(const EscapeState&, const EscapeState&) = default;

 private:
  void applySgr(std::string_view params);
  void reset() noexcept;
  bool sgrDefault() const noexcept;

  std::uint32_t flags_ = 0;  // bold, dim, italic, ... by bit
  std::string underline_;    // its SGR parameter ("4", "4:3", "21"), "" none
  std::string foreground_, background_, underlineColour_;  // their SGR parameters, "" default
  std::vector<std::string> others_;                        // parameters not modelled, in order
  std::string link_;  // the OSC 8 sequence of the open link, "" none
};

// True when sequence (one escape sequence, whole) is an SGR sequence: CSI,
// parameters of digits, ";" and ":" only, final "m". Not a cursor move, nor a
// private sequence that happens to end in "m".
bool IsSgr(std::string_view sequence) noexcept;

// True when text is nothing but SGR and OSC 8 sequences (or nothing at all):
// a line of them, closed, shows nothing and changes nothing.
bool StateOnly(std::string_view text);

// One line of a text, drawn on its own: it re-opens state (what is in force
// where the line starts) and closes what is in force where it ends, which
// state then holds. mark, something a cut puts after the line ("↩", "…"), is
// not of the text and follows the close. An empty line draws nothing, so it
// opens and closes nothing.
//
//   EscapeState s;
//   SelfContainedLine("\x1b[31mred and", s, "↩") == "\x1b[31mred and\x1b[0m↩"
//   SelfContainedLine("more", s) == "\x1b[31mmore\x1b[0m"
std::string SelfContainedLine(std::string_view line, EscapeState& state,
                              std::string_view mark = {});

// Makes each line of one cell's text (in order) self-contained: a line starts
// with the state in force where it starts and ends closing the state in force
// where it ends. Lines without escape sequences, and lines that already open
// and close their own, are left as they are.
void SelfContainedLines(std::vector<std::string>& lines);

}  // namespace valquin::width
