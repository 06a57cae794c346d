// A table streamed (Start, Append…, Close) with fitting and styles, against
// the same table rendered in one batch.
//
// Input: eight parameter bytes, then the cells, split as in render_check.cpp
// (rows at 0x1E, cells at 0x1F; the first row the header unless asked
// otherwise, the last the footer where asked) and tamed alike. Parameter
// bytes:
//   0  bits 0-5 the glyph style (NewSymbols), bits 6-7 width flags (East
//      Asian, narrow box drawing)
//   1  borders left, right, top, bottom; separators between columns, between
//      rows; top/bottom rules; rule under the header (one bit each)
//   2  bits 0-1 body wrap mode, 2-3 header wrap mode, 4 trimming off, 5
//      blank-line trimming, 6 header formatting off, 7 styles drawn
//   3  bits 0-6 the fit width (0: none), bit 7 every column's width fixed
//   4  bits 0-2 body merge mode, bit 3 header merged horizontally, bit 4
//      footer merged horizontally, bits 5-6 rows appended before Start, bit
//      7 the footer given before Start
//   5  bits 0-3 the fixed widths (column j: 1 + (bits + 3j) mod 16), bits
//      4-6 the body alignment, bit 7 padding "." on both sides
//   6  bits 0-2 the caption's spot, bits 3-6 its width (0: the table's)
//   7  bit 0 no header, bit 1 a footer, bit 2 strict columns
// The caption's text is the last row's first cell when a caption is asked
// for.
//
// Every line of either drawing is as wide as the first (captions aside); a
// styled drawing, its escape sequences removed, is the same drawing without
// styles. Where every column's width is fixed, the columns are all known at
// Start and none is refused, the stream writes exactly what Render writes,
// but for what a stream cannot know at Start and the open faults (both
// below).

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/flags_internal.hpp"
#include "fuzz/input_internal.hpp"
#include "fuzz/table_text_internal.hpp"
#include "fuzz/targets.hpp"
#include "table/table.hpp"
#include "width/escape.hpp"
#include "width/width.hpp"

namespace valquin::fuzz {
namespace {

using table::State;
using Texts = std::vector<std::string>;

table::Align alignOf(int choice) {
  static constexpr std::string_view kAligns[] = {"", "left", "right", "center", "none"};
  return std::string(kAligns[choice % 5]);
}

struct Recipe {
  table::Config cfg;
  table::Rendition look;
  table::Caption caption;
  Texts header;
  std::vector<Texts> rows;
  Texts footer;
  std::size_t sample = 0;
  bool footerFirst = false;
};

std::string failed(std::string_view what, const table::Error& error) {
  return "\x01" + std::string(what) + " failed: " + error.Message();
}

std::string batch(const Recipe& r) {
  const auto sink = std::make_shared<table::StringWriter>();
  auto t = table::NewTable(sink, table::WithConfig(r.cfg),
                           table::WithRenderer(renderer::NewBlueprint(r.look)));
  if (!r.header.empty()) t.Header(r.header);
  for (const Texts& row : r.rows) {
    if (auto appended = t.Append(row); !appended) return failed("Append", appended.error());
  }
  if (!r.footer.empty()) t.Footer(r.footer);
  t.Caption(r.caption);
  if (auto rendered = t.Render(); !rendered) return failed("Render", rendered.error());
  return sink->String();
}

// The stream, and whether a row was refused (strict columns).
std::string streamed(const Recipe& r, bool& refused) {
  table::Config cfg = r.cfg;
  cfg.Stream.Enable = true;
  const auto sink = std::make_shared<table::StringWriter>();
  auto t = table::NewTable(sink, table::WithConfig(cfg),
                           table::WithRenderer(renderer::NewBlueprint(r.look)));
  if (!r.header.empty()) t.Header(r.header);
  t.Caption(r.caption);
  std::size_t i = 0;
  for (; i < r.sample; ++i) {
    if (auto appended = t.Append(r.rows[i]); !appended) return failed("Append", appended.error());
  }
  if (r.footerFirst && !r.footer.empty()) t.Footer(r.footer);
  if (auto started = t.Start(); !started) return failed("Start", started.error());
  for (; i < r.rows.size(); ++i) {
    auto appended = t.Append(r.rows[i]);
    if (appended) continue;
    if (!cfg.Stream.StrictColumns || appended.error().Message() != "failed to stream append row")
      return failed("streamed Append", appended.error());
    refused = true;
  }
  if (!r.footerFirst && !r.footer.empty()) t.Footer(r.footer);
  if (auto closed = t.Close(); !closed) return failed("Close", closed.error());
  return sink->String();
}

// The drawing with its styles taken off: what is left of every escape
// sequence the table drew. The texts' own sequences go too.
std::string unstyled(std::string_view drawn) {
  static const width::EscapePattern kPattern;
  return kPattern.ReplaceAll(drawn);
}

// Open faults (fuzz/crashes/stream/): where a section neither truncates nor
// hard-breaks, a line too wide for its fixed column is broken with "↩" by
// the stream and cut by a batch render (word_too_long_for_fixed_column,
// line_too_wide_unwrapped_in_fixed_column); and where it hard-breaks into a
// room too small for a character and its mark, the stream puts the marks on
// lines of their own while a batch render leaves them out
// (break_marks_on_lines_of_their_own); and where it hard-breaks in a column
// narrower than its padding, a batch render draws no line for a row of
// empty cells (empty_rows_lost_in_a_column_narrower_than_its_padding). Until
// the two agree, such tables are not compared: some line of a cell there is
// wider than its column's room (the fixed width less the padding), in a
// section that does not truncate or break, or in a room under 4 cells; or
// a section that does has a room under 1.
bool cut(const Recipe& r) {
  const auto tooWide = [&](const Texts& cells, const table::CellConfig& section, bool format) {
    const bool fitted = section.Formatting.AutoWrap == table::kWrapTruncate ||
                        section.Formatting.AutoWrap == table::kWrapBreak;
    // Every column, the ones a short row leaves empty too.
    for (std::size_t j = 0; j < static_cast<std::size_t>(r.cfg.Widths.PerColumn.Len()); ++j) {
      const int room = r.cfg.Widths.PerColumn.Get(static_cast<int>(j)) - 2;
      if (fitted && room < 1) return true;
      if (fitted && room >= 4) continue;
      const std::string cell = j < cells.size() ? cells[j] : std::string();
      const std::string text = format ? table::HeaderFormat(cell) : cell;
      std::string_view rest = text;
      for (std::size_t end = 0; end != std::string_view::npos; rest.remove_prefix(end + 1)) {
        end = rest.find('\n');
        if (width::Width(rest.substr(0, end)) > std::max(room, 0)) return true;
        if (end == std::string_view::npos) break;
      }
    }
    return false;
  };
  const bool headerFormat = r.cfg.Header.Formatting.AutoFormat == State::On;
  if (tooWide(r.header, r.cfg.Header, headerFormat) || tooWide(r.footer, r.cfg.Footer, false))
    return true;
  for (const Texts& row : r.rows) {
    if (tooWide(row, r.cfg.Row, false)) return true;
  }
  return false;
}

}  // namespace

std::string CheckStream(Input data) {
  InputReader in(data);
  const std::uint8_t look = in.Byte();
  const std::uint8_t lines = in.Byte();
  const std::uint8_t cells = in.Byte();
  const std::uint8_t fit = in.Byte();
  const std::uint8_t merging = in.Byte();
  const std::uint8_t widths = in.Byte();
  const std::uint8_t caption = in.Byte();
  const std::uint8_t sections = in.Byte();
  std::vector<Texts> given = SplitCells(in.Rest());
  for (Texts& row : given) {
    for (std::string& cell : row) cell = Tame(cell);
  }
  const InputFlags inputFlags(look >> 6);

  Recipe r;
  r.look.Symbols = table::NewSymbols(1 + (look & 0x3F) % 44);
  r.look.Borders = {OnOff(lines, 0), OnOff(lines, 1), OnOff(lines, 2), OnOff(lines, 3)};
  r.look.Settings.Separators.BetweenColumns = OnOff(lines, 4);
  r.look.Settings.Separators.BetweenRows = OnOff(lines, 5);
  r.look.Settings.Lines.ShowTop = OnOff(lines, 6);
  r.look.Settings.Lines.ShowBottom = OnOff(lines, 6);
  r.look.Settings.Lines.ShowHeaderLine = OnOff(lines, 7);

  table::Config& cfg = r.cfg;
  cfg.Row.Formatting.AutoWrap = cells & 3;
  cfg.Header.Formatting.AutoWrap = cells >> 2 & 3;
  cfg.Behavior.TrimSpace = (cells & 0x10) != 0 ? State::Off : State::On;
  cfg.Behavior.TrimLine = OnOff(cells, 5);
  cfg.Header.Formatting.AutoFormat = (cells & 0x40) != 0 ? State::Off : State::On;
  cfg.Footer.Formatting.AutoFormat = State::Off;
  const bool styled = (cells & 0x80) != 0;
  if (styled) {
    cfg.Color = table::ColorMode::Always;
    cfg.Header.Style = table::Underline();
    cfg.Footer.Style = table::Italic();
    cfg.Row.ColumnStyles = {table::Bold(), table::Foreground(table::Color::Red)};
    cfg.Row.Styler = [](std::int64_t row, int, std::string_view text) {
      return (row + static_cast<std::int64_t>(text.size())) % 2 == 0 ? table::Reverse()
                                                                     : table::Tint{};
    };
    r.look.BorderStyle = table::Dim();
  }
  cfg.Fit.Width = fit & 0x7F;
  cfg.Row.Merging.Mode = merging & 7;
  if ((merging & 8) != 0) cfg.Header.Merging.Mode = table::kMergeHorizontal;
  if ((merging & 0x10) != 0) cfg.Footer.Merging.Mode = table::kMergeHorizontal;
  cfg.Row.Alignment.Global = alignOf(widths >> 4 & 7);
  if ((widths & 0x80) != 0) {
    cfg.Row.Padding.Global = cfg.Header.Padding.Global = cfg.Footer.Padding.Global =
        table::Padding{.Left = ".", .Right = "."};
  }
  cfg.Stream.StrictColumns = (sections & 4) != 0;

  std::size_t first = 0;
  std::size_t last = given.size();
  if ((caption & 7) != 0 && last > 1) {
    r.caption = {.Text = given[--last].front(), .Spot = caption & 7, .Width = caption >> 3 & 15};
  }
  if ((sections & 1) == 0) r.header = given[first++];
  if ((sections & 2) != 0 && last > first) r.footer = given[--last];
  r.rows.assign(given.begin() + static_cast<std::ptrdiff_t>(first),
                given.begin() + static_cast<std::ptrdiff_t>(last));
  r.sample = std::min<std::size_t>(merging >> 5 & 3, r.rows.size());
  r.footerFirst = (merging & 0x80) != 0;

  std::size_t columns = std::max(r.header.size(), r.footer.size());
  for (const Texts& row : r.rows) columns = std::max(columns, row.size());
  std::size_t known = r.header.size();
  for (std::size_t i = 0; i < r.sample; ++i) known = std::max(known, r.rows[i].size());
  if (r.footerFirst) known = std::max(known, r.footer.size());
  const bool fixed = (fit & 0x80) != 0;
  if (fixed) {
    table::Mapper<int, int> perColumn;
    for (std::size_t j = 0; j < columns; ++j)
      perColumn.Set(static_cast<int>(j), 1 + static_cast<int>(((widths & 15) + 3 * j) % 16));
    cfg.Widths.PerColumn = perColumn;
  }

  const std::string want = batch(r);
  if (want.starts_with('\x01')) return want.substr(1);
  bool refused = false;
  const std::string got = streamed(r, refused);
  if (got.starts_with('\x01')) return got.substr(1);
  const width::Flags& flags = inputFlags.flags();
  if (r.caption.Spot < 1 || r.caption.Spot > 6) {
    if (std::string fault = CheckLinesAligned(want, r.look, flags); !fault.empty()) return fault;
    if (std::string fault = CheckLinesAligned(got, r.look, flags); !fault.empty())
      return "streamed: " + fault;
  }
  if (styled) {
    Recipe plain = r;
    plain.cfg.Color = table::ColorMode::Never;
    const std::string plainWant = batch(plain);
    if (unstyled(want) != unstyled(plainWant)) {
      return "a styled table differs from the same without styles, " +
             FirstDifference(unstyled(want), unstyled(plainWant));
    }
    bool plainRefused = false;
    const std::string plainGot = streamed(plain, plainRefused);
    if (unstyled(got) != unstyled(plainGot)) {
      return "a styled stream differs from the same without styles, " +
             FirstDifference(unstyled(got), unstyled(plainGot));
    }
  }
  // What a stream cannot know at Start, as the stream property test has it:
  // without a header a batch render leaves out the top border when a footer
  // follows, and it fits a caption above to its last line less the trailing
  // blanks, which tells only with a right border.
  // A header of blank cells counts as none there.
  const bool blankHeader = std::all_of(r.header.begin(), r.header.end(), [](const std::string& c) {
    return unstyled(c).find_first_not_of(" \t\n") == std::string::npos;
  });
  const bool unknowable =
      (blankHeader && !r.rows.empty() && !r.footer.empty() && !r.footerFirst) ||
      (r.caption.Spot >= 1 && r.caption.Spot <= 3 && r.look.Borders.Right != State::On);
  if (fixed && known == columns && !refused && !unknowable && !cut(r) && got != want) {
    return "the stream differs from the batch render, " + FirstDifference(got, want) +
           "\nstreamed:\n" + Readable(got) + "\nrendered:\n" + Readable(want);
  }
  return "";
}

}  // namespace valquin::fuzz
