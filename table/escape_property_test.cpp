// Colours and links in cells, over many random tables whose texts hold SGR
// and OSC 8 sequences (opened, closed, left open, nested), under every wrap
// mode, fixed and limited widths, a fit, merges, header, footer and
// caption, drawn by Render and by a stream, with and without a style on
// the table's texts:
//   - on every drawn line, every border, rule, padding and mark glyph is
//     drawn with no attribute and no link, and nothing is left in force at
//     the end of a line;
//   - each character of a text is drawn with the attributes and the link it
//     had in that text, over the table's style when it has one (in force
//     from the text's start and again after each reset in it);
//   - without its escape sequences the output is exactly the output of the
//     same table whose texts hold none.
// Every visible character of the texts is drawn from a pool of characters
// used once each, so that each one drawn is known; the texts hold nothing
// else but spaces.

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "table/table.hpp"
#include "testing/random_draw.hpp"
#include "testing/terminal_look.hpp"
#include "width/escape.hpp"
#include "width/utf8_internal.hpp"
#include "width/width.hpp"

namespace valquin::table {
namespace {

using Texts = std::vector<std::string>;
using ::valquin::testing::applySgr;
using ::valquin::testing::Draw;
using ::valquin::testing::Look;
using ::valquin::testing::noteSections;
using ::valquin::testing::noteTexts;
using ::valquin::testing::show;
using ::valquin::testing::ShownGlyph;
using ::valquin::testing::visibleEscapes;

// The escape sequences the texts hold.
const std::vector<std::string> kOpen = {"\x1b[1m",
                                        "\x1b[2m",
                                        "\x1b[3m",
                                        "\x1b[4m",
                                        "\x1b[7m",
                                        "\x1b[31m",
                                        "\x1b[92m",
                                        "\x1b[44m",
                                        "\x1b[1;31;4m",
                                        "\x1b[38;5;200m",
                                        "\x1b[48;2;1;2;3m",
                                        "\x1b[0;32m",
                                        "\x1b]8;;https://a.example/x\x1b\\",
                                        "\x1b]8;id=7;https://b.example\a",
                                        "\x1b]8;;https://c.example/a b\x1b\\"};
const std::vector<std::string> kClose = {"\x1b[0m",        "\x1b[m",    "\x1b[22m", "\x1b[23m",
                                         "\x1b[24m",       "\x1b[27m",  "\x1b[39m", "\x1b[49m",
                                         "\x1b]8;;\x1b\\", "\x1b]8;;\a"};

// Hands out characters, each once: Ethiopic syllables (one cell, no case, no
// break inside a run of them) and ideographs (two cells, a break between any
// two).
class Alphabet {
 public:
  std::string narrow() { return take(0x1200 + narrow_++); }
  std::string wide() { return take(0x4E00 + wide_++); }
  static bool holds(char32_t cp) {
    return (cp >= 0x1200 && cp < 0x1200 + 0x180) || (cp >= 0x4E00 && cp < 0x9FFF);
  }

 private:
  static std::string take(char32_t cp) {
    std::string s;
    if (cp < 0x800) {
      s += static_cast<char>(0xC0 | (cp >> 6));
    } else {
      s += static_cast<char>(0xE0 | (cp >> 12));
      s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    }
    s += static_cast<char>(0x80 | (cp & 0x3F));
    return s;
  }
  char32_t narrow_ = 0, wide_ = 0;
};

std::string randomText(Draw& d, Alphabet& a) {
  std::string s;
  const int tokens = d.upTo(12);
  for (int k = 0; k < tokens; ++k) {
    switch (d.upTo(9)) {
      case 0:
      case 1: {  // a word, sometimes longer than any column
        const int n = 1 + (d.upTo(4) == 0 ? 8 + d.upTo(12) : d.upTo(5));
        for (int i = 0; i < n; ++i) {
          s += a.narrow();
          if (d.upTo(8) == 0) s += d.pick(d.coin() ? kOpen : kClose);
        }
        break;
      }
      case 2: {  // ideographs
        const int n = 1 + d.upTo(6);
        for (int i = 0; i < n; ++i) {
          s += a.wide();
          if (d.upTo(6) == 0) s += d.pick(d.coin() ? kOpen : kClose);
        }
        break;
      }
      case 3:
      case 4:
        s += ' ';
        break;
      case 5:
      case 6:
        s += d.pick(kOpen);
        break;
      case 7:
        s += d.pick(kClose);
        break;
      case 8:
        if (d.upTo(3) == 0) s += '\n';
        break;
      default:  // nested: one inside another
        s += d.pick(kOpen) + a.narrow() + d.pick(kOpen) + a.wide() + d.pick(kClose) + a.narrow();
        break;
    }
  }
  return s;
}

// The styles a table's texts may have, one for all three sections.
const std::vector<Tint> kStyles = {Bold(), Foreground(Color::Magenta),
                                   Underline() | Background(Color::Palette(17)),
                                   Foreground(Color::Rgb(9, 8, 7)) | Italic()};

struct Recipe {
  Config cfg;
  Rendition look;
  Caption caption;
  bool hasHeader = false, hasFooter = false, stream = false;
  int sample = 1;
  std::string style;  // the SGR parameters of the texts' style, "" none
  Texts header, footer;
  std::vector<Texts> rows;
  std::string text;  // for the failure message
};

Recipe makeRecipe(unsigned seed) {
  Draw d(seed);
  Alphabet a;
  Recipe r;
  const int cols = 1 + d.upTo(3);
  // Texts repeat, so that cells merge.
  Texts pool;
  for (int i = 0; i < 6; ++i) pool.push_back(randomText(d, a));
  pool.push_back("");

  Config& cfg = r.cfg;
  for (CellConfig* c : {&cfg.Header, &cfg.Row, &cfg.Footer}) {
    c->Formatting.AutoWrap = d.upTo(3);  // none, words, truncate, break
    if (d.coin()) c->Padding.Global = {.Left = "·", .Right = "·", .Overwrite = true};
  }
  cfg.Header.Formatting.AutoFormat = d.state();
  cfg.Header.Formatting.MergeMode = d.coin() ? kMergeHorizontal : 0;
  cfg.Row.Merging.Mode = d.upTo(7);
  cfg.Row.Formatting.MergeMode = d.coin() ? kMergeHorizontal : 0;
  cfg.Footer.Formatting.MergeMode = d.coin() ? kMergeHorizontal : 0;
  switch (d.upTo(4)) {
    case 0:
      for (int j = 0; j < cols; ++j) cfg.Widths.PerColumn[j] = 3 + d.upTo(10);
      break;
    case 1:
      cfg.MaxWidth = 8 + d.upTo(30);
      break;
    case 2:
      cfg.Row.ColMaxWidths.Global = 4 + d.upTo(10);
      break;
    case 3:
      cfg.Fit.Width = 6 + d.upTo(30);
      break;
    default:
      break;
  }
  cfg.Behavior.TrimSpace = d.state();

  r.look.Symbols = NewSymbols(1 + d.upTo(3));
  r.look.Borders = {.Left = d.state(), .Right = d.state(), .Top = d.state(), .Bottom = d.state()};
  r.look.Settings.Separators.BetweenRows = d.state();
  r.look.Settings.Separators.BetweenColumns = d.upTo(4) == 0 ? State::Off : State::On;
  if (d.upTo(2) == 0) {
    r.caption = {.Text = randomText(d, a), .Spot = 1 + d.upTo(5), .Width = d.coin() ? 0 : 12};
  }

  r.hasHeader = d.coin();
  if (r.hasHeader) r.header = d.texts(cols, pool);
  const int rows = 1 + d.upTo(5);
  for (int i = 0; i < rows; ++i) r.rows.push_back(d.texts(cols, pool));
  r.hasFooter = d.upTo(2) == 0;
  if (r.hasFooter) r.footer = d.texts(cols, pool);
  r.stream = d.coin();
  r.sample = 1 + d.upTo(rows - 1);
  if (d.coin()) {
    const Tint& style =
        kStyles[static_cast<std::size_t>(d.upTo(static_cast<int>(kStyles.size()) - 1))];
    for (CellConfig* c : {&cfg.Header, &cfg.Row, &cfg.Footer}) c->Style = style;
    cfg.Color = ColorMode::Always;
    const std::string sequence = style.Sequence();
    r.style = sequence.substr(2, sequence.size() - 3);
  }

  r.text = "cols " + std::to_string(cols) + ", wrap " +
           std::to_string(cfg.Header.Formatting.AutoWrap) + "/" +
           std::to_string(cfg.Row.Formatting.AutoWrap) + "/" +
           std::to_string(cfg.Footer.Formatting.AutoWrap) + ", merge " +
           std::to_string(cfg.Row.Merging.Mode) + ", max " + std::to_string(cfg.MaxWidth) +
           ", fit " + std::to_string(cfg.Fit.Width) + (r.stream ? ", stream" : ", render") +
           ", style [" + r.style + "]";
  noteSections(r.text, r);
  noteTexts(r.text, "caption", {r.caption.Text});
  return r;
}

// The recipe with every escape sequence taken out of its texts.
Recipe plain(Recipe r) {
  const width::EscapePattern pattern = width::Filter();
  auto strip = [&](Texts& texts) {
    for (auto& t : texts) t = pattern.ReplaceAll(t);
  };
  strip(r.header);
  strip(r.footer);
  for (auto& row : r.rows) strip(row);
  r.caption.Text = pattern.ReplaceAll(r.caption.Text);
  return r;
}

std::string draw(const Recipe& r) {
  auto sink = std::make_shared<StringWriter>();
  Config cfg = r.cfg;
  cfg.Stream.Enable = r.stream;
  Table t = NewTable(sink);
  t.Options(WithRenderer(renderer::NewBlueprint(r.look)), WithConfig(cfg));
  if (r.hasHeader) t.Header(r.header);
  if (!r.caption.Text.empty()) t.Caption(r.caption);
  if (r.stream) {
    for (int i = 0; i < r.sample; ++i) EXPECT_TRUE(t.Append(r.rows[static_cast<std::size_t>(i)]));
    EXPECT_TRUE(t.Start());
    for (std::size_t i = static_cast<std::size_t>(r.sample); i < r.rows.size(); ++i)
      EXPECT_TRUE(t.Append(r.rows[i]));
    if (r.hasFooter) t.Footer(r.footer);
    EXPECT_TRUE(t.Close());
  } else {
    for (const auto& row : r.rows) EXPECT_TRUE(t.Append(row));
    if (r.hasFooter) t.Footer(r.footer);
    EXPECT_TRUE(t.Render());
  }
  return sink->String();
}

// Line number line of text, its sequences shown.
std::string lineOf(std::string_view text, int line) {
  for (; line > 0 && text.find('\n') != std::string_view::npos; --line)
    text.remove_prefix(text.find('\n') + 1);
  return visibleEscapes(text.substr(0, text.find('\n')));
}

// Where two outputs part: the first line that differs, in both.
std::string firstDifference(std::string_view a, std::string_view b) {
  for (int line = 0;; ++line) {
    const std::size_t na = a.find('\n'), nb = b.find('\n');
    const std::string_view la = a.substr(0, na), lb = b.substr(0, nb);
    if (la != lb || (na == std::string_view::npos) != (nb == std::string_view::npos)) {
      return "line " + std::to_string(line) + ":\n  " + std::string(la) + "\n  " + std::string(lb);
    }
    if (na == std::string_view::npos) return "";
    a.remove_prefix(na + 1);
    b.remove_prefix(nb + 1);
  }
}

TEST(EscapeProperty, CellsColourAndLinkOnlyTheirOwnText) {
  int cut = 0, streamed = 0, styled = 0;
  for (unsigned seed = 1; seed <= 1500; ++seed) {
    const Recipe r = makeRecipe(seed);
    const std::string drawn = draw(r);
    const std::string want = width::Filter().ReplaceAll(draw(plain(r)));
    SCOPED_TRACE("seed " + std::to_string(seed) + ", " + r.text + "\nwithout escapes:\n" + want);
    const std::string stripped = width::Filter().ReplaceAll(drawn);
    ASSERT_TRUE(stripped == want) << "stripped and plain part at "
                                  << firstDifference(stripped, want) << "\nwith escapes:\n"
                                  << visibleEscapes(drawn);
    streamed += r.stream ? 1 : 0;
    styled += r.style.empty() ? 0 : 1;
    cut += drawn.find("↩") != std::string::npos || drawn.find("…") != std::string::npos;

    // How each character looks in the text it comes from.
    std::map<char32_t, Look> looks;
    // A style is the text's ground: what the text switches on is laid
    // over it, what it switches off falls back to it.
    Look styleAlone;
    applySgr(styleAlone, r.style);
    auto learn = [&](const std::string& text, bool grounded) {
      Look look;
      for (ShownGlyph g : show(text, look)) {
        if (!Alphabet::holds(g.cp)) continue;
        if (grounded) {
          Look ground = styleAlone;
          for (const auto& [k, v] : g.look.attrs) ground.attrs[k] = v;
          g.look.attrs = ground.attrs;
        }
        looks[g.cp] = g.look;
      }
    };
    const bool withStyle = !r.style.empty();
    for (const auto& t : r.header) learn(t, withStyle);
    for (const auto& row : r.rows) {
      for (const auto& t : row) learn(t, withStyle);
    }
    for (const auto& t : r.footer) learn(t, withStyle);
    learn(r.caption.Text, false);  // a caption takes no style
    // The mark of a cut belongs to its cell: drawn plain or in its style.

    Look look;
    int line = 0;
    std::string where = "line 0: " + lineOf(drawn, 0);
    for (const ShownGlyph& g : show(drawn, look)) {
      if (g.cp == U'\n') {
        ASSERT_TRUE(g.look.plain()) << "something left in force at the end of " << where;
        ++line;
        where = "line " + std::to_string(line) + ": " + lineOf(drawn, line);
      } else if (Alphabet::holds(g.cp)) {
        ASSERT_EQ(looks.count(g.cp), 1u) << where;
        ASSERT_TRUE(g.look == looks[g.cp]) << "U+" << std::hex << static_cast<std::uint32_t>(g.cp)
                                           << " looks otherwise than in its text, " << where;
      } else if ((g.cp == U'…' || g.cp == U'↩') && !r.style.empty() && g.look == styleAlone) {
        continue;
      } else if (g.cp != U' ') {
        ASSERT_TRUE(g.look.plain())
            << "a glyph of the table (U+" << std::hex << static_cast<std::uint32_t>(g.cp)
            << ") is drawn coloured or linked, " << where;
      }
    }
    ASSERT_TRUE(look.plain());
  }
  // The draws reach streams, styles and every kind of cut.
  EXPECT_GT(streamed, 500);
  EXPECT_GT(styled, 500);
  EXPECT_GT(cut, 300);
}

}  // namespace
}  // namespace valquin::table
