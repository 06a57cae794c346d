// What a caller's text becomes before the table measures and draws it: its
// colours and links stay, every other control is shown as U+FFFD, in each
// section and the caption, batch and stream, fast path or not; and what the
// opt-out and the renderers that lay themselves out do with it.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "renderer/blueprint.hpp"
#include "renderer/markdown.hpp"
#include "table/table.hpp"

namespace valquin::table {
namespace {

using Texts = std::vector<std::string>;

const struct {
  const char* name;
  std::string given, drawn;
} kCases[] = {
    {"carriage return", "a\rb", "a\uFFFDb"},
    {"NUL and BEL", std::string("a\0b\x07", 4), "a\uFFFDb\uFFFD"},
    {"screen clear", "a\x1b[2Jb", "a\uFFFD[2Jb"},
    {"title", "a\x1b]0;t\x07", "a\uFFFD]0;t\uFFFD"},
    {"full reset",
     "a\x1b"
     "c",
     "a\uFFFDc"},
    // No ASCII control at all: the fast path must see these too.
    {"C1 CSI",
     "a\xc2\x9b"
     "2J",
     "a\uFFFD2J"},
    {"bidi override", "\u202Eabc", "\uFFFDabc"},
    {"invalid UTF-8", "ab\xff", "ab\uFFFD"},
    {"colour", "\x1b[31mred\x1b[0m", "\x1b[31mred\x1b[0m"},
    {"link", "\x1b]8;;https://x.y\x1b\\go\x1b]8;;\x1b\\",
     "\x1b]8;;https://x.y\x1b\\go\x1b]8;;\x1b\\"},
};

std::string draw(const std::string& text, bool stream, State raw,
                 const RendererPtr& renderer = nullptr) {
  auto out = std::make_shared<StringWriter>();
  Config cfg;
  cfg.Stream.Enable = stream;
  cfg.RawControls = raw;
  Rendition look;
  look.Symbols = NewSymbols(1);
  Table t = NewTable(out);
  t.Options(WithRenderer(renderer ? renderer : renderer::NewBlueprint(look)), WithConfig(cfg));
  if (stream) {
    EXPECT_TRUE(t.Start());
    EXPECT_TRUE(t.Append(Texts{text, "x"}));
    EXPECT_TRUE(t.Close());
  } else {
    EXPECT_TRUE(t.Append(Texts{text, "x"}));
    EXPECT_TRUE(t.Render());
  }
  return out->String();
}

TEST(NeutralizedCells, OnlyColoursAndLinksReachTheTerminal) {
  for (const auto& c : kCases) {
    for (const bool stream : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (stream ? ", stream" : ", batch"));
      const std::string out = draw(c.given, stream, State::Unset);
      EXPECT_NE(out.find("| " + c.drawn + " "), std::string::npos) << out;
      // Asked for, the text goes as given.
      const std::string raw = draw(c.given, stream, State::On);
      EXPECT_NE(raw.find("| " + c.given + " "), std::string::npos) << raw;
    }
  }
}

TEST(NeutralizedCells, HeaderFooterAndCaptionToo) {
  auto out = std::make_shared<StringWriter>();
  Rendition look;
  look.Symbols = NewSymbols(1);
  Table t = NewTable(out);
  t.Options(WithRenderer(renderer::NewBlueprint(look)));
  t.Header(Texts{"h\x1b[Hx"});
  t.Footer(Texts{"f\rx"});
  t.Caption({.Text = "c\x1b]2;t\x1b\\x", .Spot = 4});
  ASSERT_TRUE(t.Append(Texts{"body"}));
  ASSERT_TRUE(t.Render());
  const std::string& s = out->String();
  EXPECT_EQ(s.find('\x1b'), std::string::npos) << s;
  EXPECT_EQ(s.find('\r'), std::string::npos) << s;
  EXPECT_NE(s.find("H \uFFFD["), std::string::npos) << s;  // the header formatted as ever
  EXPECT_NE(s.find("f\uFFFDx"), std::string::npos) << s;
  EXPECT_NE(s.find("c\uFFFD]2;t\uFFFD\\x"), std::string::npos) << s;
}

// Markdown removes sequences itself: the setting changes nothing there.
TEST(NeutralizedCells, ARendererThatLaysItselfOutGetsTheTextAsGiven) {
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(draw(c.given, false, State::Unset, renderer::NewMarkdown()),
              draw(c.given, false, State::On, renderer::NewMarkdown()));
  }
}

}  // namespace
}  // namespace valquin::table
