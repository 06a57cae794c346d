// Styles set on the table: per section, per column, per cell and for the
// glyphs; drawn per visual line, never counted in a width, and only when
// the colour mode says so.

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "renderer/markdown.hpp"
#include "table/render_internal.hpp"
#include "table/table.hpp"
#include "table/test_support_internal.hpp"
#include "testing/pseudo_terminal.hpp"
#include "width/escape.hpp"

namespace valquin::table {
namespace {

using Texts = std::vector<std::string>;
using test_support::lines;

// The ANSI reset sequence that closes each style in the expected outputs.
constexpr std::string_view kReset = "\x1b[0m";

// Removes every escape sequence that width::Filter matches, leaving the plain text of the drawing
// so layouts can be compared with styles on and off.
std::string strip(std::string_view text) { return width::Filter().ReplaceAll(text); }

// The rendition whose symbol set gives the + - | glyphs in the expected outputs.
Rendition ascii() {
  Rendition look;
  look.Symbols = NewSymbols(1);
  return look;
}

// A table of prices: a wide note column, a figure column and a footer.
struct Sheet {
  // Three columns: the USD note is long enough to wrap at the 12-column cap in styled(), the
  // change column holds negatives for negativeRed, and the footer's first cell is empty.
  Texts header{"code", "note", "change"};
  std::vector<Texts> rows{{"USD", "US dollar, quoted per hundred units", "-0.25"},
                          {"JPY", "yen", "0.10"},
                          {"EUR", "euro", "-1.50"}};
  Texts footer{"", "total", "-1.65"};
};

// Renders the sheet in a batch and returns the output. The renderer argument replaces the default
// blueprint built from look, and an empty footer is not set at all.
std::string draw(Config cfg, const Sheet& sheet = {}, const Rendition& look = ascii(),
                 const RendererPtr& renderer = nullptr) {
  auto out = std::make_shared<StringWriter>();
  Table t = NewTable(out);
  t.Options(WithRenderer(renderer ? renderer : renderer::NewBlueprint(look)),
            WithConfig(std::move(cfg)));
  t.Header(sheet.header);
  for (const Texts& row : sheet.rows) EXPECT_TRUE(t.Append(row));
  if (!sheet.footer.empty()) t.Footer(sheet.footer);
  EXPECT_TRUE(t.Render());
  return out->String();
}

// Draws the same sheet through Start/Append/Close with streaming forced on. The footer is set
// after the rows and before Close, as a caller would do.
std::string stream(Config cfg, const Sheet& sheet = {}, const Rendition& look = ascii()) {
  auto out = std::make_shared<StringWriter>();
  cfg.Stream.Enable = true;
  Table t = NewTable(out);
  t.Options(WithRenderer(renderer::NewBlueprint(look)), WithConfig(std::move(cfg)));
  t.Header(sheet.header);
  EXPECT_TRUE(t.Start());
  for (const Texts& row : sheet.rows) EXPECT_TRUE(t.Append(row));
  if (!sheet.footer.empty()) t.Footer(sheet.footer);
  EXPECT_TRUE(t.Close());
  return out->String();
}

// Colours red only those cells of column 2 whose text starts with '-'. Every other cell gets an
// empty Tint, and the row number is ignored.
Tint negativeRed(std::int64_t, int column, std::string_view text) {
  return column == 2 && text.starts_with('-') ? Foreground(Color::Red) : Tint{};
}

// Always makes styles appear even in a string. ColumnStyles has one entry, so only column 0 is
// cyan, and the note column is capped at 12.
Config styled() {
  Config cfg;
  cfg.Color = ColorMode::Always;
  cfg.Header.Style = Bold();
  cfg.Row.ColumnStyles = {Foreground(Color::Cyan)};
  cfg.Row.Styler = negativeRed;
  cfg.Footer.Style = Dim();
  cfg.Row.ColMaxWidths.PerColumn.Set(1, 12);
  return cfg;
}

// Escapes wrap only the text, never the padding or borders. "0.10" stays plain because negativeRed
// wants a '-'. The footer's "-1.65" is dim and not red, since the styler belongs to the body rows.
TEST(Style, SectionColumnAndCellStylesDrawOnlyTheText) {
  EXPECT_EQ(
      draw(styled()),
      lines({"+------+------------+--------+",
             "| \x1b[1mCODE\x1b[0m |    \x1b[1mNOTE\x1b[0m    | \x1b[1mCHANGE\x1b[0m |",
             "+------+------------+--------+",
             "| \x1b[36mUSD\x1b[0m  | US dollar, | \x1b[31m-0.25\x1b[0m  |",
             "|      | quoted per |        |", "|      | hundred    |        |",
             "|      | units      |        |", "| \x1b[36mJPY\x1b[0m  | yen        | 0.10   |",
             "| \x1b[36mEUR\x1b[0m  | euro       | \x1b[31m-1.50\x1b[0m  |",
             "+------+------------+--------+",
             "|      |      \x1b[2mtotal\x1b[0m |  \x1b[2m-1.65\x1b[0m |",
             "+------+------------+--------+"}));
}

// Whatever the setting, a style is only ever around text: taking every
// escape sequence out gives the table drawn without styles, in a batch
// render and a stream alike.
TEST(Style, StylesTakeNoRoom) {
  // set changes the styled config to bring in one layout feature.
  struct Case {
    const char* name;
    void (*set)(Config&);
  };
  const Case cases[] = {
      {"word wrap", [](Config&) {}},
      {"truncation", [](Config& c) { c.Row.Formatting.AutoWrap = kWrapTruncate; }},
      {"hard break",
       [](Config& c) {
         c.Row.Formatting.AutoWrap = kWrapBreak;
         // Hard breaking needs a narrow column: 9 here, below the note's longest word.
         c.Widths.PerColumn.Set(1, 9);
       }},
      {"vertical merge", [](Config& c) { c.Row.Merging.Mode = kMergeVertical; }},
      {"horizontal merge", [](Config& c) { c.Row.Merging.Mode = kMergeHorizontal; }},
      {"fit", [](Config& c) { c.Fit.Width = 24; }},
      {"caller's escapes",
       [](Config& c) {
         // Column 1's filter adds an underline and reset of its own plus " plain" to each cell;
         // nullptr leaves column 0 as given.
         c.Row.Filter.PerColumn = {
             nullptr, [](const std::string& s) { return "\x1b[4m" + s + "\x1b[0m plain"; }};
       }},
  };
  Sheet sheet;
  // "USD" across a row gives horizontal merging something to join, and "USD" under "USD" gives
  // vertical merging the same. "-0" is styled red by negativeRed.
  sheet.rows.push_back({"USD", "USD", "USD"});
  sheet.rows.push_back({"USD", "same", "-0"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Config on = styled();
    c.set(on);
    // off differs from on only in Color, so any difference once stripped would be room taken by a
    // style.
    Config off = on;
    off.Color = ColorMode::Never;
    const std::string drawn = draw(on, sheet);
    // Checks that cyan was really drawn, so the stripped comparison is not between two unstyled
    // drawings.
    EXPECT_NE(drawn.find("\x1b[36m"), std::string::npos);
    EXPECT_EQ(strip(drawn), strip(draw(off, sheet)));
    const std::string streamed = stream(on, sheet);
    EXPECT_NE(streamed.find("\x1b[36m"), std::string::npos);
    EXPECT_EQ(strip(streamed), strip(stream(off, sheet)));
  }
}

// At width 12 the text wraps to "this is a", "long red" and "note". Each line opens red and ends
// with a reset of its own.
TEST(Style, EveryLineOfAWrappedCellOpensAndClosesItsStyle) {
  Config cfg;
  cfg.Color = ColorMode::Always;
  cfg.Row.ColumnStyles = {Foreground(Color::Red)};
  cfg.Widths.PerColumn.Set(0, 12);
  Sheet sheet;
  sheet.header = {};
  sheet.footer = {};
  // The caller's own underline survives the style's reset, and the
  // caller's reset does not end the style.
  sheet.rows = {{"this is a \x1b[4mlong\x1b[0m red note"}};
  // On the middle line, red is opened before the caller's underline and reopened after the
  // caller's reset, so " red" stays red.
  EXPECT_EQ(draw(cfg, sheet), lines({"+------------+", "| \x1b[31mthis is a\x1b[0m  |",
                                     "| \x1b[31m\x1b[4mlong\x1b[0m\x1b[31m red\x1b[0m   |",
                                     "| \x1b[31mnote\x1b[0m       |", "+------------+"}));
}

// The styler colours row 0 green and row 1 red. The merged "x" belongs to row 0, so it is drawn
// green and row 1 shows only its red "2".
TEST(Style, MergedCellsTakeTheStyleOfTheirFirstCell) {
  Config cfg;
  cfg.Color = ColorMode::Always;
  cfg.Row.Merging.Mode = kMergeVertical;
  cfg.Row.Styler = [](std::int64_t row, int, std::string_view) {
    return row == 0 ? Foreground(Color::Green) : Foreground(Color::Red);
  };
  Sheet sheet;
  sheet.header = {"a", "b"};
  sheet.footer = {};
  sheet.rows = {{"x", "1"}, {"x", "2"}};
  EXPECT_EQ(draw(cfg, sheet),
            lines({"+---+---+", "| A | B |", "+---+---+", "| \x1b[32mx\x1b[0m | \x1b[32m1\x1b[0m |",
                   "|   | \x1b[31m2\x1b[0m |", "+---+---+"}));

  // The two "rate" header cells join into one 13-wide cell. It takes column 0's blue, not column
  // 1's yellow.
  Config header;
  header.Color = ColorMode::Always;
  header.Header.Merging.Mode = kMergeHorizontal;
  header.Header.ColumnStyles = {Foreground(Color::Blue), Foreground(Color::Yellow)};
  Sheet joined;
  joined.header = {"rate", "rate"};
  joined.footer = {};
  joined.rows = {{"buy", "sell"}};
  EXPECT_EQ(draw(header, joined), lines({"+-------------+", "|    \x1b[34mRATE\x1b[0m     |",
                                         "+------+------+", "| buy  | sell |", "+------+------+"}));
}

// The exact call list shows one call per body cell, in row-major order with rows from 0 and the
// full text before wrapping. "one two three" wraps at 8 yet is seen once, since styleBodyRow skips
// a row it already styled.
TEST(Style, TheStylerSeesEachBodyCellOnceAsAppended) {
  using Call = std::tuple<std::int64_t, int, std::string>;
  for (const bool streamed : {false, true}) {
    SCOPED_TRACE(streamed ? "stream" : "render");
    std::vector<Call> calls;
    Config cfg;
    cfg.Color = ColorMode::Always;
    cfg.Header.Styler = [&](std::int64_t, int, std::string_view) {
      ADD_FAILURE() << "the header takes no Styler";
      return Tint{};
    };
    cfg.Row.Styler = [&](std::int64_t row, int column, std::string_view text) {
      calls.emplace_back(row, column, std::string(text));
      return Tint{};
    };
    cfg.Widths.PerColumn.Set(1, 8);
    Sheet sheet;
    sheet.rows = {{"a", "one two three"}, {"b", "four"}};
    (void)(streamed ? stream(cfg, sheet) : draw(cfg, sheet));
    EXPECT_EQ(calls, (std::vector<Call>{{0, 0, "a"},
                                        {0, 1, "one two three"},
                                        {0, 2, ""},
                                        {1, 0, "b"},
                                        {1, 1, "four"},
                                        {1, 2, ""}}));
  }
}

// Never removes the table's own styles but keeps the escapes written into a cell's text.
TEST(Style, TheColourModeDecidesAndTheCallersEscapesStay) {
  Sheet sheet;
  sheet.rows = {{"\x1b[35mmine\x1b[0m", "x", "y"}};
  Config cfg = styled();
  cfg.Color = ColorMode::Never;
  const std::string never = draw(cfg, sheet);
  EXPECT_EQ(never.find("\x1b[1m"), std::string::npos);
  EXPECT_EQ(never.find("\x1b[36m"), std::string::npos);
  EXPECT_NE(never.find("\x1b[35mmine\x1b[0m"), std::string::npos);
  // A string is no terminal: Auto draws no style into it (unless forced,
  // which the decision tests below cover).
  cfg.Color = ColorMode::Auto;
  // drawsStyles treats any FORCE_COLOR other than "" or "0" as on, so the check is skipped when
  // the process sets it at all.
  if (getenv("FORCE_COLOR") == nullptr) {
    EXPECT_EQ(draw(cfg, sheet), never);
  }
  cfg.Color = ColorMode::Always;
  EXPECT_NE(draw(cfg, sheet).find("\x1b[1m"), std::string::npos);
}

// Always and Never ignore the environment. Under Auto, a non-empty NO_COLOR wins, even over
// FORCE_COLOR. FORCE_COLOR other than "" or "0" turns styles on for a pipe. Otherwise only a
// terminal target, never nullptr, draws styles.
TEST(Style, TheColourModeDecidesByTheWriterAndTheEnvironment) {
  testing::PseudoTerminal pty(80);
  const DescriptorWriter terminal(pty.fd());
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  // A pipe's write end is a descriptor but not a terminal.
  const DescriptorWriter pipeEnd(fds[1]);
  const StringWriter text;
  struct Case {
    ColorMode mode;
    const Writer* target;
    std::map<std::string, std::string, std::less<>> env;
    bool want;
  };
  const Case cases[] = {
      {ColorMode::Auto, &terminal, {}, true},
      {ColorMode::Auto, &pipeEnd, {}, false},
      {ColorMode::Auto, &text, {}, false},
      {ColorMode::Auto, nullptr, {}, false},
      {ColorMode::Auto, &terminal, {{"NO_COLOR", "1"}}, false},
      {ColorMode::Auto, &terminal, {{"NO_COLOR", ""}}, true},
      {ColorMode::Auto, &pipeEnd, {{"FORCE_COLOR", "1"}}, true},
      {ColorMode::Auto, &pipeEnd, {{"FORCE_COLOR", "true"}}, true},
      {ColorMode::Auto, &pipeEnd, {{"FORCE_COLOR", "0"}}, false},
      {ColorMode::Auto, &pipeEnd, {{"FORCE_COLOR", ""}}, false},
      {ColorMode::Auto, &terminal, {{"FORCE_COLOR", "0"}}, true},
      {ColorMode::Auto, &pipeEnd, {{"FORCE_COLOR", "1"}, {"NO_COLOR", "1"}}, false},
      {ColorMode::Always, &pipeEnd, {{"NO_COLOR", "1"}}, true},
      {ColorMode::Never, &terminal, {{"FORCE_COLOR", "1"}}, false},
  };
  for (const Case& c : cases) {
    Config cfg;
    cfg.Color = c.mode;
    // The environment comes from the case's map, not from the process, so the real NO_COLOR or
    // FORCE_COLOR cannot change the result.
    EXPECT_EQ(drawsStyles(cfg, c.target, width::Environment::FromMap(c.env)), c.want)
        << static_cast<int>(c.mode) << " " << (c.target ? c.target->Descriptor() : -2) << " "
        << c.env.size();
  }
  close(fds[0]);
  close(fds[1]);
}

// BorderStyle colours the glyphs alone: a whole rule as one styled run and each '|' separately,
// with the cell text left plain.
TEST(Style, BorderStylesColourTheGlyphs) {
  Rendition look = ascii();
  look.BorderStyle = Foreground(Color::BrightBlack);
  Config cfg;
  cfg.Color = ColorMode::Always;
  Sheet sheet;
  sheet.header = {"a"};
  sheet.rows = {{"b"}};
  sheet.footer = {};
  auto grey = [](std::string_view s) { return "\x1b[90m" + std::string(s) + std::string(kReset); };
  const std::string rule = grey("+---+");
  EXPECT_EQ(draw(cfg, sheet, look), lines({rule, grey("|") + " A " + grey("|"), rule,
                                           grey("|") + " b " + grey("|"), rule}));
  cfg.Color = ColorMode::Never;
  EXPECT_EQ(draw(cfg, sheet, look), lines({"+---+", "| A |", "+---+", "| b |", "+---+"}));
  // The stream draws its glyphs the same way.
  cfg.Color = ColorMode::Always;
  cfg.Widths.PerColumn.Set(0, 3);
  // With the column width fixed at 3, the streamed output must equal the rendered one byte for
  // byte.
  EXPECT_EQ(stream(cfg, sheet, look), draw(cfg, sheet, look));
}

// Next to a vertically merged cell, the open '|' takes MergedBorderStyle's yellow. The '+' where
// the rule resumes keeps BorderStyle's blue.
TEST(Style, TheMergedColumnGlyphTakesItsOwnStyle) {
  Rendition look = ascii();
  look.BorderStyle = Foreground(Color::Blue);
  look.MergedBorderStyle = Foreground(Color::Yellow);
  Config cfg;
  cfg.Color = ColorMode::Always;
  cfg.Row.Merging.Mode = kMergeVertical;
  cfg.Row.Formatting.AutoWrap = kWrapNone;
  Sheet sheet;
  sheet.header = {};
  sheet.footer = {};
  sheet.rows = {{"x", "1"}, {"x", "2"}};
  // The between-rows rule is needed so that there is a line where the merge leaves the border
  // open.
  Rendition between = look;
  between.Settings.Separators.BetweenRows = State::On;
  const std::string drawn = draw(cfg, sheet, between);
  EXPECT_NE(drawn.find("\x1b[33m|\x1b[0m   \x1b[34m+"), std::string::npos) << drawn;
}

// The Markdown renderer's output must be the same with Color Always and Never, however many styles
// the config sets.
TEST(Style, RenderersThatLayThemselvesOutIgnoreStyles) {
  Config cfg = styled();
  Config off = cfg;
  off.Color = ColorMode::Never;
  EXPECT_EQ(draw(cfg, {}, ascii(), renderer::NewMarkdown()),
            draw(off, {}, ascii(), renderer::NewMarkdown()));
}

}  // namespace
}  // namespace valquin::table
