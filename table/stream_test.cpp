// Streaming: what Start, Append and Close draw and when, the refusals, rows
// wider than their columns, merges against earlier rows, the footer and the
// caption, and that the table keeps no rows.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "table/table.hpp"
#include "table/table_internal.hpp"
#include "table/test_support_internal.hpp"
#include "testing/counting_writer.hpp"

namespace valquin::table {
namespace {

using Texts = std::vector<std::string>;
using test_support::lines;

// Keeps every write apart, so that a test sees which call wrote what.
class Writes final : public Writer {
 public:
  // Writes records each call's bytes as a chunk of its own and reports the whole length as
  // written. A test can then count the calls made to the writer and check what each one drew.
  std::expected<std::size_t, Error> Write(std::string_view bytes) override {
    chunks.emplace_back(bytes);
    return bytes.size();
  }
  // Joins the chunks in call order into the full output, so that two tables' writes can be
  // compared however each one split them.
  std::string all() const {
    std::string s;
    for (const auto& c : chunks) s += c;
    return s;
  }
  // Holds one entry per Write call, oldest first.
  std::vector<std::string> chunks;
};

// A default Config with only Stream.Enable set. Start refuses to run without it, as the "start
// without streaming" case shows.
Config streaming() {
  Config cfg;
  cfg.Stream.Enable = true;
  return cfg;
}

// look is taken by value, so setting its Symbols here leaves the caller's Rendition untouched. The
// renderer and the config go in through one Options call, and the expected outputs in these tests
// are drawn with this symbol set.
Table asciiTable(const std::shared_ptr<Writer>& out, const Config& cfg, Rendition look = {}) {
  look.Symbols = NewSymbols(1);
  Table t = NewTable(out);
  t.Options(WithRenderer(renderer::NewBlueprint(look)), WithConfig(cfg));
  return t;
}

// The header and a row appended before Start are held, not drawn. Widths come from them: "apple"
// is 5 wide, so its column is 7 dashes with padding, and "QTY" gives 5.
TEST(Stream, StartDrawsTheHeaderAndTheSampleAndEachAppendOneRowAtOnce) {
  auto out = std::make_shared<Writes>();
  Table t = asciiTable(out, streaming());
  t.Header(Texts{"item", "qty"});
  ASSERT_TRUE(t.Append(Texts{"apple", "3"}));
  // The streaming table writes nothing until Start.
  EXPECT_TRUE(out->chunks.empty()) << "nothing is drawn before Start";

  ASSERT_TRUE(t.Start());
  // A single chunk shows that the top border, header, rule and sampled row go out in one Write.
  ASSERT_EQ(out->chunks.size(), 1u);
  EXPECT_EQ(out->chunks[0], lines({
                                "+-------+-----+",
                                "| ITEM  | QTY |",
                                "+-------+-----+",
                                "| apple | 3   |",
                            }));
  // TableInternals exposes the stored rows. An empty list after Start shows that the sampled row
  // was drawn and then dropped.
  EXPECT_TRUE(TableInternals::state(t).rows.empty()) << "the sample is drawn, not kept";

  ASSERT_TRUE(t.Append(Texts{"pear", "12"}));
  ASSERT_EQ(out->chunks.size(), 2u);
  // "pear" and "12" fit the sampled widths, so one Append is one line in one Write.
  EXPECT_EQ(out->chunks[1], lines({"| pear  | 12  |"}));
  ASSERT_TRUE(t.Append(Texts{"fig", "7"}));
  ASSERT_EQ(out->chunks.size(), 3u);
  EXPECT_EQ(out->chunks[2], lines({"| fig   | 7   |"}));
  EXPECT_TRUE(TableInternals::state(t).rows.empty());

  // Close draws only the bottom border, as a fourth write.
  ASSERT_TRUE(t.Close());
  ASSERT_EQ(out->chunks.size(), 4u);
  EXPECT_EQ(out->chunks[3], lines({"+-------+-----+"}));
}

// Fixed widths: the stream draws what Render draws for the same table.
TEST(Stream, FixedWidthsDrawLikeRender) {
  // Column 0 is fixed at 10 and column 1 at 6, so the stream needs no sample to size its columns.
  // Body rows merge vertically and the footer merges horizontally.
  Config cfg;
  cfg.Widths.PerColumn = Mapper<int, int>{{0, 10}, {1, 6}};
  cfg.Row.Merging.Mode = kMergeVertical;
  cfg.Footer.Formatting.MergeMode = kMergeHorizontal;
  Rendition look;
  look.Settings.Separators.BetweenRows = State::On;
  // The repeated "north" merges vertically. Under the merged cell the between-rows rule is left
  // open, as in "|          +------+".
  const std::vector<Texts> rows = {{"north", "1"}, {"north", "2"}, {"south", "3"}};

  auto batchOut = std::make_shared<StringWriter>();
  Table batch = asciiTable(batchOut, cfg, look);
  batch.Header(Texts{"region", "n"});
  for (const auto& r : rows) ASSERT_TRUE(batch.Append(r));
  // The footer's empty first cell joins "6" into one cell across both columns, drawn
  // right-aligned.
  batch.Footer(Texts{"", "6"});
  ASSERT_TRUE(batch.Render());

  auto streamOut = std::make_shared<StringWriter>();
  // The same cfg, now streaming. The footer is set after Start and is still drawn at Close.
  cfg.Stream.Enable = true;
  Table t = asciiTable(streamOut, cfg, look);
  t.Header(Texts{"region", "n"});
  ASSERT_TRUE(t.Start());
  for (const auto& r : rows) ASSERT_TRUE(t.Append(r));
  t.Footer(Texts{"", "6"});
  ASSERT_TRUE(t.Close());

  const std::string want = lines({
      "+----------+------+",
      "|  REGION  |  N   |",
      "+----------+------+",
      "| north    | 1    |",
      "|          +------+",
      "|          | 2    |",
      "+----------+------+",
      "| south    | 3    |",
      "+----------+------+",
      "|               6 |",
      "+-----------------+",
  });
  // Render and the stream must both give exactly the same text.
  EXPECT_EQ(batchOut->String(), want);
  EXPECT_EQ(streamOut->String(), want);
}

// The widths are fixed by the header and the sample: max("WORD", "ab") gives 4 and max("NOTE",
// "short") gives 5. Later, wider rows must fit those widths and never widen them.
TEST(Stream, WiderRowsAreWrappedAndBrokenToTheSampledWidths) {
  auto out = std::make_shared<StringWriter>();
  Table t = asciiTable(out, streaming());
  t.Header(Texts{"word", "note"});
  ASSERT_TRUE(t.Append(Texts{"ab", "short"}));
  ASSERT_TRUE(t.Start());
  // "abcdefghij" has no space, so it is broken into pieces of 3 with a ↩ marker, and the last
  // piece "ghij" fills all 4. "two words here" is wrapped at its spaces.
  ASSERT_TRUE(t.Append(Texts{"abcdefghij", "two words here"}));
  // Each of these CJK glyphs is two columns wide. A piece followed by ↩ holds one glyph, and the
  // last piece "中文" fills the 4 columns.
  ASSERT_TRUE(t.Append(Texts{"中文中文", "x"}));
  ASSERT_TRUE(t.Close());
  EXPECT_EQ(out->String(), lines({
                               "+------+-------+",
                               "| WORD | NOTE  |",
                               "+------+-------+",
                               "| ab   | short |",
                               "| abc↩ | two   |",
                               "| def↩ | words |",
                               "| ghij | here  |",
                               "| 中↩  | x     |",
                               "| 文↩  |       |",
                               "| 中文 |       |",
                               "+------+-------+",
                           }));
}

// With no header and no sample, Start draws nothing. The first appended row then fixes the column
// count and widths and brings the top border with it.
TEST(Stream, WithoutAnythingAtStartTheFirstRowFixesTheColumns) {
  auto out = std::make_shared<StringWriter>();
  Table t = asciiTable(out, streaming());
  ASSERT_TRUE(t.Start());
  EXPECT_EQ(out->String(), "");
  ASSERT_TRUE(t.Append(Texts{"7", "seven"}));
  // Without StrictColumns, a row with more cells than the stream's columns is cut: "cut" is never
  // drawn.
  ASSERT_TRUE(t.Append(Texts{"8", "eight", "cut"}));
  ASSERT_TRUE(t.Close());
  EXPECT_EQ(out->String(), lines({
                               "+----+-------+",
                               "| 7  | seven |",
                               "| 8  | eight |",
                               "+----+-------+",
                           }));
}

// With StrictColumns, a row of 1 or 3 cells against a 2-column stream is refused. The stream stays
// open, so a later row of the right count is accepted.
TEST(Stream, StrictColumnsRefusesARowOfAnotherCountAndDrawsNothing) {
  auto out = std::make_shared<StringWriter>();
  Config cfg = streaming();
  cfg.Stream.StrictColumns = true;
  Table t = asciiTable(out, cfg);
  t.Header(Texts{"a", "b"});
  ASSERT_TRUE(t.Start());
  const std::string before = out->String();
  for (const Texts& row : {Texts{"1"}, Texts{"1", "2", "3"}}) {
    const Status s = t.Append(row);
    ASSERT_FALSE(s);
    // Message() holds the short failure text; What() adds the reason with both counts, e.g. "row
    // has 3 cells, the stream 2 columns".
    EXPECT_EQ(s.error().Message(), "failed to stream append row");
    EXPECT_EQ(s.error().What(), "failed to stream append row: row has " +
                                    std::to_string(row.size()) + " cells, the stream 2 columns");
  }
  // The refused rows add nothing to the output.
  EXPECT_EQ(out->String(), before);
  EXPECT_TRUE(t.Append(Texts{"1", "2"}));
  EXPECT_TRUE(t.Close());
}

// Each misuse is refused with its own text and draws nothing.
TEST(Stream, CallsOutOfOrderAreRefused) {
  // before brings the table into the state being tested (its results are ignored), call is the
  // call that must be refused, and want is the expected What() text.
  struct Case {
    const char* name;
    bool enable;
    std::function<void(Table&)> before;
    std::function<Status(Table&)> call;
    const char* want;
  };
  const std::vector<Case> cases = {
      {"close without start", true, [](Table&) {}, [](Table& t) { return t.Close(); },
       "stream not started; call Start first"},
      {"second start", true, [](Table& t) { (void)t.Start(); }, [](Table& t) { return t.Start(); },
       "stream already started; call Close first"},
      {"append after close", true,
       [](Table& t) {
         (void)t.Start();
         (void)t.Close();
       },
       [](Table& t) {
         // After Close, Append gets its own "stream closed" refusal, while a second Close gets the
         // "not started" one.
         return t.Append(Texts{"x", "y"});
       },
       "stream closed; call Start before Append"},
      {"close after close", true,
       [](Table& t) {
         (void)t.Start();
         (void)t.Close();
       },
       [](Table& t) { return t.Close(); }, "stream not started; call Start first"},
      {"start without streaming", false, [](Table&) {}, [](Table& t) { return t.Start(); },
       "streaming is not enabled; set Stream.Enable before Start"},
      {"render while streaming", true, [](Table& t) { (void)t.Start(); },
       [](Table& t) { return t.Render(); },
       "render called in streaming mode; use Start/Append/Close"},
      {"render after close", true,
       [](Table& t) {
         (void)t.Start();
         (void)t.Close();
       },
       [](Table& t) { return t.Render(); },
       "render called in streaming mode; use Start/Append/Close"},
  };
  // Each case gets a fresh writer and table, so no state carries over from one case to the next.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto out = std::make_shared<StringWriter>();
    Config cfg;
    cfg.Stream.Enable = c.enable;
    Table t = asciiTable(out, cfg);
    t.Header(Texts{"a", "b"});
    c.before(t);
    // The output is taken after the setup calls, so only what the refused call wrote is compared.
    const std::string before = out->String();
    const Status s = c.call(t);
    ASSERT_FALSE(s);
    EXPECT_EQ(s.error().What(), c.want);
    EXPECT_EQ(out->String(), before);
  }
}

// After Close, Start begins a new stream. The header is drawn again, and the row from the first
// stream neither shows nor sizes the new columns.
TEST(Stream, ATableStreamsAgainAfterANewStart) {
  auto out = std::make_shared<StringWriter>();
  Table t = asciiTable(out, streaming());
  t.Header(Texts{"k", "v"});
  ASSERT_TRUE(t.Start());
  ASSERT_TRUE(t.Append(Texts{"a", "1"}));
  ASSERT_TRUE(t.Close());
  // The first stream's output is cleared so that only the second stream is compared.
  out->Reset();
  ASSERT_TRUE(t.Start());
  ASSERT_TRUE(t.Append(Texts{"b", "2"}));
  ASSERT_TRUE(t.Close());
  EXPECT_EQ(out->String(), lines({
                               "+----+----+",
                               "| K  | V  |",
                               "+----+----+",
                               "| b  | 2  |",
                               "+----+----+",
                           }));
}

// Hierarchical merging: a cell merges only when every cell to its left merged too. So the final
// "pear" under "pear" stays drawn, because "nuts" broke the group.
TEST(Stream, MergesAgainstEarlierRows) {
  auto out = std::make_shared<StringWriter>();
  Config cfg = streaming();
  cfg.Row.Merging.Mode = kMergeHierarchical;
  Rendition look;
  look.Settings.Separators.BetweenRows = State::On;
  Table t = asciiTable(out, cfg, look);
  t.Header(Texts{"group", "item"});
  ASSERT_TRUE(t.Append(Texts{"fruit", "apple"}));
  // The sampled "fruit"/"apple" drawn at Start is the row the first streamed Append merges
  // against.
  ASSERT_TRUE(t.Start());
  for (const Texts& row :
       {Texts{"fruit", "apple"}, Texts{"fruit", "pear"}, Texts{"nuts", "pear"}}) {
    ASSERT_TRUE(t.Append(row));
  }
  ASSERT_TRUE(t.Close());
  // The repeated row leaves both cells blank, and rules under merged cells stay open. A rule under
  // the item column alone marks the switch to "pear"; a full rule marks the switch to "nuts".
  EXPECT_EQ(out->String(), lines({
                               "+-------+-------+",
                               "| GROUP | ITEM  |",
                               "+-------+-------+",
                               "| fruit | apple |",
                               "|       |       |",
                               "|       |       |",
                               "|       +-------+",
                               "|       | pear  |",
                               "+-------+-------+",
                               "| nuts  | pear  |",
                               "+-------+-------+",
                           }));
}

TEST(Stream, FooterAfterStartAndCaptionsAboveAndBelow) {
  // Caption spot 2 is drawn above the table and spot 5 below it, as the final check shows.
  for (const int spot : {2, 5}) {
    SCOPED_TRACE(spot);
    auto out = std::make_shared<StringWriter>();
    Table t = asciiTable(out, streaming());
    t.Header(Texts{"name", "sum"});
    t.Caption({.Text = "totals", .Spot = spot});
    ASSERT_TRUE(t.Append(Texts{"x", "1"}));
    ASSERT_TRUE(t.Start());
    ASSERT_TRUE(t.Append(Texts{"y", "22"}));
    // A footer set after Start is drawn at Close. At the sampled SUM width of 3, "23 units" wraps
    // to "23", "un↩" and "its".
    t.Footer(Texts{"all", "23 units"});
    ASSERT_TRUE(t.Close());
    const std::string table = lines({
        "+------+-----+",
        "| NAME | SUM |",
        "+------+-----+",
        "| x    | 1   |",
        "| y    | 22  |",
        "+------+-----+",
        "|  all |  23 |",
        "|      | un↩ |",
        "|      | its |",
        "+------+-----+",
    });
    // The caption is centred over the 14-column table: 4 spaces, "totals", 4 spaces.
    const std::string caption = "    totals    \n";
    EXPECT_EQ(out->String(), spot == 2 ? caption + table : table + caption);
  }
}

// AutoHide is on and the sample's second cell is empty, yet the column is kept at its narrowest.
// "later" is then broken one letter per line.
TEST(Stream, NoColumnIsHiddenForBeingEmptyInTheSample) {
  auto out = std::make_shared<StringWriter>();
  Config cfg = streaming();
  cfg.Behavior.AutoHide = State::On;
  Table t = asciiTable(out, cfg);
  ASSERT_TRUE(t.Append(Texts{"a", ""}));
  ASSERT_TRUE(t.Start());
  ASSERT_TRUE(t.Append(Texts{"b", "later"}));
  ASSERT_TRUE(t.Close());
  EXPECT_EQ(out->String(), lines({
                               "+----+----+",
                               "| a  |    |",
                               "| b  | l↩ |",
                               "|    | a↩ |",
                               "|    | t↩ |",
                               "|    | er |",
                               "+----+----+",
                           }));
}

// Counters added with WithCounters must see exactly the bytes the output writer received.
TEST(Stream, CountersSeeWhatIsDrawn) {
  auto out = std::make_shared<StringWriter>();
  auto counter = std::make_shared<testing::CountingWriter>();
  Table t = asciiTable(out, streaming());
  t.Options(WithCounters({counter}));
  t.Header(Texts{"a"});
  ASSERT_TRUE(t.Start());
  ASSERT_TRUE(t.Append(Texts{"1"}));
  ASSERT_TRUE(t.Close());
  EXPECT_EQ(counter->seen, out->String());
  // Non-empty output keeps the equality above from passing on two empty strings.
  EXPECT_FALSE(out->String().empty());
}

// A table owns its output: dropped with a stream open, it finishes the stream
// as Close would, footer and bottom border included; a closed or moved-from
// table draws nothing more.
TEST(Stream, ATableDestroyedWhileStreamingClosesTheStream) {
  // build returns the table by value with a stream open, holding a footer and one row. Leaving the
  // lambda must not close the stream.
  auto build = [](const std::shared_ptr<Writer>& out) {
    Table t = asciiTable(out, streaming());
    t.Header(Texts{"item", "qty"});
    t.Footer(Texts{"total", "3"});
    EXPECT_TRUE(t.Start());
    EXPECT_TRUE(t.Append(Texts{"apple", "3"}));
    return t;
  };
  // The reference output: a stream finished by an explicit Close.
  auto closed = std::make_shared<Writes>();
  {
    Table t = build(closed);
    ASSERT_TRUE(t.Close());
  }
  auto dropped = std::make_shared<Writes>();
  {
    Table t = build(dropped);
    // The moved-from t must draw nothing when destroyed, and moved finishes the stream at the end
    // of the scope. The output should therefore match the closed stream exactly once.
    Table moved = std::move(t);
  }
  // A table assigned over one that is streaming finishes the old stream first.
  auto overwritten = std::make_shared<Writes>();
  {
    Table t = build(overwritten);
    // The check runs inside the scope, so the old stream must already be finished by the
    // assignment itself, not by a later destructor.
    t = asciiTable(std::make_shared<Writes>(), streaming());
    EXPECT_EQ(overwritten->all(), closed->all());
  }
  // Checked only after the scope, once both destructors have run.
  EXPECT_EQ(dropped->all(), closed->all());
  // Proves that the footer reached the output, so the comparisons did not match on a bare border.
  EXPECT_NE(closed->all().find("total"), std::string::npos);
}

}  // namespace
}  // namespace valquin::table
