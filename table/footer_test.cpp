// The footer section (its renderer calls, padding lines and the line the
// driver writes itself), the footer intake and the caption.

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "table/render_internal.hpp"
#include "table/table.hpp"
#include "table/test_support_internal.hpp"
#include "testing/counting_writer.hpp"
#include "testing/recording_renderer.hpp"

namespace valquin::table {
namespace {

using Texts = std::vector<std::string>;
using test_support::lines;

// Starts from the default Blueprint rendition with symbol set 1; the expected strings in these
// tests show it drawing "+", "-" and "|".
Rendition ascii() {
  Rendition r = renderer::defaultBlueprint();
  r.Symbols = NewSymbols(1);
  return r;
}

// A table whose renderer records each call as text (Detail::Texts), so a test can check both the
// bytes that reach the writer and the sequence of renderer calls.
struct Drawing {
  std::shared_ptr<StringWriter> out = std::make_shared<StringWriter>();
  std::shared_ptr<testing::RecordingRenderer> calls;
  // Declared after out and calls because its initializer reads out; placed earlier, NewTable would
  // receive a pointer not yet constructed.
  Table t;
  Drawing(Rendition r, const Config& cfg)
      : calls(std::make_shared<testing::RecordingRenderer>(
            std::move(r), testing::RecordingRenderer::Detail::Texts)),
        t(NewTable(out)) {
    t.Options(WithRenderer(calls), WithConfig(cfg));
  }
};

// Left and right padding of one space, with the given top and bottom texts; the cases below show
// that an empty text draws no padding line.
Config footerPadding(std::string top, std::string bottom) {
  Config cfg;
  cfg.Footer.Padding.Global =
      Padding{.Left = " ", .Right = " ", .Top = std::move(top), .Bottom = std::move(bottom)};
  return cfg;
}

// Each expected entry names the call kind, section, location and level (L0 header, L1 row, L2
// footer), then the current and next cells.
TEST(FooterCalls, Sequences) {
  Rendition noFooterLine = ascii();
  noFooterLine.Settings.Lines.ShowFooterLine = State::Off;
  struct Case {
    const char* name;
    Rendition look;
    Config cfg;
    Texts header, row, footer;  // empty: not set
    std::vector<std::string> want;
  };
  // Shared prefix: the top border, the header line and the rule under it.
  const std::string top = "Line header first L0 cur=- next=[H,I]";
  const std::string head = "Header header first L0 cur=[H,I] next=[a,b]";
  const std::string underHead = "Line header middle L1 cur=[H,I] next=[a,b]";
  // With no footer line, the body row ends the table and nothing follows it. With only a footer,
  // there is no border above, so its first line is First. With the footer rule off, the footer
  // line is First even under a body.
  const Case cases[] = {
      {"one footer line under a header and a row",
       ascii(),
       {},
       {"H", "I"},
       {"a", "b"},
       {"x", "y"},
       {top, head, underHead, "Row row middle L1 F cur=[a,b] next=[x,y]",
        "Line row middle L2 F cur=[a,b] next=[x,y]", "Footer footer end L2 cur=[x,y] next=-",
        "Line footer end L2 cur=[x,y] next=-"}},
      {"a top padding text replaces the rule above the footer",
       ascii(),
       footerPadding("~", ""),
       {"H", "I"},
       {"a", "b"},
       {"x", "y"},
       {top, head, underHead, "Row row middle L1 F cur=[a,b] next=[x,y]",
        "Footer footer middle L2 S cur=[~~~,~~~] next=[x,y]",
        "Footer footer end L2 cur=[x,y] next=-", "Line footer end L2 cur=[x,y] next=-"}},
      {"a header straight over a footer: one rule between them",
       ascii(),
       {},
       {"H", "I"},
       {},
       {"x", "y"},
       {top, "Header header first L0 cur=[H,I] next=[x,y]",
        "Line header middle L1 cur=[H,I] next=[x,y]", "Footer footer end L2 cur=[x,y] next=-",
        "Line footer end L2 cur=[x,y] next=-"}},
      {"only a footer: no top border, its first line is first",
       ascii(),
       {},
       {},
       {},
       {"x", "y"},
       {"Footer footer first L2 cur=[x,y] next=-", "Line footer end L2 cur=[x,y] next=-"}},
      {"without the footer rule the footer starts afresh",
       noFooterLine,
       {},
       {"H", "I"},
       {"a", "b"},
       {"x", "y"},
       {top, head, underHead, "Row row middle L1 F cur=[a,b] next=[x,y]",
        "Footer footer first L2 cur=[x,y] next=-", "Line footer end L2 cur=[x,y] next=-"}},
      {"two footer lines",
       ascii(),
       {},
       {"H", "I"},
       {"a", "b"},
       {"x\nz", "y"},
       {top, head, underHead, "Row row middle L1 F cur=[a,b] next=[x,y]",
        "Line row middle L2 F cur=[a,b] next=[x,y]", "Footer footer middle L2 cur=[x,y] next=[z,]",
        "Footer footer end L2 S cur=[z,] next=-", "Line footer end L2 cur=[z,] next=-"}},
      {"a bottom padding only: the driver draws it, the border goes under it",
       ascii(),
       footerPadding("", "="),
       {"H", "I"},
       {"a", "b"},
       {},
       {top, head, underHead, "Row row middle L1 cur=[a,b] next=-",
        "Line footer end L2 cur=[=,=] next=-"}},
      {"a top padding under the body: middle, then the bottom border",
       ascii(),
       footerPadding("~", ""),
       {},
       {"a", "b"},
       {},
       {"Row row first L1 cur=[a,b] next=-", "Footer footer middle L2 S cur=[~~~,~~~] next=-",
        "Line footer end L2 cur=[~~~,~~~] next=-"}},
  };
  // A section with no texts is never set, so Header and Footer are not called with empty lists.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Drawing s(c.look, c.cfg);
    if (!c.header.empty()) s.t.Header(c.header);
    if (!c.row.empty()) {
      ASSERT_TRUE(s.t.Append(c.row));
    }
    if (!c.footer.empty()) s.t.Footer(c.footer);
    ASSERT_TRUE(s.t.Render());
    EXPECT_EQ(s.calls->drawn(), c.want);
  }
}

// The recording renderer writes nothing, so the writer holds only the padding line the driver
// draws through the Blueprint. Each width is the text plus its left and right spaces: 1+2=3 and
// 3+2=5.
TEST(FooterCalls, BottomPaddingLineIsWrittenByTheDriver) {
  // Body widths 3 and 5 ("a" and "abc" with a space either side).
  struct Case {
    const char* name;
    void (*tweak)(Rendition&, Config&);
    std::string want;
    Texts row = {"a", "abc"};
  };
  // Without separators the rule runs on as 3+1+5=9 glyphs. "币" takes two columns, so width 3 fits
  // one of them plus a fill space, and width 5 fits two plus a space. An empty Padding{} for
  // column 0 falls back to the global "=". AutoHide gives the empty second column width 0, so both
  // it and its separator drop out.
  const Case cases[] = {
      {"both borders and separators", [](Rendition&, Config&) {}, "|===|=====|\n"},
      {"no side borders",
       [](Rendition& r, Config&) {
         r.Borders.Left = State::Off;
         r.Borders.Right = State::Off;
       },
       "===|=====\n"},
      {"no separators",
       [](Rendition& r, Config&) { r.Settings.Separators.BetweenColumns = State::Off; },
       "|========|\n"},
      {"a wide padding text is cut and filled",
       [](Rendition&, Config& c) { c.Footer.Padding.Global.Bottom = "币"; }, "|币 |币币 |\n"},
      {"a column's own bottom text",
       [](Rendition&, Config& c) {
         c.Footer.Padding.PerColumn = {Padding{},
                                       Padding{.Left = " ", .Right = " ", .Bottom = "-"}};
       },
       "|===|-----|\n"},
      {"a hidden column is left out with its separator",
       [](Rendition&, Config& c) { c.Behavior.AutoHide = State::On; },
       "|===|\n",
       {"a", ""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Rendition r = ascii();
    Config cfg = footerPadding("", "=");
    cfg.Behavior.TrimSpace = State::On;
    c.tweak(r, cfg);
    Drawing s(r, cfg);
    ASSERT_TRUE(s.t.Append(c.row));
    ASSERT_TRUE(s.t.Render());
    EXPECT_EQ(s.out->String(),
              c.want);  // every other line is the renderer's, which writes nothing here
    ASSERT_FALSE(s.calls->drawn().empty());
    // The last call must be the bottom border; 19 is the length of "Line footer end L2 ".
    EXPECT_EQ(s.calls->drawn().back().substr(0, 19), "Line footer end L2 ");
  }
}

// Horizontal merging joins the empty first footer cell with "Total" into one block. That block
// spans 7+1+7=15 columns, and the "=" padding runs across where the separator would be.
TEST(FooterGolden, TotalsWithPaddingLines) {
  std::ostringstream out;
  Rendition look;
  look.Symbols = NewSymbols(1);
  Config cfg = footerPadding("", "=");
  cfg.Footer.Formatting.MergeMode = kMergeHorizontal;
  cfg.Behavior.TrimSpace = State::On;
  auto t = NewWriter(out);
  t.Options(WithRenderer(renderer::NewBlueprint(look)), WithConfig(cfg));
  t.Header("Item", "Qty", "Price");
  ASSERT_TRUE(t.Append("Apple", 2, 1.5));
  ASSERT_TRUE(t.Append("Pear", 1, 0.8));
  t.Footer("", "Total", 2.3);
  ASSERT_TRUE(t.Render());
  const std::string first = out.str();
  // Widths come from the footer as given, before "Total" moves left: the
  // second column is as wide as "Total" needs.
  EXPECT_EQ(out.str(), lines({"+-------+-------+-------+", "| ITEM  |  QTY  | PRICE |",
                              "+-------+-------+-------+", "| Apple | 2     | 1.5   |",
                              "| Pear  | 1     | 0.8   |", "+-------+-------+-------+",
                              "|         Total |   2.3 |", "|===============|=======|",
                              "+---------------+-------+"}));
  // The table keeps its footer as given, so a second render draws the same.
  EXPECT_EQ(TableInternals::state(t).footers, (CellLines{{"", "Total", "2.3"}}));
  // Clearing the stream lets the second render be compared on its own.
  out.str("");
  ASSERT_TRUE(t.Render());
  EXPECT_EQ(out.str(), first);
}

// Footer values pass through the footer's filters into text lines at intake, before any render.
TEST(FooterIntake, ValuesSettingsAndHiding) {
  struct Case {
    const char* name;
    void (*set)(Config&);
    CellLines want;
  };
  const Case cases[] = {
      {"values become texts", [](Config&) {}, {{"1", "2.5", "x"}}},
      {"the footer's filters apply",
       [](Config& c) {
         // A nullptr filter leaves column 0 as it is, while column 1 is wrapped in angle brackets.
         c.Footer.Filter.PerColumn = {nullptr, [](const std::string& s) { return "<" + s + ">"; }};
       },
       {{"1", "<2.5>", "x"}}},
      {"a two-line cell gives two lines",
       [](Config& c) {
         // A filter result containing a newline splits into a second line, and the other cells of
         // that line are filled with empty texts.
         c.Footer.Filter.PerColumn = {[](const std::string&) { return std::string("a\nb"); }};
       },
       {{"a", "2.5", "x"}, {"b", "", ""}}},
      {"hidden: the footer stays as it was",
       [](Config& c) { c.Behavior.Footer.Hide = State::On; },
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Config cfg;
    c.set(cfg);
    Table t = NewTable(std::make_shared<StringWriter>(), WithConfig(cfg));
    t.Footer(1, 2.5, "x");
    EXPECT_EQ(TableInternals::state(t).footers, c.want);
  }
}

// A one-cell table in "ascii", five cells wide, with a caption.
std::string captioned(Caption caption, const Texts& row = {"x"}, const Rendition& look = ascii()) {
  std::ostringstream out;
  auto t = NewWriter(out);
  t.Options(WithRenderer(renderer::NewBlueprint(look)));
  // An empty row list skips Append, which leaves the table empty.
  if (!row.empty()) {
    EXPECT_TRUE(t.Append(row));
  }
  t.Caption(std::move(caption));
  EXPECT_TRUE(t.Render());
  return out.str();
}

// Spots 1 to 3 sit above the table and 4 to 6 below, with a default alignment per spot. The
// caption fills the table's width of five columns unless it sets its own Width.
TEST(Caption, SpotsAlignmentAndWrapping) {
  // "x" plus a space on each side and two borders gives five columns.
  const std::string table = lines({"+---+", "| x |", "+---+"});
  const std::string empty = lines({"+--+", "+--+"});
  Rendition noBorders = ascii();
  noBorders.Borders = {
      .Left = State::Off, .Right = State::Off, .Top = State::Off, .Bottom = State::Off};
  struct Case {
    const char* name;
    Caption caption;
    std::string want;
    Texts row = {"x"};
    Rendition look = ascii();
  };
  // "left" at spot 2 and "none" at spot 3 keep the spot's default alignment. Spots 0 and 7 and an
  // empty text draw no caption. Wrapping at five columns gives "aa bb" and then "cc" filled with
  // spaces. Each ideograph takes two columns, so two fit per line with one space of fill. Over an
  // empty table, the caption keeps its full length rather than being cut to the box.
  const Case cases[] = {
      {"spot 1: above, left", {.Text = "ab", .Spot = 1}, "ab   \n" + table},
      {"spot 2: above, centred, \"left\" counting as not set",
       {.Text = "ab", .Spot = 2, .Align = "left"},
       "  ab \n" + table},
      {"spot 3: above, right", {.Text = "ab", .Spot = 3}, "   ab\n" + table},
      {"spot 4: below, left", {.Text = "ab", .Spot = 4}, table + "ab   \n"},
      {"spot 5: below, right when asked",
       {.Text = "ab", .Spot = 5, .Align = "right"},
       table + "   ab\n"},
      {"spot 6: below, centre when asked",
       {.Text = "ab", .Spot = 6, .Align = "center"},
       table + "  ab \n"},
      {"\"none\" counts as not set", {.Text = "ab", .Spot = 3, .Align = "none"}, "   ab\n" + table},
      {"spot 0: no caption", {.Text = "ab", .Spot = 0}, table},
      {"spot 7: no caption", {.Text = "ab", .Spot = 7}, table},
      {"no text: no caption", {.Text = "", .Spot = 1}, table},
      {"wrapped to the table's width", {.Text = "aa bb cc", .Spot = 1}, "aa bb\ncc   \n" + table},
      {"ideographs wrap without spaces",
       {.Text = "汇率仅供参考", .Spot = 1},
       "汇率 \n仅供 \n参考 \n" + table},
      {"its own width", {.Text = "ab", .Spot = 4, .Width = 8}, table + "ab      \n"},
      {"spot 5 over an empty table: a minimal box",
       {.Text = "Nothing", .Spot = 5},
       empty + "Nothing\n",
       {}},
      {"above an empty table the box still ends its line",
       {.Text = "Nothing", .Spot = 2},
       "Nothing\n" + empty,
       {}},
      {"an empty table without borders: the caption alone",
       {.Text = "Nothing", .Spot = 4},
       "Nothing\n",
       {},
       noBorders},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(captioned(c.caption, c.row, c.look), c.want);
  }
}

TEST(Caption, CountersNeverSeeItAndAFailedRenderPrintsNothing) {
  std::ostringstream out;
  auto tally = std::make_shared<testing::CountingWriter>();
  auto t = NewWriter(out);
  t.Options(WithRenderer(renderer::NewBlueprint(ascii())), WithCounters({tally}));
  ASSERT_TRUE(t.Append("x"));
  t.Caption({.Text = "ab", .Spot = 1});
  ASSERT_TRUE(t.Render());
  EXPECT_EQ(out.str(), "ab   \n" + lines({"+---+", "| x |", "+---+"}));
  // Counting writers never receive the caption text, only the table's own lines.
  EXPECT_EQ(tally->seen.find("ab"), std::string::npos);

  Drawing failing(ascii(), {});
  // Closing fails, so Render reports failure; no output reaches the writer, not even the caption
  // placed below the table.
  failing.calls->failClose = true;
  ASSERT_TRUE(failing.t.Append("x"));
  failing.t.Caption({.Text = "ab", .Spot = 4});
  EXPECT_FALSE(failing.t.Render());
  EXPECT_EQ(failing.out->String(), "");
}

}  // namespace
}  // namespace valquin::table
