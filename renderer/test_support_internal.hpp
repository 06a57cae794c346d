/*
 * Builders that let the renderer's tests make Formatting values by hand, for content lines and
 * rules, and the Canvas that feeds them to a Blueprint. A test builds a line with contentLine or
 * ruleLine, or with one of the three rule presets, then passes it to Canvas::row or Canvas::rule.
 * Each call resets the shared StringWriter first, so the string it returns holds only that line's
 * output. Column maps are keyed 0, 1, … in the order given.
 */
#pragma once
// Builders for hand-made line contexts in the renderer's tests.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "renderer/blueprint.hpp"
#include "table/types/renderer.hpp"
#include "table/types/symbols.hpp"
#include "table/types/writer.hpp"

#include "width/width_internal.hpp"

namespace valquin::renderer::testing {

using table::CellContext;
using table::CellMap;
using table::Formatting;
using table::Level;
using table::Location;
using table::MergeState;
using table::MergeStateOption;
using table::Padding;
using table::Position;
using table::WidthMap;

// Padding of one space on each side; cell() uses it when no other padding is given.
inline const Padding kSpaces{.Left = " ", .Right = " "};

// Column i gets ws[i]: {3, 5} maps 0→3 and 1→5.
inline WidthMap widthsOf(const std::vector<int>& ws) {
  WidthMap m;
  for (int i = 0; i < static_cast<int>(ws.size()); ++i) m.Set(i, ws[i]);
  return m;
}

// One cell of Current: text, alignment and the engine's default paddings.
inline CellContext cell(std::string data, std::string align = "left", Padding pad = kSpaces) {
  CellContext c;
  c.Data = std::move(data);
  c.Align = std::move(align);
  c.Padding = std::move(pad);
  return c;
}

// Cells are keyed by their position in the vector and moved into the map.
inline CellMap cellsOf(std::vector<CellContext> cells) {
  CellMap m;
  for (int i = 0; i < static_cast<int>(cells.size()); ++i) m.Set(i, std::move(cells[i]));
  return m;
}

// A content line of the given section.
inline Formatting contentLine(Position pos, std::vector<CellContext> cells,
                              const std::vector<int>& widths, Location loc = Location::Middle) {
  // Row.Widths and NormalizedWidths get the same widths; Level follows the section, Header→Header,
  // Row→Body and anything else→Footer.
  Formatting fm;
  fm.Row.Position = pos;
  fm.Row.Location = loc;
  fm.Row.Current = cellsOf(std::move(cells));
  fm.Row.Widths = widthsOf(widths);
  fm.NormalizedWidths = widthsOf(widths);
  fm.Level = pos == Position::Header ? Level::Header
             : pos == Position::Row  ? Level::Body
                                     : Level::Footer;
  return fm;
}

// A rule as the render driver describes it: no cells unless a test adds them.
inline Formatting ruleLine(Position pos, Location loc, Level level,
                           const std::vector<int>& widths) {
  // Only widths, place and level are set; Current and NormalizedWidths stay empty.
  Formatting fm;
  fm.Row.Position = pos;
  fm.Row.Location = loc;
  fm.Row.Widths = widthsOf(widths);
  fm.Level = level;
  return fm;
}
// The three rules every bordered table has.
inline Formatting topRule(const std::vector<int>& widths) {
  return ruleLine(Position::Header, Location::First, Level::Header, widths);
}
inline Formatting middleRule(const std::vector<int>& widths) {
  // The rule between header and body: header position, Middle location, Body level.
  return ruleLine(Position::Header, Location::Middle, Level::Body, widths);
}
// The last line of the table: body position, End location, Footer level.
inline Formatting bottomRule(const std::vector<int>& widths) {
  return ruleLine(Position::Row, Location::End, Level::Footer, widths);
}

// A Blueprint drawing with the given style into a string.
struct Canvas {
  // The glyph set built from style replaces any Symbols in settings; the rest is laid over the
  // Blueprint's defaults by NewBlueprint.
  explicit Canvas(int style, table::Rendition settings = {}) {
    settings.Symbols = table::NewSymbols(style);
    bp = NewBlueprint(settings);
    (void)bp->Start(out);
  }
  explicit Canvas(table::SymbolsPtr symbols, table::Rendition settings = {}) {
    settings.Symbols = std::move(symbols);
    bp = NewBlueprint(settings);
    (void)bp->Start(out);
  }
  // Reset before drawing, so only this line's bytes come back; the first argument to Row is left
  // empty.
  std::string row(const Formatting& fm) {
    out->Reset();
    bp->Row({}, fm);
    return out->String();
  }
  std::string rule(const Formatting& fm) {
    out->Reset();
    bp->Line(fm);
    return out->String();
  }

  // Handed to the Blueprint by Start, so both draw into and read from this writer.
  std::shared_ptr<table::StringWriter> out = std::make_shared<table::StringWriter>();
  std::shared_ptr<Blueprint> bp;
};

// A merge option that is present, with the given span and whether this cell starts or ends the
// block.
inline MergeStateOption block(int span, bool start, bool end) {
  return MergeStateOption{.Present = true, .Span = span, .Start = start, .End = end};
}

}  // namespace valquin::renderer::testing
