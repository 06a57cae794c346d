#pragma once
// Helpers shared by the table engine's tests. Not installed.

#include <array>
#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "table/render_internal.hpp"

namespace valquin::table::test_support {

// Lines of expected output, one source line each, every one ended by "\n".
inline std::string lines(std::initializer_list<std::string_view> ls) {
  std::string s;
  for (auto l : ls) {
    s += l;
    s += '\n';
  }
  return s;
}

// What the layout of a render of the table as it stands gives, copied out:
// the tests' one view of the render's records.
struct Layout {
  std::array<std::vector<int>, 3> widths;  // by Position: header, row, footer
  CellLines headerLines, footerLines;
  std::vector<CellLines> rows;  // each body row's visual lines
  MergeMap headerMerges, footerMerges;
  std::vector<MergeMap> rowMerges;  // empty without body merging
};

inline Layout layoutOf(Table& t) {
  auto [ctx, mc] = prepareContexts(TableInternals::state(t));
  Layout l;
  for (const Position p : {Position::Header, Position::Row, Position::Footer}) {
    for (const auto& [j, w] : ctx.widths[p]) l.widths[static_cast<std::size_t>(p)].push_back(w);
  }
  l.headerLines = ctx.headerLines;
  l.footerLines = ctx.footerLines;
  for (const PreparedRow& row : ctx.rowLines) {
    CellLines lines;
    for (int k = 0; k < row.lineCount(); ++k) lines.push_back(row.line(k).copy());
    l.rows.push_back(std::move(lines));
  }
  l.headerMerges = mc.headerMerges;
  l.footerMerges = mc.footerMerges;
  l.rowMerges = mc.rowMerges;
  return l;
}

}  // namespace valquin::table::test_support
