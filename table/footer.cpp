// The footer section and the caption.

#include <string>

#include "table/render_internal.hpp"

namespace valquin::table {

void prepareFooter(renderContext& ctx, mergeContext& mc) {
  Table& t = *ctx.table;
  CellLines& footers = TableInternals::footers(t);
  if (!footers.empty()) {
    CellLines lines = footers;
    mc.footerMerges = prepareWithMerges(lines, Position::Footer, t.GetConfig().Footer, ctx.numCols);
    footers = lines;
    ctx.footerLines = std::move(lines);
    applyHorizontalMerges(Position::Footer, ctx, mc.footerMerges);
  } else {
    // No footer of its own: it is drawn (padding lines, bottom border) with the body's widths.
    WidthMap& footerWidths = ctx.widths[Position::Footer];
    const WidthMap& body = ctx.widths[Position::Row];
    for (int j = 0; j < ctx.numCols; ++j) footerWidths.Set(j, body.Get(j));
  }
  ctx.footerPrepared = true;
}

void renderFooterWithLines(renderContext& ctx, mergeContext& mc) {
  // The footer section with lines or padding texts is not built yet.
  (void)ctx;
  (void)mc;
}

void printCaptionAndTable(Table& t, Writer& out, const std::string& buffered) {
  // Caption lines are not built yet: the table itself still reaches the output.
  (void)t;
  if (!buffered.empty()) (void)out.Write(buffered);
}

}  // namespace valquin::table
