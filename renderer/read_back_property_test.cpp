// Random tables through Markdown, HTML, CSV and TSV: each format read back by
// its parser equals the model the engine hands the renderer, and a stream
// writes exactly what a batch render writes.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "renderer/csv.hpp"
#include "renderer/html.hpp"
#include "renderer/markdown.hpp"
#include "renderer/read_back_internal.hpp"
#include "testing/random_draw.hpp"

namespace valquin::renderer {
namespace {

using namespace valquin::renderer::testing;  // NOLINT: test helpers
using table::Align;
using table::State;
using valquin::testing::Draw;

// Seeds 1 to 200, one table per seed for each format; all of a format's documents go to the parser
// in a single readBack call.
constexpr unsigned kTables = 200;

// Texts that merge often, and the ones each format must escape or quote.
const Texts kPool = {"",     "a",    "a",      "bb",        "-",     " ",   "Total", "币种",
                     "🙂", "x\ny", "x\r\ny", "a|b",       "\\",    "<b>", "&amp;", "*s*",
                     "`c`",  "a,b",  "\"q\"",  "tab\there", "  sp ", "[l]", "~x~",   "$1"};

// The last entry is an unset alignment, which the Markdown delimiter row writes as "---", like
// AlignNone.
const std::vector<Align> kAligns = {Align(table::AlignLeft), Align(table::AlignCenter),
                                    Align(table::AlignRight), Align(table::AlignNone), Align()};

// A random table; hide: AutoHide may be on (a stream never hides a column).
Spec randomSpec(Draw& d, bool hide) {
  Spec s;
  // Header, body rows and footer all take the same count n of texts, so every line has the same
  // columns before merging or AutoHide.
  const int n = 1 + d.upTo(3);
  if (d.upTo(3) > 0) s.header = d.texts(n, kPool);
  const int rows = d.upTo(6);
  for (int r = 0; r < rows; ++r) s.rows.push_back(d.texts(n, kPool));
  if (d.coin()) s.footer = d.texts(n, kPool);
  if (d.coin()) {
    s.caption = {.Text = d.pick(kPool) + " caption " + d.pick(kPool), .Spot = 1 + d.upTo(5)};
  }
  table::Config& c = s.config;
  c.Row.Merging.Mode = d.upTo(7);
  c.Header.Formatting.MergeMode = d.coin() ? table::kMergeHorizontal : 0;
  c.Footer.Formatting.MergeMode = d.coin() ? table::kMergeHorizontal : 0;
  c.Behavior.TrimSpace = d.state();
  // AutoHide is only set on request, because the caller also checks streamed output against batch
  // output and a stream never hides a column.
  if (hide) c.Behavior.AutoHide = d.state();
  for (int j = 0; j < n; ++j) c.Row.Alignment.PerColumn.push_back(d.pick(kAligns));
  return s;
}

struct Format {
  const char* kind;
  std::function<table::RendererPtr()> make;
  char delimiter = ',';
};

// The parsed document against the model, as the case tests check it.
void expectReadBack(const Format& f, const nlohmann::json& r, const Model& m) {
  const std::string kind = f.kind;
  if (kind == "csv") {
    EXPECT_EQ(gridOf(r["records"]), filledGrid(m));
    return;
  }
  // Grids from the model are normalized so each line break is one "\n" before the comparison:
  // "x\r\ny" and "x\ry" both become "x\ny".
  auto oneBreak = [](Grid g) {
    for (Texts& row : g) {
      for (std::string& t : row) {
        std::string out;
        for (std::size_t i = 0; i < t.size(); ++i) {
          out += t[i] == '\r' ? '\n' : t[i];
          if (t[i] == '\r' && i + 1 < t.size() && t[i + 1] == '\n') ++i;
        }
        t = out;
      }
    }
    return g;
  };
  if (kind == "html") {
    ASSERT_FALSE(r.contains("error")) << r["error"];
    EXPECT_EQ(gridOf(r["grid"]), oneBreak(spannedGrid(m)));
    EXPECT_EQ(r["caption"].is_null(), !m.caption.has_value());
    return;
  }
  // Markdown: no table without a column or a line.
  const auto& blocks = r["blocks"];
  std::size_t tables = 0;
  for (const auto& b : blocks) {
    if (!b.contains("rows")) continue;
    ++tables;
    EXPECT_EQ(gridOf(b["rows"]), oneBreak(markdownGrid(m)));
  }
  // A table appears only when the first model line has a drawn cell; with no lines or no columns
  // the renderer writes no table.
  const bool drawn = !m.lines.empty() && !m.lines[0].cells.empty();
  EXPECT_EQ(tables, drawn ? 1u : 0u);
  // Besides the table, the only block allowed is the caption's paragraph, one when a caption was
  // given.
  EXPECT_EQ(blocks.size(), tables + (m.caption ? 1u : 0u));
}

TEST(ReadBackProperty, RandomTablesReadBackAsTheirModelAndStreamAsTheyRender) {
  const std::vector<Format> formats = {
      {"markdown", [] { return NewMarkdown(); }},
      {"html", [] { return NewHTML(); }},
      {"csv", [] { return NewCSV(); }},
      {"csv", [] { return NewCSV('\t'); }, '\t'},
  };
  for (const Format& f : formats) {
    SCOPED_TRACE(std::string(f.kind) + (f.delimiter == '\t' ? " (TSV)" : ""));
    const std::string missing = missingTool(f.kind);
    std::vector<Spec> specs;
    std::vector<std::string> docs;
    for (unsigned seed = 1; seed <= kTables; ++seed) {
      Draw d(seed);
      // Every fourth seed (4, 8, ...) may turn AutoHide on.
      const bool hide = seed % 4 == 0;
      specs.push_back(randomSpec(d, hide));
      docs.push_back(draw(specs.back(), f.make()));
      // Stream and batch are compared only when AutoHide is not On, since only a batch render
      // hides columns.
      if (specs.back().config.Behavior.AutoHide != State::On) {
        EXPECT_EQ(draw(specs.back(), f.make(), true), docs.back())
            << "seed " << seed << ": stream differs from batch";
      }
    }
    // Without the parser, documents are still drawn and the stream check still runs; only the
    // read-back is skipped.
    if (!missing.empty()) {
      std::cout << "not read back: " << missing << '\n';
      continue;
    }
    const auto results = readBack(f.kind, docs, f.delimiter);
    // readBack returns an empty list after a failure, so this assert stops the loop instead of
    // indexing past the end.
    ASSERT_EQ(results.size(), docs.size());
    for (std::size_t k = 0; k < docs.size(); ++k) {
      SCOPED_TRACE("seed " + std::to_string(k + 1) + "\n" + docs[k]);
      // A fresh renderer of the same format is passed so the recorded model uses that renderer's
      // DisplayFormat setting.
      expectReadBack(f, results[k], modelOf(specs[k], *f.make()));
    }
  }
  // The skip is reported only after all formats have run, so missing tools still leave the other
  // checks in place.
  const std::string missing = missingTool("html") + missingTool("markdown");
  if (!missing.empty()) GTEST_SKIP() << missing;
}

}  // namespace
}  // namespace valquin::renderer
