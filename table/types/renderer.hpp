#pragma once
// The boundary between deciding what to draw (the table's render driver) and
// drawing it (a Renderer such as renderer::Blueprint).
//
// Call order of one render:
//   Start(writer)
//   Line(top border)?            Header(line)…  Line(rule under header)?
//   Row(line)… with Line(rule between rows)?   Footer(line)…  Line(bottom border)?
//   Close()
// Config() and Logger() may come at any time. Header, Row and Footer get the
// line's texts both as the list argument and as Formatting.Row.Current[i].Data.

#include <string>
#include <string_view>
#include <vector>

#include "table/types/error.hpp"
#include "table/types/logger.hpp"
#include "table/types/mapper.hpp"
#include "table/types/state.hpp"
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

struct MergeStateOption {
  bool Present = false;  // the cell belongs to a merged block of this kind
  int Span = 0;          // cells covered: columns (horizontal) or rows (the others)
  bool Start = false;    // first cell of its block
  bool End = false;      // last cell of its block
  friend bool operator==(const MergeStateOption&, const MergeStateOption&) = default;
};

struct MergeState {
  MergeStateOption Vertical;
  MergeStateOption Horizontal;
  MergeStateOption Hierarchical;
  friend bool operator==(const MergeState&, const MergeState&) = default;
};

struct CellContext {
  std::string Data;               // this visual line of the cell; empty when missing or merged away
  ::valquin::table::Align Align;  // only in Current
  ::valquin::table::Padding Padding;  // only in Current
  int Width = 0;                      // the column's width in display cells
  MergeState Merge;
  friend bool operator==(const CellContext&, const CellContext&) = default;
};

using CellMap = Mapper<int, CellContext>;
using WidthMap = Mapper<int, int>;

struct RowContext {
  ::valquin::table::Position Position = ::valquin::table::Position::Header;
  ::valquin::table::Location Location = ::valquin::table::Location::First;
  CellMap Current;         // the line drawn; on a rule the line above it; empty on the top border
  CellMap Previous;        // the visual line above Current; empty when none
  CellMap Next;            // the visual line below Current; empty when none
  WidthMap Widths;         // column widths to draw this line with, keys 0…n-1
  CellWidth ColMaxWidths;  // the section's configured limits; informational
};

struct Formatting {
  RowContext Row;
  ::valquin::table::Level Level = ::valquin::table::Level::Header;
  bool HasFooter = false;
  bool IsSubRow = false;      // a continuation or padding line of its logical row
  WidthMap NormalizedWidths;  // body widths on content lines; empty on rules
};

struct Border {
  State Left, Right, Top, Bottom;
  bool Overwrite = false;
};

struct Separators {
  State ShowHeader, ShowFooter, BetweenRows, BetweenColumns;
};

struct Lines {
  State ShowTop, ShowBottom, ShowHeaderLine, ShowFooterLine;
};

struct Settings {
  ::valquin::table::Separators Separators;
  ::valquin::table::Lines Lines;
  State CompactMode;
};

// Renderer settings; the Blueprint's defaults and merge rule are in renderer/blueprint.hpp.
struct Rendition {
  Border Borders;
  SymbolsPtr Symbols;  // null: not set
  ::valquin::table::Settings Settings;
  bool Streaming = false;
};

class Renderer {
 public:
  virtual ~Renderer() = default;
  virtual Status Close() = 0;
  virtual Rendition Config() const = 0;
  virtual void Footer(const std::vector<std::vector<std::string>>& lines, const Formatting& fm) = 0;
  virtual void Header(const std::vector<std::vector<std::string>>& lines, const Formatting& fm) = 0;
  virtual void Line(const Formatting& fm) = 0;
  virtual void Logger(LoggerPtr logger) = 0;
  virtual void Row(const std::vector<std::string>& line, const Formatting& fm) = 0;
  virtual Status Start(WriterPtr writer) = 0;
};

using RendererPtr = std::shared_ptr<Renderer>;

}  // namespace valquin::table
