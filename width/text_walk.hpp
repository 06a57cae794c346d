#pragma once
// A text cut into the pieces a terminal acts on, each named: escape
// sequences by kind, control characters, bidirectional-text controls,
// invalid bytes, and the visible rest as grapheme clusters or code points as
// the cluster mode says. Every step that walks text for what it shows or
// does walks it here, so that a text means one thing everywhere.
//
//   for (const width::Piece& p : width::TextWalk("a\x1b[31m美\r")) ...
//   // {Ascii "a"}, {Sgr "\x1b[31m"}, {Cluster "美"}, {C0 "\r"}
//
// The pieces cover the text exactly, in order. Escape sequences are
// recognised as width/escape.hpp does: an opening whose sequence is not
// complete (ESC "[" without its final byte, an OSC without its terminator) is
// an EscapeChar piece of two bytes, and what follows it is walked afresh.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "width/cluster.hpp"

namespace valquin::width {

// What a piece of text is to a terminal.
enum class PieceKind : std::uint8_t {
  Ascii,           // a run of printable ASCII: each byte one cell and a cluster of its own
  Cluster,         // one grapheme cluster, or one code point in the CodePoints mode
  Sgr,             // a select-graphic-rendition sequence (IsSgr)
  LinkOpen,        // an OSC 8 sequence with a URI
  LinkClose,       // an OSC 8 sequence without one
  Csi,             // any other control sequence: ESC "[" ... final byte
  Osc,             // any other operating-system command, an OSC 8 with a control inside too
  StringSequence,  // DCS, SOS, PM or APC up to its terminator (StringSequenceAt)
  EscapeChar,      // ESC and one byte 0x20-0x7E that opens nothing complete above
  C0,              // one byte below 0x20: tab, line feed, carriage return, a lone ESC, ...
  Del,             // 0x7F
  C1,              // U+0080-U+009F as its code point, or a byte 0x80-0x9F alone
  Bidi,            // U+061C, U+200E, U+200F, U+202A-U+202E, U+2066-U+2069
  InvalidByte,     // any other byte that starts no valid UTF-8 sequence
};

// One piece of a text: its kind and its bytes.
struct Piece {
  // What the bytes are.
  PieceKind kind = PieceKind::Ascii;
  // The bytes, a view into the walked text.
  std::string_view text;

  // Equal when kind and bytes are.
  friend bool operator==(const Piece&, const Piece&) = default;
};

// A bidirectional-text control: a code point that reorders what follows it
// on a terminal that shapes bidi text.
constexpr bool IsBidiControl(char32_t cp) noexcept {
  return cp == 0x061C || cp == 0x200E || cp == 0x200F || (cp >= 0x202A && cp <= 0x202E) ||
         (cp >= 0x2066 && cp <= 0x2069);
}

// The end of the run of printable ASCII that starts at text[pos] (pos
// itself when none does): the walk's fast path, a word at a time.
std::size_t PrintableAsciiEnd(std::string_view text, std::size_t pos) noexcept;

// The escape piece that starts at text[pos] (text[pos] is ESC): a sequence
// by kind, an EscapeChar, or a C0 piece of the ESC alone. For callers that
// find the ESC themselves and need nothing in between.
Piece EscapeAt(std::string_view text, std::size_t pos) noexcept;

// The pieces of one text, from its start. The walk holds a view: the text
// must outlive it.
class TextWalk {
 public:
  // Cluster pieces by the mode in force on this thread (CurrentClusterMode).
  explicit TextWalk(std::string_view text);
  // Cluster pieces by mode: single code points in CodePoints, clusters by
  // the Graphemes rules otherwise (Terminal counts what Graphemes cuts).
  TextWalk(std::string_view text, ClusterMode mode) noexcept;

  // The next piece into piece; false at the end of the text.
  bool Next(Piece& piece) noexcept;
  // The offset of the next piece in the text.
  std::size_t Position() const noexcept { return pos_; }
  // Goes on from text[pos] (pos <= the text's size), as a caller that
  // skipped what it knows to be plain does; what the walk learnt of the
  // text stays true.
  void Seek(std::size_t pos) noexcept { pos_ = pos; }

  // The pieces as a range, for range-for.
  class Iterator {
   public:
    // What the iterator yields.
    using value_type = Piece;

    // The end.
    Iterator() = default;
    // The first piece of walk's text on from its position.
    explicit Iterator(TextWalk* walk) noexcept : walk_(walk) { ++*this; }
    // The piece.
    const Piece& operator*() const noexcept { return piece_; }
    // The piece's fields.
    const Piece* operator->() const noexcept { return &piece_; }
    // The next piece; the end after the last.
    Iterator& operator++() noexcept {
      if (walk_ != nullptr && !walk_->Next(piece_)) walk_ = nullptr;
      return *this;
    }
    // The next piece, as ++it.
    void operator++(int) noexcept { ++*this; }
    // Equal when both are the end, or walk the same text.
    friend bool operator==(const Iterator& a, const Iterator& b) noexcept {
      return a.walk_ == b.walk_;
    }

   private:
    TextWalk* walk_ = nullptr;
    Piece piece_;
  };
  // The first piece.
  Iterator begin() noexcept { return Iterator(this); }
  // Past the last piece.
  Iterator end() noexcept { return Iterator(); }

 private:
  void nonAscii(Piece& piece) noexcept;

  std::string_view text_;
  std::size_t pos_ = 0;
  bool clusters_ = false;
  // An OSC (or string sequence) that opens before here cannot be
  // terminated: past an opening whose terminator is missing, every later
  // opening up to the same line feed lacks one too, so a text of many
  // unterminated openings is walked once, not once per opening.
  std::size_t noOscBefore_ = 0;
  std::size_t noStringBefore_ = 0;
};

}  // namespace valquin::width
