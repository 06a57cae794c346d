#pragma once
// Text styles: SGR attributes and colours for a table's texts and glyphs.
//
//   using namespace valquin::table;
//   Tint warn = Bold() | Foreground(Color::Red);
//   Tint note = Foreground(Color::Palette(244)) | Background(Color::Rgb(0, 0, 64));
//   warn.Apply("late") == "\x1b[1;31mlate\x1b[0m"
//
// A Tint holds raw SGR codes (FG for the foreground and the attributes, BG
// for the background); the named helpers fill them. Tints combine with |,
// the right one's codes after the left one's, so that a later colour wins as
// it does on a terminal. A style takes no room: widths never count it.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace valquin::table {

// A colour: one of the 16 named ones, an index of the 256-colour palette, or
// a 24-bit colour.
class Color {
 public:
  // The 16 named colours, in the terminal's own order.
  enum Name : std::uint8_t {
    Black,
    Red,
    Green,
    Yellow,
    Blue,
    Magenta,
    Cyan,
    White,
    BrightBlack,
    BrightRed,
    BrightGreen,
    BrightYellow,
    BrightBlue,
    BrightMagenta,
    BrightCyan,
    BrightWhite,
  };

  // A named colour.
  constexpr Color(Name name) noexcept  // NOLINT: Color::Red reads as a colour
      : kind_(Kind::Named), a_(name) {}
  // Colour number index of the 256-colour palette.
  static constexpr Color Palette(std::uint8_t index) noexcept {
    return Color(Kind::Palette, index, 0, 0);
  }
  // A 24-bit colour.
  static constexpr Color Rgb(std::uint8_t red, std::uint8_t green, std::uint8_t blue) noexcept {
    return Color(Kind::Rgb, red, green, blue);
  }

  // The SGR codes that set this colour as the foreground (background
  // false) or the background (true): {31}, {38, 5, 208}, {48, 2, 0, 0, 64}.
  std::vector<int> Codes(bool background) const;

 private:
  enum class Kind : std::uint8_t { Named, Palette, Rgb };
  constexpr Color(Kind kind, std::uint8_t a, std::uint8_t b, std::uint8_t c) noexcept
      : kind_(kind), a_(a), b_(b), c_(c) {}

  Kind kind_;
  std::uint8_t a_ = 0, b_ = 0, c_ = 0;
};

// A style for texts and glyphs, as lists of SGR codes.
struct Tint {
  std::vector<int> FG;  // foreground colour and attributes (e.g. 31 red, 1 bold)
  std::vector<int> BG;  // background colour (e.g. 47 white)

  // Whether no code is set, so that Apply changes nothing.
  bool Empty() const noexcept { return FG.empty() && BG.empty(); }
  // The sequence that puts the style in force ("\x1b[1;31m"), or "" for an
  // empty Tint. Codes outside 0 to 255 are no SGR parameter and are left out.
  std::string Sequence() const;
  // text drawn in this style: the text unchanged when the Tint is empty or
  // the text is; else with the style put in force before it and reset at
  // its end. The style is the text's ground: what the text's own SGR
  // sequences switch on is laid over it (a colour of the text's wins), and
  // what they switch off (a reset, 22, 39, …) falls back to it.
  std::string Apply(std::string_view text) const;

  // Equal when both lists are.
  friend bool operator==(const Tint&, const Tint&) = default;
};

// The codes of both, right after left.
Tint operator|(Tint left, const Tint& right);
// Adds right's codes after left's.
Tint& operator|=(Tint& left, const Tint& right);

// Bold (SGR 1).
Tint Bold();
// Dim, or faint (SGR 2).
Tint Dim();
// Italic (SGR 3).
Tint Italic();
// Underlined (SGR 4).
Tint Underline();
// Foreground and background swapped (SGR 7).
Tint Reverse();
// Crossed out (SGR 9).
Tint Strike();
// The text in colour c.
Tint Foreground(Color c);
// The background in colour c.
Tint Background(Color c);

// text drawn with the SGR sequence `sequence` (a Tint's Sequence()) in
// force, as Tint::Apply draws it, appended to out; text alone when sequence
// is empty.
void AppendStyled(std::string& out, std::string_view sequence, std::string_view text);

}  // namespace valquin::table
