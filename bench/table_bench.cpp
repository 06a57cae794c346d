// Rendering rate-sheet-shaped tables (7 columns, Chinese headers, rate texts)
// of 1,000, 10,000 and 100,000 rows to a null sink through the public API,
// next to a hand-written loop printing the same bytes with the column widths
// already known (the floor); and the table of 100,000 rows fitted to a width
// (Config::Fit): 200 cells, wider than its 89, where the fit only measures
// the table, and 80 and 60, where it narrows the columns and wraps the
// publication cell of every row. The same 100,000 rows as Markdown, HTML,
// CSV and TSV, each next to the Blueprint (vs_blueprint). The same 100,000
// rows with styles drawn (ColorMode::Always), each turn about with the
// unstyled table (vs_plain): one styled column, a Styler choosing a colour
// for every cell of a column, and grey glyphs.
//
// Counters: bytes of output per render; for the engine also peak_over_output,
// the most heap a render holds at once (beyond the table it renders) divided
// by the size of its output.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "bench/alloc_counter.hpp"
#include "bench/rate_rows.hpp"
#include "renderer/csv.hpp"
#include "renderer/html.hpp"
#include "renderer/markdown.hpp"
#include "table/table.hpp"
#include "width/width.hpp"

namespace {

namespace vt = valquin::table;
using Texts = std::vector<std::string>;

using valquin::bench::kRateHeader;
using valquin::bench::rateRow;

// The rate sheet's table: ascii glyphs, rows left-aligned, writing to out,
// fitted to fit cells (0: not fitted).
vt::Table sheetTable(vt::WriterPtr out, std::size_t rows, int fit = 0) {
  vt::Rendition r;
  r.Symbols = vt::NewSymbols(1);
  vt::Config cfg;
  cfg.Row.Alignment.Global = "left";
  cfg.Fit.Width = fit;
  auto t = vt::NewTable(std::move(out));
  t.Header(kRateHeader);
  t.Options(vt::WithRenderer(valquin::renderer::NewBlueprint(r)), vt::WithConfig(cfg));
  for (std::size_t i = 0; i < rows; ++i) (void)t.Append(rateRow(i));
  return t;
}

// The floor: the same bytes from a plain loop that knows the column widths.
class Floor {
 public:
  explicit Floor(std::size_t rows) {
    for (std::size_t i = 0; i < rows; ++i) rows_.push_back(rateRow(i));
    for (std::size_t j = 0; j < kRateHeader.size(); ++j)
      widths_.push_back(valquin::width::Width(kRateHeader[j]) + 2);
    for (const auto& row : rows_) {
      for (std::size_t j = 0; j < row.size(); ++j)
        widths_[j] = std::max(widths_[j], valquin::width::Width(row[j]) + 2);
    }
  }

  void print(vt::Writer& out) {
    std::string line;
    rule(line);
    (void)out.Write(line);
    line.assign("|");
    for (std::size_t j = 0; j < kRateHeader.size(); ++j) {
      const int gap = widths_[j] - valquin::width::Width(kRateHeader[j]);
      const int before = (gap - 2) / 2;
      line.append(static_cast<std::size_t>(before), ' ')
          .append(" ")
          .append(kRateHeader[j])
          .append(" ");
      line.append(static_cast<std::size_t>(gap - 2 - before), ' ').append("|");
    }
    line += '\n';
    (void)out.Write(line);
    rule(line);
    (void)out.Write(line);
    for (const auto& row : rows_) {
      line.assign("|");
      for (std::size_t j = 0; j < row.size(); ++j) {
        line.append(" ").append(row[j]);
        line.append(static_cast<std::size_t>(widths_[j] - 1 - valquin::width::Width(row[j])), ' ')
            .append("|");
      }
      line += '\n';
      (void)out.Write(line);
    }
    rule(line);
    (void)out.Write(line);
  }

 private:
  void rule(std::string& line) const {
    line.assign("+");
    for (int w : widths_) line.append(static_cast<std::size_t>(w), '-').append("+");
    line += '\n';
  }

  std::vector<Texts> rows_;
  std::vector<int> widths_;
};

void BM_RenderRateSheet(benchmark::State& state) {
  const auto rows = static_cast<std::size_t>(state.range(0));
  auto sink = std::make_shared<vt::NullWriter>();
  auto t = sheetTable(sink, rows);

  // One measured render: heap held at the peak beyond what the table holds.
  const long long before = valquin::bench::resetPeak();
  const long long allocsBefore = valquin::bench::heap().allocations.load();
  (void)t.Render();
  const long long extra = valquin::bench::heap().peak.load() - before;
  const long long allocs = valquin::bench::heap().allocations.load() - allocsBefore;
  const auto bytes = static_cast<double>(sink->Count());

  for (auto _ : state) {
    auto st = t.Render();
    benchmark::DoNotOptimize(st);
  }
  state.counters["bytes"] = bytes;
  state.counters["peak_over_output"] = static_cast<double>(extra) / bytes;
  state.counters["allocs_per_row"] = static_cast<double>(allocs) / static_cast<double>(rows);
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}

void BM_FloorRateSheet(benchmark::State& state) {
  const auto rows = static_cast<std::size_t>(state.range(0));
  Floor floor(rows);

  // The floor must print exactly what the engine prints.
  auto engineOut = std::make_shared<vt::StringWriter>();
  auto t = sheetTable(engineOut, rows);
  (void)t.Render();
  vt::StringWriter floorOut;
  floor.print(floorOut);
  if (floorOut.String() != engineOut->String()) {
    std::fprintf(stderr, "engine:\n%.600s\nfloor:\n%.600s\n", engineOut->String().c_str(),
                 floorOut.String().c_str());
    state.SkipWithError("the floor's output differs from the engine's");
    return;
  }

  vt::NullWriter sink;
  for (auto _ : state) floor.print(sink);
  state.counters["bytes"] = static_cast<double>(floorOut.String().size());
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}

// Renders subject and reference turn about, each iteration's time being
// subject's (steadier on a busy machine than two runs apart); gives
// subject's whole time over reference's.
double turnAbout(benchmark::State& state, vt::Table& subject, vt::Table& reference) {
  using Clock = std::chrono::steady_clock;
  double subjects = 0;
  double references = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    (void)subject.Render();
    const auto between = Clock::now();
    (void)reference.Render();
    const auto end = Clock::now();
    const double mine = std::chrono::duration<double>(between - start).count();
    subjects += mine;
    references += std::chrono::duration<double>(end - between).count();
    state.SetIterationTime(mine);
  }
  return subjects / references;
}

// The renderers that lay themselves out on the rate sheet, each rendered turn
// about with the Blueprint on the same rows (steadier on a busy machine than
// two runs apart): the time is theirs, vs_blueprint their time over the
// Blueprint's.
void BM_RenderRateSheetAs(benchmark::State& state) {
  struct Format {
    const char* name;
    vt::RendererPtr (*make)();
  };
  static const Format kFormats[] = {
      {"markdown", [] { return valquin::renderer::NewMarkdown(); }},
      {"html", [] { return valquin::renderer::NewHTML(); }},
      {"csv", [] { return valquin::renderer::NewCSV(); }},
      {"tsv", [] { return valquin::renderer::NewCSV('\t'); }},
  };
  const Format& format = kFormats[state.range(0)];
  const auto rows = static_cast<std::size_t>(state.range(1));
  auto sink = std::make_shared<vt::NullWriter>();
  auto blueprint = sheetTable(sink, rows);
  auto other = sheetTable(sink, rows);
  other.Options(vt::WithRenderer(format.make()));
  state.counters["vs_blueprint"] = turnAbout(state, other, blueprint);
  state.SetLabel(format.name);
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(1));
}

void BM_RenderRateSheetStyled(benchmark::State& state) {
  struct Styling {
    const char* name;
    void (*set)(vt::Config&, vt::Rendition&);
  };
  static const Styling kStylings[] = {
      {"column",
       [](vt::Config& c, vt::Rendition&) {
         c.Row.ColumnStyles = {{}, {}, vt::Foreground(vt::Color::Green)};
       }},
      {"styler",
       [](vt::Config& c, vt::Rendition&) {
         c.Row.Styler = [](std::int64_t row, int column, std::string_view) {
           if (column != 2) return vt::Tint{};
           return vt::Foreground(row % 2 == 0 ? vt::Color::Green : vt::Color::Red);
         };
       }},
      {"borders", [](vt::Config&,
                     vt::Rendition& r) { r.BorderStyle = vt::Foreground(vt::Color::BrightBlack); }},
  };
  const Styling& styling = kStylings[state.range(0)];
  constexpr std::size_t kRows = 100000;
  auto sink = std::make_shared<vt::NullWriter>();
  auto plain = sheetTable(sink, kRows);
  auto styled = sheetTable(sink, kRows);
  vt::Config cfg;
  cfg.Color = vt::ColorMode::Always;
  vt::Rendition r;
  r.Symbols = vt::NewSymbols(1);
  styling.set(cfg, r);
  styled.Options(vt::WithRenderer(valquin::renderer::NewBlueprint(r)), vt::WithConfig(cfg));
  state.counters["vs_plain"] = turnAbout(state, styled, plain);
  state.SetLabel(styling.name);
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kRows);
}

void BM_RenderRateSheetFitted(benchmark::State& state) {
  constexpr std::size_t kRows = 100000;
  auto sink = std::make_shared<vt::NullWriter>();
  auto t = sheetTable(sink, kRows, static_cast<int>(state.range(0)));
  (void)t.Render();
  const auto bytes = static_cast<double>(sink->Count());
  for (auto _ : state) {
    auto st = t.Render();
    benchmark::DoNotOptimize(st);
  }
  state.counters["bytes"] = bytes;
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kRows);
}

BENCHMARK(BM_RenderRateSheet)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderRateSheetAs)
    ->ArgNames({"format", "rows"})
    ->ArgsProduct({{0, 1, 2, 3}, {100000}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderRateSheetStyled)
    ->ArgName("styling")
    ->DenseRange(0, 2)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderRateSheetFitted)->Arg(200)->Arg(80)->Arg(60)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloorRateSheet)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
