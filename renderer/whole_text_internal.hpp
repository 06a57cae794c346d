#pragma once
// What the renderers that lay themselves out (Markdown, HTML, CSV) share:
// their settings, the columns they draw, the merge states they read, and
// each cell's text made safe to write whole. Not installed.

#include <string>
#include <string_view>

#include "table/types/renderer.hpp"

namespace valquin::renderer {

// The settings of a renderer that lays itself out: every border, rule and
// separator off, so that the driver asks for no rule at all; streaming on.
table::Rendition ownLayoutSettings();

// The number of columns of a content line: the largest key of its cells or
// body widths, plus one.
int lineColumns(const table::Formatting& fm);

// Column j of the line is drawn: AutoHide has not hidden it (a body width of
// 0, Renderer::Columns).
inline bool shownColumn(const table::Formatting& fm, int j) {
  return fm.NormalizedWidths.Empty() || fm.NormalizedWidths.Get(j) > 0;
}

// The block that covers the cell from the row above (vertical or
// hierarchical), or null when the cell is not covered so.
inline const table::MergeStateOption* coveredFromAbove(const table::MergeState& m) {
  if (m.Vertical.Present && !m.Vertical.Start) return &m.Vertical;
  if (m.Hierarchical.Present && !m.Hierarchical.Start) return &m.Hierarchical;
  return nullptr;
}

// The cell is covered by a horizontal block that starts to its left.
inline bool coveredFromLeft(const table::MergeState& m) {
  return m.Horizontal.Present && !m.Horizontal.Start;
}

// The cell starts a vertical or hierarchical block that a later row may
// still join: one whose End is not known yet.
inline bool opensBlock(const table::MergeState& m) {
  return (m.Vertical.Present && m.Vertical.Start && !m.Vertical.End) ||
         (m.Hierarchical.Present && m.Hierarchical.Start && !m.Hierarchical.End);
}

// The text as it may be written anywhere: escape sequences (colours, links)
// removed; C0 and C1 controls and DEL removed but for tab, line feed and
// carriage return; Unicode noncharacters removed; every byte that is not
// UTF-8 replaced by U+FFFD. Gives text itself when nothing changes (always
// for printable ASCII, the usual cell), else scratch, filled.
std::string_view cleanText(std::string_view text, std::string& scratch);

// The text without Unicode White_Space at either end.
std::string_view trimSpace(std::string_view text);

// The length of the line break at text[i] ("\r\n", "\n" or "\r"), else 0.
inline std::size_t lineBreakAt(std::string_view text, std::size_t i) {
  if (text[i] == '\n') return 1;
  if (text[i] != '\r') return 0;
  return i + 1 < text.size() && text[i + 1] == '\n' ? 2 : 1;
}

}  // namespace valquin::renderer
