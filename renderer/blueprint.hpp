#pragma once
// Blueprint: the plain-text renderer. One line of text per call, written with
// one Write, cells padded and aligned in display cells, rules drawn from the
// glyph set.
//
//   table::Rendition r;
//   r.Symbols = table::NewSymbols(1);          // "ascii"
//   auto bp = renderer::NewBlueprint(r);       // everything else: the defaults below
//
// Defaults (defaultBlueprint): all four borders on, glyph set "light",
// separators between columns on, between rows off, top/bottom/header/footer
// rules on, compact mode off, streaming true.
//
// Of the settings the Blueprint reads only Borders.Left, Borders.Right,
// Separators.BetweenColumns, Symbols, BorderStyle and MergedBorderStyle;
// which rules exist is the render driver's decision. Every line is built
// in memory and written with one Write, whose result the Blueprint leaves
// to the writer it was given: the render driver's writer keeps the first
// failure and ends the render with it (Table::Render). A text
// too wide for its cell is cut, first to the room between its paddings,
// then the finished cell to the cell width, so the columns stay aligned
// whatever the script.
//
// Two placements the contract leaves open, chosen here:
//  - A cell whose Align is empty (not set) is placed by its section's default:
//    header centred, footer right, body left. "none" and any unknown text are
//    placed like "left" (the text as it comes, padded after).
//  - A column of width 0 between two drawn columns vanishes from content lines
//    and rules alike: its neighbours are separated by one column glyph, so both
//    kinds of line keep the same width.
// In keeping with that, a horizontally merged body cell is as wide as its
// visible columns and the separators between them, and a merged cell whose
// columns are all hidden is left out like a hidden column.

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "table/types/renderer.hpp"

namespace valquin::renderer {

// The plain-text renderer described at the top of this header.
class Blueprint final : public table::Renderer, public table::PlainLineDrawer {
 public:
  // A Blueprint drawing with config as it is; NewBlueprint lays settings over the
  // defaults first.
  explicit Blueprint(table::Rendition config);

  table::Status Close() override;
  table::Rendition Config() const override;
  void Footer(const std::vector<std::vector<std::string>>& lines,
              const table::Formatting& fm) override;
  void Header(const std::vector<std::vector<std::string>>& lines,
              const table::Formatting& fm) override;
  void Line(const table::Formatting& fm) override;
  void Logger(table::LoggerPtr logger) override;
  void Row(const std::vector<std::string>& line, const table::Formatting& fm) override;
  table::Status Start(table::WriterPtr writer) override;
  // Draws the footer's bottom padding line (FooterPaddingLine); always true.
  bool FooterPadding(const table::Formatting& fm) override;
  // Whether the glyphs are drawn in BorderStyle (and MergedBorderStyle);
  // on until a table says otherwise.
  void UseStyles(bool on) override;

  // Offered always: the cell maps the driver would build for every line are
  // more work than drawing it, and the driver knows most widths already.
  table::PlainLineDrawer* PlainLines() noexcept override { return this; }
  // Draws a content line without merged cells (table::PlainLineDrawer).
  void PlainLine(std::span<const table::PlainCell> cells, const table::WidthMap& widths,
                 const table::Mapper<int, table::Align>& aligns,
                 const table::Mapper<int, table::Padding>& paddings,
                 table::Position position) override;

 private:
  void renderLine(const table::Formatting& fm);
  void write();
  // The glyph styles in force for the next lines, from the settings and UseStyles.
  void takeStyles();

  table::Rendition config_;
  table::LoggerPtr logger_;
  table::WriterPtr w_;
  std::string line_;         // reused between calls: one allocation for the whole render
  std::vector<int> drawn_;   // a rule's drawn columns, reused likewise
  bool styles_ = true;       // UseStyles
  std::string color_;        // SGR sequence of the ordinary glyphs, "" none
  std::string mergedColor_;  // of the column glyph where a merged cell runs through a rule
  std::string column_;       // the column glyph of content lines, styled
};

// The settings every Blueprint starts from.
table::Rendition defaultBlueprint();

// A Blueprint with the defaults, laid over by the first Rendition given (if any);
// further ones are ignored.
std::shared_ptr<Blueprint> NewBlueprint();
// A Blueprint with settings laid over the defaults: a State only where it is set,
// the glyph set only when one is given.
std::shared_ptr<Blueprint> NewBlueprint(const table::Rendition& settings);
template <class... Rest>
// The same with the first Rendition; the others are ignored.
requires(sizeof...(Rest) >= 1 && (std::is_same_v<Rest, table::Rendition> && ...))
    std::shared_ptr<Blueprint> NewBlueprint(const table::Rendition& settings, const Rest&...) {
  return NewBlueprint(settings);
}

// The footer's bottom padding line as a Blueprint with settings draws it
// (Renderer::FooterPadding), "\n" included: the column glyph (in
// settings.BorderStyle) where a content line has it, and each drawn
// column's padding text (Current's Data) repeated to the column's width, cut
// or filled with spaces to it exactly. A null glyph set draws no glyphs.
std::string FooterPaddingLine(const table::Rendition& settings, const table::Formatting& fm);

// Text padding; all widths in display cells. The pad is repeated once per
// missing cell, whatever its own width.
std::string PadRight(std::string_view text, std::string_view pad, int width);
// Padded before the text (the text at the right).
std::string PadLeft(std::string_view text, std::string_view pad, int width);
std::string PadCenter(std::string_view text, std::string_view pad,
                      int width);  // odd cell to the left
// Padded as align says: "right" as PadLeft, "center" as PadCenter, anything else
// as PadRight; a text wider than width is cut to it.
std::string Pad(std::string_view text, std::string_view pad, int width, std::string_view align);

}  // namespace valquin::renderer
