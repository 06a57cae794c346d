#pragma once
// Table settings: plain records with their defaults visible, laid over the
// defaults field by field.
//
//   Config cfg;                                // everything zero: "not set"
//   cfg.Row.Alignment.Global = "left";
//   table.Options(WithConfig(cfg));            // = mergeConfig(defaultConfig(), cfg)
//
// Some fields are always taken from the caller's record (a zero there resets
// them to "not set"), others only when non-zero; mergeConfig and
// mergeCellConfig hold the rule for each field in one place.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "table/types/mapper.hpp"
#include "table/types/state.hpp"
#include "table/types/style.hpp"
#include "table/types/writer.hpp"

namespace valquin::table {

// Wrap modes of CellFormatting::AutoWrap.
inline constexpr int kWrapNone = 0;
inline constexpr int kWrapNormal = 1;    // word wrap
inline constexpr int kWrapTruncate = 2;  // cut, ending in "…"
inline constexpr int kWrapBreak = 3;     // hard break, ending in "↩"

// Merge mode bits of CellMerging::Mode and CellFormatting::MergeMode.
inline constexpr int kMergeNone = 0;
// Equal texts join down a column.
inline constexpr int kMergeVertical = 1;
// Equal texts join along a row.
inline constexpr int kMergeHorizontal = 2;
// Equal texts join down a column, within the block of the column to the left.
inline constexpr int kMergeHierarchical = 4;

// How a section's cells are formatted.
struct CellFormatting {
  int AutoWrap =
      0;  // kWrapNone, kWrapNormal, kWrapTruncate or kWrapBreak; other values act as kWrapNone
  State AutoFormat;   // on: header-style text formatting of the cell (HeaderFormat)
  int MergeMode = 0;  // legacy copy of CellMerging::Mode, used when that is 0
  Align Alignment;    // legacy section alignment; when not empty it beats CellAlignment::Global
};

// The fill around a section's cells.
struct CellPadding {
  Padding Global;                  // fill of every column
  std::vector<Padding> PerColumn;  // by column index; an entry that IsSet() beats Global
};

// Called while a render runs: they must not change the table being rendered
// (its rows are drawn from where they are stored, not from a copy).
struct CellCallbacks {
  std::function<void()> Global;                  // called before each header line
  std::vector<std::function<void()>> PerColumn;  // by column index, after Global
};

// The caller's rewrites of a section's texts.
struct CellFilter {
  // Replaces a row's cells as a whole, right after conversion.
  std::function<std::vector<std::string>(std::vector<std::string>)> Global;
  // Replaces one cell, by column index, after Global.
  std::vector<std::function<std::string(std::string)>> PerColumn;
};

// The alignment of a section's cells.
struct CellAlignment {
  Align Global;                  // the section's alignment
  std::vector<Align> PerColumn;  // by column index; an empty entry leaves Global in force
};

// Which equal cells of a section join into one.
struct CellMerging {
  int Mode = 0;  // bits kMergeVertical | kMergeHorizontal | kMergeHierarchical
  // When present, vertical and hierarchical merging only touch the columns
  // that are its keys (whatever their flag); absent: every column.
  std::optional<Mapper<int, bool>> ByColumnIndex;
  Mapper<int, bool> ByRowIndex;  // held, not read
};

// The settings of one section: header, body or footer.
struct CellConfig {
  // Wrapping and header formatting.
  CellFormatting Formatting;
  // The fill around the content.
  CellPadding Padding;
  // Called while the section is drawn.
  CellCallbacks Callbacks;
  // Rewrites of the texts.
  CellFilter Filter;
  // The alignment.
  CellAlignment Alignment;
  CellWidth ColMaxWidths;  // content width limits of this section
  // Cell merging.
  CellMerging Merging;
  std::vector<Align> ColumnAligns;  // legacy: when not empty, used instead of Alignment.PerColumn
  // The style of the section's texts, drawn when the table draws styles
  // (Config::Color). Each visual line of a cell is drawn in it and closes it
  // before the padding, so that nothing but the cell's text takes it.
  Tint Style;
  // By column index, laid over Style (a column's colour wins over the
  // section's, its bold adds to it).
  std::vector<Tint> ColumnStyles;
  // Body only: the style of one cell, laid over the column's, from the
  // row's index as appended (from 0), the column and the cell's whole text
  // as appended and converted (before wrapping). Called once per cell, while
  // the row is drawn; a merged cell takes the style of its block's first
  // cell. The header and footer take Style and ColumnStyles only.
  std::function<Tint(std::int64_t row, int column, std::string_view text)> Styler;
};

// Streaming: rows drawn as they are appended (Table::Start, Append, Close).
struct StreamConfig {
  bool Enable = false;         // rows drawn as appended (not available: Render refuses it)
  bool StrictColumns = false;  // streaming: refuse rows of another width
  CellWidth Widths;            // streaming: fixed column widths
};

// Whether a section takes values.
struct Control {
  State Hide;  // on: the section's intake ignores its values
};

// Compact layout under merged headers.
struct Compact {
  State Merge;  // on: columns under a horizontally merged header take their body width
};

// How described structs give rows and column names.
struct Struct {
  State AutoHeader;  // on: the first record appended to an empty table gives the header
  std::vector<std::string> Tags;  // field-tag keys looked up, in order, for a column name
};

// Switches of the table's behaviour.
struct Behavior {
  State AutoHide;   // on: columns with no body text get width 0; off (-1): emptiness not computed
  State TrimSpace;  // trim white space around cells; with TrimTab, picks the trimming word wrap
  State TrimLine;   // on: skip a row's later visual lines that are blank in every cell
  State TrimTab;    // trim tabs around cells
  // The header's intake.
  Control Header;
  Control Footer;  // Hide on: Footer keeps the footer it had
  // Compact layout.
  ::valquin::table::Compact Compact;
  // Described structs.
  Struct Structs;
};

// Fitting the whole table to a width. A table no wider than it is drawn
// exactly as without the setting; a wider one has its columns narrowed
// (never widened; Widths.PerColumn kept) and their texts wrapped by the
// section's mode, then broken with "↩", so that no text is lost. Unlike
// MaxWidth and Widths.Global, the width counts every cell of the drawn line:
// borders, separators and padding.
//
//   cfg.Fit.Terminal = State::On;  // as wide as the terminal, or $COLUMNS
//   cfg.Fit.Width = 100;           // and at most 100 cells
struct FitConfig {
  int Width = 0;   // the widest a drawn line may be, in cells; 0 or less: no limit
  State Terminal;  // on: the width of the terminal the table writes to, else a positive
                   // integer in COLUMNS, else no limit; with Width, the smaller of the two
};

// When a table draws its styles (CellConfig::Style, ColumnStyles, Styler and
// the renderer's BorderStyle). Escape sequences in the texts themselves are
// the caller's and are drawn in every mode.
enum class ColorMode {
  // When the table writes to a terminal and NO_COLOR is unset or empty, or
  // FORCE_COLOR is set and not "0" (into a pipe too); a NO_COLOR that is
  // set wins over FORCE_COLOR.
  Auto,
  Always,  // styles drawn wherever the table writes
  Never,   // no style drawn
};

// A table's settings; zero fields are "not set" (mergeConfig lays them over the defaults).
struct Config {
  int MaxWidth = 0;  // table width from which per-column content limits are derived; 0: none
  // The header section.
  CellConfig Header;
  // The body.
  CellConfig Row;
  // The footer section.
  CellConfig Footer;
  bool Debug = false;  // trace into the table's buffer (Table::Trace)
  // Streaming.
  StreamConfig Stream;
  // Behaviour switches.
  ::valquin::table::Behavior Behavior;
  CellWidth Widths;  // whole-table width limit (Global) and fixed column widths (PerColumn)
  FitConfig Fit;     // the whole table within a width, no text lost
  // When styles are drawn.
  ColorMode Color = ColorMode::Auto;
  // On: the texts of cells, header, footer and caption reach the terminal
  // as given, every control and escape sequence included, for a program
  // that writes deliberate sequences of its own. Dangerous with any text
  // the program did not write itself: such text can then move the cursor,
  // clear the screen, retitle the window, reset the terminal or reorder
  // what is read (bidi overrides), over the table and whatever follows it.
  // Not set or off (the default): tab and line feed keep their meaning, SGR
  // colours and OSC 8 links stay, and every other control, sequence opener,
  // bidi control and byte that is no UTF-8 is drawn as U+FFFD
  // (width::Neutralize). Renderers that lay themselves out (Markdown, HTML,
  // CSV) remove sequences of their own accord either way.
  State RawControls;
  std::shared_ptr<::valquin::table::Counter> Counter;  // held, never merged
};

// The engine's defaults: header centred, truncating and formatted; body left
// and word-wrapped; footer right and word-wrapped; paddings " " and " ";
// trimming on; no limits.
Config defaultConfig();

// src laid over dst, field by field (see config.cpp for the rule of each field).
Config mergeConfig(Config dst, Config src);
// The same for the settings of one section.
CellConfig mergeCellConfig(CellConfig dst, CellConfig src);

}  // namespace valquin::table
