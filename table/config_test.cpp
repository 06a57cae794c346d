// Settings: defaults, the field-by-field merge rules, and the per-column
// alignment and padding maps built from them.

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "table/table.hpp"
#include "table/table_internal.hpp"

namespace valquin::table {
namespace {

// The padding defaultConfig gives each section, " " on both sides with Overwrite on; the merge
// cases expect it to survive when the source padding is not set.
const Padding kSpaces{.Left = " ", .Right = " ", .Overwrite = true};

// A Counter whose Write always accepts every byte and adds the count to a running total; the merge
// test needs it only as a non-null Config::Counter.
class ByteCounter final : public Counter {
 public:
  std::expected<std::size_t, Error> Write(std::string_view bytes) override {
    total_ += static_cast<int>(bytes.size());
    return bytes.size();
  }
  int Total() const override { return total_; }

 private:
  int total_ = 0;
};

// Each section's defaults come from one table of expected values; SCOPED_TRACE puts the section's
// name into any failure message.
TEST(Config, Defaults) {
  const Config c = defaultConfig();
  struct Section {
    const char* name;
    const CellConfig& cfg;
    int wrap;
    State format;
    const char* align;
  };
  // The header truncates and gets header formatting, the body word-wraps on the left, and the
  // footer word-wraps on the right.
  const Section sections[] = {{"header", c.Header, kWrapTruncate, State::On, "center"},
                              {"row", c.Row, kWrapNormal, State::Off, "left"},
                              {"footer", c.Footer, kWrapNormal, State::Off, "right"}};
  for (const auto& s : sections) {
    SCOPED_TRACE(s.name);
    EXPECT_EQ(s.cfg.Formatting.AutoWrap, s.wrap);
    EXPECT_EQ(s.cfg.Formatting.AutoFormat, s.format);
    EXPECT_EQ(s.cfg.Alignment.Global, s.align);
    EXPECT_EQ(s.cfg.Padding.Global, kSpaces);
    EXPECT_EQ(s.cfg.Merging.Mode, 0);
    EXPECT_EQ(s.cfg.ColMaxWidths, CellWidth{});
  }
  EXPECT_EQ(c.Behavior.AutoHide, State::Off);
  EXPECT_EQ(c.Behavior.TrimSpace, State::On);
  EXPECT_EQ(c.Behavior.TrimLine, State::On);
  EXPECT_EQ(c.Behavior.TrimTab, State::On);
  EXPECT_EQ(c.Behavior.Structs.AutoHeader, State::Off);
  // The same two keys that recordCells looks up when it is given no tag list.
  EXPECT_EQ(c.Behavior.Structs.Tags, (std::vector<std::string>{"json", "db"}));
  EXPECT_EQ(c.MaxWidth, 0);
  EXPECT_FALSE(c.Stream.Enable);
}

// set changes dst, which starts as defaultConfig(), and src, which starts as a zero Config; check
// inspects what mergeConfig returns.
struct MergeCase {
  const char* name;
  std::function<void(Config& dst, Config& src)> set;
  std::function<void(const Config&)> check;
};

TEST(Config, MergeConfigFieldByField) {
  const MergeCase cases[] = {
      {"a zero record unsets the always-taken switches but keeps TrimLine", [](Config&, Config&) {},
       [](const Config& c) {
         EXPECT_EQ(c.Behavior.TrimSpace, State::Unset);
         EXPECT_EQ(c.Behavior.TrimTab, State::Unset);
         EXPECT_EQ(c.Behavior.AutoHide, State::Unset);
         EXPECT_EQ(c.Behavior.Structs.AutoHeader, State::Unset);
         // TrimLine stays On even though src's is Unset; the next case shows that an explicit Off
         // is not taken either.
         EXPECT_EQ(c.Behavior.TrimLine, State::On);
         EXPECT_EQ(c.Header.Formatting.AutoFormat, State::Unset);
         EXPECT_EQ(c.Row.Formatting.AutoFormat, State::Unset);
         EXPECT_EQ(c.Header.Formatting.AutoWrap, kWrapTruncate);
         EXPECT_EQ(c.Header.Alignment.Global, "center");
         EXPECT_EQ(c.Footer.Padding.Global, kSpaces);
         EXPECT_EQ(c.Behavior.Structs.Tags, (std::vector<std::string>{"json", "db"}));
       }},
      {"TrimLine is never taken", [](Config&, Config& s) { s.Behavior.TrimLine = State::Off; },
       [](const Config& c) { EXPECT_EQ(c.Behavior.TrimLine, State::On); }},
      {"switches set in the source are taken",
       [](Config&, Config& s) {
         s.Behavior.AutoHide = State::On;
         s.Behavior.Header.Hide = State::On;
         s.Behavior.Compact.Merge = State::Off;
       },
       [](const Config& c) {
         EXPECT_EQ(c.Behavior.AutoHide, State::On);
         EXPECT_EQ(c.Behavior.Header.Hide, State::On);
         EXPECT_EQ(c.Behavior.Compact.Merge, State::Off);
       }},
      {"MaxWidth and Widths.Global only when not zero",
       [](Config& d, Config& s) {
         // dst has non-zero widths and src has zeros, so dst's 40 and 50 must come through.
         d.MaxWidth = 40;
         d.Widths.Global = 50;
         s.Widths.Global = 0;
       },
       [](const Config& c) {
         EXPECT_EQ(c.MaxWidth, 40);
         EXPECT_EQ(c.Widths.Global, 50);
       }},
      {"Widths.PerColumn: non-zero source entries written over, others kept",
       [](Config& d, Config& s) {
         // Worked example: src's {1,0} is zero and leaves dst's 5 in place, and {2,7} is added, so
         // the result is {0:4, 1:5, 2:7}.
         d.Widths.PerColumn = {{0, 4}, {1, 5}};
         s.Widths.PerColumn = {{1, 0}, {2, 7}};
       },
       [](const Config& c) {
         EXPECT_EQ(c.Widths.PerColumn, (Mapper<int, int>{{0, 4}, {1, 5}, {2, 7}}));
       }},
      {"Debug and Stream.Enable when either is set; StrictColumns always",
       [](Config& d, Config& s) {
         // Debug and Stream.Enable end up true when either side is true, but StrictColumns is
         // always src's value, so dst's true becomes false.
         d.Debug = true;
         d.Stream.StrictColumns = true;
         s.Stream.Enable = true;
       },
       [](const Config& c) {
         EXPECT_TRUE(c.Debug);
         EXPECT_TRUE(c.Stream.Enable);
         EXPECT_FALSE(c.Stream.StrictColumns);
       }},
      {"Stream.Widths and Counter never",
       [](Config&, Config& s) {
         // src sets both, yet the result keeps dst's zero widths and null Counter from the
         // defaults.
         s.Stream.Widths.Global = 9;
         s.Counter = std::make_shared<ByteCounter>();
       },
       [](const Config& c) {
         EXPECT_EQ(c.Stream.Widths.Global, 0);
         EXPECT_EQ(c.Counter, nullptr);
       }},
      {"Tags when not empty", [](Config&, Config& s) { s.Behavior.Structs.Tags = {"csv"}; },
       [](const Config& c) {
         EXPECT_EQ(c.Behavior.Structs.Tags, std::vector<std::string>{"csv"});
       }},
      {"Fit.Width only when not zero, Fit.Terminal always",
       [](Config& d, Config&) {
         // src's Fit.Width is 0, so dst's 80 stays, while Fit.Terminal is taken from src and goes
         // from On back to Unset.
         d.Fit.Width = 80;
         d.Fit.Terminal = State::On;
       },
       [](const Config& c) {
         EXPECT_EQ(c.Fit.Width, 80);
         EXPECT_EQ(c.Fit.Terminal, State::Unset);
       }},
      {"Fit set in the source is taken",
       [](Config& d, Config& s) {
         d.Fit.Width = 80;
         s.Fit.Width = 60;
         s.Fit.Terminal = State::On;
       },
       [](const Config& c) {
         EXPECT_EQ(c.Fit.Width, 60);
         EXPECT_EQ(c.Fit.Terminal, State::On);
       }},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.name);
    // A fresh dst and src for each case, so nothing one case sets carries into the next.
    Config dst = defaultConfig(), src;
    tc.set(dst, src);
    tc.check(mergeConfig(dst, src));
  }
}

struct CellCase {
  const char* name;
  std::function<void(CellConfig& dst, CellConfig& src)> set;
  std::function<void(const CellConfig&)> check;
};

TEST(Config, MergeCellConfigFieldByField) {
  // The paddings differ only in Left, so a position in a merged list shows which side it came
  // from; none is a padding that is not set.
  const Padding a{.Left = "a"}, b{.Left = "b"}, c{.Left = "c"}, d{.Left = "d"}, none{};
  // Each callback adds a different power of ten, so the total shows exactly which callbacks ended
  // up in the merged config.
  int calls = 0;
  const CellCase cases[] = {
      {"AutoWrap only when not zero; AutoFormat always",
       [](CellConfig& dst, CellConfig&) {
         // src's AutoWrap is 0, so dst's kWrapBreak stays, but AutoFormat is always taken, so
         // dst's On becomes Unset.
         dst.Formatting.AutoWrap = kWrapBreak;
         dst.Formatting.AutoFormat = State::On;
       },
       [](const CellConfig& r) {
         EXPECT_EQ(r.Formatting.AutoWrap, kWrapBreak);
         EXPECT_EQ(r.Formatting.AutoFormat, State::Unset);
       }},
      {"Formatting.Alignment and Alignment.Global only when not empty",
       [](CellConfig& dst, CellConfig& src) {
         // The legacy alignment stays when src's is empty, and the new Global is taken because it
         // is non-empty.
         dst.Formatting.Alignment = "right";
         src.Alignment.Global = "center";
       },
       [](const CellConfig& r) {
         EXPECT_EQ(r.Formatting.Alignment, "right");
         EXPECT_EQ(r.Alignment.Global, "center");
       }},
      {"Merging.Mode sets both modes",
       [](CellConfig&, CellConfig& src) {
         // When both modes are set, Merging.Mode wins and is copied into Formatting.MergeMode, so
         // src's horizontal legacy mode is dropped.
         src.Merging.Mode = kMergeVertical;
         src.Formatting.MergeMode = kMergeHorizontal;
       },
       [](const CellConfig& r) {
         EXPECT_EQ(r.Merging.Mode, kMergeVertical);
         EXPECT_EQ(r.Formatting.MergeMode, kMergeVertical);
       }},
      {"legacy MergeMode sets both when Merging.Mode is 0",
       [](CellConfig&, CellConfig& src) { src.Formatting.MergeMode = kMergeHorizontal; },
       [](const CellConfig& r) {
         EXPECT_EQ(r.Merging.Mode, kMergeHorizontal);
         EXPECT_EQ(r.Formatting.MergeMode, kMergeHorizontal);
       }},
      {"neither mode set keeps dst's",
       [](CellConfig& dst, CellConfig&) {
         // A zero src keeps dst's hierarchical mode.
         dst.Merging.Mode = dst.Formatting.MergeMode = kMergeHierarchical;
       },
       [](const CellConfig& r) { EXPECT_EQ(r.Merging.Mode, kMergeHierarchical); }},
      {"ByColumnIndex replaced as a whole when present, false entries too; ByRowIndex never",
       [](CellConfig& dst, CellConfig& src) {
         // The whole map is replaced, not merged: dst's keys 0 and 5 are gone, src's false entry
         // stays, and src's ByRowIndex is not taken.
         dst.Merging.ByColumnIndex = Mapper<int, bool>{{0, true}, {5, true}};
         src.Merging.ByColumnIndex = Mapper<int, bool>{{1, false}};
         src.Merging.ByRowIndex = {{3, true}};
       },
       [](const CellConfig& r) {
         ASSERT_TRUE(r.Merging.ByColumnIndex.has_value());
         EXPECT_EQ(*r.Merging.ByColumnIndex, (Mapper<int, bool>{{1, false}}));
         EXPECT_TRUE(r.Merging.ByRowIndex.Empty());
       }},
      {"an absent ByColumnIndex keeps dst's",
       [](CellConfig& dst, CellConfig&) { dst.Merging.ByColumnIndex = Mapper<int, bool>{}; },
       [](const CellConfig& r) { EXPECT_TRUE(r.Merging.ByColumnIndex.has_value()); }},
      {"Padding.Global only when set",
       [](CellConfig&, CellConfig& src) { src.Padding.Global = Padding{}; },
       [](const CellConfig& r) { EXPECT_EQ(r.Padding.Global, kSpaces); }},
      {"Padding.Global with Overwrite and empty texts is set",
       [](CellConfig&, CellConfig& src) { src.Padding.Global = Padding{.Overwrite = true}; },
       [](const CellConfig& r) { EXPECT_EQ(r.Padding.Global, Padding{.Overwrite = true}); }},
      {"Padding.PerColumn lengthened, set entries replace",
       [&](CellConfig& dst, CellConfig& src) {
         // Worked example: index 0 of src is not set and keeps a, c replaces b, and d lengthens
         // the list, giving {a, c, d}.
         dst.Padding.PerColumn = {a, b};
         src.Padding.PerColumn = {none, c, d};
       },
       [&](const CellConfig& r) {
         EXPECT_EQ(r.Padding.PerColumn, (std::vector<Padding>{a, c, d}));
       }},
      {"Padding.PerColumn never shortened",
       [&](CellConfig& dst, CellConfig& src) {
         // A shorter src replaces only its own positions: d takes a's place and b and c stay.
         dst.Padding.PerColumn = {a, b, c};
         src.Padding.PerColumn = {d};
       },
       [&](const CellConfig& r) {
         EXPECT_EQ(r.Padding.PerColumn, (std::vector<Padding>{d, b, c}));
       }},
      {"Alignment.PerColumn and ColumnAligns: empty entries do not replace",
       [](CellConfig& dst, CellConfig& src) {
         // The empty first entry keeps "left", "center" replaces "right", and "left" is added;
         // ColumnAligns is taken from src as given.
         dst.Alignment.PerColumn = {"left", "right"};
         src.Alignment.PerColumn = {"", "center", "left"};
         src.ColumnAligns = {"right"};
       },
       [](const CellConfig& r) {
         EXPECT_EQ(r.Alignment.PerColumn, (std::vector<Align>{"left", "center", "left"}));
         EXPECT_EQ(r.ColumnAligns, std::vector<Align>{"right"});
       }},
      {"Callbacks and filters: present ones replace",
       [&](CellConfig& dst, CellConfig& src) {
         // The merged index 0 should keep dst's +1 because src's entry there is null, index 1
         // should take src's +100, and Global should be src's +1000, for a total of 1101.
         dst.Callbacks.PerColumn = {[&] { calls += 1; }, [&] { calls += 10; }};
         src.Callbacks.PerColumn = {nullptr, [&] { calls += 100; }};
         src.Callbacks.Global = [&] { calls += 1000; };
         // The lambda takes const std::string&, which still fits the
         // std::function<std::string(std::string)> slot.
         src.Filter.PerColumn = {[](const std::string& s) { return s + "!"; }};
       },
       [&](const CellConfig& r) {
         // Reset first, because the callbacks share calls by reference with the setter.
         calls = 0;
         for (const auto& fn : r.Callbacks.PerColumn) fn();
         r.Callbacks.Global();
         EXPECT_EQ(calls, 1101);
         ASSERT_EQ(r.Filter.PerColumn.size(), 1u);
         EXPECT_EQ(r.Filter.PerColumn[0]("x"), "x!");
         // Neither side set a row filter, so the merged Global is empty.
         EXPECT_FALSE(r.Filter.Global);
       }},
      {"ColMaxWidths: Global when not zero, non-zero entries merged",
       [](CellConfig& dst, CellConfig& src) {
         // Worked example: Global 8 stays because src's is 0, entry {0,0} is skipped as zero, and
         // {1,6} is added.
         dst.ColMaxWidths = {8, {{0, 3}}};
         src.ColMaxWidths = {0, {{0, 0}, {1, 6}}};
       },
       [](const CellConfig& r) {
         EXPECT_EQ(r.ColMaxWidths, (CellWidth{8, {{0, 3}, {1, 6}}}));
       }},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.name);
    // dst is the default header section, so the cases expecting kSpaces depend on the header's
    // default padding.
    CellConfig dst = defaultConfig().Header, src;
    tc.set(dst, src);
    tc.check(mergeCellConfig(dst, src));
  }
}

// Each WithConfig lays its record over defaultConfig() and not over the previous one, so the first
// record's MaxWidth 30 and right-aligned body are both lost.
TEST(Config, WithConfigReplacesTheWholeConfiguration) {
  std::ostringstream out;
  auto t = NewWriter(out);
  Config first;
  first.MaxWidth = 30;
  first.Row.Alignment.Global = "right";
  Config second;
  second.Header.Alignment.Global = "left";
  t.Options(WithConfig(first), WithConfig(second));
  EXPECT_EQ(t.GetConfig().MaxWidth, 0);
  EXPECT_EQ(t.GetConfig().Row.Alignment.Global, "left");
  EXPECT_EQ(t.GetConfig().Header.Alignment.Global, "left");
}

TEST(Config, BuildPaddingPrefersSetPerColumnEntries) {
  std::ostringstream out;
  auto t = NewWriter(out);
  t.Header("a", "b", "c", "d");
  const Padding stars{.Left = "*", .Right = "*"};
  const std::vector<Padding> perColumn = {
      Padding{},                   // not set: the global padding stays
      Padding{.Overwrite = true},  // set although empty: no padding at all
      stars,
  };
  // The map has one entry per header column (4), although the per-column list covers only 3.
  const auto m = TableInternals::state(t).buildPadding(kSpaces, perColumn);
  EXPECT_EQ(m.Len(), 4);
  EXPECT_EQ(m.Get(0), kSpaces);
  EXPECT_EQ(m.Get(1), Padding{.Overwrite = true});
  EXPECT_EQ(m.Get(2), stars);
  // Columns beyond the per-column list take the global padding.
  EXPECT_EQ(m.Get(3), kSpaces);  // beyond the list
}

TEST(Config, BuildAligns) {
  struct Case {
    const char* name;
    Align legacy, global;
    std::vector<Align> perColumn, columnAligns;
    std::vector<Align> want;
  };
  // The result always has three entries, one per header column, and each empty per-column value
  // falls back to the section's alignment.
  const Case cases[] = {
      {"legacy section alignment wins over Global",
       "right",
       "left",
       {},
       {},
       {"right", "right", "right"}},
      {"per-column entries, empty ones fall back",
       "",
       "left",
       {"center", ""},
       {},
       {"center", "left", "left"}},
      {"legacy ColumnAligns beat PerColumn",
       "",
       "left",
       {"center"},
       {"", "right"},
       {"left", "right", "left"}},
      {"nothing set gives empty alignments", "", "", {}, {}, {"", "", ""}},
  };
  std::ostringstream out;
  auto t = NewWriter(out);
  t.Header("a", "b", "c");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CellConfig cfg;
    cfg.Formatting.Alignment = c.legacy;
    cfg.Alignment.Global = c.global;
    cfg.Alignment.PerColumn = c.perColumn;
    cfg.ColumnAligns = c.columnAligns;
    // The test compares values by position, which assumes the map yields columns in index order.
    const auto m = TableInternals::state(t).buildAligns(cfg);
    std::vector<Align> got;
    for (const auto& [k, v] : m) got.push_back(v);
    EXPECT_EQ(got, c.want);
  }
}

// The named alignments are Align values: a list of them is a per-column
// setting as written, and each text sorts into its kind, an unknown one kept.
TEST(Config, AlignValuesAndKinds) {
  CellConfig cfg;
  cfg.Alignment.PerColumn = {AlignLeft, AlignRight};
  EXPECT_EQ(cfg.Alignment.PerColumn, (std::vector<Align>{"left", "right"}));
  // Kind matching is exact: a capitalised or differently spelled name sorts as Other instead of
  // being rejected.
  const std::pair<Align, AlignKind> cases[] = {
      {AlignDefault, AlignKind::Unset}, {AlignLeft, AlignKind::Left},
      {AlignRight, AlignKind::Right},   {AlignCenter, AlignKind::Center},
      {AlignNone, AlignKind::None},     {"justify", AlignKind::Other},
      {"Left", AlignKind::Other},       {"centre", AlignKind::Other},
  };
  for (const auto& [align, kind] : cases) {
    SCOPED_TRACE(align);
    EXPECT_EQ(align.Kind(), kind);
  }
}

// A header switch set from a bool: false keeps the header as written, and
// only a switch nobody set takes the formatting default.
TEST(Config, HeaderFormattingSwitchedFromABool) {
  struct Case {
    const char* name;
    std::function<void(Config&)> set;
    const char* want;
  };
  // Assigning a bool sets AutoFormat to On or Off; only the unset header takes the default
  // formatting, which turns netRate into NET RATE.
  const Case cases[] = {
      {"not set", [](Config&) {}, "| NET RATE |"},
      {"true", [](Config& c) { c.Header.Formatting.AutoFormat = true; }, "| NET RATE |"},
      {"false", [](Config& c) { c.Header.Formatting.AutoFormat = false; }, "| netRate |"},
      {"off", [](Config& c) { c.Header.Formatting.AutoFormat = State::Off; }, "| netRate |"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::ostringstream out;
    auto t = NewWriter(out);
    Rendition ascii;
    ascii.Symbols = NewSymbols(1);
    Config cfg;
    c.set(cfg);
    // The blueprint renderer with an ASCII rendition gives "|" borders, so the expected fragments
    // can be matched as plain text.
    t.Options(WithRenderer(renderer::NewBlueprint(ascii)), WithConfig(cfg));
    t.Header("netRate");
    ASSERT_TRUE(t.Render());
    // The whole output is printed when the fragment is missing.
    EXPECT_NE(out.str().find(c.want), std::string::npos) << out.str();
  }
}

TEST(Config, DebugTraceOnlyWhenAsked) {
  std::ostringstream out;
  auto quiet = NewWriter(out);
  quiet.Header("a");
  ASSERT_TRUE(quiet.Render());
  // Without Debug, the trace buffer stays empty after a render.
  EXPECT_EQ(quiet.Trace(), "");

  // This writer shares the stream with the quiet one; the trace is read from the writer's own
  // buffer, not from out.
  auto loud = NewWriter(out);
  Config cfg;
  cfg.Debug = true;
  loud.Options(WithConfig(cfg));
  loud.Header("a");
  ASSERT_TRUE(loud.Render());
  EXPECT_NE(loud.Trace().find("[table] DEBUG options applied: 1; width "), std::string::npos)
      << loud.Trace();
  EXPECT_NE(loud.Trace().find("[table] DEBUG render done"), std::string::npos) << loud.Trace();
}

}  // namespace
}  // namespace valquin::table
