// Styles on a table: a bold header, a coloured column, cells coloured by
// their value (falls red, rises green), a long coloured note that wraps,
// a link, and grey rules. Every line of a wrapped cell opens and closes its
// own colour, so the rules and the padding are never coloured by a cell.
//
// By default (ColorMode::Auto) styles are drawn on a terminal and left out
// in a pipe or a file, unless FORCE_COLOR is set (and not 0); NO_COLOR turns
// them off everywhere. This example asks for ColorMode::Always, so that its
// colours show wherever its output goes.

#include <cstdint>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "table/table.hpp"

namespace tbl = valquin::table;

// OSC 8: text that a terminal shows as a link to url.
static std::string hyperlink(std::string_view url, std::string_view text) {
  return "\x1b]8;;" + std::string(url) + "\x1b\\" + std::string(text) + "\x1b]8;;\x1b\\";
}

int main() {
  tbl::Config config;
  config.Header.Style = tbl::Bold();
  config.Row.ColumnStyles = {
      tbl::Foreground(tbl::Color::Cyan), {}, {}, tbl::Foreground(tbl::Color::Yellow)};
  config.Row.Styler = [](std::int64_t /*row*/, int column, std::string_view text) {
    if (column != 2 || text.empty()) return tbl::Tint{};
    return tbl::Foreground(text.front() == '-' ? tbl::Color::Red : tbl::Color::Green);
  };
  config.Row.ColMaxWidths.PerColumn.Set(3, 24);
  config.Color = tbl::ColorMode::Always;

  tbl::Rendition look;
  look.Symbols = tbl::NewSymbols(1);  // "ascii"
  look.BorderStyle = tbl::Foreground(tbl::Color::BrightBlack);

  tbl::Table t = tbl::NewWriter(std::cout);
  t.Options(tbl::WithRenderer(valquin::renderer::NewBlueprint(look)), tbl::WithConfig(config));
  t.Header(std::vector<std::string>{"code", "rate", "change", "note"});
  (void)t.Append(
      std::vector<std::string>{"USD", "711.52", "-0.35", "quoted per 100 units at the counters"});
  const std::string history = hyperlink("https://example.com/eur", "history");
  (void)t.Append(std::vector<std::string>{"EUR", "828.10", "+1.20", history});
  return t.Render() ? 0 : 1;
}
