// What the render driver owes a renderer through the parts of the contract
// the Blueprint alone never needed: whole texts for a renderer that lays
// itself out, the body's alignments on every content line, the caption
// announced before any line and its lines handed over, and the footer's
// bottom padding line.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "renderer/read_back_internal.hpp"
#include "table/table.hpp"

namespace valquin::renderer {
namespace {

using namespace valquin::renderer::testing;  // NOLINT: test helpers
using table::Formatting;
using table::State;

// Keeps each call: its name and, for a drawing call, its texts.
class Spy final : public table::Renderer {
 public:
  Spy(bool columns, table::Rendition look) : columns_(columns), look_(std::move(look)) {}

  table::Status Close() override {
    calls.emplace_back("Close");
    return {};
  }
  table::Rendition Config() const override { return look_; }
  void Footer(const std::vector<Texts>&, const Formatting& fm) override { keep("Footer", fm); }
  void Header(const std::vector<Texts>&, const Formatting& fm) override { keep("Header", fm); }
  void Line(const Formatting&) override { calls.emplace_back("Line"); }
  void Logger(table::LoggerPtr) override {}
  void Row(const Texts&, const Formatting& fm) override { keep("Row", fm); }
  table::Status Start(table::WriterPtr w) override {
    calls.emplace_back("Start");
    w_ = std::move(w);
    return {};
  }
  bool Columns() const noexcept override { return columns_; }
  void Caption(const table::Caption& c) override { calls.push_back("Caption " + c.Text); }
  void CaptionLines(const table::Caption& c, const Texts& texts, table::Writer& out) override {
    std::string joined;
    for (const auto& l : texts) joined += "[" + l + "]";
    calls.push_back("CaptionLines " + joined);
    table::Renderer::CaptionLines(c, texts, out);
  }
  bool FooterPadding(const Formatting& fm) override {
    if (!drawsFooterPadding) return false;
    keep("FooterPadding", fm);
    return true;
  }

  std::vector<std::string> calls;
  std::vector<Texts> bodyAligns;  // of each content line
  std::vector<Formatting> lines;  // each content line's Formatting
  bool drawsFooterPadding = false;

 private:
  void keep(const char* name, const Formatting& fm) {
    std::string s = name;
    for (const auto& [j, c] : fm.Row.Current) s += (j == 0 ? " " : "|") + c.Data;
    calls.push_back(s);
    lines.push_back(fm);
  }

  bool columns_;
  table::Rendition look_;
  table::WriterPtr w_;
};

table::Rendition asciiLook() {
  table::Rendition r = defaultBlueprint();
  r.Symbols = table::NewSymbols(1);
  return r;
}

// A table with a header, two rows and a footer, drawn by spy in batch or as a stream.
std::string drawInto(const std::shared_ptr<Spy>& spy, const table::Config& cfg,
                     const table::Caption& caption, bool stream) {
  Spec s{{"first_name", "note"},
         {{" x ", "a long text\nsecond\tline"}, {"y", "short"}},
         {"total", "2"},
         caption,
         cfg};
  return draw(s, spy, stream);
}

TEST(Contract, ARendererThatLaysItselfOutGetsWholeTextsAndNoPaddingLines) {
  table::Config cfg;
  cfg.Behavior.TrimSpace = State::On;
  cfg.Row.ColMaxWidths.Global = 4;  // a limit, a table width and a fit: none applies
  cfg.Widths.Global = 12;
  cfg.Fit.Width = 10;
  cfg.Row.Padding.Global = table::Padding{.Left = " ", .Right = " ", .Top = "-", .Bottom = "="};
  cfg.Footer.Padding.Global = table::Padding{.Left = " ", .Right = " ", .Bottom = "~"};
  for (const bool stream : {false, true}) {
    SCOPED_TRACE(stream ? "stream" : "batch");
    auto spy = std::make_shared<Spy>(false, asciiLook());
    const std::string out = drawInto(spy, cfg, {}, stream);
    EXPECT_EQ(out, "");  // no bottom padding line written for it
    std::vector<std::string> drawn;
    for (const auto& c : spy->calls)
      if (c != "Line") drawn.push_back(c);
    EXPECT_EQ(drawn, (std::vector<std::string>{"Start", "Header FIRST NAME|NOTE",
                                               "Row x|a long text\nsecond\tline", "Row y|short",
                                               "Footer total|2", "Close"}));
    for (const Formatting& fm : spy->lines) {
      EXPECT_EQ(fm.Row.Widths, (table::WidthMap{{0, 1}, {1, 1}}));
      EXPECT_EQ(fm.NormalizedWidths, (table::WidthMap{{0, 1}, {1, 1}}));
    }
  }
}

TEST(Contract, EveryContentLineCarriesTheBodysAlignments) {
  table::Config cfg;
  cfg.Row.Alignment.PerColumn = {table::Align(table::AlignRight), table::Align(table::AlignNone)};
  for (const bool columns : {false, true}) {
    auto spy = std::make_shared<Spy>(columns, asciiLook());
    (void)drawInto(spy, cfg, {}, false);
    ASSERT_EQ(spy->lines.size(), columns ? 5u : 4u);  // with columns, the row's second line
    for (const Formatting& fm : spy->lines) {
      EXPECT_EQ(fm.BodyAligns, (table::Mapper<int, table::Align>{{0, "right"}, {1, "none"}}));
    }
  }
}

TEST(Contract, TheCaptionIsAnnouncedBeforeAnyLineAndItsLinesHandedOver) {
  struct Case {
    const char* name;
    bool columns, stream;
    int spot;
  };
  const Case cases[] = {
      {"batch, above", true, false, 2},        {"batch, below", true, false, 5},
      {"stream, above", true, true, 2},        {"stream, below", true, true, 5},
      {"laid out by itself", false, false, 5}, {"laid out by itself, streamed", false, true, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto spy = std::make_shared<Spy>(c.columns, asciiLook());
    const std::string out = drawInto(spy, {}, {.Text = "note", .Spot = c.spot}, c.stream);
    const auto& calls = spy->calls;
    ASSERT_GE(calls.size(), 3u);
    // The announcement first, before any line.
    EXPECT_EQ(calls[0], "Start");
    EXPECT_EQ(calls[1], "Caption note");
    EXPECT_EQ(calls.back(), "Close");
    // The lines, to a renderer that draws columns only: before the first line
    // of a stream's caption above the table, else after the last line.
    std::vector<std::string> handed;
    for (const auto& call : calls)
      if (call.starts_with("CaptionLines")) handed.push_back(call);
    if (!c.columns) {
      EXPECT_TRUE(handed.empty());
      EXPECT_EQ(out, "");
      continue;
    }
    ASSERT_EQ(handed.size(), 1u);
    const std::size_t at = c.stream && c.spot <= 3 ? 2 : calls.size() - 2;
    EXPECT_EQ(calls[at], handed[0]);
    // Written by the default, one line each, where the spot says.
    std::string text = handed[0].substr(handed[0].find('[') + 1);
    text = text.substr(0, text.find(']')) + "\n";
    EXPECT_NE(text.find("note"), std::string::npos);
    if (c.spot <= 3) {
      EXPECT_TRUE(out.starts_with(text)) << out;
    } else {
      EXPECT_TRUE(out.ends_with(text)) << out;
    }
  }
}

TEST(Contract, TheFooterPaddingLineIsTheRenderersToDraw) {
  table::Config cfg;
  cfg.Footer.Padding.Global = table::Padding{.Left = " ", .Right = " ", .Bottom = "="};
  for (const bool stream : {false, true}) {
    SCOPED_TRACE(stream ? "stream" : "batch");
    auto spy = std::make_shared<Spy>(true, asciiLook());
    spy->drawsFooterPadding = true;
    EXPECT_EQ(drawInto(spy, cfg, {}, stream), "");  // the driver writes nothing itself
    ASSERT_GE(spy->calls.size(), 3u);
    EXPECT_EQ(spy->calls[spy->calls.size() - 3], "FooterPadding =|=");
    EXPECT_EQ(spy->calls[spy->calls.size() - 2], "Line");  // the bottom border under it
    const Formatting& fm = spy->lines.back();
    EXPECT_EQ(fm.Row.Position, table::Position::Footer);
    EXPECT_EQ(fm.Row.Location, table::Location::End);
    EXPECT_EQ(fm.Level, table::Level::Footer);
    EXPECT_TRUE(fm.IsSubRow);
    EXPECT_EQ(fm.Row.Previous.Get(0).Data, "total");
    EXPECT_EQ(fm.Row.Widths, fm.NormalizedWidths);
  }
}

}  // namespace
}  // namespace valquin::renderer
