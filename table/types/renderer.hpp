#pragma once
// The boundary between deciding what to draw (the table's render driver) and
// drawing it (a Renderer such as renderer::Blueprint).
//
// Call order of one render:
//   Columns()                    asked once, before Start
//   UseStyles(on)                once, before Start
//   Start(writer)
//   Caption(caption)?            when the table has a caption, before any line
//   Line(top border)?            Header(line)…  Line(rule under header)?
//   Row(line)… with Line(rule between rows)?   Footer(line)…  FooterPadding()?
//   Line(bottom border)?         CaptionLines(…)?  (where, see CaptionLines)
//   Close()
// PlainLines() is asked once per render, before the first drawing call (a
// batch render asks before Start, a stream once it knows its columns), as
// Columns() is.
// Config() and Logger() may come at any time. Header, Row and Footer get the
// line's texts both as the list argument and as Formatting.Row.Current[i].Data.
//
// Plain lines, an optional capability. A renderer that can draw a content
// line without merged cells from its texts alone returns itself from
// PlainLines(); for the rest of that render the driver then may draw any such
// line with PlainLineDrawer::PlainLine instead of Header, Row or Footer, and
// spare building the line's cell maps. PlainLine must write exactly the bytes
// that Header, Row or Footer writes for the Formatting the line stands for
// (PlainLineFormatting). A renderer that returns nullptr, the default, gets
// every line as Header, Row or Footer. A renderer that wraps another forwards
// its inner renderer's answer, returns itself to see the plain lines on their
// way to that answer, or returns nullptr to see every line with its
// Formatting.
//
// Columns. A renderer that draws in the driver's columns (the default) gets
// the cells prepared for them: cut to the column limits, wrapped, split at
// line breaks into visual lines, with padding lines and a caption fitted to
// the drawn table's width. A renderer that lays itself out (HTML, Markdown,
// CSV) returns false from Columns() and gets each cell's whole prepared text
// in one visual line: trimmed, header-formatted and filtered as for every
// renderer (header and footer texts display-formatted unless its
// DisplayFormat() says not), but with no width limit, no wrapping or cut, no
// split at line breaks, no tab expansion and no padding line. Its Widths and
// NormalizedWidths hold 1 for each column and 0 for a column AutoHide hides,
// since it measures nothing. If it draws plain lines, only body rows come
// so: its header and footer lines come with their Formatting, which carries
// the body's alignments. Merged blocks are found as for every renderer,
// and a batch render gives each block's first cell its Span. A stream with
// vertical or hierarchical merging hands it each body row once the next one
// has arrived (or the stream closes), so that the row's cells know whether
// they start or end a block; a first cell whose block is still open does
// not know its Span.
//
// Captions. Caption() announces the table's caption to every renderer right
// after Start, before any line, so that a renderer can place it wherever its
// format wants it (HTML: first in its table, whatever the spot). A renderer
// that draws columns then gets the caption's lines, wrapped and padded to the
// drawn table's width, through CaptionLines(), which writes them where the
// driver says: the table's counters never count a caption, and a caption
// above a batch render is placed above a table already drawn.
//
// The footer's bottom padding line, drawn with the column glyph across every
// column, comes through FooterPadding() after the last footer line.
//
// Failed writes. The drawing operations give nothing back: a renderer
// writes to the writer Start gave it and need not look at the result. The
// driver hands it a writer of its own, which passes the writes on, keeps the
// first failure and drops every later write; after each call the driver
// looks, and the first failure ends the render with that failure as the
// cause of its error.

#include <algorithm>
#include <iterator>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "table/types/error.hpp"
#include "table/types/logger.hpp"
#include "table/types/mapper.hpp"
#include "table/types/state.hpp"
#include "table/types/style.hpp"
#include "table/types/symbols.hpp"
#include "table/types/writer.hpp"

namespace valquin::table {

// The section a line belongs to.
enum class Position { Header, Row, Footer };
// A line's place in the table's vertical run.
enum class Location { First, Middle, End };
// Section level: 0 header, 1 body, 2 footer.
enum class Level : int { Header = 0, Body = 1, Footer = 2 };

// "header", "row", "footer".
constexpr std::string_view String(Position p) noexcept {
  return p == Position::Header ? "header" : p == Position::Row ? "row" : "footer";
}
// "first", "middle", "end".
constexpr std::string_view String(Location l) noexcept {
  return l == Location::First ? "first" : l == Location::Middle ? "middle" : "end";
}

// A cell's place in a merged block of one kind.
struct MergeStateOption {
  bool Present = false;  // the cell belongs to a merged block of this kind
  int Span = 0;          // cells covered: columns (horizontal) or rows (the others)
  bool Start = false;    // first cell of its block
  bool End = false;      // last cell of its block
  // Equal when every field is.
  friend bool operator==(const MergeStateOption&, const MergeStateOption&) = default;
};

// A cell's place in merged blocks of each kind.
struct MergeState {
  // Equal texts joined down a column.
  MergeStateOption Vertical;
  // Equal texts joined along a row.
  MergeStateOption Horizontal;
  // Equal texts joined down a column within the block of the column to the left.
  MergeStateOption Hierarchical;
  // Equal when every field is.
  friend bool operator==(const MergeState&, const MergeState&) = default;
};

// What a renderer knows of one cell of a line.
struct CellContext {
  std::string Data;               // this visual line of the cell; empty when missing or merged away
  ::valquin::table::Align Align;  // only in Current
  ::valquin::table::Padding Padding;  // only in Current
  int Width = 0;                      // the column's width in display cells
  // The merged blocks the cell belongs to.
  MergeState Merge;
  // Equal when every field is.
  friend bool operator==(const CellContext&, const CellContext&) = default;
};

// The cells of a line by column index.
using CellMap = Mapper<int, CellContext>;
// Widths in display cells by column index.
using WidthMap = Mapper<int, int>;

// The line being drawn and the lines around it.
struct RowContext {
  // The section of the line.
  ::valquin::table::Position Position = ::valquin::table::Position::Header;
  // Its place in the table's vertical run.
  ::valquin::table::Location Location = ::valquin::table::Location::First;
  CellMap Current;         // the line drawn; on a rule the line above it; empty on the top border
  CellMap Previous;        // the visual line above Current; empty when none
  CellMap Next;            // the visual line below Current; empty when none
  WidthMap Widths;         // column widths to draw this line with, keys 0…n-1
  CellWidth ColMaxWidths;  // the section's configured limits; informational
};

// Everything a renderer is told with one call.
struct Formatting {
  // The line and its neighbours.
  RowContext Row;
  // The section level of the line.
  ::valquin::table::Level Level = ::valquin::table::Level::Header;
  // Whether a footer follows the body.
  bool HasFooter = false;
  bool IsSubRow = false;      // a continuation or padding line of its logical row
  WidthMap NormalizedWidths;  // body widths on content lines; empty on rules
  // The body's alignment of each column, on every content line, whatever its
  // section: a format that states the body's alignment in its header (a
  // Markdown delimiter row) reads it there, or on the first line of a table
  // without header. Empty on rules.
  Mapper<int, ::valquin::table::Align> BodyAligns;
};

// The table's outer borders.
struct Border {
  // Each side drawn (on) or not (off).
  State Left, Right, Top, Bottom;
  // Kept with the settings; no renderer here reads it.
  bool Overwrite = false;
};

// Which separators a renderer draws.
struct Separators {
  // Each on or off: BetweenRows a rule between body rows, BetweenColumns the column
  // separator; ShowHeader and ShowFooter are kept but read by no renderer here.
  State ShowHeader, ShowFooter, BetweenRows, BetweenColumns;
};

// Which rules a renderer draws.
struct Lines {
  // Each on or off: the top and the bottom border line (each with its Border side on),
  // the rule under the header and the rule above the footer.
  State ShowTop, ShowBottom, ShowHeaderLine, ShowFooterLine;
};

// The separators and rules of a table.
struct Settings {
  // Separators between cells.
  ::valquin::table::Separators Separators;
  // Rules across the table.
  ::valquin::table::Lines Lines;
  // Kept and merged with the settings; no renderer here reads it.
  State CompactMode;
};

// Renderer settings; the Blueprint's defaults and merge rule are in renderer/blueprint.hpp.
struct Rendition {
  // The outer borders.
  Border Borders;
  SymbolsPtr Symbols;  // null: not set
  // Separators and rules.
  ::valquin::table::Settings Settings;
  // Whether the renderer can draw a streamed table (the Blueprint always can).
  bool Streaming = false;
  // The style of the border and rule glyphs, drawn when the render draws
  // styles (Renderer::UseStyles); empty: none.
  Tint BorderStyle;
  // The style of the column glyph where a merged cell runs through a rule;
  // empty: BorderStyle.
  Tint MergedBorderStyle;
};

// A caption drawn above (Spot 1 to 3) or below (4 to 6) the table.
struct Caption {
  // The caption; empty: none.
  std::string Text;
  int Spot = 0;                   // 1, 2, 3 above (left, centre, right); 4, 5, 6 below; else none
  ::valquin::table::Align Align;  // empty: the spot's own side
  int Width = 0;                  // wrap and pad width; 0: the table's width
};

// A cell of a plain line: its text, and that text's display width when
// known and free of control bytes, else -1.
struct PlainCell {
  std::string_view text;  // the cell's text
  int width = -1;         // its display width, or -1 (see above)
};

// The Formatting a plain line stands for: the content line of position,
// drawn with widths (NormalizedWidths too), with no merged cell and, in
// Row.Current for every column i from 0 to the largest key of widths, a cell
// holding cells[i].text (empty past the end of cells), aligns.Get(i),
// paddings.Get(i) and widths.Get(i). Location, HasFooter, IsSubRow,
// ColMaxWidths, Previous and Next keep their defaults: a renderer that draws
// plain lines does not read them on a content line.
inline Formatting PlainLineFormatting(std::span<const PlainCell> cells, const WidthMap& widths,
                                      const Mapper<int, Align>& aligns,
                                      const Mapper<int, Padding>& paddings, Position position) {
  Formatting fm;
  fm.Row.Position = position;
  fm.Level = position == Position::Header ? Level::Header
             : position == Position::Row  ? Level::Body
                                          : Level::Footer;
  fm.Row.Widths = widths;
  fm.NormalizedWidths = widths;
  const int n = widths.Empty() ? 0 : std::max(0, std::prev(widths.end())->first + 1);
  for (int i = 0; i < n; ++i) {
    CellContext c;
    if (const auto k = static_cast<std::size_t>(i); k < cells.size()) c.Data = cells[k].text;
    c.Align = aligns.Get(i);
    c.Padding = paddings.Get(i);
    c.Width = widths.Get(i);
    fm.Row.Current.Set(i, std::move(c));
  }
  return fm;
}

// The plain-line capability of a renderer (Renderer::PlainLines).
class PlainLineDrawer {
 public:
  // Writes exactly what Header, Row or Footer (by position) writes for
  // PlainLineFormatting(cells, widths, aligns, paddings, position).
  virtual void PlainLine(std::span<const PlainCell> cells, const WidthMap& widths,
                         const Mapper<int, Align>& aligns, const Mapper<int, Padding>& paddings,
                         Position position) = 0;

 protected:
  // Never owned through this interface: the renderer that offers it owns it.
  ~PlainLineDrawer() = default;
};

// A table's drawing back end, called in the order given at the top of this header.
class Renderer {
 public:
  virtual ~Renderer() = default;
  // Ends a render; a failure fails it ("renderer close failed").
  virtual Status Close() = 0;
  // The settings the render driver reads to decide which rules to draw.
  virtual Rendition Config() const = 0;
  // Draws one visual line of the footer.
  virtual void Footer(const std::vector<std::vector<std::string>>& lines, const Formatting& fm) = 0;
  // Draws one visual line of the header.
  virtual void Header(const std::vector<std::vector<std::string>>& lines, const Formatting& fm) = 0;
  // Draws a rule: a border or a separator line, where fm places it.
  virtual void Line(const Formatting& fm) = 0;
  // Hands over the table's trace logger.
  virtual void Logger(LoggerPtr logger) = 0;
  // Draws one visual line of a body row.
  virtual void Row(const std::vector<std::string>& line, const Formatting& fm) = 0;
  // Begins a render into writer; a failure fails it ("renderer start failed").
  virtual Status Start(WriterPtr writer) = 0;

  // The plain-line capability (see the top of this file), or nullptr. The
  // answer and the object it points to must hold until Close.
  virtual PlainLineDrawer* PlainLines() noexcept { return nullptr; }
  // Whether the renderer draws in the driver's columns (true, the default)
  // or lays itself out (see the top of this header). Asked once per render,
  // and once per stream at its layout, before the first line.
  virtual bool Columns() const noexcept { return true; }
  // For a renderer that lays itself out: whether it wants the header and
  // footer texts display-formatted (HeaderFormat: "e-mail" becomes
  // "E - MAIL") where the section's Formatting.AutoFormat is on — true, the
  // default, for a format a person reads (Markdown, HTML) — or kept as
  // given, trimmed — false, for data a program reads back by column name
  // (CSV, TSV). AutoFormat cannot tell this apart itself: the table turns
  // the header's on when it is not set. Asked with Columns(); a renderer
  // that draws columns is not asked. A renderer that wraps another passes
  // the answer on.
  virtual bool DisplayFormat() const noexcept { return true; }
  // Whether this render draws styles: the renderer's own (BorderStyle) and
  // the ones the driver puts into the cells' texts. Told once per render,
  // before Start, as the table's colour mode (Config::Color) decides for the
  // writer it draws to; a renderer used without a table draws them. A
  // renderer that lays itself out gets false and plain texts. A renderer
  // that wraps another passes the answer on. The default ignores it.
  virtual void UseStyles(bool on) { (void)on; }
  // The table's caption, announced right after Start when it has one (Text
  // not empty, Spot 1 to 6), before any line. The default ignores it.
  virtual void Caption(const ::valquin::table::Caption& caption) { (void)caption; }
  // For a renderer that draws columns: the announced caption's lines, wrapped
  // and padded to the drawn table's width, each without its line end, to be
  // written to out. Called once, after Caption and before Close: for a
  // stream's caption above the table before its first line, otherwise after
  // the last. The default writes each line followed by "\n", one Write each.
  virtual void CaptionLines(const ::valquin::table::Caption& caption,
                            const std::vector<std::string>& lines, Writer& out) {
    (void)caption;
    for (const std::string& line : lines) (void)out.Write(line + "\n");
  }
  // The footer's bottom padding line, placed as a footer line (Level 2,
  // Location "end", IsSubRow): in Current, each drawn column's Data is its
  // padding text, to be repeated across the column's whole width with no
  // cell padding; a column inside a horizontal block that does not start
  // there, and a hidden one, has none. Gives false when the renderer leaves
  // the line to the driver (the default), which then writes it as
  // renderer::Blueprint draws it, to the writer Start was given.
  virtual bool FooterPadding(const Formatting& fm) {
    (void)fm;
    return false;
  }
};

// A renderer is shared by its table and the caller.
using RendererPtr = std::shared_ptr<Renderer>;

}  // namespace valquin::table
