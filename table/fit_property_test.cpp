// Fitting, over many random tables (glyph sets, borders, paddings, merges,
// header, footer and caption, Chinese and emoji texts, wrap modes), each
// drawn without a fit and fitted to a random width, by Render and by a
// stream:
//   - a table no wider than the width is drawn byte for byte as without it;
//   - otherwise, when the width is at least the floor (borders, separators,
//     fixed widths, and each other column's padding and one character, two
//     when it holds a wide one), every line is at most that wide, and every
//     line of the table is as wide as the others;
//   - every text the unfitted table shows is handed to the renderer whole,
//     in order, each piece within its cell (so the renderer cuts nothing),
//     except where the section truncates; every merged block keeps its span
//     (Render; a stream fits its later rows as it always has).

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

// Texts that merge with each other, and texts that must wrap: long words,
// URLs, Chinese with its punctuation, emoji. The padding-line glyphs "~" and
// "^" never occur in them.
const std::vector<std::string> kTexts = {
    "",
    "a",
    "a",
    "bb",
    "Total",
    "币种",
    "x\ny",
    "longer text here",
    "supercalifragilisticexpialidocious",
    "see https://example.com/rates/latest?currency=usd",
    "美元，全球储备货币，报价以每一百外币折合人民币计",
    "mixed 中文 and English words, 成交价以各地分行实际交易汇率为准。",
    "👍 thumbs up 🎉 and a family 👨‍👩‍👧 here",
    "7.1234",
    "  spaced   out  ",
};

// A glyph set whose corners and junctions are as wide as its column glyph:
// only then is every line of any table equally wide.
SymbolsPtr evenGlyphs(Draw& d) {
  while (true) {
    SymbolsPtr s = NewSymbols(1 + d.upTo(43));
    const int w = width::Width(s->Column());
    const std::string_view glyphs[] = {
        s->TopLeft(),  s->TopMid(),     s->TopRight(),  s->MidLeft(),     s->Center(),
        s->MidRight(), s->BottomLeft(), s->BottomMid(), s->BottomRight(), s->Row()};
    bool even = true;
    for (auto g : glyphs) even = even && width::Width(g) == w;
    if (even) return s;
  }
}

Padding pick(Draw& d) {
  switch (d.upTo(3)) {
    case 0:
      return Padding{.Overwrite = true};
    case 1:
      return Padding{.Left = "  ", .Right = " ", .Overwrite = true};
    default:
      return Padding{.Left = " ", .Right = " ", .Overwrite = true};
  }
}

struct Recipe {
  Config cfg;
  Rendition look;
  Caption caption;
  bool hasHeader = false, hasFooter = false;
  Texts header, footer;
  std::vector<Texts> rows;
  std::string text;  // for the failure message
};

Recipe makeRecipe(unsigned seed) {
  Draw d(seed);
  Recipe r;
  const int cols = 1 + d.upTo(3);
  Config& cfg = r.cfg;
  for (CellConfig* c : {&cfg.Header, &cfg.Row, &cfg.Footer}) {
    c->Formatting.AutoWrap = d.upTo(3);  // none, words, truncate, break
    c->Padding.Global = pick(d);
    if (d.upTo(3) == 0) c->Padding.PerColumn = {pick(d), pick(d)};
  }
  if (d.upTo(2) == 0) cfg.Header.Formatting.AutoWrap = kWrapTruncate;  // the default
  cfg.Header.Formatting.AutoFormat = d.state();
  cfg.Header.Formatting.MergeMode = d.coin() ? kMergeHorizontal : 0;
  cfg.Row.Merging.Mode = d.upTo(7);
  cfg.Row.Formatting.MergeMode = d.coin() ? kMergeHorizontal : 0;
  cfg.Footer.Formatting.MergeMode = d.coin() ? kMergeHorizontal : 0;
  if (d.upTo(3) == 0) cfg.Row.ColMaxWidths.PerColumn = {{d.upTo(cols - 1), 8 + d.upTo(20)}};
  if (d.upTo(4) == 0) cfg.Row.Padding.Global.Top = "~";
  if (d.upTo(4) == 0) cfg.Row.Padding.Global.Bottom = "^";
  if (d.upTo(4) == 0) cfg.Header.Padding.Global.Bottom = "~";
  if (d.upTo(4) == 0) cfg.Footer.Padding.Global.Top = "^";
  cfg.Behavior.TrimSpace = d.state();
  cfg.Behavior.TrimLine = d.state();

  r.look.Symbols = evenGlyphs(d);
  r.look.Borders = {.Left = d.state(), .Right = d.state(), .Top = d.state(), .Bottom = d.state()};
  r.look.Settings.Separators.BetweenRows = d.state();
  r.look.Settings.Separators.BetweenColumns = d.upTo(4) == 0 ? State::Off : State::On;
  r.look.Settings.Lines.ShowFooterLine = d.state();
  r.look.Settings.Lines.ShowHeaderLine = d.state();
  if (d.upTo(3) == 0) {
    r.caption = {.Text = d.coin() ? "rates at noon, see https://example.com/rates/latest"
                                  : "本牌价展示的汇率仅供参考，成交价以各地分行实际交易汇率为准。",
                 .Spot = 1 + d.upTo(5),
                 .Width = d.coin() ? 0 : 30};
    // A caption is padded to the width of the table's lines as measured
    // without their trailing blanks: with a right border that is the width.
    r.look.Borders.Right = State::On;
  }

  r.hasHeader = d.coin();
  if (r.hasHeader) r.header = d.texts(cols, kTexts);
  const int rows = d.upTo(5);
  for (int i = 0; i < rows; ++i) r.rows.push_back(d.texts(cols, kTexts));
  r.hasFooter = d.upTo(2) == 0;
  if (r.hasFooter) r.footer = d.texts(cols, kTexts);

  r.text = "glyphs " + std::string(r.look.Symbols->Name()) + ", wrap " +
           std::to_string(cfg.Header.Formatting.AutoWrap) + "/" +
           std::to_string(cfg.Row.Formatting.AutoWrap) + "/" +
           std::to_string(cfg.Footer.Formatting.AutoWrap) + ", merge " +
           std::to_string(cfg.Header.Formatting.MergeMode) + "/" +
           std::to_string(cfg.Row.Merging.Mode) + "/" +
           std::to_string(cfg.Row.Formatting.MergeMode) + "/" +
           std::to_string(cfg.Footer.Formatting.MergeMode) + ", caption " +
           std::to_string(r.caption.Spot);
  noteSections(r.text, r);
  return r;
}

// One content line as the driver handed it to the renderer.
struct Handed {
  Position position = Position::Header;
  bool subRow = false;
  CellMap cells;
  WidthMap normalized;
};

// Draws with a Blueprint and keeps every content line it is handed.
class Tap final : public Renderer {
 public:
  explicit Tap(const Rendition& look) : inner_(renderer::NewBlueprint(look)) {}
  Status Close() override { return inner_->Close(); }
  Rendition Config() const override { return inner_->Config(); }
  void Footer(const std::vector<std::vector<std::string>>& lines, const Formatting& fm) override {
    keep(fm);
    inner_->Footer(lines, fm);
  }
  void Header(const std::vector<std::vector<std::string>>& lines, const Formatting& fm) override {
    keep(fm);
    inner_->Header(lines, fm);
  }
  void Line(const Formatting& fm) override { inner_->Line(fm); }
  void Logger(LoggerPtr logger) override { inner_->Logger(std::move(logger)); }
  void Row(const std::vector<std::string>& line, const Formatting& fm) override {
    keep(fm);
    inner_->Row(line, fm);
  }
  Status Start(WriterPtr writer) override { return inner_->Start(std::move(writer)); }

  std::vector<Handed> handed;

 private:
  void keep(const Formatting& fm) {
    handed.push_back({fm.Row.Position, fm.IsSubRow, fm.Row.Current, fm.NormalizedWidths});
  }
  RendererPtr inner_;
};

struct Render {
  std::string text;
  std::string trace;
  std::vector<Handed> handed;
};

Render render(const Recipe& r, int fit, bool caption, bool tap) {
  auto sink = std::make_shared<StringWriter>();
  Config cfg = r.cfg;
  cfg.Fit.Width = fit;
  cfg.Debug = true;
  Table t = NewTable(sink);
  std::shared_ptr<Tap> tapped = tap ? std::make_shared<Tap>(r.look) : nullptr;
  t.Options(WithRenderer(tapped ? RendererPtr(tapped) : renderer::NewBlueprint(r.look)),
            WithConfig(cfg));
  if (r.hasHeader) t.Header(r.header);
  for (const auto& row : r.rows) EXPECT_TRUE(t.Append(row));
  if (r.hasFooter) t.Footer(r.footer);
  if (caption) t.Caption(r.caption);
  EXPECT_TRUE(t.Render());
  Render out{sink->String(), t.Trace(), {}};
  if (tapped) out.handed = std::move(tapped->handed);
  return out;
}

std::vector<int> lineWidths(std::string_view text) {
  std::vector<int> out;
  while (!text.empty()) {
    const std::size_t nl = text.find('\n');
    out.push_back(width::Width(text.substr(0, nl)));
    if (nl == std::string_view::npos) break;
    text.remove_prefix(nl + 1);
  }
  return out;
}

int widest(std::string_view text) {
  const std::vector<int> w = lineWidths(text);
  return w.empty() ? 0 : *std::max_element(w.begin(), w.end());
}

int padWidth(const CellConfig& c, std::size_t j) {
  const Padding& p = j < c.Padding.PerColumn.size() && c.Padding.PerColumn[j].IsSet()
                         ? c.Padding.PerColumn[j]
                         : c.Padding.Global;
  return width::Width(p.Left) + width::Width(p.Right);
}

bool holdsWide(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    std::size_t len = 1;
    while (i + len < s.size() && (static_cast<unsigned char>(s[i + len]) & 0xC0) == 0x80) ++len;
    if (width::Width(s.substr(i, len)) >= 2) return true;
    i += len;
  }
  return false;
}

// The floor the guarantees start from: borders, separators, and each
// column's widest padding and one character, two when a text of the column
// holds a wide one.
int floorOf(const Recipe& r, int cols, bool stream = false) {
  const int glyph = width::Width(r.look.Symbols->Column());
  int floor =
      (r.look.Borders.Left.Enabled() ? glyph : 0) + (r.look.Borders.Right.Enabled() ? glyph : 0) +
      (r.look.Settings.Separators.BetweenColumns.Enabled() && cols > 1 ? glyph * (cols - 1) : 0);
  for (int j = 0; j < cols; ++j) {
    const auto col = static_cast<std::size_t>(j);
    int pads = padWidth(r.cfg.Row, col);
    if (r.hasHeader) pads = std::max(pads, padWidth(r.cfg.Header, col));
    if (r.hasFooter) pads = std::max(pads, padWidth(r.cfg.Footer, col));
    // The marks preparation adds ("…", "↩") are wide in East Asian mode.
    bool wide = width::Width("…") >= 2 || width::Width("↩") >= 2;
    auto look = [&](const Texts& texts) {
      wide = wide || (col < texts.size() && holdsWide(texts[col]));
    };
    if (r.hasHeader) look(r.header);
    for (const auto& row : r.rows) look(row);
    if (r.hasFooter) look(r.footer);
    // A stream keeps room for a wide character in every column.
    floor += pads + (wide || stream ? 2 : 1);
  }
  return floor;
}

// A padding line repeats its padding text.
bool paddingLine(const Handed& h) {
  bool any = false;
  for (const auto& [j, c] : h.cells) {
    if (c.Data.find_first_not_of("~^") != std::string::npos) return false;
    any = any || !c.Data.empty();
  }
  return any;
}

// The logical lines (the header, each body row, the footer), each a list of
// the visual lines handed for it.
std::vector<std::vector<const Handed*>> logicalLines(const std::vector<Handed>& handed) {
  std::vector<std::vector<const Handed*>> out;
  Position last = Position::Header;
  for (const auto& h : handed) {
    if (paddingLine(h)) continue;
    const bool starts =
        out.empty() || h.position != last || (h.position == Position::Row && !h.subRow);
    if (starts) out.emplace_back();
    out.back().push_back(&h);
    last = h.position;
  }
  return out;
}

// The text's characters but for white space and the given marks.
std::vector<std::string> shown(std::string_view s, std::initializer_list<std::string_view> marks) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < s.size();) {
    std::size_t len = 1;
    while (i + len < s.size() && (static_cast<unsigned char>(s[i + len]) & 0xC0) == 0x80) ++len;
    const std::string_view ch = s.substr(i, len);
    const bool mark = std::find(marks.begin(), marks.end(), ch) != marks.end();
    if (ch != " " && ch != "\n" && ch != "\t" && !mark) out.emplace_back(ch);
    i += len;
  }
  return out;
}

// The room for text in a handed cell, as the Blueprint draws it.
int roomOf(const Handed& h, int j, int sepWidth) {
  const CellContext& c = h.cells.Get(j);
  int w = c.Width;
  const MergeStateOption& m = c.Merge.Horizontal;
  if (m.Present && m.Start && h.position == Position::Row) {
    w = 0;
    int drawn = 0;
    for (int k = j; k < j + std::max(m.Span, 1); ++k) {
      const int nw = h.normalized.Get(k);
      if (nw <= 0) continue;
      w += nw + (drawn++ > 0 ? sepWidth : 0);
    }
  }
  return w - width::Width(c.Padding.Left) - width::Width(c.Padding.Right);
}

// The section truncates: its mode, or when that is not set, its default.
bool truncating(const Recipe& r, Position p) {
  const Config merged = mergeConfig(defaultConfig(), r.cfg);
  const CellConfig& c = p == Position::Header ? merged.Header
                        : p == Position::Row  ? merged.Row
                                              : merged.Footer;
  return c.Formatting.AutoWrap == kWrapTruncate;
}

bool subsequence(const std::vector<std::string>& part, const std::vector<std::string>& whole) {
  std::size_t k = 0;
  for (const auto& ch : whole) {
    if (k < part.size() && part[k] == ch) ++k;
  }
  return k == part.size();
}

TEST(FitProperty, FittedTablesKeepTheirWidthTheirTextsAndTheirMerges) {
  int narrowed = 0, identical = 0, belowFloor = 0;
  for (unsigned seed = 1; seed <= 1500; ++seed) {
    const Recipe r = makeRecipe(seed);
    const Render natural = render(r, 0, true, false);
    const int naturalWidth = widest(natural.text);
    Draw d(seed * 7919U);
    const int fit = 1 + d.upTo(naturalWidth + 4);
    SCOPED_TRACE("seed " + std::to_string(seed) + ", fit " + std::to_string(fit) + ", " + r.text +
                 "\nunfitted:\n" + natural.text);
    const Render fitted = render(r, fit, true, false);
    if (naturalWidth <= fit) {
      ASSERT_EQ(fitted.text, natural.text);
      ++identical;
      continue;
    }
    ++narrowed;
    const int cols = static_cast<int>(
        std::max({r.header.size(), r.footer.size(), r.rows.empty() ? 0 : r.rows.front().size()}));
    // A table of no column draws a placeholder box for its caption: nothing
    // to fit.
    if (cols == 0) continue;
    const bool aboveFloor = fit >= floorOf(r, cols);
    if (!aboveFloor) ++belowFloor;

    // The lines: the table's all equally wide, and with the caption none
    // wider than the fit.
    const Render bare = render(r, fit, false, true);
    const Render plainBare = render(r, fit, false, false);
    ASSERT_EQ(bare.text, plainBare.text) << "a renderer that is not a Blueprint draws the same";
    const std::vector<int> widths = lineWidths(bare.text);
    for (const int w : widths) ASSERT_EQ(w, widths.front()) << "fitted:\n" << bare.text;
    if (aboveFloor) {
      for (const int w : lineWidths(fitted.text))
        ASSERT_LE(w, fit) << "fitted:\n" << fitted.text << fitted.trace;
    }

    // The texts and the merges, against the same table unfitted.
    const Render unfitted = render(r, 0, false, true);
    const auto before = logicalLines(unfitted.handed);
    const auto after = logicalLines(bare.handed);
    ASSERT_EQ(after.size(), before.size()) << "fitted:\n" << bare.text;
    const int sepWidth = r.look.Settings.Separators.BetweenColumns.Enabled()
                             ? width::Width(r.look.Symbols->Column())
                             : 0;
    for (std::size_t g = 0; g < before.size(); ++g) {
      const Handed& first = *after[g].front();
      ASSERT_EQ(first.position, before[g].front()->position);
      for (int j = 0; j < first.cells.Len(); ++j) {
        SCOPED_TRACE("logical line " + std::to_string(g) + ", column " + std::to_string(j) +
                     "\nfitted:\n" + bare.text);
        ASSERT_EQ(first.cells.Get(j).Merge, before[g].front()->cells.Get(j).Merge);
        std::string was, now;
        for (const Handed* h : before[g]) was += h->cells.Get(j).Data;
        for (const Handed* h : after[g]) {
          const std::string& data = h->cells.Get(j).Data;
          now += data;
          const int room = roomOf(*h, j, sepWidth);
          if (room > 0) {
            ASSERT_LE(width::Width(data), room) << "[" << data << "]";
          }
        }
        const auto wasShown = shown(was, {"↩", "…"});
        const auto nowShown = shown(now, {"↩", "…"});
        if (truncating(r, first.position)) {
          ASSERT_TRUE(subsequence(nowShown, wasShown)) << "[" << was << "] [" << now << "]";
        } else {
          ASSERT_EQ(nowShown, wasShown) << "[" << was << "] [" << now << "]";
        }
      }
    }
    if (!r.caption.Text.empty()) {
      std::string captionLines;
      const std::size_t tableBytes = bare.text.size();
      captionLines = r.caption.Spot <= 3 ? fitted.text.substr(0, fitted.text.size() - tableBytes)
                                         : fitted.text.substr(tableBytes);
      ASSERT_EQ(shown(captionLines, {"↩"}), shown(r.caption.Text, {}));
    }
  }
  // The draws reach every case.
  EXPECT_GT(identical, 100);
  EXPECT_GT(narrowed, 500);
  EXPECT_GT(belowFloor, 20);
}

// The recipe streamed: the header and the first rows before Start, the other
// rows after it, the footer before Close.
std::string streamed(const Recipe& r, int fit, int sample) {
  auto sink = std::make_shared<StringWriter>();
  Config cfg = r.cfg;
  cfg.Fit.Width = fit;
  cfg.Stream.Enable = true;
  Table t = NewTable(sink);
  t.Options(WithRenderer(renderer::NewBlueprint(r.look)), WithConfig(cfg));
  if (r.hasHeader) t.Header(r.header);
  for (int i = 0; i < sample; ++i) EXPECT_TRUE(t.Append(r.rows[static_cast<std::size_t>(i)]));
  EXPECT_TRUE(t.Start());
  for (std::size_t i = static_cast<std::size_t>(sample); i < r.rows.size(); ++i)
    EXPECT_TRUE(t.Append(r.rows[i]));
  if (r.hasFooter) t.Footer(r.footer);
  EXPECT_TRUE(t.Close());
  return sink->String();
}

TEST(FitProperty, AStreamFitsAtStartAndKeepsToIt) {
  for (unsigned seed = 1; seed <= 1500; ++seed) {
    const Recipe r = makeRecipe(seed);
    if (r.rows.empty()) continue;  // the first row fixes a stream's columns
    Draw d(seed * 7919U);
    const int sample = 1 + d.upTo(static_cast<int>(r.rows.size()) - 1);
    const std::string natural = streamed(r, 0, sample);
    const int naturalWidth = widest(natural);
    const int fit = 1 + d.upTo(naturalWidth + 4);
    SCOPED_TRACE("seed " + std::to_string(seed) + ", fit " + std::to_string(fit) + ", sample " +
                 std::to_string(sample) + ", " + r.text + "\nunfitted:\n" + natural);
    const std::string fitted = streamed(r, fit, sample);
    if (naturalWidth <= fit) {
      ASSERT_EQ(fitted, natural);
      continue;
    }
    const int cols = static_cast<int>(r.rows.front().size());
    if (fit < floorOf(r, cols, true)) continue;
    for (const int w : lineWidths(fitted)) ASSERT_LE(w, fit) << "fitted:\n" << fitted;
  }
}

}  // namespace
}  // namespace valquin::table
