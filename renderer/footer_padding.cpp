// The footer's bottom padding line: each drawn column's padding text
// repeated across its width (writeCell), between column glyphs.

#include <algorithm>
#include <string>
#include <string_view>

#include "renderer/blueprint.hpp"
#include "renderer/blueprint_internal.hpp"
#include "width/width.hpp"

namespace valquin::renderer {

using table::CellContext;
using table::Formatting;

namespace {

// The footer's bottom padding line with column as its column glyph.
std::string footerPaddingLine(std::string_view column, const table::Rendition& settings,
                              const Formatting& fm) {
  const bool between = settings.Settings.Separators.BetweenColumns.Enabled();
  const table::CellMap& cells = fm.Row.Current;
  const int n = cells.Empty() ? 0 : std::prev(cells.end())->first + 1;
  auto horizontal = [&cells](int i) -> table::MergeStateOption {
    const CellContext* c = cells.Find(i);
    return c != nullptr ? c->Merge.Horizontal : table::MergeStateOption{};
  };
  std::string line;
  if (settings.Borders.Left.Enabled()) line += column;
  bool drawnAny = false;
  for (int i = 0; i < n;) {
    const table::MergeStateOption h = horizontal(i);
    const int span = h.Present && h.Start ? std::max(h.Span, 1) : 1;
    if (h.Present && !h.Start) {  // drawn inside the block that covers it
      ++i;
      continue;
    }
    const int w = fm.Row.Widths.Get(i);
    if (w <= 0) {  // hidden, or a block over hidden columns only
      i += span;
      continue;
    }
    // A separator unless the column before belongs to a block that goes on
    // past it.
    const table::MergeStateOption before = horizontal(i - 1);
    if (between && drawnAny && !(before.Present && !before.End)) line += column;
    // The padding text repeated as often as it fits whole (at least once),
    // then cut or filled with spaces to the column.
    const CellContext* c = cells.Find(i);
    const std::string_view pad = c != nullptr ? std::string_view(c->Data) : std::string_view();
    const int times = std::max(w / std::max(width::Width(pad), 1), 1);
    std::string fill;
    for (int k = 0; k < times; ++k) fill += pad;
    writeCell(line, fill, -1, {.width = w});
    drawnAny = true;
    i += span;
  }
  if (settings.Borders.Right.Enabled()) line += column;
  line += '\n';
  return line;
}

}  // namespace

bool Blueprint::FooterPadding(const Formatting& fm) {
  line_ = footerPaddingLine(column_, config_, fm);
  write();
  return true;
}

std::string FooterPaddingLine(const table::Rendition& settings, const Formatting& fm) {
  std::string column;
  if (settings.Symbols)
    table::AppendStyled(column, settings.BorderStyle.Sequence(), settings.Symbols->Column());
  return footerPaddingLine(column, settings, fm);
}

}  // namespace valquin::renderer
