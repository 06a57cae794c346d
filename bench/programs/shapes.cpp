// Whole-process benchmark: draws one table of a given shape and size through
// the public API into a null sink, so that one process gives one point of a
// series (time and peak memory from /usr/bin/time, see bench/cost_series.sh).
//
//   bench_shapes break-ascii 1000000   # one cell of words hard-broken at 40 cells
//   bench_shapes merge-vertical 100000 # 100,000 rows of 20 equal cells, merged
//   bench_shapes header 200 --print    # the table itself, on standard output
//
// The shapes are listed by bench_shapes without arguments. The size is bytes
// of the one long text, rows, or columns, as the shape says.
#include <charconv>
#include <cstdio>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "bench/rate_rows.hpp"
#include "renderer/blueprint.hpp"
#include "table/table.hpp"
#include "table/types/writer.hpp"
#include "width/width.hpp"

namespace vt = valquin::table;
namespace vw = valquin::width;

namespace {

using Texts = std::vector<std::string>;

// piece repeated to at least bytes bytes.
std::string repeated(std::string_view piece, std::size_t bytes) {
  std::string out;
  out.reserve(bytes + piece.size());
  while (out.size() < bytes) out.append(piece);
  return out;
}

// The kinds of one long text: words of ASCII, Chinese, coloured words, and
// words of emoji clusters (drawn in the Graphemes mode).
std::string words(std::string_view kind, std::size_t bytes) {
  if (kind == "ascii") return repeated("lorem ipsum dolor ", bytes);
  if (kind == "cjk") return repeated("汇率仅供参考 ", bytes);
  if (kind == "color") return repeated("\x1b[31mlorem\x1b[0m \x1b[1mipsum\x1b[22m ", bytes);
  return repeated("ab👍🏽c🇨🇳 ", bytes);
}

// The same without its spaces: one unbroken word.
std::string word(std::string_view kind, std::size_t bytes) {
  std::string text = words(kind, bytes);
  std::erase(text, ' ');
  return text;
}

// Where the tables go: a null sink, or standard output to look at them.
bool toStdout = false;

vt::Table blueprint(vt::Config cfg) {
  vt::Rendition r;
  r.Symbols = vt::NewSymbols(1);
  auto t = toStdout ? vt::NewWriter(std::cout) : vt::NewTable(std::make_shared<vt::NullWriter>());
  t.Options(vt::WithRenderer(valquin::renderer::NewBlueprint(r)), vt::WithConfig(std::move(cfg)));
  return t;
}

// One cell of the long text, hard-broken at a 40-cell limit.
void hardBreak(std::string_view kind, std::size_t bytes) {
  vt::Config cfg;
  cfg.Row.Formatting.AutoWrap = vt::kWrapBreak;
  cfg.Row.ColMaxWidths.Global = 40;
  auto t = blueprint(cfg);
  (void)t.Append(Texts{words(kind, bytes)});
  (void)t.Render();
}

// Words that each open an operating-system command and never end it (ESC
// "]" without a terminator), passed through raw, in one cell: word-wrapped at
// 40 cells (wrap), or fitted to 44 (fit). Each opening looks for its end up
// to the line's end, so a reader that starts over for each word is
// quadratic in the line.
void hostile(std::size_t bytes, bool fit) {
  vt::Config cfg;
  cfg.RawControls = vt::State::On;
  if (fit) {
    cfg.Fit.Width = 44;
  } else {
    cfg.Row.ColMaxWidths.Global = 40;
  }
  auto t = blueprint(cfg);
  (void)t.Append(Texts{repeated("\x1b]0;t ", bytes)});
  (void)t.Render();
}

// One unbroken word fitted to a 44-cell table.
void fitted(std::string_view kind, std::size_t bytes) {
  vt::Config cfg;
  cfg.Fit.Width = 44;
  auto t = blueprint(cfg);
  (void)t.Append(Texts{word(kind, bytes)});
  (void)t.Render();
}

// rows rows of columns equal cells (a dozen distinct rows, so that the
// vertical and hierarchical merges make blocks of a few rows).
void merged(int mode, std::size_t rows, std::size_t columns) {
  vt::Config cfg;
  cfg.Row.Merging.Mode = mode;
  auto t = blueprint(cfg);
  for (std::size_t i = 0; i < rows; ++i) {
    const std::string text = "cell" + std::to_string(i / 4 % 12);
    (void)t.Append(Texts(columns, text));
  }
  (void)t.Render();
}

// One header cell of the long text (header formatting on, as by default),
// plain or coloured.
void header(std::size_t bytes, bool colour = false) {
  auto t = blueprint({});
  t.Header(
      Texts{repeated(colour ? "\x1b[1mrateValue\x1b[22m_of.item " : "rateValue_of.item ", bytes)});
  (void)t.Append(Texts{"x"});
  (void)t.Render();
}

// The sheet's rows, made once and cycled: making a row costs more than
// drawing it.
const Texts& sheetRow(std::size_t i) {
  static const std::vector<Texts> kPool = [] {
    std::vector<Texts> rows;
    for (std::size_t k = 0; k < valquin::bench::kRateRowCycle; ++k)
      rows.push_back(valquin::bench::rateRow(k));
    return rows;
  }();
  return kPool[i % kPool.size()];
}

// Every column's fixed width: the widest text of the header and the rows.
vt::Config sheetConfig(bool stream, bool limits) {
  vt::Config cfg;
  cfg.Row.Alignment.Global = "left";
  cfg.Stream.Enable = stream;
  if (!limits) return cfg;
  const auto& head = valquin::bench::kRateHeader;
  std::vector<int> widths(head.size());
  for (std::size_t j = 0; j < head.size(); ++j) widths[j] = vw::Width(head[j]) + 2;
  for (std::size_t i = 0; i < valquin::bench::kRateRowCycle; ++i) {
    const Texts row = valquin::bench::rateRow(i);
    for (std::size_t j = 0; j < row.size(); ++j)
      widths[j] = std::max(widths[j], vw::Width(row[j]) + 2);
  }
  for (std::size_t j = 0; j < widths.size(); ++j)
    cfg.Widths.PerColumn.Set(static_cast<int>(j), widths[j]);
  return cfg;
}

// Sheet rows under width limits they fit, or under none; drawn at once or
// streamed.
void sheetRows(std::size_t rows, bool stream, bool limits) {
  auto t = blueprint(sheetConfig(stream, limits));
  t.Header(valquin::bench::kRateHeader);
  if (!stream) {
    for (std::size_t i = 0; i < rows; ++i) (void)t.Append(sheetRow(i));
    (void)t.Render();
    return;
  }
  // A stream without fixed widths takes them from the rows appended first.
  std::size_t i = 0;
  if (!limits) {
    for (; i < 64 && i < rows; ++i) (void)t.Append(sheetRow(i));
  }
  (void)t.Start();
  for (; i < rows; ++i) (void)t.Append(sheetRow(i));
  (void)t.Close();
}

// Ten rows of columns short cells.
void wide(std::size_t columns) {
  auto t = blueprint({});
  Texts head;
  for (std::size_t j = 0; j < columns; ++j) head.push_back("h" + std::to_string(j));
  t.Header(head);
  for (int i = 0; i < 10; ++i) {
    Texts row;
    for (std::size_t j = 0; j < columns; ++j) row.push_back(std::to_string(i * j % 1000));
    (void)t.Append(std::move(row));
  }
  (void)t.Render();
}

// Sheet rows fitted to 60 cells (narrower than the sheet's 87), or not.
void sheetFitted(std::size_t rows, bool fit) {
  vt::Config cfg;
  cfg.Row.Alignment.Global = "left";
  if (fit) cfg.Fit.Width = 60;
  auto t = blueprint(cfg);
  t.Header(valquin::bench::kRateHeader);
  for (std::size_t i = 0; i < rows; ++i) (void)t.Append(sheetRow(i));
  (void)t.Render();
}

const std::map<std::string, std::function<void(std::size_t)>, std::less<>>& shapes() {
  static const std::map<std::string, std::function<void(std::size_t)>, std::less<>> kShapes = {
      {"break-ascii", [](std::size_t n) { hardBreak("ascii", n); }},
      {"break-cjk", [](std::size_t n) { hardBreak("cjk", n); }},
      {"break-color", [](std::size_t n) { hardBreak("color", n); }},
      {"break-graphemes", [](std::size_t n) { hardBreak("graphemes", n); }},
      {"fit-ascii", [](std::size_t n) { fitted("ascii", n); }},
      {"fit-cjk", [](std::size_t n) { fitted("cjk", n); }},
      {"fit-color", [](std::size_t n) { fitted("color", n); }},
      {"fit-graphemes", [](std::size_t n) { fitted("graphemes", n); }},
      {"merge-none", [](std::size_t n) { merged(vt::kMergeNone, n, 20); }},
      {"merge-vertical", [](std::size_t n) { merged(vt::kMergeVertical, n, 20); }},
      {"merge-hierarchical", [](std::size_t n) { merged(vt::kMergeHierarchical, n, 20); }},
      {"merge-none-100", [](std::size_t n) { merged(vt::kMergeNone, n, 100); }},
      {"merge-horizontal-100", [](std::size_t n) { merged(vt::kMergeHorizontal, n, 100); }},
      {"hostile-wrap", [](std::size_t n) { hostile(n, false); }},
      {"hostile-fit", [](std::size_t n) { hostile(n, true); }},
      {"header", [](std::size_t n) { header(n); }},
      {"header-color", [](std::size_t n) { header(n, true); }},
      {"rows-batch", [](std::size_t n) { sheetRows(n, false, false); }},
      {"rows-batch-limits", [](std::size_t n) { sheetRows(n, false, true); }},
      {"rows-stream", [](std::size_t n) { sheetRows(n, true, false); }},
      {"rows-stream-limits", [](std::size_t n) { sheetRows(n, true, true); }},
      {"wide", [](std::size_t n) { wide(n); }},
      {"sheet-unfitted", [](std::size_t n) { sheetFitted(n, false); }},
      {"sheet-fitted", [](std::size_t n) { sheetFitted(n, true); }},
  };
  return kShapes;
}

}  // namespace

int main(int argc, char** argv) {
  std::size_t size = 0;
  if (argc == 4 && std::string_view(argv[3]) == "--print") {
    toStdout = true;
    --argc;
  }
  const std::string_view sizeText = argc == 3 ? argv[2] : "";
  const auto parsed = std::from_chars(sizeText.data(), sizeText.data() + sizeText.size(), size);
  const auto shape = argc == 3 ? shapes().find(std::string_view(argv[1])) : shapes().end();
  if (shape == shapes().end() || parsed.ec != std::errc() || parsed.ptr != sizeText.end()) {
    std::cerr << "usage: bench_shapes SHAPE SIZE\nshapes:";
    for (const auto& [name, run] : shapes()) std::cerr << ' ' << name;
    std::cerr << '\n';
    return 2;
  }
  vw::Init();
  if (std::string_view(argv[1]).ends_with("graphemes"))
    vw::SetClusterMode(vw::ClusterMode::Graphemes);
  shape->second(size);
  return 0;
}
