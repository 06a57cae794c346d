#pragma once
// The Blueprint's one cell writer: every cell of a content line, every
// padding text of the footer's bottom padding line and every Pad* result is
// measured, padded and aligned by writeCell. Not installed.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "table/types/state.hpp"

namespace valquin::renderer {

// A cell's alignment as the renderer places it. Unset (no alignment given)
// takes its section's default; None, and any text the renderer does not
// know, is placed like Left.
enum class CellAlign : std::uint8_t { Unset, None, Left, Right, Center };

// The alignment an Align stands for: the one place that maps it, once per
// cell of a line, through the kind the Align keeps sorted.
constexpr CellAlign resolveAlign(table::AlignKind kind) {
  switch (kind) {
    case table::AlignKind::Unset:
      return CellAlign::Unset;
    case table::AlignKind::Left:
      return CellAlign::Left;
    case table::AlignKind::Right:
      return CellAlign::Right;
    case table::AlignKind::Center:
      return CellAlign::Center;
    case table::AlignKind::None:
    case table::AlignKind::Other:
      return CellAlign::None;
  }
  return CellAlign::None;
}
inline CellAlign resolveAlign(const table::Align& align) { return resolveAlign(align.Kind()); }
// A text given where an Align is asked for (the Pad* functions take a view).
constexpr CellAlign resolveAlign(std::string_view align) {
  return resolveAlign(table::AlignKindOf(align));
}

// The name of an alignment, as the trace writes it.
constexpr std::string_view alignName(CellAlign a) {
  constexpr std::array<std::string_view, 5> kNames = {"", "none", "left", "right", "center"};
  return kNames[static_cast<std::size_t>(a)];
}

// Which side of a centred text takes an odd cell of room: a table cell puts
// it on the right, text padding (PadCenter, captions) on the left.
enum class OddCell : std::uint8_t { Right, Left };

// Exact: a table cell, exactly its width: the text first cut to the room
// between its paddings, the finished cell cut or filled with spaces to the
// width, nothing at all below width 1.
// Loose: text padding: nothing cut, and the fill units written once per
// missing cell whatever their own width.
enum class Fit : std::uint8_t { Exact, Loose };

// How one cell is laid out.
struct CellShape {
  int width = 0;
  CellAlign align = CellAlign::Left;
  OddCell odd = OddCell::Right;
  Fit fit = Fit::Exact;
  // A table cell's paddings, written beside the text, each also the fill
  // unit of its side (a space when it is empty); null: none.
  const table::Padding* padding = nullptr;
  // Without paddings, the fill unit of both sides; empty: a space.
  std::string_view fill;
};

// A table cell of width in align with padding.
inline CellShape cellShape(int width, CellAlign align, const table::Padding& padding) {
  return {.width = width, .align = align, .padding = &padding};
}

// Appends text laid out as shape says to out (left and right: the paddings):
//   Left    left + text + fill           (right only serves as the fill unit)
//   Right   fill + text + right
//   Center  fill + left + text + right + fill, the odd cell on shape.odd's side
// textWidth, when not -1, is the text's display width, known to the caller
// for a text without control bytes, and spares measuring it again.
void writeCell(std::string& out, std::string_view text, int textWidth, const CellShape& shape);

// The text of one table cell, exactly width display cells wide (nothing when
// width < 1), appended to out: writeCell with cellShape. align is an
// alignment's text ("" not set, placed like "left").
inline void appendCell(std::string& out, std::string_view text, int width, std::string_view align,
                       const table::Padding& padding, int textWidth = -1) {
  writeCell(out, text, textWidth, cellShape(width, resolveAlign(align), padding));
}

// The same, as a new text.
inline std::string formatCell(std::string_view text, int width, std::string_view align,
                              const table::Padding& padding) {
  std::string out;
  appendCell(out, text, width, align, padding);
  return out;
}

}  // namespace valquin::renderer
