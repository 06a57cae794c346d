// A whole table render from an arbitrary header, rows, configuration and
// glyph style: every drawn line must take the same number of cells.
//
// Input: seven parameter bytes, then the cells. The cells are the rest of the
// input split into rows at 0x1E and into cells at 0x1F; the first row is the
// header. Parameter bytes:
//   0  bits 0-1 width flags (East Asian, narrow box drawing), bits 2-7 the
//      glyph style (NewSymbols; above 44 "nothing")
//   1  borders left, right, top, bottom; separators between columns, between
//      rows; top/bottom rules; rule under the header (one bit each)
//   2  bits 0-1 body wrap mode, 2-3 header wrap mode, 4 header formatting,
//      5 trimming off, 6 blank-line trimming, 7 automatic hiding
//   3  bits 0-2 body alignment, 3-5 header alignment ("", left, right,
//      center, none), 6-7 padding kind
//   4  table width limit (bit 6 set: bits 0-5, else none); bit 7: the
//      watched renderer keeps the Blueprint's plain lines to itself, so that
//      the driver hands it every line as Header, Row or Footer
//   5  body content width limit (bits 0-4), fixed width of column 0 (bits 5-7)
//   6  bits 0-2 body merge mode, bit 3 header merged horizontally, bits
//      4-5 rows appended before Start when streamed, bit 6 strict columns
//      when streamed, bit 7 raw cells
//
// The same table is drawn twice: by Render, and streamed (Start, Append,
// Close) with the first rows as the sample that gives the widths. Both
// drawings must pass the same checks. Where the plain lines are passed on,
// each one must come out as the same line drawn from its Formatting, and
// Render must write the same bytes again with them kept back.
//
// Unless the cells are raw, control characters in them are replaced by "?",
// ESC is kept only where a whole escape sequence starts, and bytes that are
// not UTF-8 become U+FFFD: a stray ESC or BEL in one cell can join with bytes
// of the next into a sequence that swallows the separators between them, and
// two stray bytes of neighbouring cells can join into one character, on a
// terminal as in the measure. Raw
// cells are rendered for the sanitizers alone. The widths are also left
// unchecked where a column may be hidden (drawn 0 cells wide): automatic
// hiding, or no padding with a blank column or a table width limit.

#include <algorithm>
#include <cstdint>
#include <expected>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/flags_internal.hpp"
#include "fuzz/input_internal.hpp"
#include "fuzz/table_text_internal.hpp"
#include "fuzz/targets.hpp"
#include "fuzz/utf8_internal.hpp"
#include "table/table.hpp"
#include "width/escape.hpp"
#include "width/width.hpp"

namespace valquin::fuzz {
namespace {

using table::State;

table::Align alignOf(int choice) {
  static constexpr std::string_view kAligns[] = {"", "left", "right", "center", "none"};
  return std::string(kAligns[choice % 5]);
}

table::Padding paddingOf(int choice) {
  switch (choice) {
    case 1:
      return {.Overwrite = true};  // none at all
    case 2:
      return {.Left = ".", .Right = "."};
    case 3:
      return {.Left = "-", .Top = "-", .Bottom = "~"};
    default:
      return {};  // the defaults
  }
}

// Passes every write on and keeps the last one: a line, from a Blueprint.
class LastWrite final : public table::Writer {
 public:
  explicit LastWrite(table::WriterPtr out) : out_(std::move(out)) {}
  std::expected<std::size_t, table::Error> Write(std::string_view bytes) override {
    last_.assign(bytes);
    return out_ ? out_->Write(bytes) : std::expected<std::size_t, table::Error>(bytes.size());
  }
  const std::string& Last() const noexcept { return last_; }

 private:
  table::WriterPtr out_;
  std::string last_;
};

// The Blueprint, watched: notes whether any line was drawn with a column of
// width 0. When it passes the Blueprint's plain lines on, it draws each one
// again from its Formatting on a twin and keeps the first that differs.
class Watch final : public table::Renderer, public table::PlainLineDrawer {
 public:
  Watch(const table::Rendition& look, bool plainLines)
      : inner_(renderer::NewBlueprint(look)),
        twin_(renderer::NewBlueprint(look)),
        plainLines_(plainLines) {
    (void)twin_->Start(twinOut_);
  }
  bool SawHiddenColumn() const { return hidden_; }
  const std::string& Fault() const { return fault_; }
  // Taken at the next render.
  void PassPlainLines(bool on) { plainLines_ = on; }

  table::Status Close() override { return inner_->Close(); }
  table::Rendition Config() const override { return inner_->Config(); }
  void Footer(const std::vector<std::vector<std::string>>& lines,
              const table::Formatting& fm) override {
    watch(fm.Row.Widths);
    inner_->Footer(lines, fm);
  }
  void Header(const std::vector<std::vector<std::string>>& lines,
              const table::Formatting& fm) override {
    watch(fm.Row.Widths);
    inner_->Header(lines, fm);
  }
  void Line(const table::Formatting& fm) override {
    watch(fm.Row.Widths);
    inner_->Line(fm);
  }
  void Logger(table::LoggerPtr logger) override { inner_->Logger(std::move(logger)); }
  void UseStyles(bool on) override {
    inner_->UseStyles(on);
    twin_->UseStyles(on);
  }
  void Row(const std::vector<std::string>& line, const table::Formatting& fm) override {
    watch(fm.Row.Widths);
    inner_->Row(line, fm);
  }
  table::Status Start(table::WriterPtr writer) override {
    out_ = std::make_shared<LastWrite>(std::move(writer));
    return inner_->Start(out_);
  }

  table::PlainLineDrawer* PlainLines() noexcept override {
    innerPlain_ = plainLines_ ? inner_->PlainLines() : nullptr;
    return innerPlain_ != nullptr ? this : nullptr;
  }
  void PlainLine(std::span<const table::PlainCell> cells, const table::WidthMap& widths,
                 const table::Mapper<int, table::Align>& aligns,
                 const table::Mapper<int, table::Padding>& paddings,
                 table::Position position) override {
    watch(widths);
    innerPlain_->PlainLine(cells, widths, aligns, paddings, position);
    if (!fault_.empty()) return;
    const table::Formatting fm =
        table::PlainLineFormatting(cells, widths, aligns, paddings, position);
    std::vector<std::string> texts;
    texts.reserve(cells.size());
    for (const table::PlainCell& cell : cells) texts.emplace_back(cell.text);
    twinOut_->Reset();
    switch (position) {
      case table::Position::Header:
        twin_->Header({texts}, fm);
        break;
      case table::Position::Row:
        twin_->Row(texts, fm);
        break;
      case table::Position::Footer:
        twin_->Footer({texts}, fm);
        break;
    }
    if (twinOut_->String() != out_->Last()) {
      fault_ = "a plain line differs from its Formatting's:\n  plain      " +
               Readable(out_->Last()) + "\n  formatting " + Readable(twinOut_->String());
    }
  }

 private:
  void watch(const table::WidthMap& widths) {
    for (const auto& [column, cells] : widths) hidden_ = hidden_ || cells <= 0;
  }

  table::RendererPtr inner_;
  table::RendererPtr twin_;
  std::shared_ptr<table::StringWriter> twinOut_ = std::make_shared<table::StringWriter>();
  std::shared_ptr<LastWrite> out_ = std::make_shared<LastWrite>(nullptr);
  table::PlainLineDrawer* innerPlain_ = nullptr;
  bool plainLines_;
  bool hidden_ = false;
  std::string fault_;
};

}  // namespace

std::string CheckRender(Input data) {
  InputReader in(data);
  const std::uint8_t look = in.Byte();
  const std::uint8_t lines = in.Byte();
  const std::uint8_t cells = in.Byte();
  const std::uint8_t aligns = in.Byte();
  const std::uint8_t tableWidth = in.Byte();
  const std::uint8_t limits = in.Byte();
  const std::uint8_t merging = in.Byte();
  auto rows = SplitCells(in.Rest());
  const bool raw = (merging & 0x80) != 0;
  for (auto& row : rows) {
    for (auto& cell : row) cell = raw ? cell : Tame(cell);
  }

  const InputFlags inputFlags(look);
  const width::Flags& flags = inputFlags.flags();

  table::Rendition rendition;
  rendition.Symbols = table::NewSymbols(look >> 2);
  rendition.Borders = {OnOff(lines, 0), OnOff(lines, 1), OnOff(lines, 2), OnOff(lines, 3)};
  rendition.Settings.Separators.BetweenColumns = OnOff(lines, 4);
  rendition.Settings.Separators.BetweenRows = OnOff(lines, 5);
  rendition.Settings.Lines.ShowTop = OnOff(lines, 6);
  rendition.Settings.Lines.ShowBottom = OnOff(lines, 6);
  rendition.Settings.Lines.ShowHeaderLine = OnOff(lines, 7);

  table::Config cfg;
  cfg.Row.Formatting.AutoWrap = cells & 3;
  cfg.Header.Formatting.AutoWrap = cells >> 2 & 3;
  cfg.Header.Formatting.AutoFormat = OnOff(cells, 4);
  cfg.Behavior.TrimSpace = (cells & 0x20) != 0 ? State::Off : State::On;
  cfg.Behavior.TrimLine = OnOff(cells, 6);
  const int paddingKind = aligns >> 6;
  cfg.Behavior.AutoHide = OnOff(cells, 7);
  cfg.Row.Alignment.Global = alignOf(aligns & 7);
  cfg.Header.Alignment.Global = alignOf(aligns >> 3 & 7);
  cfg.Row.Padding.Global = cfg.Header.Padding.Global = paddingOf(paddingKind);
  if ((tableWidth & 0x40) != 0) cfg.MaxWidth = tableWidth & 0x3F;
  cfg.Row.ColMaxWidths.Global = limits & 0x1F;
  if ((limits >> 5) != 0) cfg.Widths.PerColumn.Set(0, limits >> 5);
  cfg.Row.Merging.Mode = merging & 7;
  if ((merging & 8) != 0) cfg.Header.Merging.Mode = table::kMergeHorizontal;
  // The body's alignments 5 to 7 repeat 0 to 2 (alignOf): they draw styles
  // too, on texts, per column, per cell and on the glyphs.
  const bool styled = (aligns & 7) >= 5;
  if (styled) {
    cfg.Color = table::ColorMode::Always;
    cfg.Header.Style = table::Underline();
    cfg.Row.ColumnStyles = {table::Bold(), table::Foreground(table::Color::Red)};
    cfg.Row.Styler = [](std::int64_t row, int, std::string_view text) {
      return (row + static_cast<std::int64_t>(text.size())) % 2 == 0 ? table::Reverse()
                                                                     : table::Tint{};
    };
    rendition.BorderStyle = table::Dim();
  }

  const bool plainLines = (tableWidth & 0x80) == 0;
  const auto writer = std::make_shared<table::StringWriter>();
  const auto watch = std::make_shared<Watch>(rendition, plainLines);
  auto t = table::NewTable(writer, table::WithConfig(cfg), table::WithRenderer(watch));
  t.Header(rows.front());
  for (std::size_t i = 1; i < rows.size(); ++i) {
    if (auto appended = t.Append(rows[i]); !appended) {
      return "Append failed: " + appended.error().Message();
    }
  }
  if (auto rendered = t.Render(); !rendered) return "Render failed: " + rendered.error().Message();
  if (!watch->Fault().empty()) return watch->Fault();
  if (!raw && !watch->SawHiddenColumn()) {
    std::string fault = CheckLinesAligned(writer->String(), rendition, flags);
    if (!fault.empty()) return fault;
  }
  if (styled && !raw) {
    // Styles take no room and add nothing but escape sequences.
    table::Config never = cfg;
    never.Color = table::ColorMode::Never;
    const auto plainWriter = std::make_shared<table::StringWriter>();
    auto u = table::NewTable(plainWriter, table::WithConfig(never),
                             table::WithRenderer(std::make_shared<Watch>(rendition, plainLines)));
    u.Header(rows.front());
    for (std::size_t i = 1; i < rows.size(); ++i) (void)u.Append(rows[i]);
    if (auto again = u.Render(); !again) return "Render failed: " + again.error().Message();
    const width::EscapePattern escapes;
    const std::string styledText = escapes.ReplaceAll(writer->String());
    const std::string plainText = escapes.ReplaceAll(plainWriter->String());
    if (styledText != plainText) {
      return "a styled table differs from the same without styles, " +
             FirstDifference(styledText, plainText);
    }
  }
  if (plainLines) {
    // The same table with every line drawn from its Formatting.
    const std::string drawn = writer->String();
    writer->Reset();
    watch->PassPlainLines(false);
    if (auto again = t.Render(); !again) return "Render failed: " + again.error().Message();
    if (writer->String() != drawn) {
      return "Render with plain lines differs from Render without, " +
             FirstDifference(drawn, writer->String());
    }
  }

  // Streamed: the sample before Start, the rest drawn row by row.
  cfg.Stream.Enable = true;
  cfg.Stream.StrictColumns = (merging & 0x40) != 0;
  const std::size_t sample = std::min<std::size_t>(merging >> 4 & 3, rows.size() - 1);
  const auto streamWriter = std::make_shared<table::StringWriter>();
  const auto streamWatch = std::make_shared<Watch>(rendition, plainLines);
  auto s = table::NewTable(streamWriter, table::WithConfig(cfg), table::WithRenderer(streamWatch));
  s.Header(rows.front());
  for (std::size_t i = 1; i <= sample; ++i) {
    auto appended = s.Append(rows[i]);
    if (!appended) return "Append failed: " + appended.error().Message();
  }
  if (auto started = s.Start(); !started) return "Start failed: " + started.error().Message();
  for (std::size_t i = sample + 1; i < rows.size(); ++i) {
    auto appended = s.Append(rows[i]);
    if (!appended && !(cfg.Stream.StrictColumns &&
                       appended.error().Message() == "failed to stream append row")) {
      return "streamed Append failed: " + appended.error().What();
    }
  }
  if (auto closed = s.Close(); !closed) return "Close failed: " + closed.error().Message();
  if (!streamWatch->Fault().empty()) return "streamed: " + streamWatch->Fault();
  if (raw || streamWatch->SawHiddenColumn()) return "";
  if (std::string fault = CheckLinesAligned(streamWriter->String(), rendition, flags);
      !fault.empty()) {
    return "streamed: " + fault;
  }
  return "";
}

}  // namespace valquin::fuzz
