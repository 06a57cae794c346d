// Markdown, HTML and CSV read back by real parsers: what cmark-gfm, html5lib
// and Python's csv module get equals the model the engine hands the
// renderer (its texts, merged blocks and alignments), and the first body
// row equals the cells as given.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "renderer/csv.hpp"
#include "renderer/html.hpp"
#include "renderer/markdown.hpp"
#include "renderer/read_back_internal.hpp"

namespace valquin::renderer {
namespace {

using namespace valquin::renderer::testing;  // NOLINT: test helpers
using table::Align;
using table::State;

// One scenario run through every renderer; name labels the failures through SCOPED_TRACE.
struct Case {
  const char* name;
  Spec spec;
  Texts firstRow;  // the first body row as a reader gets it (line breaks as "\n")
};

// Header and footer modes default to 0; merging(kMergeVertical) sets only the body's mode.
table::Config merging(int body, int header = 0, int footer = 0) {
  table::Config c;
  c.Row.Merging.Mode = body;
  c.Header.Formatting.MergeMode = header;
  c.Footer.Formatting.MergeMode = footer;
  return c;
}

// Order matters: AlignmentsAreStyles takes entry 9 and checks that its name is "alignments".
std::vector<Case> cases() {
  table::Config untrimmed;
  // Without trimming, the "  padded  " cell must come back with its spaces.
  untrimmed.Behavior.TrimSpace = State::Off;
  table::Config aligned;
  // The fourth column has AlignNone, so the HTML test expects no style on it.
  aligned.Row.Alignment.PerColumn = {Align(table::AlignLeft), Align(table::AlignCenter),
                                     Align(table::AlignRight), Align(table::AlignNone)};
  table::Config hiding;
  // Column "b" holds only an empty body cell, so it is expected to vanish and the first row reads
  // {"1", "3"}.
  hiding.Behavior.AutoHide = State::On;
  return {
      {"pipes, backslashes and markup",
       {{"a|b", "c\\d"}, {{"*em* _u_ `c`", "[x](y) <b>&amp;"}, {"~~s~~ $x$", "# h"}}},
       {"*em* _u_ `c`", "[x](y) <b>&amp;"}},
      {"html markup arrives as text",
       {{"tag", "quotes"}, {{"<script>alert(1)</script>", "a & b \"q\" 'q'"}}},
       {"<script>alert(1)</script>", "a & b \"q\" 'q'"}},
      {"line breaks: LF, CRLF and CR",
       {{"one", "two"}, {{"a\nb", "c\r\nd"}, {"e\rf", "g"}}},
       {"a\nb", "c\nd"}},
      {"Chinese and emoji",
       {{"币种", "汇率"}, {{"美元 🇺🇸", "👍🏽 ok"}}},
       {"美元 🇺🇸", "👍🏽 ok"}},
      {"empty cells", {{"x", "y", "z"}, {{"", "b", ""}, {"", "", ""}}}, {"", "b", ""}},
      {"no header", {{}, {{"a", "b"}, {"c", "d"}}}, {"a", "b"}},
      {"escape sequences removed",
       {{"c"}, {{"\x1b[31mred\x1b[0m \x1b]8;;https://x.test\x1b\\link\x1b]8;;\x1b\\"}}},
       {"red link"}},
      {"quotes, delimiters and tabs",
       {{"q", "d"}, {{"say \"hi\"", "a,b;c"}, {"tab\there", ","}}},
       {"say \"hi\"", "a,b;c"}},
      {"spaces kept when the table does not trim",
       {{"h"}, {{"  padded  "}}, {}, {}, untrimmed},
       {"  padded  "}},
      {"alignments",
       {{"l", "c", "r", "n"}, {{"1", "2", "3", "4"}}, {}, {}, aligned},
       {"1", "2", "3", "4"}},
      {"a column AutoHide hides", {{"a", "b", "c"}, {{"1", "", "3"}}, {}, {}, hiding}, {"1", "3"}},
      {"header and footer merged horizontally",
       {{"Place", "Place", "Units"},
        {{"Oslo", "Norway", "3"}},
        {"", "Total", "3"},
        {},
        merging(0, table::kMergeHorizontal, table::kMergeHorizontal)},
       {"Oslo", "Norway", "3"}},
      {"vertical merge",
       {{"q", "region", "n"},
        {{"Q1", "North", "1"}, {"Q1", "South", "2"}, {"Q1", "South", "3"}, {"Q2", "North", "4"}},
        {},
        {},
        merging(table::kMergeVertical)},
       {"Q1", "North", "1"}},
      {"hierarchical merge",
       {{"region", "city", "n"},
        {{"North", "Oslo", "1"},
         {"North", "Oslo", "2"},
         {"North", "Bergen", "3"},
         {"South", "Oslo", "4"},
         {"South", "Oslo", "5"}},
        {},
        {},
        merging(table::kMergeHierarchical)},
       {"North", "Oslo", "1"}},
      {"horizontal merge in the body, and vertical across it",
       {{"a", "b", "c"},
        {{"x", "x", "1"}, {"x", "y", "2"}, {"z", "z", "z"}, {"z", "w", "3"}},
        {},
        {},
        merging(table::kMergeHorizontal | table::kMergeVertical)},
       {"x", "x", "1"}},
      {"footer", {{"item", "n"}, {{"a", "1"}}, {"sum", "1"}}, {"a", "1"}},
      {"caption above, with markup",
       {{"h"}, {{"x"}}, {}, {.Text = "# Rates *now* <b> | 1. ok", .Spot = 2}},
       {"x"}},
      {"caption below", {{"h"}, {{"x"}}, {}, {.Text = "2. Below\nthe table", .Spot = 6}}, {"x"}},
  };
}

// Turns CR and CRLF into LF: "c\r\nd" gives "c\nd" and "e\rf" gives "e\nf".
std::string oneBreak(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      out += '\n';
      // Skips the LF of a CRLF pair so that it yields one break, not two.
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

// Normalizes every cell of the grid, which is taken by value and returned.
Grid oneBreak(Grid grid) {
  for (Texts& row : grid)
    for (std::string& t : row) t = oneBreak(t);
  return grid;
}

// The first body row of a grid drawn from the model.
Texts firstBodyRow(const Model& m, const Grid& grid, std::size_t headerRows) {
  // headerRows counts the grid rows that come before the model's lines; grid.at throws if the grid
  // is shorter.
  for (std::size_t i = 0; i < m.lines.size(); ++i) {
    if (m.lines[i].position == table::Position::Row) return grid.at(i + headerRows);
  }
  // No body line: an empty row, which only an empty expectation matches.
  return {};
}

// Renders every case with make() in batch and as a stream: both must give
// the same bytes. Gives the batch outputs.
template <class Make>
std::vector<std::string> drawAll(const std::vector<Case>& all, Make make) {
  std::vector<std::string> out;
  for (const Case& c : all) {
    SCOPED_TRACE(c.name);
    // make() is called again for the stream draw, so each draw gets a fresh renderer.
    out.push_back(draw(c.spec, make()));
    // A stream hides no column: AutoHide is batch-only.
    if (c.spec.config.Behavior.AutoHide != State::On) {
      EXPECT_EQ(draw(c.spec, make(), true), out.back()) << "stream differs from batch";
    }
  }
  return out;
}

TEST(MarkdownReadBack, CmarkGfmReadsTheModel) {
  if (const std::string missing = missingTool("markdown"); !missing.empty())
    GTEST_SKIP() << missing;
  const std::vector<Case> all = cases();
  const auto docs = drawAll(all, [] { return NewMarkdown(); });
  // One JSON result per document, in the same order as the documents.
  const auto results = readBack("markdown", docs);
  ASSERT_EQ(results.size(), all.size());
  for (std::size_t k = 0; k < all.size(); ++k) {
    const Case& c = all[k];
    SCOPED_TRACE(std::string(c.name) + "\n" + docs[k]);
    const Model m = modelOf(c.spec, *NewMarkdown());
    const auto& blocks = results[k]["blocks"];
    const bool captioned = m.caption.has_value();
    // The document must hold the table and, when there is a caption, one paragraph.
    ASSERT_EQ(blocks.size(), captioned ? 2u : 1u);
    // A Spot of 3 or less puts the caption before the table (entry 1 is the table); the cases use
    // 2 for above and 6 for below.
    const auto& tableBlock = blocks[captioned && m.caption->Spot <= 3 ? 1 : 0];
    if (captioned) {
      const auto& para = blocks[m.caption->Spot <= 3 ? 0 : 1];
      // The paragraph is compared with the caption's visible text, trimmed and with its breaks
      // normalized.
      EXPECT_EQ(para.value("paragraph", "{not a paragraph}"),
                oneBreak(trimmed(visible(m.caption->Text))));
    }
    ASSERT_TRUE(tableBlock.contains("rows"));
    const Grid want = oneBreak(markdownGrid(m));
    EXPECT_EQ(gridOf(tableBlock["rows"]), want);
    Texts aligns;
    // Only left, center and right are kept; any other alignment is expected as "".
    for (const std::string& a : m.bodyAligns)
      aligns.push_back(a == "left" || a == "center" || a == "right" ? a : "");
    EXPECT_EQ(tableBlock["aligns"].get<Texts>(), aligns);
    // A merged block's text stands once, in its first cell.
    Texts first = c.firstRow;
    for (const ModelLine& line : m.lines) {
      if (line.position != table::Position::Row) continue;
      for (std::size_t j = 0; j < first.size() && j < line.cells.size(); ++j)
        first[j] = coveredLeft(line.cells[j].merge) ? std::string() : trimmed(first[j]);
      break;
    }
    // Without a header the Markdown grid has one leading row that the model lacks, so the index
    // shifts by 1.
    EXPECT_EQ(firstBodyRow(m, want, m.hasHeader() ? 0 : 1), first);
  }
}

TEST(HTMLReadBack, Html5libReadsTheModelWithoutParseErrors) {
  if (const std::string missing = missingTool("html"); !missing.empty()) GTEST_SKIP() << missing;
  const std::vector<Case> all = cases();
  const auto docs = drawAll(all, [] { return NewHTML(); });
  const auto results = readBack("html", docs);
  ASSERT_EQ(results.size(), all.size());
  for (std::size_t k = 0; k < all.size(); ++k) {
    const Case& c = all[k];
    SCOPED_TRACE(std::string(c.name) + "\n" + docs[k]);
    const auto& r = results[k];
    // html5lib's parse errors come back under "error"; the test requires that there are none.
    ASSERT_FALSE(r.contains("error")) << r["error"];
    const Model m = modelOf(c.spec, *NewHTML());
    if (m.caption) {
      // Unlike Markdown, the HTML caption is not trimmed: only its visible text with breaks
      // normalized.
      EXPECT_EQ(r["caption"], oneBreak(visible(m.caption->Text)));
      const std::string style = r["captionStyle"];
      // The bottom style must appear exactly when Spot is 4 or more.
      EXPECT_EQ(style.find("caption-side:bottom") != std::string::npos, m.caption->Spot >= 4);
    } else {
      EXPECT_TRUE(r["caption"].is_null());
    }
    const Grid want = oneBreak(spannedGrid(m));
    EXPECT_EQ(gridOf(r["grid"]), want);
    // Each section in its element, the header's cells <th scope="col">.
    ASSERT_EQ(r["rows"].size(), m.lines.size());
    for (std::size_t i = 0; i < m.lines.size(); ++i) {
      const auto position = m.lines[i].position;
      const auto& row = r["rows"][i];
      EXPECT_EQ(row["section"], position == table::Position::Header ? "thead"
                                : position == table::Position::Row  ? "tbody"
                                                                    : "tfoot");
      for (const auto& cell : row["cells"]) {
        const bool head = position == table::Position::Header;
        EXPECT_EQ(cell["tag"], head ? "th" : "td");
        if (head) {
          EXPECT_EQ(cell["scope"], "col");
        }
      }
    }
    // Rows match lines one to one, so no offset; firstRow is compared untrimmed, keeping "  padded
    // ".
    EXPECT_EQ(firstBodyRow(m, want, 0), c.firstRow);
  }
}

TEST(HTMLReadBack, AlignmentsAreStyles) {
  if (const std::string missing = missingTool("html"); !missing.empty()) GTEST_SKIP() << missing;
  const Case aligned = cases()[9];
  ASSERT_EQ(std::string(aligned.name), "alignments");
  const auto results = readBack("html", {draw(aligned.spec, NewHTML())});
  ASSERT_EQ(results.size(), 1u);
  std::vector<nlohmann::json> styles;
  // Row 1 is the first body row, since this case has one header row.
  for (const auto& cell : results[0]["rows"][1]["cells"]) styles.push_back(cell["style"]);
  EXPECT_EQ(styles, (std::vector<nlohmann::json>{"text-align:left", "text-align:center",
                                                 "text-align:right", nullptr}));
  // Header cells take their own alignment and not the body's left.
  EXPECT_EQ(results[0]["rows"][0]["cells"][0]["style"], "text-align:center");  // the header's
}

TEST(CSVReadBack, PythonCsvReadsEveryFieldBack) {
  if (const std::string missing = missingTool("csv"); !missing.empty()) GTEST_SKIP() << missing;
  const std::vector<Case> all = cases();
  // The same cases are drawn with a comma and then with a tab, and the reader is given that
  // delimiter.
  for (const char delimiter : {',', '\t'}) {
    SCOPED_TRACE(delimiter == ',' ? "CSV" : "TSV");
    const auto docs = drawAll(all, [delimiter] { return NewCSV(delimiter); });
    const auto results = readBack("csv", docs, delimiter);
    ASSERT_EQ(results.size(), all.size());
    for (std::size_t k = 0; k < all.size(); ++k) {
      const Case& c = all[k];
      SCOPED_TRACE(std::string(c.name) + "\n" + docs[k]);
      const Model m = modelOf(c.spec, *NewCSV(delimiter));
      const Grid want = filledGrid(m);
      EXPECT_EQ(gridOf(results[k]["records"]), want);
      // The reader gets the texts exactly, line breaks as they were.
      Texts first = firstBodyRow(m, want, 0);
      // firstRow writes breaks as "\n", so the exact field is normalized before it is compared: a
      // read "c\r\nd" becomes "c\nd".
      EXPECT_EQ(oneBreak(Grid{first}).front(), c.firstRow);
    }
  }
}

TEST(CSVReadBack, RecordsEndInCrLfAndAFieldIsQuotedOnlyWhenItMustBe) {
  Spec s{{"a", "b"}, {{"plain", "x,y"}, {"say \"hi\"", "two\nlines"}, {"", ""}}};
  // Every record ends in CRLF. A field is quoted only when it holds the delimiter, a quote or a
  // line break: "x,y" is quoted with a comma but not with a tab. Quotes inside are doubled, and
  // the LF inside stays raw. Two empty fields give a bare delimiter.
  EXPECT_EQ(draw(s, NewCSV()),
            "A,B\r\nplain,\"x,y\"\r\n\"say \"\"hi\"\"\",\"two\nlines\"\r\n,\r\n");
  EXPECT_EQ(draw(s, NewCSV('\t')),
            "A\tB\r\nplain\tx,y\r\n\"say \"\"hi\"\"\"\t\"two\nlines\"\r\n\t\r\n");
  // One empty field alone would read as a blank line; a delimiter that
  // cannot be told apart from a field's text is a comma.
  EXPECT_EQ(draw(Spec{{"h"}, {{""}}}, NewCSV()), "H\r\n\"\"\r\n");
  // A quote or a line feed as delimiter falls back to a comma.
  EXPECT_EQ(draw(Spec{{"a", "b"}, {{"1", "2"}}}, NewCSV('"')), "A,B\r\n1,2\r\n");
  EXPECT_EQ(draw(Spec{{"a", "b"}, {{"1", "2"}}}, NewCSV('\n')), "A,B\r\n1,2\r\n");
  // Any other delimiter, such as a semicolon, is used as given.
  EXPECT_EQ(draw(Spec{{"a", "b"}, {{"1", "2"}}}, NewCSV(';')), "A;B\r\n1;2\r\n");
}

}  // namespace
}  // namespace valquin::renderer
