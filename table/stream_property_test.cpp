// Streaming against a batch render, over many random tables:
//   - with every column's width fixed and rows that fit, Start + Append… +
//     Close write exactly the bytes that Render writes for the same table;
//   - with widths measured from a sample and wider rows later, every drawn
//     line is as wide as the first, and every character given shows, apart
//     from the break marks added and the white space.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "table/table.hpp"
#include "testing/random_draw.hpp"
#include "width/width.hpp"

namespace valquin::table {
namespace {

using Texts = std::vector<std::string>;

using ::valquin::testing::Draw;
using ::valquin::testing::noteSections;

struct Recipe {
  Config cfg;
  Rendition look;
  Caption caption;
  bool hasHeader = false;
  Texts header;
  std::vector<Texts> rows;
  int sample = 0;  // rows appended before Start
  bool hasFooter = false;
  bool footerFirst = false;  // the footer is set before Start
  Texts footer;
  std::string text;  // what was drawn, for the failure message
};

Recipe fixedWidthRecipe(unsigned seed) {
  Draw d(seed);
  Recipe r;
  const int cols = 1 + d.upTo(3);
  Config& cfg = r.cfg;
  cfg.Header.Formatting.MergeMode = d.coin() ? kMergeHorizontal : 0;
  cfg.Row.Merging.Mode = d.upTo(7);
  cfg.Row.Formatting.MergeMode = d.coin() ? kMergeHorizontal : 0;
  cfg.Row.Formatting.AutoWrap = 1 + d.upTo(2);
  cfg.Footer.Formatting.MergeMode = d.coin() ? kMergeHorizontal : 0;
  if (d.upTo(3) == 0)
    cfg.Row.Merging.ByColumnIndex = Mapper<int, bool>{{d.upTo(cols - 1), d.coin()}};
  if (d.upTo(3) == 0) cfg.Footer.Padding.Global.Top = "~";
  if (d.upTo(3) == 0) cfg.Footer.Padding.Global.Bottom = d.coin() ? "=" : "币";
  if (d.upTo(4) == 0)
    cfg.Row.Padding.Global = Padding{.Left = " ", .Right = " ", .Top = "-", .Bottom = "."};
  if (d.upTo(4) == 0)
    cfg.Header.Padding.Global = Padding{.Left = " ", .Right = " ", .Top = "^", .Bottom = "v"};
  if (d.upTo(4) == 0) cfg.Behavior.Compact.Merge = State::On;
  cfg.Behavior.TrimSpace = d.state();
  cfg.Behavior.TrimLine = d.state();
  Mapper<int, int> widths;
  for (int j = 0; j < cols; ++j) widths.Set(j, 8 + d.upTo(6));
  cfg.Widths.PerColumn = widths;

  r.look.Symbols = NewSymbols(1 + d.upTo(43));
  r.look.Borders = {.Left = d.state(), .Right = d.state(), .Top = d.state(), .Bottom = d.state()};
  r.look.Settings.Separators.BetweenRows = d.state();
  r.look.Settings.Separators.BetweenColumns = d.upTo(4) == 0 ? State::Off : State::On;
  r.look.Settings.Lines.ShowFooterLine = d.state();
  r.look.Settings.Lines.ShowHeaderLine = d.state();
  r.look.Settings.Lines.ShowTop = d.state();
  r.look.Settings.Lines.ShowBottom = d.state();
  if (d.upTo(2) == 0)
    r.caption = {.Text = "rates at noon today", .Spot = 1 + d.upTo(5), .Width = d.coin() ? 0 : 9};
  // A caption above the table is fitted to the width of its lines; a batch
  // render measures the last line without its trailing blanks, which only
  // tells when that is the only line, drawn without a right border.
  if (r.caption.Spot >= 1 && r.caption.Spot <= 3) r.look.Borders.Right = State::On;

  r.hasHeader = d.coin();
  if (r.hasHeader) r.header = d.texts(cols);
  const int rows = d.upTo(8);
  for (int i = 0; i < rows; ++i) {
    // The first row fixes the column count when nothing else does; later
    // ones are now and then short.
    r.rows.push_back(d.texts(i > 0 && d.upTo(4) == 0 ? cols - 1 : cols));
  }
  r.sample = d.upTo(rows);
  r.hasFooter = d.coin();
  // Without a header, a batch render leaves out the top border when a footer
  // follows; a stream draws that border with its first row, before a footer
  // given later is known.
  r.footerFirst = d.coin() || (!r.hasHeader && !r.rows.empty());
  if (r.hasFooter) r.footer = d.texts(cols);

  r.text = "glyphs " + std::string(r.look.Symbols->Name()) + ", modes " +
           std::to_string(cfg.Header.Formatting.MergeMode) + "/" +
           std::to_string(cfg.Row.Merging.Mode) + "/" +
           std::to_string(cfg.Row.Formatting.MergeMode) + "/" +
           std::to_string(cfg.Footer.Formatting.MergeMode) + ", wrap " +
           std::to_string(cfg.Row.Formatting.AutoWrap) + ", sample " + std::to_string(r.sample) +
           ", footer first " + std::to_string(r.footerFirst) + ", caption spot " +
           std::to_string(r.caption.Spot);
  noteSections(r.text, r);
  return r;
}

std::string batch(const Recipe& r) {
  auto sink = std::make_shared<StringWriter>();
  Table t = NewTable(sink);
  t.Options(WithRenderer(renderer::NewBlueprint(r.look)), WithConfig(r.cfg));
  if (r.hasHeader) t.Header(r.header);
  for (const auto& row : r.rows) EXPECT_TRUE(t.Append(row));
  if (r.hasFooter) t.Footer(r.footer);
  t.Caption(r.caption);
  EXPECT_TRUE(t.Render());
  return sink->String();
}

std::string streamed(const Recipe& r) {
  auto sink = std::make_shared<StringWriter>();
  Config cfg = r.cfg;
  cfg.Stream.Enable = true;
  Table t = NewTable(sink);
  t.Options(WithRenderer(renderer::NewBlueprint(r.look)), WithConfig(cfg));
  if (r.hasHeader) t.Header(r.header);
  t.Caption(r.caption);
  for (int i = 0; i < r.sample; ++i) EXPECT_TRUE(t.Append(r.rows[static_cast<std::size_t>(i)]));
  if (r.hasFooter && r.footerFirst) t.Footer(r.footer);
  EXPECT_TRUE(t.Start());
  for (std::size_t i = static_cast<std::size_t>(r.sample); i < r.rows.size(); ++i)
    EXPECT_TRUE(t.Append(r.rows[i]));
  if (r.hasFooter && !r.footerFirst) t.Footer(r.footer);
  EXPECT_TRUE(t.Close());
  return sink->String();
}

TEST(StreamProperty, FixedWidthsDrawWhatRenderDraws) {
  for (unsigned seed = 1; seed <= 3000; ++seed) {
    const Recipe r = fixedWidthRecipe(seed);
    const std::string want = batch(r);
    ASSERT_EQ(streamed(r), want) << "seed " << seed << ", " << r.text << "\n" << want;
  }
}

// Words without the ascii glyphs, narrow and wide; the later ones longer.
const std::vector<std::string> kShort = {"", "a", "bc", "中", "x y", "7"};
const std::vector<std::string> kLong = {
    "supercalifragilistic", "a longer sentence of words",          "中文中文中文中文",
    "x\nyyyyyyyyyy",        "mixed 中文 words and a verylongword", "\ttabbed"};

// The characters a text shows, white space left out.
std::vector<std::string> shownChars(std::string_view s) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < s.size();) {
    std::size_t len = 1;
    while (i + len < s.size() && (static_cast<unsigned char>(s[i + len]) & 0xC0) == 0x80) ++len;
    const std::string_view ch = s.substr(i, len);
    if (ch != " " && ch != "\n" && ch != "\t") out.emplace_back(ch);
    i += len;
  }
  return out;
}

TEST(StreamProperty, SampledWidthsKeepEveryLineAndEveryCharacter) {
  for (unsigned seed = 1; seed <= 1500; ++seed) {
    Draw d(seed);
    const int cols = 1 + d.upTo(3);
    Config cfg;
    cfg.Stream.Enable = true;
    cfg.Row.Formatting.AutoWrap = d.coin() ? 1 : 3 * d.upTo(1);  // word wrap, none or hard break
    cfg.Header.Formatting.AutoFormat = State::Off;
    cfg.Behavior.TrimSpace = d.state();
    if (d.upTo(3) == 0)
      cfg.Row.Padding.Global = Padding{.Left = "", .Right = "", .Overwrite = true};
    Rendition look;
    look.Symbols = NewSymbols(1);  // "-", "|", "+": never in the texts
    look.Borders = {.Left = d.state(), .Right = d.state(), .Top = d.state(), .Bottom = d.state()};
    look.Settings.Separators.BetweenRows = d.state();

    auto sink = std::make_shared<StringWriter>();
    Table t = NewTable(sink);
    t.Options(WithRenderer(renderer::NewBlueprint(look)), WithConfig(cfg));
    std::vector<std::string> given;
    std::string recipe = "wrap " + std::to_string(cfg.Row.Formatting.AutoWrap);
    auto add = [&](const Texts& texts) {
      for (const auto& s : texts) {
        for (auto& c : shownChars(s)) given.push_back(std::move(c));
        recipe += " [" + s + "]";
      }
      recipe += "\n";
    };
    if (d.coin()) {
      const Texts header = d.texts(cols, kShort);
      t.Header(header);
      add(header);
    }
    const int sample = d.upTo(3);
    for (int i = 0; i < sample; ++i) {
      const Texts row = d.texts(cols, kShort);
      ASSERT_TRUE(t.Append(row));
      add(row);
    }
    ASSERT_TRUE(t.Start());
    const int later = d.upTo(5);
    for (int i = 0; i < later; ++i) {
      const Texts row = d.texts(cols, d.coin() ? kLong : kShort);
      ASSERT_TRUE(t.Append(row));
      add(row);
    }
    ASSERT_TRUE(t.Close());

    const std::string& out = sink->String();
    std::string trace = "seed " + std::to_string(seed) + ", ";
    trace += recipe;
    trace += out;
    SCOPED_TRACE(trace);
    std::string_view rest = out;
    int first = -1;
    std::vector<std::string> shown;
    while (!rest.empty()) {
      const std::size_t nl = rest.find('\n');
      ASSERT_NE(nl, std::string_view::npos) << "the last line has no line end";
      const std::string_view line = rest.substr(0, nl);
      const int w = width::Width(line);
      if (first < 0) first = w;
      ASSERT_EQ(w, first) << "line: " << line;
      for (auto& c : shownChars(line)) {
        if (c != "|" && c != "+" && c != "-" && c != "↩") shown.push_back(std::move(c));
      }
      rest.remove_prefix(nl + 1);
    }
    std::sort(given.begin(), given.end());
    std::sort(shown.begin(), shown.end());
    ASSERT_EQ(shown, given);
  }
}

}  // namespace
}  // namespace valquin::table
