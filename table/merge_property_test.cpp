// Whatever is merged, every line of a drawn table is equally wide, and a
// second render draws the same: random small tables with random merge modes,
// footers, padding lines, glyph sets and borders, each checked line by line
// with the display width.

#include <gtest/gtest.h>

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
using ::valquin::testing::noteTexts;

// A glyph set whose corners and junctions are as wide as its column glyph.
// Sets with wider corners ("doublelong", "vintage", …) cannot keep a one- or
// two-cell column as wide as its rule whatever is merged; they are left out.
SymbolsPtr evenGlyphs(Draw& d) {
  while (true) {
    SymbolsPtr s = NewSymbols(1 + d.upTo(43));
    const int w = width::Width(s->Column());
    const std::string_view glyphs[] = {s->TopLeft(),    s->TopMid(),    s->TopRight(),
                                       s->MidLeft(),    s->Center(),    s->MidRight(),
                                       s->BottomLeft(), s->BottomMid(), s->BottomRight()};
    bool even = true;
    for (auto g : glyphs) even = even && width::Width(g) == w;
    if (even) return s;
  }
}

struct Drawn {
  std::string output;
  std::string recipe;  // what was drawn, for the failure message
};

Drawn drawTable(unsigned seed) {
  Draw d(seed);
  Drawn out;
  const int cols = 1 + d.upTo(3);
  const int rows = d.upTo(4);

  Config cfg;
  cfg.Header.Formatting.MergeMode = d.coin() ? kMergeHorizontal : 0;
  cfg.Row.Merging.Mode = d.upTo(7);
  cfg.Footer.Formatting.MergeMode = d.coin() ? kMergeHorizontal : 0;
  if (d.upTo(3) == 0)
    cfg.Row.Merging.ByColumnIndex = Mapper<int, bool>{{d.upTo(cols - 1), d.coin()}};
  cfg.Footer.Padding.Global = Padding{.Left = " ", .Right = " ", .Overwrite = true};
  if (d.upTo(3) == 0) cfg.Footer.Padding.Global.Top = "~";
  if (d.upTo(3) == 0) cfg.Footer.Padding.Global.Bottom = d.coin() ? "=" : "币";
  if (d.upTo(4) == 0)
    cfg.Row.Padding.Global = Padding{.Left = " ", .Right = " ", .Top = "-", .Bottom = "."};
  // Hiding every column leaves a rule of bare corners, whose glyphs need not
  // be as wide as the column glyph: keep one column with body text.
  const bool autoHide = rows > 0 && d.upTo(3) == 0;
  if (autoHide) cfg.Behavior.AutoHide = State::On;
  if (d.upTo(4) == 0) cfg.Behavior.Compact.Merge = State::On;
  cfg.Behavior.TrimSpace = d.state();  // on: blank cells count as empty when merging

  Rendition look;
  look.Symbols = evenGlyphs(d);
  look.Borders = {.Left = d.state(), .Right = d.state(), .Top = d.state(), .Bottom = d.state()};
  look.Settings.Separators.BetweenRows = d.state();
  look.Settings.Separators.BetweenColumns = d.upTo(4) == 0 ? State::Off : State::On;
  look.Settings.Lines.ShowFooterLine = d.state();

  auto sink = std::make_shared<StringWriter>();
  Table t = NewTable(sink);
  t.Options(WithRenderer(renderer::NewBlueprint(look)), WithConfig(cfg));
  out.recipe =
      "glyphs " + std::string(look.Symbols->Name()) + ", modes " +
      std::to_string(cfg.Header.Formatting.MergeMode) + "/" + std::to_string(cfg.Row.Merging.Mode) +
      "/" + std::to_string(cfg.Footer.Formatting.MergeMode) + ", borders " +
      std::to_string(look.Borders.Left.Enabled()) + std::to_string(look.Borders.Right.Enabled()) +
      std::to_string(look.Borders.Top.Enabled()) + std::to_string(look.Borders.Bottom.Enabled()) +
      ", between " + std::to_string(look.Settings.Separators.BetweenColumns.Enabled()) +
      std::to_string(look.Settings.Separators.BetweenRows.Enabled()) + ", autohide " +
      std::to_string(cfg.Behavior.AutoHide.Enabled()) + ", footer pads [" +
      cfg.Footer.Padding.Global.Top + "|" + cfg.Footer.Padding.Global.Bottom + "]";
  auto note = [&](std::string_view what, const Texts& texts) {
    noteTexts(out.recipe, what, texts);
  };
  if (d.coin()) {
    const Texts header = d.texts(cols);
    t.Header(header);
    note("header", header);
  }
  for (int r = 0; r < rows; ++r) {
    Texts row = d.texts(d.upTo(4) == 0 ? cols - 1 : cols);  // now and then a short row
    if (autoHide && r == 0) row.assign(1, "a");
    EXPECT_TRUE(t.Append(row));
    note("row", row);
  }
  if (d.coin()) {
    const Texts footer = d.texts(cols);
    t.Footer(footer);
    note("footer", footer);
  }
  EXPECT_TRUE(t.Render());
  out.output = sink->String();
  // Merging works on the render's copies: the same table draws the same again.
  sink->Reset();
  EXPECT_TRUE(t.Render());
  EXPECT_EQ(sink->String(), out.output) << "seed " << seed << ", " << out.recipe;
  return out;
}

TEST(MergeProperty, EveryLineOfATableIsEquallyWide) {
  for (unsigned seed = 1; seed <= 3000; ++seed) {
    const Drawn drawn = drawTable(seed);
    SCOPED_TRACE("seed " + std::to_string(seed) + ", " + drawn.recipe + "\n" + drawn.output);
    std::string_view rest = drawn.output;
    int first = -1;
    while (!rest.empty()) {
      const std::size_t nl = rest.find('\n');
      ASSERT_NE(nl, std::string_view::npos) << "the last line has no line end";
      const int w = width::Width(rest.substr(0, nl));
      if (first < 0) first = w;
      ASSERT_EQ(w, first) << "line: " << rest.substr(0, nl);
      rest.remove_prefix(nl + 1);
    }
  }
}

}  // namespace
}  // namespace valquin::table
