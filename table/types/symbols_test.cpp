#include "table/types/symbols.hpp"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "width/width.hpp"
#include "width/width_internal.hpp"

namespace valquin::table {
namespace {

// The fifteen operations in slot order.
std::array<std::string_view, 15> glyphsOf(const Symbols& s) {
  return {s.BottomLeft(), s.BottomMid(), s.BottomRight(), s.Center(),  s.Column(),
          s.HeaderLeft(), s.HeaderMid(), s.HeaderRight(), s.MidLeft(), s.MidRight(),
          s.Name(),       s.Row(),       s.TopLeft(),     s.TopMid(),  s.TopRight()};
}

// Every name leads to a set of that name and back: the lookup and the table
// of sets cannot drift apart, and no two numbers but 2 and 14 share a name.
TEST(SymbolsStyle, EveryNameRoundTrips) {
  const auto names = SymbolsNames();
  ASSERT_EQ(names.size(), 44u);  // 1 to 44, less the second "light", plus "nothing"
  std::set<std::string_view> seen;
  for (std::string_view name : names) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(seen.insert(name).second) << "listed twice";
    const int style = SymbolsStyle(name).value_or(-1);
    ASSERT_NE(style, -1);
    EXPECT_EQ(NewSymbols(style)->Name(), name);
  }
  // Every number has a listed name, and the name leads back to it (14, the
  // second "light", to 2).
  for (int style = 0; style <= 44; ++style) {
    SCOPED_TRACE(style);
    const std::string name(NewSymbols(style)->Name());
    EXPECT_TRUE(seen.contains(name));
    EXPECT_EQ(SymbolsStyle(name), style == 14 ? kSymbolsLight : style);
  }
  EXPECT_EQ(names.back(), "nothing");
  EXPECT_EQ(SymbolsStyle("rounded"), kSymbolsRounded);
  EXPECT_EQ(SymbolsStyle("8bit"), kSymbols8Bit);
}

TEST(SymbolsStyle, OnlyExactNames) {
  for (std::string_view name : {"", "Light", "light ", " light", "lighT", "14", "2", "box"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(SymbolsStyle(name), std::nullopt);
  }
}

TEST(NewSymbols, AnyOtherNumberDrawsNothing) {
  for (int style : {0, 45, -1, 1000}) {
    SCOPED_TRACE(style);
    const auto nothing = NewSymbols(style);
    for (std::string_view g : glyphsOf(*nothing)) {
      if (g != "nothing") {
        EXPECT_EQ(g, "");
      }
    }
    EXPECT_EQ(nothing->Name(), "nothing");
  }
}

// Each named set has every glyph of a closed frame. (That the frame drawn
// from them is a box of equal lines is checked where it is drawn: vtab's
// tests draw every set by its name.)
TEST(NewSymbols, EverySetHasItsFrame) {
  for (std::string_view name : SymbolsNames()) {
    if (name == "nothing") continue;
    SCOPED_TRACE(name);
    const auto s = NewSymbols(*SymbolsStyle(name));
    EXPECT_FALSE(s->Row().empty());
    EXPECT_FALSE(s->Column().empty());
    EXPECT_FALSE(s->Center().empty());
    for (std::string_view g :
         {s->HeaderLeft(), s->HeaderMid(), s->HeaderRight(), s->MidLeft(), s->MidRight()}) {
      EXPECT_FALSE(g.empty());
    }
    // Markdown's pipe table has no top and bottom corners; every other set closes its box.
    for (std::string_view g : {s->TopLeft(), s->TopMid(), s->TopRight(), s->BottomLeft(),
                               s->BottomMid(), s->BottomRight()}) {
      EXPECT_EQ(g.empty(), name == "markdown") << g;
    }
  }
}

TEST(NewSymbols, TheSetsGivenInFull) {
  // Slot order: BottomLeft BottomMid BottomRight Center Column HeaderLeft HeaderMid
  // HeaderRight MidLeft MidRight Name Row TopLeft TopMid TopRight.
  using G = std::array<std::string_view, 15>;
  const struct {
    int style;
    G want;
  } cases[] = {
      {1, G{"+", "+", "+", "+", "|", "+", "+", "+", "+", "+", "ascii", "-", "+", "+", "+"}},
      {2, G{"└", "┴", "┘", "┼", "│", "├", "┼", "┤", "├", "┤", "light", "─", "┌", "┬", "┐"}},
      {14, G{"└", "┴", "┘", "┼", "│", "├", "┼", "┤", "├", "┤", "light", "─", "┌", "┬", "┐"}},
      {11, G{"", "", "", "|", "|", "|", "|", "|", "|", "|", "markdown", "-", "", "", ""}},
      {5, G{"╚═╡", "═╧═", "╡═╝", "╪", "╞", "╟═╡", "╪═╡", "╡═╢", "╟ ", " ╢", "doublelong", "═╡═",
            "╔═╡", "═╤═", "╡═╗"}},
      {13, G{"└", "┴", "┘", "+", "│", "├", "+", "┤", "├", "┤", "merger", "─", "┌", "┬", "┐"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.style);
    EXPECT_EQ(glyphsOf(*NewSymbols(c.style)), c.want);
  }
  EXPECT_EQ(NewSymbols(22)->Name(), "8bit");
  EXPECT_EQ(NewSymbols(1)->Row(), "-");
  EXPECT_EQ(NewSymbols(2)->TopMid(), "┬");
  EXPECT_EQ(NewSymbols(2)->MidRight(), "┤");
  EXPECT_EQ(NewSymbols(13)->Center(), "+");
  EXPECT_EQ(NewSymbols(11)->TopLeft(), "");
}

TEST(NewSymbols, ANewSetEveryCall) {
  const auto a = NewSymbols(2);
  const auto b = NewSymbols(2);
  EXPECT_NE(a.get(), b.get());
  EXPECT_EQ(glyphsOf(*a), glyphsOf(*b));
}

class SymbolFamilies : public ::testing::Test {
  width::ScopedFlagsForTesting flags_{width::Flags{}};
};

int codePoints(std::string_view s) {
  int n = 0;
  for (unsigned char ch : s) n += (ch & 0xC0) != 0x80;
  return n;
}

TEST_F(SymbolFamilies, SingleCharacterStylesAreOneCellPerGlyph) {
  for (int style : {1, 2, 3, 4, 6, 7, 8, 9, 10, 13, 14, 15, 16, 17, 18, 21, 22, 23, 24, 25, 26}) {
    const auto s = NewSymbols(style);
    SCOPED_TRACE(std::string(s->Name()));
    const auto all = glyphsOf(*s);
    for (std::size_t slot = 0; slot < all.size(); ++slot) {
      if (all[slot] == s->Name()) continue;
      SCOPED_TRACE(slot);
      const bool chaosEmoji =
          style == 23 && (all[slot] == s->MidLeft() || all[slot] == s->HeaderLeft());
      EXPECT_EQ(codePoints(all[slot]), 1);
      EXPECT_EQ(width::Width(all[slot]), chaosEmoji ? 2 : 1) << all[slot];
    }
  }
}

TEST_F(SymbolFamilies, MultiCellStylesKeepTheirShape) {
  for (int style :
       {5, 12, 19, 20, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44}) {
    const auto s = NewSymbols(style);
    SCOPED_TRACE(std::string(s->Name()));
    const int row = width::Width(s->Row());
    EXPECT_GE(row, 2);
    EXPECT_LE(row, 3);
    for (std::string_view g :
         {s->TopLeft(), s->TopMid(), s->TopRight(), s->BottomLeft(), s->BottomMid(),
          s->BottomRight(), s->HeaderLeft(), s->HeaderMid(), s->HeaderRight()}) {
      EXPECT_EQ(width::Width(g), row) << g;
    }
    EXPECT_EQ(width::Width(s->Column()), 1);
    EXPECT_EQ(width::Width(s->Center()), 1);
    EXPECT_EQ(width::Width(s->MidLeft()), 2) << s->MidLeft();
    EXPECT_EQ(width::Width(s->MidRight()), 2) << s->MidRight();
  }
}

}  // namespace
}  // namespace valquin::table
