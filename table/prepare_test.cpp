// Cell content preparation: trimming, tabs, header formatting, line splitting
// and the wrap modes with their content width limits.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "table/table.hpp"
#include "table/table_internal.hpp"
#include "table/wrap/hard_break_internal.hpp"
#include "width/width.hpp"

namespace valquin::table {
namespace {

using Texts = std::vector<std::string>;

// One writer serves every case, and each iteration sets both TrimSpace and TrimTab before calling
// Trimmer, so no case depends on what the one before left in the config. When only one of the two
// is on, trimming stops at the first character of the other kind from each side, as the tabs-only
// case shows with " x " kept.
TEST(Prepare, TrimmingRule) {
  struct Case {
    State space, tab;
    std::string in, want;
  };
  const Case cases[] = {
      {State::On, State::On, "\t x \t", "x"},
      {State::On, State::On, " \u3000x\u00a0\n", "x"},  // Unicode white space
      {State::On, State::Off, " \t x \t ", "\t x \t"},  // a tab stops the trimming
      {State::On, State::Off, "  x\u2003", "x"},
      {State::Off, State::On, "\t\t x \t", " x "},  // tabs only
      {State::Off, State::Off, " \tx\t ", " \tx\t "},
      {State::Unset, State::Unset, " x ", " x "},            // not set is off
      {State::On, State::On, "\xff x \xfe", "\xff x \xfe"},  // invalid bytes are not white space
      {State::On, State::On, " \t ", ""},
  };
  std::ostringstream out;
  auto t = NewWriter(out);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    TableInternals::state(t).config.Behavior.TrimSpace = c.space;
    TableInternals::state(t).config.Behavior.TrimTab = c.tab;
    EXPECT_EQ(TableInternals::state(t).Trimmer(c.in), c.want);
  }
}

// A case fills only the fields it needs. The defaults (no wrap, no column limit, no header
// formatting, trimming on) cover short rows such as "trimmed cell". Each entry of want is one
// visual line holding one text per cell.
struct PrepareCase {
  const char* name;
  Texts cells;
  std::vector<Texts> want;
  int wrap = kWrapNone;
  // Worked example: colMax 7 leaves 7 - 1 - 1 = 5 columns of content, while colMax 2 leaves 0,
  // which the truncate cases treat as no limit at all.
  int colMax = 0;  // ColMaxWidths.Global of the section (padding " " and " " is taken off)
  bool format = false;
  bool trimming = true;
};

// Each case checks the texts prepareContent gives for one row of cells under one section config.
// Line breaks split a cell into visual lines, and shorter cells are padded with empty texts. The
// wrap mode then truncates, hard-breaks or word-wraps every line against the limit that colMax
// leaves.
TEST(Prepare, PrepareContent) {
  const PrepareCase cases[] = {
      {"rate sheet header texts pass unchanged",
       {"币种", "缩写", "现汇买入价", "现钞买入价", "现汇卖出价", "现钞卖出价", "发布时间"},
       {{"币种", "缩写", "现汇买入价", "现钞买入价", "现汇卖出价", "现钞卖出价", "发布时间"}},
       kWrapTruncate,
       0,
       true},
      {"a rate stays one line", {"7.1234"}, {{"7.1234"}}},
      {"without trimming a leading space stays",
       {" 7.1"},
       {{" 7.1"}},
       kWrapNormal,
       0,
       false,
       false},
      {"trimmed cell", {" 7.1 "}, {{"7.1"}}},
      {"line breaks give visual lines, short cells get empty texts",
       {"a\nb", "c"},
       {{"a", "c"}, {"b", ""}}},
      {"no cells, no lines", {}, {}},
      {"an empty cell is one empty line", {""}, {{""}}},
      {"truncate to 5", {"abcdefgh"}, {{"abc…"}}, kWrapTruncate, 7},
      {"truncate: a fitting line is untouched", {"abcde"}, {{"abcde"}}, kWrapTruncate, 7},
      {"truncate: a limit the padding fills is no limit",
       {"abcdefgh"},
       {{"abcdefgh"}},
       kWrapTruncate,
       2},
      {"truncate to 1 leaves no room beside the ellipsis", {"abc"}, {{""}}, kWrapTruncate, 3},
      {"truncate each line of a cell", {"abcdefgh\nxy"}, {{"abc…"}, {"xy"}}, kWrapTruncate, 7},
      {"hard break at 4", {"abcdef"}, {{"abc↩"}, {"def"}}, kWrapBreak, 6},
      {"hard break leaves a fitting line whole", {"abcd"}, {{"abcd"}}, kWrapBreak, 6},
      {"hard break: a long line in several pieces",
       {"abcdefgh"},
       {{"abc↩"}, {"def↩"}, {"gh"}},
       kWrapBreak,
       6},
      {"hard break drops empty lines", {"a\n\nb"}, {{"a"}, {"b"}}, kWrapBreak, 6},
      {"hard break of an empty cell gives no line", {""}, {}, kWrapBreak, 6},
      {"hard break: a wide character that does not fit is taken alone",
       {"币种"},
       {{"币↩"}, {"种"}},
       kWrapBreak,
       4},
      // Each byte that starts no valid sequence is one character of one cell,
      // as Width counts it: overlong, surrogate and F5 forms are not one
      // character of several bytes.
      {"hard break: overlong form",
       {"\xC0\x80\xC0\x80"},
       {{"\xC0\x80↩"}, {"\xC0\x80"}},
       kWrapBreak,
       5},
      {"hard break: encoded surrogates",
       {"\xED\xA0\x80\xED\xA0\x80"},
       {{"\xED\xA0↩"}, {"\x80\xED↩"}, {"\xA0\x80"}},
       kWrapBreak,
       5},
      {"hard break: F5 lead", {"\xF5\x80\x80\x80"}, {{"\xF5\x80↩"}, {"\x80\x80"}}, kWrapBreak, 5},
      {"word wrap by raggedness",
       {"aaa bb cc ddddd"},
       {{"aaa"}, {"bb cc"}, {"ddddd"}},
       kWrapNormal,
       8},
      {"word wrap keeping spaces when trimming is off",
       {"  ab cd  "},
       {{"  ab"}, {"  cd  "}},
       kWrapNormal,
       5,
       false,
       false},
      {"other wrap values do nothing", {"abcdefgh"}, {{"abcdefgh"}}, 9, 4},
      {"header formatting",
       {"user_id", "XMLParser", "币种"},
       {{"USER ID", "XML PARSER", "币种"}},
       kWrapNone,
       0,
       true},
      {"header formatting of two underscores is one space", {"__"}, {{" "}}, kWrapNone, 0, true},
  };
  // A fresh writer per case keeps the wrap, width and trimming settings of one case out of the
  // next.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::ostringstream out;
    auto t = NewWriter(out);
    Config& cfg = TableInternals::state(t).config;
    // The single trimming flag turns both kinds of trimming on or off together, so a case cannot
    // mix them.
    cfg.Behavior.TrimSpace = cfg.Behavior.TrimTab = c.trimming ? State::On : State::Off;
    cfg.RawControls = State::On;  // the bytes as given (neutralize_cells_test.cpp)
    // The section is a copy of the writer's Row config, passed explicitly to prepareContent, so
    // the wrap, format and width overrides reach only this call and never the writer's own config.
    CellConfig section = cfg.Row;
    section.Formatting.AutoWrap = c.wrap;
    section.Formatting.AutoFormat = c.format ? State::On : State::Off;
    section.ColMaxWidths.Global = c.colMax;
    const CellLines got = TableInternals::state(t).prepareContent(c.cells, section);
    // CellLines is built from the range of want, so the expected value takes the same type the
    // call returns and the two compare line by line.
    EXPECT_EQ(got, CellLines(c.want.begin(), c.want.end()));
  }
}

// In the width library's cluster modes the hard break cuts only between
// grapheme clusters, escape sequences kept whole; a cluster wider than the
// room stands alone.
TEST(Prepare, HardBreakInTheClusterModesKeepsClustersWhole) {
  // One Hangul syllable written as three conjoining jamo (leading consonant, vowel, trailing
  // consonant), which the grapheme mode counts as a single cluster.
  const std::string jamo = "\u1112\u1161\u11AB";
  const struct {
    const char* name;
    std::string text;
    int width;
    Texts want;
  } cases[] = {
      {"flags", "🇨🇳🇯🇵🇺🇸", 3, {"🇨🇳↩", "🇯🇵↩", "🇺🇸"}},
      {"ZWJ sequence wider than the room", "👨\u200D👩\u200D👧x", 2, {"👨\u200D👩\u200D👧↩", "x"}},
      {"jamo syllables", jamo + jamo + "ab", 3, {jamo + "↩", jamo + "↩", "ab"}},
      {"colours", "\x1b[31m🇨🇳🇯🇵\x1b[0m", 3, {"\x1b[31m🇨🇳↩", "🇯🇵\x1b[0m"}},
      {"fits", "🇨🇳", 2, {"🇨🇳"}},
  };
  // The cluster mode is process-wide state, so it is saved here and put back at the end. Because
  // EXPECT_EQ records a failure without leaving the test, the restore below is still reached when
  // a case fails.
  const width::ClusterMode before = width::CurrentClusterMode();
  width::SetClusterMode(width::ClusterMode::Graphemes);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Texts got;
    // hardBreakLine appends its pieces to got, which starts empty for each case, so got holds only
    // this text's pieces.
    hardBreakLine(c.text, c.width, got);
    EXPECT_EQ(got, c.want);
  }
  width::SetClusterMode(before);
}

// Each tab becomes exactly TabWidth spaces wherever it stands, with no alignment to tab stops. Two
// tabs in a row give twice that count, as the expected "c" shows.
TEST(Prepare, TabsBecomeSpaces) {
  std::ostringstream out;
  auto t = NewWriter(out);
  const std::string spaces(static_cast<std::size_t>(width::TabWidth()), ' ');
  EXPECT_EQ(TableInternals::state(t).prepareContent({"a\tb\t\tc"}, t.GetConfig().Row),
            CellLines{{"a" + spaces + "b" + spaces + spaces + "c"}});
}

// Worked example: under the derived limit of 4, "abcdefgh" and "abcde" are cut to "ab…", while
// "abcd" exactly fits and stays whole.
TEST(Prepare, DerivedLimitSharesMaxWidthOverTheColumns) {
  // MaxWidth 20 over 3 columns: 6 each, 4 after the paddings; truncating.
  std::ostringstream out;
  auto t = NewWriter(out);
  Config cfg;
  cfg.MaxWidth = 20;
  cfg.Row.Formatting.AutoWrap = kWrapTruncate;
  // The config goes in through Options after the writer exists, and the section passed to
  // prepareContent is read back through GetConfig, so it is the one the option stored.
  t.Options(WithConfig(cfg));
  EXPECT_EQ(
      TableInternals::state(t).prepareContent({"abcdefgh", "abcd", "abcde"}, t.GetConfig().Row),
      (CellLines{{"ab…", "abcd", "ab…"}}));

  // Fixed widths switch the derivation off: MaxWidth itself is then the limit.
  Config fixed = cfg;
  // The fixed width names column 5, which none of the three cells uses. Setting any fixed width is
  // still enough to stop the sharing, so the limit becomes 20 - 2 = 18 and every cell fits.
  fixed.Widths.PerColumn = {{5, 3}};
  t.Options(WithConfig(fixed));
  EXPECT_EQ(
      TableInternals::state(t).prepareContent({"abcdefgh", "abcd", "abcde"}, t.GetConfig().Row),
      (CellLines{{"abcdefgh", "abcd", "abcde"}}));
}

// The cases rank the sources for column 1 as follows: the table's fixed width of that column, then
// the table's global width, then the section's per-column limit, then its global limit, then
// MaxWidth but only when wrapping. Each source loses two columns to the paddings, e.g. 12 gives 10
// and 9 gives 7. A result of 0 means no limit, which is also what a streaming table without widths
// gets even with MaxWidth and a section limit set.
TEST(Prepare, ContentMaxWidthTakesTheFirstRuleThatGivesAWidth) {
  struct Case {
    const char* name;
    int maxWidth, global;
    Mapper<int, int> fixed;
    int colGlobal;
    Mapper<int, int> colFixed;
    int wrap;
    bool streaming;
    int want;  // for column 1, paddings of width 1 and 1
  };
  const Case cases[] = {
      {"nothing set", 0, 0, {}, 0, {}, kWrapNormal, false, 0},
      {"fixed width of the column", 0, 0, {{1, 10}}, 5, {}, kWrapNormal, false, 8},
      {"table limit when the column has no fixed width",
       0,
       12,
       {{0, 10}},
       5,
       {},
       kWrapNormal,
       false,
       10},
      {"fixed widths of other columns fall through", 0, 0, {{0, 10}}, 5, {}, kWrapNormal, false, 3},
      {"section per-column limit beats its global one",
       0,
       0,
       {},
       5,
       {{1, 9}},
       kWrapNormal,
       false,
       7},
      {"section global limit", 0, 0, {}, 5, {}, kWrapNormal, false, 3},
      {"MaxWidth with wrapping", 30, 0, {}, 0, {}, kWrapNormal, false, 28},
      {"MaxWidth without wrapping", 30, 0, {}, 0, {}, kWrapNone, false, 0},
      {"padding eats the whole width", 0, 0, {{1, 2}}, 0, {}, kWrapNormal, false, 0},
      {"streaming without widths", 30, 0, {}, 5, {}, kWrapNormal, true, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::ostringstream out;
    auto t = NewWriter(out);
    Config& cfg = TableInternals::state(t).config;
    cfg.MaxWidth = c.maxWidth;
    // Widths and ColMaxWidths are each built as a global value followed by a per-column map keyed
    // by column index, the same shape the fixed-width cases rely on.
    cfg.Widths = {c.global, c.fixed};
    CellConfig section = cfg.Row;
    section.Formatting.AutoWrap = c.wrap;
    section.ColMaxWidths = {c.colGlobal, c.colFixed};
    EXPECT_EQ(TableInternals::state(t).calculateContentMaxWidth(1, 1, 1, c.streaming, section),
              c.want);
  }
}

}  // namespace
}  // namespace valquin::table
