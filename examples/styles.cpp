// Every glyph set, numbered 1 to 44, each drawing the same small table with a
// Chinese cell and an accented Latin cell, so that alignment can be checked
// by eye in a terminal.

#include <iostream>
#include <string>
#include <vector>

#include "table/table.hpp"

namespace tbl = valquin::table;

int main() {
  for (int style = 1; style <= 44; ++style) {
    tbl::SymbolsPtr symbols = tbl::NewSymbols(style);
    std::cout << style << ' ' << symbols->Name() << '\n';

    tbl::Rendition look;
    look.Symbols = symbols;
    tbl::Table t = tbl::NewWriter(std::cout);
    t.Options(tbl::WithRenderer(valquin::renderer::NewBlueprint(look)));
    t.Header("Code", "Name", "City");
    (void)t.Append("CNY", "人民币", "Zürich");
    (void)t.Append("EUR", "欧元", "Besançon");
    (void)t.Render();
    std::cout << '\n';
  }
}
