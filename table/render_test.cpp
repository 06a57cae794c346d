// The render driver's calls, checked through a renderer that records them.

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "table/table.hpp"
#include "table/table_internal.hpp"
#include "testing/counting_writer.hpp"
#include "testing/recording_renderer.hpp"
#include "width/width.hpp"

namespace valquin::table {
namespace {

using Texts = std::vector<std::string>;

// Every test starts from the default blueprint's rendition with NewSymbols(1) as its symbol set,
// so all traces are drawn with the same symbols.
Rendition asciiDefaults() {
  Rendition r = renderer::defaultBlueprint();
  r.Symbols = NewSymbols(1);
  return r;
}

// One table whose writer is a StringWriter and whose renderer records each call as a trace line in
// rec->calls; the table holds the recorder through the shared pointer.
struct Fixture {
  std::shared_ptr<StringWriter> out = std::make_shared<StringWriter>();
  std::shared_ptr<testing::RecordingRenderer> rec;
  Table t;

  // Members are built in declaration order, so out exists before NewTable receives it and rec
  // exists before Options hands it to the table.
  explicit Fixture(Rendition r = asciiDefaults(), Config cfg = {})
      : rec(std::make_shared<testing::RecordingRenderer>(std::move(r))), t(NewTable(out)) {
    // Forcing left alignment on row cells is why body cells trace as "left" while header cells
    // keep "center".
    cfg.Row.Alignment.Global = "left";
    t.Options(WithRenderer(rec), WithConfig(std::move(cfg)));
  }
};

TEST(RenderCalls, RateSheetShapedTableForZeroOneAndThreeRows) {
  // The top border is the same in every case: drawn before the header, with no current line and
  // the header cells as its next.
  const std::string top = "Line header first L0 cur=- prev=- next=[AB|0,币种|0] w=4,6 nw=-";
  // Widths follow each text's display width plus two: "AB" is 2+2=4, and "币种", two double-width
  // characters, is 4+2=6.
  const std::string head = "[AB|4|center|pad,币种|6|center|pad]";
  // A row cell as the current line carries its alignment and padding mark; as a neighbour of a
  // Header or Row call it shows only text and width (bare).
  auto full = [](int k) {
    return "[r" + std::to_string(k) + "|4|left|pad,v" + std::to_string(k) + "|6|left|pad]";
  };
  auto bare = [](int k) { return "[r" + std::to_string(k) + "|4,v" + std::to_string(k) + "|6]"; };
  struct Case {
    int rows;
    std::vector<std::string> want;
  };
  // With 0 rows the rule after the header is the table's end (L2); with 1 or more it is a middle
  // rule (L1) and the last row's line ends the table. A row's prev shows the line above in bare
  // form, the header included.
  const Case cases[] = {
      {0,
       {"Start", top, "Header header first L0 cur=" + head + " prev=- next=- w=4,6 nw=4,6",
        "Line header end L2 cur=" + head + " prev=- next=- w=4,6 nw=-", "Close"}},
      {1,
       {"Start", top,
        "Header header first L0 cur=" + head + " prev=- next=" + bare(1) + " w=4,6 nw=4,6",
        "Line header middle L1 cur=" + head + " prev=- next=" + full(1) + " w=4,6 nw=-",
        "Row row end L1 cur=" + full(1) + " prev=[AB|4,币种|6] next=- w=4,6 nw=4,6",
        "Line row end L2 cur=" + full(1) + " prev=[AB|4,币种|6] next=- w=4,6 nw=-", "Close"}},
      {3,
       {"Start", top,
        "Header header first L0 cur=" + head + " prev=- next=" + bare(1) + " w=4,6 nw=4,6",
        "Line header middle L1 cur=" + head + " prev=- next=" + full(1) + " w=4,6 nw=-",
        "Row row middle L1 cur=" + full(1) + " prev=[AB|4,币种|6] next=" + bare(2) +
            " w=4,6 nw=4,6",
        "Row row middle L1 cur=" + full(2) + " prev=" + bare(1) + " next=" + bare(3) +
            " w=4,6 nw=4,6",
        "Row row end L1 cur=" + full(3) + " prev=" + bare(2) + " next=- w=4,6 nw=4,6",
        "Line row end L2 cur=" + full(3) + " prev=" + bare(2) + " next=- w=4,6 nw=-", "Close"}},
  };
  // Each case builds a fresh fixture, so no recorded call carries over between row counts.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rows);
    Fixture f;
    f.t.Header(Texts{"AB", "币种"});
    for (int k = 1; k <= c.rows; ++k) {
      ASSERT_TRUE(f.t.Append(Texts{"r" + std::to_string(k), "v" + std::to_string(k)}));
    }
    ASSERT_TRUE(f.t.Render());
    EXPECT_EQ(f.rec->calls, c.want);
    // The recording renderer prints nothing itself, so the table's writer stays empty after
    // Render.
    EXPECT_TRUE(f.out->String().empty());  // every character comes from the renderer
    // No counters: what the renderer writes reaches the table's own writer, once.
    ASSERT_NE(f.rec->started, nullptr);
    // Written after Render has returned, "x" arrives in out unchanged, so the writer Start
    // received forwards to the table's own writer.
    ASSERT_TRUE(f.rec->started->Write("x"));
    EXPECT_EQ(f.out->String(), "x");
  }
}

TEST(RenderCalls, SectionLimitsTravelWithTheirLines) {
  // Per-column limits on columns that do not exist tag each section's
  // ColMaxWidths without limiting anything.
  Config cfg;
  // The three limits are set on columns the one-column table lacks, with distinct values so each
  // trace shows which section's ColMaxWidths a call carried.
  cfg.Header.ColMaxWidths.PerColumn.Set(7, 1);
  cfg.Row.ColMaxWidths.PerColumn.Set(8, 1);
  cfg.Footer.ColMaxWidths.PerColumn.Set(9, 1);
  Fixture f(asciiDefaults(), cfg);
  f.t.Header("h");
  ASSERT_TRUE(f.t.Append("r"));
  ASSERT_TRUE(f.t.Render());
  // One header and one row give seven calls; Start at index 0 and Close at 6 are left out of the
  // check below.
  ASSERT_EQ(f.rec->calls.size(), 7u);
  // Start, top border, header, rule under the header, row, bottom border, Close.
  const std::string want[] = {"", "", "cmw=7", "", "cmw=8", "cmw=9"};
  for (std::size_t i = 1; i < 6; ++i) {
    SCOPED_TRACE(f.rec->calls[i]);
    const auto at = f.rec->calls[i].find("cmw=");
    // A call without a cmw field compares as the empty string.
    EXPECT_EQ(at == std::string::npos ? "" : f.rec->calls[i].substr(at), want[i]);
  }
}

TEST(RenderCalls, EdgeShapes) {
  Rendition betweenRows = asciiDefaults();
  // Only this rendition draws a rule between consecutive rows.
  betweenRows.Settings.Separators.BetweenRows = State::On;
  struct Case {
    std::string name;
    Rendition settings;
    // An empty header list makes the loop below skip the Header call.
    Texts header;  // empty: no Header call
    std::vector<Texts> rows;
    std::vector<std::string> want;
    Config cfg = {};
  };
  Config trimming;
  trimming.Behavior.TrimSpace = State::On;
  trimming.Behavior.TrimTab = State::On;
  Config padLines;
  // Padding lines repeat their text to the cell's width: "-" becomes "----" and "==" becomes
  // "====" for "ab" plus its two one-space sides, width 4.
  padLines.Row.Padding.Global = Padding{.Left = " ", .Right = " ", .Top = "-", .Bottom = "=="};
  // In the two trimming cases the blank middle line is either dropped or drawn; when dropped it
  // still appears as the first line's next and the last line's prev. A short row gains an empty
  // cell of the full width.
  const Case cases[] = {
      {"empty table: Start and Close only", asciiDefaults(), {}, {}, {"Start", "Close"}},
      {"no header: top border from the body",
       asciiDefaults(),
       {},
       {{"a", "b"}},
       {"Start", "Line row first L0 cur=- prev=- next=[a|3,b|3] w=3,3 nw=-",
        "Row row first L1 cur=[a|3|left|pad,b|3|left|pad] prev=- next=- w=3,3 nw=3,3",
        "Line row end L2 cur=[a|3|left|pad,b|3|left|pad] prev=- next=- w=3,3 nw=-", "Close"}},
      {"a two-line cell gives a continuation line",
       asciiDefaults(),
       {"H", "I"},
       {{"a\nb", "c"}},
       {"Start", "Line header first L0 cur=- prev=- next=[H|0,I|0] w=3,3 nw=-",
        // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): one trace line in two literals
        "Header header first L0 cur=[H|3|center|pad,I|3|center|pad] prev=- next=[a|3,c|3] w=3,3 "
        "nw=3,3",
        "Line header middle L1 cur=[H|3|center|pad,I|3|center|pad] prev=- "
        "next=[a|3|left|pad,c|3|left|pad] w=3,3 nw=-",
        "Row row middle L1 cur=[a|3|left|pad,c|3|left|pad] prev=[H|3,I|3] next=[b|3,|3] w=3,3 "
        "nw=3,3",
        "Row row end L1 S cur=[b|3|left|pad,|3|left|pad] prev=[a|3,c|3] next=- w=3,3 nw=3,3",
        "Line row end L2 cur=[b|3|left|pad,|3|left|pad] prev=[a|3,c|3] next=- w=3,3 nw=-",
        "Close"}},
      {"a continuation line blank after trimming is skipped",
       asciiDefaults(),
       {},
       {{"a\n \nb", "c"}},
       {"Start", "Line row first L0 cur=- prev=- next=[a|3,c|3] w=3,3 nw=-",
        "Row row first L1 cur=[a|3|left|pad,c|3|left|pad] prev=- next=[ |3,|3] w=3,3 nw=3,3",
        "Row row end L1 S cur=[b|3|left|pad,|3|left|pad] prev=[ |3,|3] next=- w=3,3 nw=3,3",
        "Line row end L2 cur=[b|3|left|pad,|3|left|pad] prev=[ |3,|3] next=- w=3,3 nw=-", "Close"},
       trimming},
      {"without trimming a space is not blank: the line stays",
       asciiDefaults(),
       {},
       {{"a\n \nb", "c"}},
       {"Start", "Line row first L0 cur=- prev=- next=[a|3,c|3] w=3,3 nw=-",
        "Row row first L1 cur=[a|3|left|pad,c|3|left|pad] prev=- next=[ |3,|3] w=3,3 nw=3,3",
        // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): one trace line in two literals
        "Row row middle L1 S cur=[ |3|left|pad,|3|left|pad] prev=[a|3,c|3] next=[b|3,|3] w=3,3 "
        "nw=3,3",
        "Row row end L1 S cur=[b|3|left|pad,|3|left|pad] prev=[ |3,|3] next=- w=3,3 nw=3,3",
        "Line row end L2 cur=[b|3|left|pad,|3|left|pad] prev=[ |3,|3] next=- w=3,3 nw=-", "Close"}},
      {"rules between rows, none after the last",
       betweenRows,
       {},
       {{"a"}, {"b"}, {"c"}},
       {"Start", "Line row first L0 cur=- prev=- next=[a|3] w=3 nw=-",
        "Row row first L1 cur=[a|3|left|pad] prev=- next=[b|3] w=3 nw=3",
        "Line row middle L1 cur=[a|3|left|pad] prev=- next=[b|3|left|pad] w=3 nw=-",
        "Row row middle L1 cur=[b|3|left|pad] prev=[a|3] next=[c|3] w=3 nw=3",
        "Line row middle L1 cur=[b|3|left|pad] prev=[a|3] next=[c|3|left|pad] w=3 nw=-",
        "Row row end L1 cur=[c|3|left|pad] prev=[b|3] next=- w=3 nw=3",
        "Line row end L2 cur=[c|3|left|pad] prev=[b|3] next=- w=3 nw=-", "Close"}},
      {"row padding lines around the row's lines",
       asciiDefaults(),
       {},
       {{"ab"}},
       {"Start", "Line row first L0 cur=- prev=- next=[ab|4] w=4 nw=-",
        "Row row first L1 S cur=[----|4|left|pad] prev=- next=[ab|4] w=4 nw=4",
        "Row row middle L1 cur=[ab|4|left|pad] prev=- next=- w=4 nw=4",
        "Row row end L1 S cur=[====|4|left|pad] prev=[ab|4] next=- w=4 nw=4",
        "Line row end L2 cur=[ab|4|left|pad] prev=- next=- w=4 nw=-", "Close"},
       padLines},
      {"a short row arrives padded",
       asciiDefaults(),
       {},
       {{"a", "b"}, {"c"}},
       {"Start", "Line row first L0 cur=- prev=- next=[a|3,b|3] w=3,3 nw=-",
        "Row row first L1 cur=[a|3|left|pad,b|3|left|pad] prev=- next=[c|3,|3] w=3,3 nw=3,3",
        "Row row end L1 cur=[c|3|left|pad,|3|left|pad] prev=[a|3,b|3] next=- w=3,3 nw=3,3",
        "Line row end L2 cur=[c|3|left|pad,|3|left|pad] prev=[a|3,b|3] next=- w=3,3 nw=-",
        "Close"}},
  };
  // Each case gets its own table, renderer settings and config.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f(c.settings, c.cfg);
    if (!c.header.empty()) f.t.Header(c.header);
    for (const auto& row : c.rows) ASSERT_TRUE(f.t.Append(row));
    ASSERT_TRUE(f.t.Render());
    EXPECT_EQ(f.rec->calls, c.want);
  }
}

TEST(RenderCalls, BodyAboveAFooterSection) {
  // A footer padding text makes a footer section: no top border without a
  // header, and the body's last line is not the end of the table.
  Config cfg;
  // A footer padding text is enough to make a footer section although no footer rows are added.
  cfg.Footer.Padding.Global.Top = "~";
  Fixture f(asciiDefaults(), cfg);
  ASSERT_TRUE(f.t.Append("a"));
  ASSERT_TRUE(f.t.Append("b"));
  ASSERT_TRUE(f.t.Render());
  // Guards the indexes read below; index 1 is the first row because no top border is drawn.
  ASSERT_GE(f.rec->calls.size(), 3u);
  EXPECT_EQ(f.rec->calls[1], "Row row first L1 cur=[a|3|left|pad] prev=- next=[b|3] w=3 nw=3");
  // The last row is "middle", not "end", since the footer section follows it.
  EXPECT_EQ(f.rec->calls[2], "Row row middle L1 cur=[b|3|left|pad] prev=[a|3] next=- w=3 nw=3");
}

TEST(RenderCalls, RulesFollowTheRendererSettings) {
  // Top border, rule under the header and bottom border each need their
  // switches on; not set counts as off.
  struct Case {
    std::string name;
    // Captureless lambdas convert to this plain function pointer, each switching off one rule in a
    // copy of the defaults.
    void (*tweak)(Rendition&);
    std::vector<std::string> want;  // call names only
  };
  const Case cases[] = {
      {"all on", [](Rendition&) {}, {"Start", "Line", "Header", "Line", "Row", "Line", "Close"}},
      {"top off",
       [](Rendition& r) { r.Borders.Top = State::Off; },
       {"Start", "Header", "Line", "Row", "Line", "Close"}},
      {"top line unset",
       [](Rendition& r) { r.Settings.Lines.ShowTop = State::Unset; },
       {"Start", "Header", "Line", "Row", "Line", "Close"}},
      {"no header line",
       [](Rendition& r) { r.Settings.Lines.ShowHeaderLine = State::Off; },
       {"Start", "Line", "Header", "Row", "Line", "Close"}},
      {"bottom off",
       [](Rendition& r) { r.Borders.Bottom = State::Off; },
       {"Start", "Line", "Header", "Line", "Row", "Close"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Rendition r = asciiDefaults();
    c.tweak(r);
    Fixture f(r);
    f.t.Header("h");
    ASSERT_TRUE(f.t.Append("x"));
    ASSERT_TRUE(f.t.Render());
    // Only call names are compared, so each case shows which rule Line calls remain.
    EXPECT_EQ(f.rec->names(), c.want);
  }
}

TEST(RenderCalls, FailuresKeepTheTableAsItWas) {
  struct Case {
    std::string name;
    // failStart and failClose make the recorder's Start or Close return an error.
    bool streaming, failStart, failClose;
    std::string want;  // the error's whole chain
    std::vector<std::string> calls;
  };
  // A streaming table refuses Render before any renderer call; a failed Start stops the render
  // with no further calls, not even Close; a failed Close comes after every drawing call.
  const Case cases[] = {
      {"streaming",
       true,
       false,
       false,
       "render called in streaming mode; use Start/Append/Close",
       {}},
      {"start", false, true, false, "renderer start failed: no terminal", {"Start"}},
      {"close",
       false,
       false,
       true,
       "renderer close failed: disk full",
       {"Start", "Line", "Header", "Line", "Row", "Line", "Close"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Config cfg;
    cfg.Stream.Enable = c.streaming;
    Fixture f(asciiDefaults(), cfg);
    f.rec->failStart = c.failStart;
    f.rec->failClose = c.failClose;
    f.t.Header("h");
    ASSERT_TRUE(f.t.Append("x"));
    auto st = f.t.Render();
    ASSERT_FALSE(st);
    EXPECT_EQ(st.error().What(), c.want);
    EXPECT_EQ(f.rec->names(), c.calls);
    // Whatever the failure, the table's writer is back to out and neither the batch column count
    // nor the printed mark stays set.
    EXPECT_EQ(TableInternals::state(f.t).writer, f.out);
    EXPECT_FALSE(TableInternals::state(f.t).isBatchRenderNumColsSet);
    EXPECT_FALSE(TableInternals::state(f.t).hasPrinted);
  }
}

TEST(RenderCalls, CountersSeeEveryByteAndTheWriterComesBack) {
  std::ostringstream out;
  // A table writing to an ostringstream, with no renderer option, so the bytes come from the
  // table's default renderer.
  auto t = NewWriter(out);
  auto a = std::make_shared<testing::CountingWriter>();
  auto b = std::make_shared<testing::CountingWriter>();
  // Taken before WithCounters, to show that Render puts this writer back afterwards.
  const WriterPtr own = TableInternals::state(t).writer;
  t.Options(WithCounters({a, b}));
  t.Header("h");
  ASSERT_TRUE(t.Append("x"));
  ASSERT_TRUE(t.Render());
  EXPECT_FALSE(out.str().empty());
  // Both counters receive exactly the bytes that reach the stream, and a's Total equals their
  // count.
  EXPECT_EQ(a->seen, out.str());
  EXPECT_EQ(b->seen, out.str());
  EXPECT_EQ(a->Total(), static_cast<int>(out.str().size()));
  EXPECT_EQ(TableInternals::state(t).writer, own);
  // Unlike the failure cases, a successful render leaves hasPrinted set.
  EXPECT_TRUE(TableInternals::state(t).hasPrinted);
}

// Forwards to a Blueprint, and changes the process's width rules while the
// render is under way: at its first body line.
class RuleChanger final : public Renderer {
 public:
  // Forwards every call to inner unchanged; only Row has a side effect.
  explicit RuleChanger(RendererPtr inner) : inner_(std::move(inner)) {}
  Status Close() override { return inner_->Close(); }
  Rendition Config() const override { return inner_->Config(); }
  void Footer(const std::vector<std::vector<std::string>>& l, const Formatting& f) override {
    inner_->Footer(l, f);
  }
  void Header(const std::vector<std::vector<std::string>>& l, const Formatting& f) override {
    inner_->Header(l, f);
  }
  void Line(const Formatting& f) override { inner_->Line(f); }
  void Logger(LoggerPtr l) override { inner_->Logger(std::move(l)); }
  void Row(const std::vector<std::string>& l, const Formatting& f) override {
    // Switching the process-wide mode on each row means every body line after the first is drawn
    // while Graphemes is in force.
    width::SetClusterMode(width::ClusterMode::Graphemes);
    inner_->Row(l, f);
  }
  Status Start(WriterPtr w) override { return inner_->Start(std::move(w)); }

 private:
  RendererPtr inner_;
};

// Width rules changed from elsewhere during a render (or between the calls of
// a stream) do not reach it: every line is measured by the rules in force at
// its start, so all lines keep one width.
TEST(Render, WidthRulesAreTakenOnceAtTheStart) {
  // Both paths are checked: a batch Render and a stream of Start, Append and Close.
  for (const bool stream : {false, true}) {
    SCOPED_TRACE(stream ? "stream" : "batch");
    // Each pass starts in CodePoints, since the previous pass left the mode at Graphemes.
    width::SetClusterMode(width::ClusterMode::CodePoints);
    auto out = std::make_shared<StringWriter>();
    Config cfg;
    cfg.Stream.Enable = stream;
    Rendition look;
    look.Symbols = NewSymbols(1);
    Table t = NewTable(out, WithConfig(cfg),
                       WithRenderer(std::make_shared<RuleChanger>(renderer::NewBlueprint(look))));
    t.Header(Texts{"flag", "name"});
    if (stream) {
      // A streaming table draws rows as they are appended, so Start comes before the first Append.
      ASSERT_TRUE(t.Start());
    }
    // Two flag texts of two code points each, and a plain one, so a change of cluster rules could
    // alter the measured width of the first two rows.
    for (const char* flag : {"\U0001F1E8\U0001F1F3", "\U0001F1EF\U0001F1F5", "x"})
      ASSERT_TRUE(t.Append(Texts{flag, "n"}));
    ASSERT_TRUE(stream ? t.Close() : t.Render());
    // Output is measured under the same rules that were in force when the render started.
    width::SetClusterMode(width::ClusterMode::CodePoints);
    std::vector<int> widths;
    std::istringstream lines(out->String());
    for (std::string line; std::getline(lines, line);) widths.push_back(width::Width(line));
    // More than four lines guarantees borders, header and several rows are all compared.
    ASSERT_GT(widths.size(), 4u);
    // A single line measured under other rules would differ in width from the first one, and the
    // whole output is printed on failure.
    for (int w : widths) EXPECT_EQ(w, widths.front()) << out->String();
  }
}

}  // namespace
}  // namespace valquin::table
