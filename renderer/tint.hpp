#pragma once
// Tint: a colour setting for glyphs, as lists of SGR attribute codes.
//
//   Tint{}.Apply("+") == "+"                                  // no colours: unchanged
//   Tint{.FG = {31}, .BG = {47}}.Apply("+") == "\x1b[31;47m+\x1b[0m"
//
// The Blueprint gives its rules two tints (ordinary glyphs, and the column glyph
// where a merged cell runs through a rule); nothing in Valquin colours them, so
// every glyph is written as it is.

#include <string>
#include <string_view>
#include <vector>

namespace valquin::renderer {

// A colour for glyphs: SGR attribute codes for the foreground and the background.
struct Tint {
  std::vector<int> FG;  // foreground attributes (e.g. 31 red, 1 bold)
  std::vector<int> BG;  // background attributes (e.g. 47 white)

  // Whether no attribute is set, so that Apply changes nothing.
  bool Empty() const noexcept { return FG.empty() && BG.empty(); }
  // The text unchanged when no attribute is set; otherwise wrapped in the
  // sequence that switches the attributes on and the reset that switches them off.
  std::string Apply(std::string_view text) const;
};

}  // namespace valquin::renderer
