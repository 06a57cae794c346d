// The smallest table: a header and one row, drawn first with the "ascii" glyph
// set and then with "light".
//
//   +----+------+          ┌────┬──────┐
//   | AB | 币种 |          │ AB │ 币种 │
//   +----+------+          ├────┼──────┤
//   | x  | y    |          │ x  │ y    │
//   +----+------+          └────┴──────┘

#include <iostream>
#include <string>
#include <vector>

#include "table/table.hpp"

namespace tbl = valquin::table;

static void draw(int style) {
  tbl::Table t = tbl::NewWriter(std::cout);
  t.Header(std::vector<std::string>{"AB", "币种"});

  tbl::Rendition look;
  look.Symbols = tbl::NewSymbols(style);
  tbl::Config config;
  config.Row.Alignment.Global = tbl::AlignLeft;
  t.Options(tbl::WithRenderer(valquin::renderer::NewBlueprint(look)), tbl::WithConfig(config));

  (void)t.Append(std::vector<std::string>{"x", "y"});
  if (auto done = t.Render(); !done) std::cerr << done.error().What() << '\n';
}

int main() {
  draw(1);  // "ascii"
  std::cout << '\n';
  draw(2);  // "light"
}
