// Streaming: a table drawn row by row as the rows arrive (Start, Append,
// Close), with memory that does not grow with the number of rows.
//
//   Start   fix the column count and widths (prepareStreamContexts), print a
//           caption at spots 1-3, draw the top border and the header, then
//           the rows appended before Start;
//   Append  prepare the row, fit it to the fixed widths, then hand it to the
//           body as a batch render does (merged against the rows above it,
//           drawn through the row window, row_window.cpp);
//   Close   close the open merge blocks, draw the footer and the bottom
//           border, print a caption at spots 4-6.
// A renderer that lays itself out gets each row whole, unfitted; with
// vertical or hierarchical merging each row waits for the next one (or
// Close), whose arrival settles the row's merge states.
//
// Everything drawn in one call goes to the table's writer in one write.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "table/render_internal.hpp"
#include "table/table_core.hpp"
#include "width/width.hpp"

namespace valquin::table {
namespace {

constexpr std::string_view kNotEnabled = "streaming is not enabled; set Stream.Enable before Start";
constexpr std::string_view kAlreadyStarted = "stream already started; call Close first";
constexpr std::string_view kNotStarted = "stream not started; call Start first";
constexpr std::string_view kClosed = "stream closed; call Start before Append";
constexpr std::string_view kAppendFailed = "failed to stream append row";

}  // namespace

struct StreamState {
  // Taken at Start: the width rules every call of the stream measures by,
  // so that its lines stay aligned whatever changes meanwhile; the table's
  // writer (raw: the caption goes there) and with its counters (out, where
  // the lines go); whether styles are drawn.
  RenderEntry entry;
  renderContext ctx;
  mergeContext mc;
  bool laidOut = false;
  std::shared_ptr<StringWriter> buffer;  // what one call draws, written at its end
  // Where the buffer is written (out, behind a guard that keeps the first
  // failure: the stream is over then, and every later call gives it); null
  // for a table without a writer.
  std::shared_ptr<OutputGuard> output;
  std::optional<ContentPreparer> rowPreparer;
  std::vector<int> rowRooms;  // content room per column
  MergeTracker merges;
  std::int64_t arrived = 0;  // body rows handed to the stream so far
  // A body row not yet drawn: for a renderer that lays itself out, with
  // vertical or hierarchical merging, each row waits for the next, which
  // tells whether the row starts or ends a block. -1: none.
  std::int64_t waiting = -1;
  bool drewAny = false;
  bool measure = false;
  LineMeter meter;
};

void StreamStateDeleter::operator()(StreamState* s) const noexcept { delete s; }

namespace {

// A section line given as cells, padded or cut to the stream's columns,
// prepared (the section's own limits, as a batch render has them) and fitted.
CellLines prepareFitted(ContentPreparer& preparer, CellLine cells, int n,
                        const std::vector<int>& rooms, const RenderSettings& settings) {
  cells.resize(static_cast<std::size_t>(std::max(n, 0)));
  CellLines lines;
  if (!preparer.prepare(cells, lines)) {
    lines.clear();
    lines.push_back(std::move(cells));
  }
  fitLines(lines, rooms, settings, Position::Row, false);
  return lines;
}

// Writes what this call drew, in one write, and passes it on: a row streamed
// is a row shown, or a failure of this call.
void flush(StreamState& s) {
  const std::string& text = s.buffer->String();
  if (!text.empty()) {
    s.drewAny = true;
    if (s.measure) s.meter.add(text);
    if (s.output) (void)s.output->Write(text);
    s.buffer->Reset();
  }
  if (s.output) (void)s.output->Flush();
}

// The stream's first failed write, or ok.
Status lost(const StreamState& s) { return s.output ? s.output->Failure() : Status(); }

// The display width of a content line with the stream's widths, for a
// caption printed before any line is drawn.
int lineWidth(const renderContext& ctx) {
  std::vector<int> widths(static_cast<std::size_t>(std::max(ctx.numCols, 0)));
  for (int j = 0; j < ctx.numCols; ++j)
    widths[static_cast<std::size_t>(j)] = ctx.widths[Position::Row].Get(j);
  return drawnLineWidth(ctx.cfg, widths);
}

// Draws the row that waits for the next one, if any; it is still in the
// window, being the newest row before the one that arrived.
void drawWaiting(StreamState& s) {
  if (s.waiting < 0) return;
  const int i = s.ctx.windowIndex(s.waiting);
  s.waiting = -1;
  if (i >= 0) drawBodyRow(s.ctx, s.mc, i, false);
}

// One row: prepared, fitted, merged against the rows above it and drawn.
void drawRow(StreamState& s, CellLine cells) {
  renderContext& ctx = s.ctx;
  mergeContext& mc = s.mc;
  const TableState& t = *ctx.table;
  const RenderSettings& settings = ctx.settings;
  const CellConfig& body = *settings[Position::Row].cell;
  const int n = ctx.numCols;

  if (!s.rowPreparer) s.rowPreparer.emplace(t, *settings.config, body);
  // Styled by its cells as appended, before they are prepared.
  styleBodyRow(ctx, s.arrived, LineTexts(cells));
  // A row of no cells has no lines, as in a batch render; any other is
  // padded or cut to the stream's columns, or kept whole for a renderer
  // that lays itself out.
  CellLines lines;
  if (!cells.empty()) {
    if (ctx.ownLayout) {
      cells.resize(static_cast<std::size_t>(std::max(n, 0)));
      CellLine whole;
      lines.push_back(prepareWhole(t, cells, body, true, whole) ? std::move(whole)
                                                                : std::move(cells));
    } else {
      lines = prepareFitted(*s.rowPreparer, std::move(cells), n, s.rowRooms, settings);
    }
  }
  PreparedRow row = PreparedRow::Own(std::move(lines));
  MergeMap merges;
  prepareRowWithMerges(t, row, merges, settings[Position::Row].mergeMode, n);
  const std::int64_t number = s.arrived++;
  const int i = pushWindowRow(ctx, mc, std::move(row), merges, number);
  if (s.merges.active()) {
    s.merges.add(ctx, mc, i, number);
    // The cell maps kept from line to line may hold cells that merging changed.
    ctx.lineKeys = {};
    if (ctx.ownLayout) {
      drawWaiting(s);
      s.waiting = number;
      return;
    }
  }
  drawBodyRow(ctx, mc, i, false);
}

}  // namespace

Status Table::appendAfterClose() { return Fail(std::string(kClosed)); }

Status TableState::start() {
  ensureInitialized();
  if (stream) return Fail(std::string(kAlreadyStarted));
  if (!config.Stream.Enable) return Fail(std::string(kNotEnabled));

  std::unique_ptr<StreamState, StreamStateDeleter> s(new StreamState());
  s->entry = enterRender(*this);
  const width::RulesScope rules(s->entry.rules);
  decideStyles(*this, s->entry);
  s->buffer = std::make_shared<StringWriter>();
  if (s->entry.out) s->output = std::make_shared<OutputGuard>(s->entry.out);
  s->ctx.table = this;
  s->ctx.renderer = renderer;
  if (auto started = startRenderer(*renderer, s->buffer); !started) return started;
  if (hasCaption(*this)) renderer->Caption(caption);
  stream = std::move(s);
  streamClosed = false;
  // With no column known yet, the first row fixes the layout.
  if (maxColumns() > 0) layoutStream();
  // A stream whose first lines were lost stays open, failed, until Close.
  return lost(*stream);
}

void TableState::layoutStream() {
  StreamState& s = *stream;
  auto [ctx, mc] = prepareStreamContexts(*this);
  const int n = ctx.numCols;
  streamWidths = ctx.widths[Position::Row];
  streamNumCols = n;
  s.ctx = std::move(ctx);
  s.mc = std::move(mc);
  s.ctx.output = s.output;
  takeStyles(s.ctx, s.entry.styled);
  s.rowRooms = contentRooms(s.ctx.settings[Position::Row], streamWidths, n);
  s.merges = MergeTracker(s.ctx.settings, n);
  s.laidOut = true;

  if (hasCaption(*this) && !s.ctx.ownLayout) {
    if (caption.Spot <= 3) {
      if (s.entry.raw && s.output)
        drawCaption(*this, *s.output->Beside(s.entry.raw), lineWidth(s.ctx), s.ctx.fit);
    } else {
      s.measure = true;
    }
  }
  renderHeader(s.ctx, s.mc);
  const RowStore sample = std::move(rows);
  rows.clear();
  for (std::size_t r = 0; r < sample.size() && !s.ctx.outputLost(); ++r) drawRow(s, sample.line(r));
  flush(s);
}

Status TableState::streamRow(std::expected<CellLine, Error>&& cells) {
  StreamState& s = *stream;
  if (auto failed = lost(s); !failed) return failed;
  const width::RulesScope rules(s.entry.rules);
  if (!cells) return Fail(std::string(kAppendFailed), std::move(cells.error()));
  applyFilters(*cells, config.Row);
  if (!s.laidOut) {
    if (!rows.add(*cells))
      return Fail(std::string(kAppendFailed), Error(std::string(kRowTooLarge)));
    if (maxColumns() > 0) layoutStream();
    return lost(s);
  }
  const auto have = cells->size();
  if (config.Stream.StrictColumns && have != static_cast<std::size_t>(streamNumCols)) {
    return Fail(std::string(kAppendFailed),
                Error("row has " + std::to_string(have) + " cells, the stream " +
                      std::to_string(streamNumCols) + " columns"));
  }
  drawRow(s, std::move(*cells));
  flush(s);
  return lost(s);
}

CellLines TableState::streamFooter(std::expected<CellLine, Error> cells) {
  footerCells.clear();
  if (!cells) return {};
  const width::RulesScope rules(stream->entry.rules);
  applyFilters(*cells, config.Footer);
  // Fitted at Close, once a merged block's width is known.
  cells->resize(static_cast<std::size_t>(streamNumCols));
  footerCells = *cells;
  return prepareContent(*cells, config.Footer);
}

Status TableState::close() {
  if (!stream) return Fail(std::string(kNotStarted));
  StreamState& s = *stream;
  const width::RulesScope rules(s.entry.rules);
  // Whatever happens below, the stream is over and the table's writer its own.
  struct End {
    TableState& t;
    WriterPtr writer;
    ~End() {
      t.writer = writer;
      t.stream.reset();
      t.streamNumCols = -1;
      t.streamClosed = true;
    }
  } end{*this, writer};

  // A failed stream draws nothing more; its renderer is closed all the same.
  if (auto failed = lost(s); !failed) {
    (void)closeRenderer(*renderer);
    return failed;
  }
  if (!s.laidOut) layoutStream();
  {
    renderContext& ctx = s.ctx;
    s.merges.closeAll(ctx, s.mc);
    ctx.lineKeys = {};
    drawWaiting(s);
    ctx.widths[Position::Footer] = ctx.widths[Position::Row];
    prepareFooter(ctx, s.mc);
    if (!ctx.ownLayout) {
      fitLines(
          ctx.footerLines,
          contentRooms(ctx.settings[Position::Footer], ctx.widths[Position::Footer], ctx.numCols),
          ctx.fit.narrowed ? narrowedSettings(ctx.settings) : ctx.settings, Position::Footer,
          false);
    }
    closeBody(ctx, s.mc);
    // The footer's bottom padding line, if the driver draws it, goes where
    // the renderer's lines go.
    writer = s.buffer;
    renderFooter(ctx, s.mc);
    writer = end.writer;
  }
  flush(s);
  // The caption's lines and an empty table's box wait until the renderer has
  // closed: a failed stream prints neither.
  const bool captioned = hasCaption(*this) && !s.ctx.ownLayout && s.entry.raw;
  StringWriter below;
  std::string box;
  if (captioned) {
    int tableWidth = s.meter.widest();
    // As a batch render: an empty table still shows where it is.
    if (!s.drewAny) box = captionedTable(*this, std::string(), tableWidth);
    if (caption.Spot >= 4) drawCaption(*this, below, tableWidth, s.ctx.fit);
  }
  auto closed = closeRenderer(*renderer);
  flush(s);
  if (auto failed = lost(s); !failed) return failed;
  if (!closed) return closed;

  if (captioned && s.output) {
    const std::shared_ptr<OutputGuard> direct = s.output->Beside(s.entry.raw);
    if (!box.empty()) (void)direct->Write(box);
    if (!below.String().empty()) (void)direct->Write(below.String());
    (void)direct->Flush();
    if (auto failed = lost(s); !failed) return failed;
  }
  hasPrinted = true;
  return {};
}

}  // namespace valquin::table
