// The render driver: from a filled table to the ordered renderer calls.
//
//   snapshot → prepare cells → widths → merges → renderer calls
//
// See render_internal.hpp for the records it works on. The driver decides
// which rules exist and describes every line (its cells and its neighbours'
// cells) in a Formatting; the renderer draws. Content lines share one
// Formatting whose cell maps are rotated from line to line, so that the cells
// of each body line are built once however many times they are seen (as Next,
// Current and Previous).
//
// The stages, the records each fills or reads and the file holding each:
// docs/architecture.md. This file holds the drawing of one line
// (renderLine), of the header section and the batch render's driver.

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "table/prefault_internal.hpp"
#include "table/render_internal.hpp"
#include "table/table_core.hpp"
#include "width/width.hpp"

namespace valquin::table {
namespace {

bool on(State s) { return s.Enabled(); }

}  // namespace

void renderLine(renderContext& ctx, const mergeContext& mc, const lineContext& cursor,
                const Mapper<int, Align>& aligns, const Mapper<int, Padding>& paddings) {
  // After a failed write nothing is drawn: the render is over.
  if (ctx.outputLost()) return;
  const std::vector<std::string>* styles = lineStyles(ctx, cursor);
  // A renderer that draws plain lines reads nothing of a line without merged
  // cells but its texts, widths and style: no cell maps for it. The maps of
  // ctx.lineFm are left as they are; their keys still say which lines they hold.
  // A renderer that lays itself out gets its header and footer lines with
  // their Formatting, which carries the body's alignments (BodyAligns).
  if (ctx.plainLines && (!ctx.ownLayout || cursor.position == Position::Row) &&
      mergesFor(mc, cursor.position, cursor.rowIdx).Empty()) {
    const LineTexts texts = cursor.texts();
    const std::size_t n =
        std::min(texts.size(), static_cast<std::size_t>(std::max(ctx.numCols, 0)));
    // A renderer that lays itself out has nothing measured.
    const std::size_t first = ctx.textWidths.empty() ? LineTexts::kNotStored : texts.firstCell();
    ctx.plainCells.clear();
    for (std::size_t j = 0; j < n; ++j) {
      const std::uint8_t known =
          first != LineTexts::kNotStored ? ctx.textWidths[first + j] : kUnmeasured;
      std::string_view text = texts[j];
      // A style takes no room: the width measured stays the text's.
      if (styles != nullptr && !text.empty()) {
        if (const std::string_view seq = styleAt(*styles, static_cast<int>(j)); !seq.empty()) {
          std::string& styled = ctx.styledTexts[j];
          styled.clear();
          AppendStyled(styled, seq, text);
          text = styled;
        }
      }
      ctx.plainCells.push_back({text, known != kUnmeasured ? int{known} : -1});
    }
    ctx.plainLines->PlainLine(ctx.plainCells, ctx.widths[cursor.position], aligns, paddings,
                              cursor.position);
    return;
  }
  updateLineCells(ctx, mc, cursor, aligns, paddings);
  Formatting& fm = ctx.lineFm;
  const int section = static_cast<int>(cursor.position);
  if (ctx.lineFmSection != section) {
    fm.Row.Widths = ctx.widths[cursor.position];
    fm.Row.ColMaxWidths = ctx.settings[cursor.position].cell->ColMaxWidths;
    fm.NormalizedWidths = ctx.widths[Position::Row];
    if (fm.BodyAligns.Empty()) fm.BodyAligns = styleOf(ctx, Position::Row).aligns;
    ctx.lineFmSection = section;
  }
  fm.Row.Position = cursor.position;
  fm.Row.Location = cursor.location;
  fm.Level = levelOf(cursor.position);
  fm.HasFooter = cursor.position == Position::Row && !ctx.footerLines.empty();
  fm.IsSubRow = cursor.lineIdx > 0 || isPaddingLine(ctx, cursor);

  const CellLine* texts =
      &cursor.texts().list(ctx.scratch, static_cast<std::size_t>(std::max(ctx.numCols, 0)));
  if (styles != nullptr) {
    // The line's cells are drawn styled; the map is then no copy of the
    // prepared line that a later line could take as its Previous.
    ctx.lineKeys[0] = LineKey{};
    CellLine& styledLine = ctx.scratch;
    if (texts != &styledLine) styledLine = *texts;
    eachCell(fm.Row.Current, [&](int j, CellContext& c) {
      const std::string_view seq = styleAt(*styles, j);
      if (seq.empty() || c.Data.empty()) return;
      std::string styled;
      AppendStyled(styled, seq, c.Data);
      if (static_cast<std::size_t>(j) < styledLine.size())
        styledLine[static_cast<std::size_t>(j)] = styled;
      c.Data = std::move(styled);
    });
    texts = &styledLine;
  }
  const CellLine& line = *texts;
  switch (cursor.position) {
    case Position::Row:
      ctx.renderer->Row(line, fm);
      break;
    case Position::Header:
      ctx.renderer->Header({line}, fm);
      break;
    case Position::Footer:
      ctx.renderer->Footer({line}, fm);
      break;
  }
}

void renderPadding(renderContext& ctx, const mergeContext& mc, lineContext& cursor,
                   const std::string& padText, const Mapper<int, Align>& aligns,
                   const Mapper<int, Padding>& paddings) {
  // Padding lines fill columns a renderer that lays itself out does not have.
  if (ctx.ownLayout) return;
  cursor.line = LineTexts();
  cursor.own = buildPaddingLineContents(padText, ctx.widths[cursor.position], ctx.numCols,
                                        mergesFor(mc, cursor.position, cursor.rowIdx));
  renderLine(ctx, mc, cursor, aligns, paddings);
}

void renderHeader(renderContext& ctx, const mergeContext& mc) {
  if (ctx.headerLines.empty()) return;
  const SectionSettings& header = ctx.settings[Position::Header];
  const CellConfig& hc = *header.cell;
  const SectionStyle& style = header.style;
  const std::string& topPad = *header.top;
  const std::string& bottomPad = *header.bottom;
  const int count = static_cast<int>(ctx.headerLines.size());

  if (on(ctx.cfg.Borders.Top) && on(ctx.cfg.Settings.Lines.ShowTop)) {
    Formatting f = ruleFormatting(Position::Header, Location::First, Level::Header,
                                  ctx.widths[Position::Header]);
    const CellLine& first = ctx.headerLines.front();
    for (std::size_t j = 0; j < first.size(); ++j) {
      CellContext c;
      c.Data = first[j];
      c.Merge = mc.headerMerges.Get(static_cast<int>(j));
      f.Row.Next.Set(static_cast<int>(j), std::move(c));
    }
    ctx.renderer->Line(f);
  }

  lineContext cursor;
  cursor.position = Position::Header;
  if (!topPad.empty()) {
    cursor.lineIdx = -1;
    cursor.location = Location::First;
    renderPadding(ctx, mc, cursor, topPad, style.aligns, style.paddings);
  }
  for (int i = 0; i < count; ++i) {
    cursor.lineIdx = i;
    cursor.line = ctx.headerLines[static_cast<std::size_t>(i)];
    cursor.location = i == 0 && topPad.empty()              ? Location::First
                      : i == count - 1 && bottomPad.empty() ? Location::End
                                                            : Location::Middle;
    if (hc.Callbacks.Global) hc.Callbacks.Global();
    const auto& perColumn = hc.Callbacks.PerColumn;
    for (std::size_t k = 0; k < perColumn.size() && k < static_cast<std::size_t>(ctx.numCols);
         ++k) {
      if (perColumn[k]) perColumn[k]();
    }
    renderLine(ctx, mc, cursor, style.aligns, style.paddings);
  }
  if (!bottomPad.empty()) {
    cursor.lineIdx = count;
    cursor.location = Location::End;
    renderPadding(ctx, mc, cursor, bottomPad, style.aligns, style.paddings);
  }
}

Status TableState::render() {
  ensureInitialized();
  RenderEntry entry = enterRender(*this);
  // Every text of this render is measured by the same rules, whatever
  // another thread changes meanwhile.
  const width::RulesScope rules(entry.rules);
  const WriterPtr out = entry.raw;
  // Whatever happens below, the table gets its own writer back and the
  // column count stops being fixed.
  struct Restore {
    TableState& t;
    WriterPtr writer;
    ~Restore() {
      t.writer = writer;
      t.isBatchRenderNumColsSet = false;
    }
  } restore{*this, out};

  writer = entry.out;
  if (config.Stream.Enable || stream)
    return Fail("render called in streaming mode; use Start/Append/Close");

  batchRenderNumCols = maxColumns();
  isBatchRenderNumColsSet = true;

  // Laid out while the table's writer is still the one its lines reach:
  // the fit asks it for its terminal.
  auto [ctx, mc] = prepareContexts(*this);
  decideStyles(*this, entry);
  takeStyles(ctx, entry.styled);

  // A caption fitted to the table's width waits for the table to be drawn
  // into a buffer; a renderer that lays itself out places its own.
  const bool captioned = hasCaption(*this);
  std::shared_ptr<StringWriter> captionBuffer;
  if (captioned && !ctx.ownLayout) captionBuffer = std::make_shared<StringWriter>();
  // Everything reaches its writer through one guard, which keeps the first
  // failure; the footer's padding line goes where the renderer's lines go.
  ctx.output = std::make_shared<OutputGuard>(captionBuffer ? WriterPtr(captionBuffer) : entry.out);
  writer = ctx.output;

  if (auto started = startRenderer(*renderer, ctx.output); !started) return started;
  if (captioned) renderer->Caption(caption);
  renderHeader(ctx, mc);
  const int rowCount = static_cast<int>(ctx.rowLines.size());
  for (int i = 0; i < rowCount && !ctx.outputLost(); ++i)
    drawBodyRow(ctx, mc, i, i == rowCount - 1);
  if (!ctx.outputLost()) {
    closeBody(ctx, mc);
    renderFooter(ctx, mc);
  }
  // The caption's lines are kept apart until the render has succeeded: a
  // failed render writes nothing, and the counters never see a caption.
  StringWriter captionLines;
  std::string table;
  if (captionBuffer && !ctx.outputLost()) {
    int tableWidth = 0;
    table = captionedTable(*this, captionBuffer->String(), tableWidth);
    drawCaption(*this, captionLines, tableWidth, ctx.fit);
  }
  auto closed = closeRenderer(*renderer);
  writer = out;
  if (auto lost = ctx.output->Failure(); !lost) return lost;
  if (!closed) return closed;

  // The table's own writes go beside the renderer's, under the same guard;
  // what a buffer held back is passed on, so that its failure shows here.
  const std::shared_ptr<OutputGuard> direct = ctx.output->Beside(out);
  if (captionBuffer) {
    auto put = [&direct](const std::string& text) {
      if (!text.empty()) (void)direct->Write(text);
    };
    if (caption.Spot <= 3) {
      put(captionLines.String());
      put(table);
    } else {
      put(table);
      put(captionLines.String());
    }
  }
  (void)ctx.output->Beside(entry.out)->Flush();
  if (auto lost = ctx.output->Failure(); !lost) return lost;
  hasPrinted = true;
  if (logger && logger->Enabled()) logger->Debug("render done");
  return {};
}

}  // namespace valquin::table
