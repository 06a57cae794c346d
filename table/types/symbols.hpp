#pragma once
// Glyph sets: which characters draw a table's rules, separators and corners.
//
//   auto ascii = NewSymbols(kSymbolsAscii);   // 1, "ascii": "-", "|", "+"
//   auto light = NewSymbols(kSymbolsLight);   // 2, "light": "─", "│", "┌┬┐ ├┼┤ └┴┘"
//   ascii->Name() == "ascii"
//
// Styles run from 1 to 44 (2 and 14 are both "light"); any other number gives
// "nothing", in which every glyph is empty. A glyph may be several characters
// and several cells wide; renderers measure each one.

#include <array>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace valquin::table {

// The name of a style; String() gives the text itself.
class StyleName {
 public:
  StyleName() = default;
  // The name given.
  StyleName(std::string name) : name_(std::move(name)) {}  // NOLINT: a name is a text
  // The name as text.
  const std::string& String() const noexcept { return name_; }
  // Equal when the texts are.
  friend bool operator==(const StyleName&, const StyleName&) = default;

 private:
  std::string name_;
};

// A glyph set: the texts that draw a table's rules, column separators and corners.
class Symbols {
 public:
  virtual ~Symbols() = default;
  // The bottom border's left corner.
  virtual std::string_view BottomLeft() const = 0;
  // Where a column separator meets the bottom border.
  virtual std::string_view BottomMid() const = 0;
  // The bottom border's right corner.
  virtual std::string_view BottomRight() const = 0;
  // Where a column separator crosses a rule between rows.
  virtual std::string_view Center() const = 0;
  // The column separator, and the left and right borders.
  virtual std::string_view Column() const = 0;
  // The left end of the rule under the header.
  virtual std::string_view HeaderLeft() const = 0;
  // Where a column separator crosses the rule under the header.
  virtual std::string_view HeaderMid() const = 0;
  // The right end of the rule under the header.
  virtual std::string_view HeaderRight() const = 0;
  // The left end of a rule between rows.
  virtual std::string_view MidLeft() const = 0;
  // The right end of a rule between rows.
  virtual std::string_view MidRight() const = 0;
  // The style's name, such as "ascii".
  virtual std::string_view Name() const = 0;
  // The horizontal rule.
  virtual std::string_view Row() const = 0;
  // The top border's left corner.
  virtual std::string_view TopLeft() const = 0;
  // Where a column separator meets the top border.
  virtual std::string_view TopMid() const = 0;
  // The top border's right corner.
  virtual std::string_view TopRight() const = 0;
};

// Glyph sets are immutable and shared.
using SymbolsPtr = std::shared_ptr<const Symbols>;

// Glyph sets by name, for NewSymbols: NewSymbols(kSymbolsRounded). Each set
// keeps its number; 14, a second "light", has no name of its own. The
// "markdown" set draws a pipe table with rules above and below it, which
// Markdown does not read: renderer::NewMarkdown writes one that it does.
inline constexpr int kSymbolsNothing = 0;       // "nothing", as for any number without a set
inline constexpr int kSymbolsAscii = 1;         // "ascii"
inline constexpr int kSymbolsLight = 2;         // "light"
inline constexpr int kSymbolsHeavy = 3;         // "heavy"
inline constexpr int kSymbolsDouble = 4;        // "double"
inline constexpr int kSymbolsDoubleLong = 5;    // "doublelong"
inline constexpr int kSymbolsLightHeavy = 6;    // "lightheavy"
inline constexpr int kSymbolsHeavyLight = 7;    // "heavylight"
inline constexpr int kSymbolsLightDouble = 8;   // "lightdouble"
inline constexpr int kSymbolsDoubleLight = 9;   // "doublelight"
inline constexpr int kSymbolsRounded = 10;      // "rounded"
inline constexpr int kSymbolsMarkdown = 11;     // "markdown"
inline constexpr int kSymbolsGraphical = 12;    // "graphical"
inline constexpr int kSymbolsMerger = 13;       // "merger"
inline constexpr int kSymbolsDotted = 15;       // "dotted"
inline constexpr int kSymbolsArrow = 16;        // "arrow"
inline constexpr int kSymbolsStarry = 17;       // "starry"
inline constexpr int kSymbolsHearts = 18;       // "hearts"
inline constexpr int kSymbolsCircuit = 19;      // "circuit"
inline constexpr int kSymbolsNature = 20;       // "nature"
inline constexpr int kSymbolsArtistic = 21;     // "artistic"
inline constexpr int kSymbols8Bit = 22;         // "8bit"
inline constexpr int kSymbolsChaos = 23;        // "chaos"
inline constexpr int kSymbolsDots = 24;         // "dots"
inline constexpr int kSymbolsBlocks = 25;       // "blocks"
inline constexpr int kSymbolsZen = 26;          // "zen"
inline constexpr int kSymbolsVintage = 27;      // "vintage"
inline constexpr int kSymbolsSketch = 28;       // "sketch"
inline constexpr int kSymbolsArrowDouble = 29;  // "arrowdouble"
inline constexpr int kSymbolsCelestial = 30;    // "celestial"
inline constexpr int kSymbolsCyber = 31;        // "cyber"
inline constexpr int kSymbolsRunic = 32;        // "runic"
inline constexpr int kSymbolsIndustrial = 33;   // "industrial"
inline constexpr int kSymbolsInk = 34;          // "ink"
inline constexpr int kSymbolsArcade = 35;       // "arcade"
inline constexpr int kSymbolsBlossom = 36;      // "blossom"
inline constexpr int kSymbolsFrosted = 37;      // "frosted"
inline constexpr int kSymbolsMosaic = 38;       // "mosaic"
inline constexpr int kSymbolsUfo = 39;          // "ufo"
inline constexpr int kSymbolsSteampunk = 40;    // "steampunk"
inline constexpr int kSymbolsGalaxy = 41;       // "galaxy"
inline constexpr int kSymbolsJazz = 42;         // "jazz"
inline constexpr int kSymbolsPuzzle = 43;       // "puzzle"
inline constexpr int kSymbolsHypno = 44;        // "hypno"

// The glyph-set record; immutable once made, freely shared.
class Glyphs final : public Symbols {
 public:
  // corners: row by row, top (left, middle, right), middle, bottom.
  Glyphs(StyleName name, std::string row, std::string column, std::string center,
         std::array<std::array<std::string, 3>, 3> corners, std::string headerLeft,
         std::string headerMid, std::string headerRight)
      : name_(std::move(name)),
        row_(std::move(row)),
        column_(std::move(column)),
        center_(std::move(center)),
        corners_(std::move(corners)),
        headerLeft_(std::move(headerLeft)),
        headerMid_(std::move(headerMid)),
        headerRight_(std::move(headerRight)) {}

  std::string_view BottomLeft() const override { return corners_[2][0]; }
  std::string_view BottomMid() const override { return corners_[2][1]; }
  std::string_view BottomRight() const override { return corners_[2][2]; }
  std::string_view Center() const override { return center_; }
  std::string_view Column() const override { return column_; }
  std::string_view HeaderLeft() const override { return headerLeft_; }
  std::string_view HeaderMid() const override { return headerMid_; }
  std::string_view HeaderRight() const override { return headerRight_; }
  std::string_view MidLeft() const override { return corners_[1][0]; }
  std::string_view MidRight() const override { return corners_[1][2]; }
  std::string_view Name() const override { return name_.String(); }
  std::string_view Row() const override { return row_; }
  std::string_view TopLeft() const override { return corners_[0][0]; }
  std::string_view TopMid() const override { return corners_[0][1]; }
  std::string_view TopRight() const override { return corners_[0][2]; }

 private:
  StyleName name_;
  std::string row_, column_, center_;
  std::array<std::array<std::string, 3>, 3> corners_;
  std::string headerLeft_, headerMid_, headerRight_;
};

// The glyph set of style number 1 to 44, or "nothing" for any other number.
// A new set on every call.
SymbolsPtr NewSymbols(int style);

// The style number of the glyph set named name, exactly as Name() spells it,
// or none for a name no set has: SymbolsStyle("rounded") == kSymbolsRounded,
// SymbolsStyle("light") == kSymbolsLight (never 14, its twin),
// SymbolsStyle("nothing") == kSymbolsNothing.
std::optional<int> SymbolsStyle(std::string_view name);

// Every name SymbolsStyle knows, once each, in style order, "nothing" last:
// "ascii", "light", "heavy", … "hypno", "nothing".
std::span<const std::string_view> SymbolsNames();

}  // namespace valquin::table
