// Colours and links in cells: every visual line of a cell re-opens the
// attributes and the link in force where it starts and closes them before
// the padding, whatever cuts the cell; escape sequences take no room in any
// cut. (The random tables of escape_property_test.cpp check the same over
// every setting; these are the cases to read.)

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "table/table.hpp"
#include "table/table_internal.hpp"
#include "table/test_support_internal.hpp"
#include "width/escape.hpp"

namespace valquin::table {
namespace {

using Texts = std::vector<std::string>;
using test_support::lines;

// The SGR and OSC 8 sequences the cases build cells from; the expected lines are written with the
// same constants, so each visual line must close with exactly kReset or kUnlink.
constexpr std::string_view kRed = "\x1b[31m";
constexpr std::string_view kReset = "\x1b[0m";
constexpr std::string_view kLink = "\x1b]8;;https://example.com\x1b\\";
constexpr std::string_view kUnlink = "\x1b]8;;\x1b\\";

// Joins the parts in order, so that a cell and its expected lines read as the run of escapes and
// text they are.
std::string cat(std::initializer_list<std::string_view> parts) {
  std::string s;
  for (auto p : parts) s += p;
  return s;
}

// A blueprint renderer with NewSymbols(1): the expected outputs below are drawn with plus, minus
// and bar borders, and cfg is applied with the renderer in one Options call.
Table asciiTable(const std::shared_ptr<Writer>& out, const Config& cfg) {
  Rendition look;
  look.Symbols = NewSymbols(1);
  Table t = NewTable(out);
  t.Options(WithRenderer(renderer::NewBlueprint(look)), WithConfig(cfg));
  return t;
}

// Each case sends one cell through prepareContent alone, with nothing rendered, so the expected
// texts are the cell's visual lines before padding and borders.
TEST(EscapeLines, EveryLineOfACellReopensAndClosesItsOwnState) {
  struct Case {
    const char* name;
    int wrap;
    int limit;  // the column's total width, paddings included; 0: none
    std::string cell;
    Texts want;
  };
  // In the ideograph case a limit of 6 gives lines of two two-cell ideographs, four cells each, so
  // six ideographs make three lines, each re-opening the colour and closing with kReset.
  const Case cases[] = {
      {"a colour over wrapped lines",
       kWrapNormal,
       12,
       cat({kRed, "this is a long red note", kReset}),
       {cat({kRed, "this is a", kReset}), cat({kRed, "long red", kReset}),
        cat({kRed, "note", kReset})}},
      {"a link over wrapped lines",
       kWrapNormal,
       10,
       cat({"see ", kLink, "the rates page", kUnlink, " now"}),
       {cat({"see ", kLink, "the", kUnlink}), cat({kLink, "rates", kUnlink}),
        cat({kLink, "page", kUnlink, " now"})}},
      {"Chinese line breaking",
       kWrapNormal,
       6,
       cat({"\x1b[36m", "汇率仅供参考", kReset}),
       {"\x1b[36m汇率\x1b[0m", "\x1b[36m仅供\x1b[0m", "\x1b[36m参考\x1b[0m"}},
      {"truncation: the ellipsis outside the colour and the link",
       kWrapTruncate,
       7,
       cat({kLink, kRed, "abcdefgh"}),
       {cat({kLink, kRed, "abc", kReset, kUnlink, "…"})}},
      {"a hard break: the mark outside",
       kWrapBreak,
       6,
       cat({kRed, "abcdefghij", kReset}),
       {cat({kRed, "abc", kReset, "↩"}), cat({kRed, "def", kReset, "↩"}),
        cat({kRed, "ghij", kReset})}},
      {"a reset at a break stays on the line it ends, a colour moves on",
       kWrapBreak,
       6,
       cat({kRed, "abc", kReset, "def", kRed, "ghi"}),
       {cat({kRed, "abc", kReset, "↩"}), cat({"def↩"}), cat({kRed, "ghi", kReset})}},
      {"lines of the text: each closed, the next re-opened",
       kWrapNone,
       0,
       cat({"\x1b[1;32m", "one\ntwo"}),
       {"\x1b[1;32mone\x1b[0m", "\x1b[1;32mtwo\x1b[0m"}},
      {"what a cut drops still changes the state of the next line",
       kWrapTruncate,
       6,
       cat({kRed, "abcdefgh", "\x1b[32m", "\nxy"}),
       {cat({kRed, "ab", kReset, "…"}), "\x1b[32mxy\x1b[0m"}},
      {"a line of nothing but attributes is empty",
       kWrapNone,
       0,
       cat({kRed, "\nred"}),
       {"", cat({kRed, "red", kReset})}},
      {"a cell closed on its own line is kept as it is",
       kWrapNormal,
       0,
       cat({kRed, "red", kReset, " plain"}),
       {cat({kRed, "red", kReset, " plain"})}},
  };
  // SCOPED_TRACE puts the case's name on any failure in this pass.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::ostringstream sink;
    Table t = NewWriter(sink);
    Config cfg;
    cfg.Row.Formatting.AutoWrap = c.wrap;
    // PerColumn maps column 0 to the limit; with a limit of 0 no width is set, and only the wrap
    // mode and the newlines in the cell split it.
    if (c.limit > 0) cfg.Widths.PerColumn = Mapper<int, int>{{0, c.limit}};
    t.Options(WithConfig(cfg));
    Texts got;
    // Each line prepareContent returns holds one text per column; with a single column, line.at(0)
    // is the cell's text on that visual line.
    for (const auto& line : TableInternals::state(t).prepareContent({c.cell}, t.GetConfig().Row))
      got.push_back(line.at(0));
    EXPECT_EQ(got, c.want);
  }
}

// The faults: a sequence in a cell that is hard-broken or streamed into a
// narrow column took room as if it were text, so that a line held only the
// sequence and the mark and the table was laid out otherwise than without
// it.
TEST(EscapeLines, SequencesTakeNoRoomInACut) {
  // At width 6 the five letters and the mark fill the cut, the sequence counting for no cell; the
  // second piece is not re-opened by hardBreak, while the streamed table below shows re-opened
  // lines.
  Texts pieces;
  EXPECT_EQ(hardBreak("\x1b[35munclosed", 6, pieces), 1u);
  EXPECT_EQ(pieces, (Texts{"\x1b[35munclo↩", "sed"}));

  // The row appended before Start is the sample that fixes the note column at six cells
  // ("abcdef"); the note appended after Start must be cut to that width.
  auto streamed = [](const std::string& note) {
    auto out = std::make_shared<StringWriter>();
    Config cfg;
    cfg.Stream.Enable = true;
    Table t = asciiTable(out, cfg);
    t.Header(Texts{"k", "note"});
    EXPECT_TRUE(t.Append(Texts{"a", "abcdef"}));
    EXPECT_TRUE(t.Start());
    EXPECT_TRUE(t.Append(Texts{"b", note}));
    EXPECT_TRUE(t.Close());
    return out->String();
  };
  const std::string coloured = streamed("\x1b[35munclosed magenta words");
  EXPECT_EQ(coloured, lines({
                          "+----+--------+",
                          "| K  |  NOTE  |",
                          "+----+--------+",
                          "| a  | abcdef |",
                          "| b  | \x1b[35munclo\x1b[0m↩ |",
                          "|    | \x1b[35msed\x1b[0m    |",
                          "|    | \x1b[35mmagen\x1b[0m↩ |",
                          "|    | \x1b[35mta\x1b[0m     |",
                          "|    | \x1b[35mwords\x1b[0m  |",
                          "+----+--------+",
                      }));
  // With the escapes filtered out, the coloured table must match the plain one byte for byte: the
  // same breaks, padding and borders.
  EXPECT_EQ(width::Filter().ReplaceAll(coloured), streamed("unclosed magenta words"));

  // Column 0 limited to 8 with hard breaks leaves six cells inside the paddings, "abcde" and the
  // mark, as the expected lines show.
  auto broken = [](const std::string& note) {
    auto out = std::make_shared<StringWriter>();
    Config cfg;
    cfg.Widths.PerColumn = Mapper<int, int>{{0, 8}};
    cfg.Row.Formatting.AutoWrap = kWrapBreak;
    Table t = asciiTable(out, cfg);
    EXPECT_TRUE(t.Append(Texts{note}));
    EXPECT_TRUE(t.Render());
    return out->String();
  };
  // The link ends after "abcdefghij", so the third line, "klm", is drawn with no link at all.
  const std::string linked = broken(cat({kLink, "abcdefghij", kUnlink, "klm"}));
  EXPECT_EQ(linked, lines({
                        "+--------+",
                        cat({"| ", kLink, "abcde", kUnlink, "↩ |"}),
                        cat({"| ", kLink, "fghij", kUnlink, "↩ |"}),
                        "| klm    |",
                        "+--------+",
                    }));
  EXPECT_EQ(width::Filter().ReplaceAll(linked), broken("abcdefghijklm"));
}

// Row x's red text is never reset in its cell, yet the expected line closes it with kReset before
// the padding.
TEST(EscapeLines, MergedCellsFootersAndCaptionsCloseWhatTheyOpen) {
  auto out = std::make_shared<StringWriter>();
  Config cfg;
  cfg.Row.Merging.Mode = kMergeVertical;
  cfg.Footer.Formatting.AutoWrap = kWrapNormal;
  // MaxWidth 20 makes the footer and the caption wrap over two lines each, so both must re-open
  // and close their state on every line.
  cfg.MaxWidth = 20;
  Table t = asciiTable(out, cfg);
  t.Header(Texts{"name", "state"});
  ASSERT_TRUE(t.Append(Texts{"x", cat({kRed, "failed"})}));
  // The same text in another colour: merged, the block showing the first.
  ASSERT_TRUE(t.Append(Texts{"y", cat({"\x1b[33m", "failed", kReset})}));
  // The link over "two links" is split by the wrap; each footer line opens and closes the link
  // around its own word.
  t.Footer(Texts{"", cat({kLink, "two links", kUnlink})});
  // The dim attribute is opened and never closed; each expected caption line ends it with kReset
  // before its trailing spaces.
  t.Caption({.Text = cat({"\x1b[2m", "dim caption over lines"}), .Spot = 4});
  ASSERT_TRUE(t.Render());
  EXPECT_EQ(out->String(), lines({
                               "+------+--------+",
                               "| NAME | STATE  |",
                               "+------+--------+",
                               cat({"| x    | ", kRed, "failed", kReset, " |"}),
                               "| y    |        |",
                               "+------+--------+",
                               cat({"|      |    ", kLink, "two", kUnlink, " |"}),
                               cat({"|      |  ", kLink, "links", kUnlink, " |"}),
                               "+------+--------+",
                               "\x1b[2mdim caption over\x1b[0m ",
                               "\x1b[2mlines\x1b[0m            ",
                           }));
}

}  // namespace
}  // namespace valquin::table
