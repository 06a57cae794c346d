// Temporary stand-in until symbols.cpp exists.
#include "table/types/symbols.hpp"
namespace valquin::table {
// Only style 1 gives the "ascii" set; every other number, 0 and any out-of-range one included,
// gives the "light" glyphs, so no empty "nothing" set comes from here.
SymbolsPtr NewSymbols(int style) {
  if (style == 1)
    return std::make_shared<Glyphs>(StyleName("ascii"), "-", "|", "+",
        std::array<std::array<std::string, 3>, 3>{{{"+", "+", "+"}, {"+", "+", "+"}, {"+", "+", "+"}}}, "+", "+", "+");
  return std::make_shared<Glyphs>(StyleName("light"), "─", "│", "┼",
      std::array<std::array<std::string, 3>, 3>{{{"┌", "┬", "┐"}, {"├", "┼", "┤"}, {"└", "┴", "┘"}}}, "├", "┼", "┤");
}
}  // namespace valquin::table
