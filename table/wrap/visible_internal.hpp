#pragma once
// A text as the width measure sees it: with the escape sequences that Width
// removes taken out. A cut made in the visible text, as the same text without
// the sequences would be cut, maps back to a cut of the text that splits no
// sequence, so that the sequences take no room and the pieces measure what
// the whole measures (Width joins the bytes on either side of a removed
// sequence into one character when they form one).
//
//   VisibleText v("ab\x1b[31mcd");
//   v.visible() == "abcd";  v.cut(2) == 2;  v.cut(3) == 8

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "width/escape_state.hpp"
#include "width/text_walk.hpp"

namespace valquin::table {

class VisibleText {
 public:
  // text must outlive this object.
  explicit VisibleText(std::string_view text);

  // The bytes of the text that are not in an escape sequence, in order.
  std::string_view visible() const noexcept { return visible_; }

  // Where to cut the text for place p of the visible text (0 < p, and p not
  // smaller than at the call before). Sequences that stand at p go with the
  // piece before the cut or after it, whichever leaves the state that costs
  // the fewest bytes to close and re-open (with the piece before when equal):
  // a reset stays on the line it ends, a colour moves to the line it colours.
  // At the end of the visible text, all of them stay before the cut.
  std::size_t cut(std::size_t p);

 private:
  struct Sequence {
    std::size_t at;     // its place in the visible text
    std::size_t start;  // and in the text
    std::size_t size;
  };
  std::string_view text_;
  std::string visible_;
  std::vector<Sequence> sequences_;
  std::size_t passed_ = 0;    // sequences before the last cut's place ...
  std::size_t skipped_ = 0;   // ... their bytes
  width::EscapeState state_;  // what they leave in force
};

// An escape sequence that Width skips (a control sequence or an
// operating-system command), so that it takes no room.
constexpr bool skippedByWidth(width::PieceKind kind) noexcept {
  using enum width::PieceKind;
  return kind == Sgr || kind == Csi || kind == Osc || kind == LinkOpen || kind == LinkClose;
}

// The escape sequences that Width skips, found where a walk over one text
// meets an ESC, at places that only grow: past an operating-system command
// that finds no terminator before its line feed, no later one on that line
// finds one, so a text of many unterminated openings is read once, not once
// per opening.
//
//   SkippedSequences seq(text);
//   if (text[i] == '\x1b') i += seq.At(i);  // 0: no sequence starts there
class SkippedSequences {
 public:
  explicit SkippedSequences(std::string_view text) noexcept
      : text_(text), walk_(text, width::ClusterMode::CodePoints) {}
  // The length of the sequence Width skips at text[pos] (an ESC), else 0.
  std::size_t At(std::size_t pos) noexcept {
    walk_.Seek(pos);
    width::Piece piece;
    if (!walk_.Next(piece)) return 0;
    return skippedByWidth(piece.kind) ? piece.text.size() : 0;
  }
  // The text whose sequences these are.
  std::string_view text() const noexcept { return text_; }

 private:
  std::string_view text_;
  width::TextWalk walk_;
};

// The pieces of width::Graphemes, one at a time and in one pass: grapheme
// clusters, each escape sequence that Width skips, each byte that starts no
// valid UTF-8 sequence. Made on the text walk, so that a text of many
// unterminated openings is still read once.
//
//   GraphemeWalk walk("a\x1b[1m美");
//   for (GraphemeWalk::Step s; walk.Next(s);) ...  // "a", "\x1b[1m" (skipped), "美"
class GraphemeWalk {
 public:
  // One piece.
  struct Step {
    std::string_view text;  // its bytes
    bool skipped = false;   // an escape sequence that takes no room
  };
  // text must outlive the walk.
  explicit GraphemeWalk(std::string_view text) noexcept;
  // The next piece into step; false at the end of the text.
  bool Next(Step& step) noexcept;

 private:
  std::string_view text_;
  width::TextWalk walk_;
  width::Piece run_;  // the rest of a run of printable ASCII, a cluster a byte
  std::size_t runAt_ = 0;
};

// NextWord (table/wrap/wrap.hpp) with the sequences found so far in text,
// for a caller that walks all its words.
std::string_view nextWord(std::string_view text, std::size_t& at, SkippedSequences& escapes);

// text with every run of escape sequences that stands alone in white space
// (white space or an end on both sides) joined to the word after it, or to
// the word before it when no word follows: the wrap then finds the words of
// the text without the sequences, each with its own sequences, and a
// sequence never stands as a word of its own that widens a line. A text
// without words is given back as it is.
//
//   escapesOnWords("a \x1b[31m b") == "a  \x1b[31mb"
std::string escapesOnWords(std::string_view text);

// Where the first space of text stands outside its escape sequences (a
// window title or a link may hold one), npos when none does.
//
//   spaceOutsideEscapes("\x1b]0;a b\a c") == 8
std::size_t spaceOutsideEscapes(std::string_view text);
// The same in rest, a part of escapes' text that runs to its end, with the
// sequences found so far: a caller that takes a text's words one after the
// other reads the text once, however many openings lack their terminator.
std::size_t spaceOutsideEscapes(std::string_view rest, SkippedSequences& escapes);

}  // namespace valquin::table
