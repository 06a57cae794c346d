// A plain line drawn both ways gives the same bytes: PlainLine, and Header,
// Row or Footer with the Formatting it stands for (cell i of Current holding
// the text, alignment and padding of column i; the widths; the position).
// Random lines over every glyph set, both width modes, borders and separators
// on, off and not set, texts of every kind (wide, combining, emoji, tabs,
// escape sequences, control bytes, broken UTF-8, wider than their cell),
// widths from negative to wide, alignments known and not, and paddings wide,
// empty and missing.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "renderer/blueprint.hpp"
#include "table/types/renderer.hpp"
#include "table/types/writer.hpp"
#include "testing/random_draw.hpp"
#include "width/utf8_internal.hpp"
#include "width/width.hpp"
#include "width/width_internal.hpp"

namespace valquin::renderer {
namespace {

using table::Align;
using table::Formatting;
using table::Mapper;
using table::Padding;
using table::PlainCell;
using table::Position;
using table::State;
using table::WidthMap;
using ::valquin::testing::Draw;

const std::vector<std::string> kPieces = {
    "",
    " ",
    "a",
    "718.57",
    "USD",
    "Total",
    "abcdefghijklmnopqrstuvwxyz",  // wider than most cells
    "币种",
    "美元现汇买入价",
    "中文中文中文中文中文",
    "😀",
    "👍🏽",
    "👩‍💻",
    "e\u0301",        // e and a combining acute
    "a\u0300\u0301",  // two combining marks
    "\u0301",         // a mark with nothing to sit on
    "±§",             // ambiguous width
    "─┼",             // box drawing
    "a\tb",
    "\t",
    "\x1b[31mred\x1b[0m",
    "\x1b]8;;http://x\x1b\\link\x1b]8;;\x1b\\",
    "\x1b",
    "\a",
    "x\x01y",
    "\xff\xfe",
    "\xe4\xb8",  // a wide character cut short
};

const std::vector<Align> kAligns = {"", "left", "right", "center", "none", "LEFT", "middle"};

const std::vector<Padding> kPaddings = {
    {},
    {.Left = " ", .Right = " "},
    {.Left = " ", .Right = " ", .Overwrite = true},
    {.Left = "*", .Right = "-"},
    {.Left = "", .Right = " "},
    {.Left = ".", .Right = ""},
    {.Left = "币", .Right = "币"},
    {.Left = "<<", .Right = ">>>"},
    {.Left = "\t", .Right = "|"},
    {.Left = "e\u0301", .Right = "\x1b[1m"},
    {.Left = " ", .Right = " ", .Top = "-", .Bottom = "~"},
};

std::string text(Draw& d) {
  std::string out;
  for (int k = d.upTo(2); k >= 0; --k) out += d.pick(kPieces);
  return out;
}

int cellWidth(Draw& d) {
  switch (d.upTo(5)) {
    case 0:
      return 0;
    case 1:
      return -d.upTo(3);
    case 2:
      return 1 + d.upTo(2);
    default:
      return d.upTo(24);
  }
}

State state(Draw& d) {
  const int k = d.upTo(3);
  return k == 0 ? State::Unset : k == 1 ? State::Off : State::On;
}

// What PlainLine is given, and the Formatting it stands for.
struct Line {
  std::vector<std::string> texts;
  std::vector<PlainCell> cells;
  WidthMap widths;
  Mapper<int, Align> aligns;
  Mapper<int, Padding> paddings;
  Position position = Position::Row;

  std::string describe() const {
    std::string out = std::string(table::String(position)) + " line:";
    for (const auto& [i, w] : widths) {
      out += "\n  column " + std::to_string(i) + " width " + std::to_string(w) + " align \"" +
             aligns.Get(i) + "\" padding \"" + paddings.Get(i).Left + "\"/\"" +
             paddings.Get(i).Right + "\"";
    }
    for (std::size_t k = 0; k < cells.size(); ++k) {
      out += "\n  cell " + std::to_string(k) + " \"" + std::string(cells[k].text) + "\" width " +
             std::to_string(cells[k].width);
    }
    return out;
  }
};

Line randomLine(Draw& d) {
  Line line;
  const int columns = d.upTo(6);
  for (int i = 0; i < columns; ++i) {
    if (d.upTo(7) != 0) line.widths.Set(i, cellWidth(d));  // else a gap in the keys
    if (d.upTo(5) != 0) line.aligns.Set(i, d.pick(kAligns));
    if (d.upTo(5) != 0) line.paddings.Set(i, kPaddings[static_cast<std::size_t>(d.upTo(10))]);
  }
  if (d.upTo(15) == 0) line.widths.Set(-1 - d.upTo(2), 1 + d.upTo(5));  // a key below 0
  const int count = d.upTo(columns + 1);
  line.texts.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) line.texts.push_back(text(d));
  for (const std::string& t : line.texts) {
    // The width where the driver would know it: a text free of control bytes.
    const bool plain = std::none_of(t.begin(), t.end(), width::IsControlByte);
    line.cells.push_back({t, plain && d.upTo(3) != 0 ? width::Width(t) : -1});
  }
  const int p = d.upTo(2);
  line.position = p == 0 ? Position::Header : p == 1 ? Position::Row : Position::Footer;
  return line;
}

TEST(PlainLineProperty, SameBytesAsTheFormattingItStandsFor) {
  constexpr unsigned kSeeds = 1000;
  constexpr int kLinesPerSeed = 40;
  for (unsigned seed = 0; seed < kSeeds; ++seed) {
    Draw d(seed);
    width::ScopedFlagsForTesting flags(
        width::Flags{.eastAsian = d.coin(), .narrowBoxDrawing = d.upTo(3) == 0});
    table::Rendition look;
    look.Symbols = table::NewSymbols(d.upTo(45));  // 45: "nothing"
    look.Borders = {.Left = state(d), .Right = state(d)};
    look.Settings.Separators.BetweenColumns = state(d);
    const auto bp = NewBlueprint(look);
    ASSERT_NE(bp->PlainLines(), nullptr);
    auto out = std::make_shared<table::StringWriter>();
    ASSERT_TRUE(bp->Start(out));

    for (int k = 0; k < kLinesPerSeed; ++k) {
      const Line line = randomLine(d);
      out->Reset();
      bp->PlainLines()->PlainLine(line.cells, line.widths, line.aligns, line.paddings,
                                  line.position);
      const std::string plain = out->String();

      out->Reset();
      const Formatting fm = table::PlainLineFormatting(line.cells, line.widths, line.aligns,
                                                       line.paddings, line.position);
      switch (line.position) {
        case Position::Header:
          bp->Header({line.texts}, fm);
          break;
        case Position::Row:
          bp->Row(line.texts, fm);
          break;
        case Position::Footer:
          bp->Footer({line.texts}, fm);
          break;
      }
      ASSERT_EQ(plain, out->String()) << "seed " << seed << ", line " << k << ", glyphs "
                                      << look.Symbols->Name() << ", " << line.describe();
    }
  }
}

}  // namespace
}  // namespace valquin::renderer
