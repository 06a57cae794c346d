#pragma once
// What the renderers that lay themselves out (Markdown, HTML, CSV) share:
// their settings, the columns they draw, the merge states they read, and
// each cell's text made safe to write whole. Not installed.

#include <algorithm>
#include <array>
#include <iterator>
#include <span>
#include <string>
#include <string_view>

#include "table/types/renderer.hpp"
#include "width/utf8_internal.hpp"

namespace valquin::renderer {

// The settings of a renderer that lays itself out: every border, rule and
// separator off, so that the driver asks for no rule at all; streaming on.
table::Rendition ownLayoutSettings();

// The number of columns of a content line: the largest key of its cells or
// body widths, plus one.
int lineColumns(const table::Formatting& fm);

// The value at column j of a line's map, or null. The maps of a line hold
// the columns 0, 1, … in order: the entry of j is mostly the j-th.
template <class V>
const V* columnOf(const table::Mapper<int, V>& map, int j) {
  if (j >= 0 && j < map.Len()) {
    const auto it = map.begin() + j;
    if (it->first == j) return &it->second;
  }
  return map.Find(j);
}

// One content line as a renderer that lays itself out reads it: from its
// Formatting, or from a plain line (Renderer::PlainLines), which has no
// merged cell and, being a body row, the body's alignments.
class LineView {
 public:
  explicit LineView(const table::Formatting& fm) : fm_(&fm), columns_(lineColumns(fm)) {}
  LineView(std::span<const table::PlainCell> cells, const table::WidthMap& widths,
           const table::Mapper<int, table::Align>& aligns)
      : cells_(cells),
        widths_(&widths),
        aligns_(&aligns),
        columns_(std::max(widths.Empty() ? 0 : std::prev(widths.end())->first + 1, 0)) {}

  // Columns 0 … columns()-1.
  int columns() const { return columns_; }
  // A plain line: no cell merged, the body's alignments.
  bool plain() const { return fm_ == nullptr; }
  // A plain line's alignments (the body's), as given.
  const table::Mapper<int, table::Align>* aligns() const { return aligns_; }
  // Column j is drawn: AutoHide has not hidden it.
  bool shown(int j) const {
    const table::WidthMap& w = fm_ != nullptr ? fm_->NormalizedWidths : *widths_;
    const int* width = columnOf(w, j);
    return w.Empty() || (width != nullptr && *width > 0);
  }
  std::string_view text(int j) const {
    if (fm_ == nullptr)
      return static_cast<std::size_t>(j) < cells_.size() ? cells_[static_cast<std::size_t>(j)].text
                                                         : std::string_view();
    const table::CellContext* c = columnOf(fm_->Row.Current, j);
    return c != nullptr ? std::string_view(c->Data) : std::string_view();
  }
  std::string_view align(int j) const {
    if (fm_ == nullptr) {
      const table::Align* a = columnOf(*aligns_, j);
      return a != nullptr ? std::string_view(*a) : std::string_view();
    }
    const table::CellContext* c = columnOf(fm_->Row.Current, j);
    return c != nullptr ? std::string_view(c->Align) : std::string_view();
  }
  table::MergeState merge(int j) const {
    if (fm_ == nullptr) return {};
    const table::CellContext* c = columnOf(fm_->Row.Current, j);
    return c != nullptr ? c->Merge : table::MergeState{};
  }
  // The body's alignment of column j.
  std::string_view bodyAlign(int j) const {
    const table::Align* a = columnOf(fm_ != nullptr ? fm_->BodyAligns : *aligns_, j);
    return a != nullptr ? std::string_view(*a) : std::string_view();
  }

 private:
  const table::Formatting* fm_ = nullptr;
  std::span<const table::PlainCell> cells_;
  const table::WidthMap* widths_ = nullptr;
  const table::Mapper<int, table::Align>* aligns_ = nullptr;
  int columns_ = 0;
};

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

// A set of bytes, for scanning texts a byte at a time.
using ByteSet = std::array<bool, 256>;

constexpr ByteSet byteSet(std::string_view bytes) {
  ByteSet set{};
  for (const char b : bytes) set[static_cast<unsigned char>(b)] = true;
  return set;
}

// Appends text to out with every byte of special replaced: replace(out, text,
// i) appends what stands for the special byte at text[i] and gives the
// number of bytes it stands for. The runs between are appended whole.
template <class Replace>
void appendReplaced(std::string& out, std::string_view text, const ByteSet& special,
                    Replace replace) {
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t run = i;
    while (run < text.size() && !special[static_cast<unsigned char>(text[run])]) ++run;
    out.append(text.data() + i, run - i);
    if (run == text.size()) return;
    i = run + replace(out, text, run);
  }
}

// A character cleanText takes out (see there), or a byte that is not UTF-8
// (size 1, replaced): the length at text[i], 0 when it stays.
std::size_t unclean(std::string_view text, std::size_t i, bool& replaced);

// Appends cleanText(text) to out with every byte of special (printable ASCII
// or line breaks) replaced by replace, as appendReplaced does, in one pass.
template <class Replace>
void appendCleaned(std::string& out, std::string_view text, const ByteSet& special,
                   Replace replace) {
  std::size_t start = 0;  // the run of kept bytes not yet appended
  std::size_t i = 0;
  while (i < text.size()) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (special[b]) {
      out.append(text.data() + start, i - start);
      i += replace(out, text, i);
      start = i;
      continue;
    }
    if (b >= 0x20 && b < 0x7F) {
      ++i;
      continue;
    }
    bool replaced = false;
    if (const std::size_t gone = unclean(text, i, replaced); gone > 0) {
      out.append(text.data() + start, i - start);
      if (replaced) out += "\xEF\xBF\xBD";  // U+FFFD
      i += gone;
      start = i;
      continue;
    }
    i += b < 0x80 ? 1 : width::DecodeUtf8(text, i).size;
  }
  out.append(text.data() + start, text.size() - start);
}

}  // namespace valquin::renderer
