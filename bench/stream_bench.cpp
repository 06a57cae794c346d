// Streaming rate-sheet-shaped rows (7 columns, Chinese texts) to a null
// sink: Start, one Append per row, Close; next to a batch table of the same
// rows (Append each, then Render), which draws the same bytes. The second
// argument picks the widths: 1 every column fixed (Widths.PerColumn), 0
// measured (the stream's from a sample of one cycle of the distinct rows,
// appended before Start).
//
// Counters: peak_kib, the most heap held at once from making the table to
// the end of its drawing (flat for a stream, growing with the rows for a
// batch table); bytes of output. Compare items_per_second of BM_Stream and
// BM_Batch at the same row count for the cost per row.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "bench/alloc_counter.hpp"
#include "bench/rate_rows.hpp"
#include "table/table.hpp"
#include "width/width.hpp"

namespace {

namespace vt = valquin::table;
using Texts = std::vector<std::string>;

using valquin::bench::kRateHeader;
using valquin::bench::rateRow;

// Distinct rows, cycled: making a row costs the same in both ways of drawing.
const std::vector<Texts>& rowPool() {
  static const std::vector<Texts> kPool = [] {
    std::vector<Texts> rows;
    for (std::size_t i = 0; i < valquin::bench::kRateRowCycle; ++i) rows.push_back(rateRow(i));
    return rows;
  }();
  return kPool;
}

// Every column fixed to the widest text of the header and the pool, or none.
vt::Config sheetConfig(bool stream, bool fixed) {
  vt::Config cfg;
  cfg.Row.Alignment.Global = "left";
  cfg.Stream.Enable = stream;
  if (!fixed) return cfg;
  std::vector<int> widths(kRateHeader.size());
  for (std::size_t j = 0; j < kRateHeader.size(); ++j)
    widths[j] = valquin::width::Width(kRateHeader[j]) + 2;
  for (const auto& row : rowPool()) {
    for (std::size_t j = 0; j < row.size(); ++j)
      widths[j] = std::max(widths[j], valquin::width::Width(row[j]) + 2);
  }
  for (std::size_t j = 0; j < widths.size(); ++j)
    cfg.Widths.PerColumn.Set(static_cast<int>(j), widths[j]);
  return cfg;
}

vt::Table sheetTable(vt::WriterPtr out, bool stream, bool fixed) {
  vt::Rendition r;
  r.Symbols = vt::NewSymbols(1);
  auto t = vt::NewTable(std::move(out));
  t.Options(vt::WithRenderer(valquin::renderer::NewBlueprint(r)),
            vt::WithConfig(sheetConfig(stream, fixed)));
  t.Header(kRateHeader);
  return t;
}

void streamRows(vt::WriterPtr out, std::size_t rows, bool fixed) {
  const auto& pool = rowPool();
  auto t = sheetTable(std::move(out), true, fixed);
  std::size_t i = 0;
  if (!fixed) {
    for (; i < pool.size() && i < rows; ++i) (void)t.Append(pool[i]);
  }
  (void)t.Start();
  for (; i < rows; ++i) (void)t.Append(pool[i % pool.size()]);
  (void)t.Close();
}

void batchRows(vt::WriterPtr out, std::size_t rows, bool fixed) {
  const auto& pool = rowPool();
  auto t = sheetTable(std::move(out), false, fixed);
  for (std::size_t i = 0; i < rows; ++i) (void)t.Append(pool[i % pool.size()]);
  (void)t.Render();
}

// Runs one drawing outside the timed loop for its heap peak and output size.
template <class Draw>
void measureOnce(benchmark::State& state, Draw draw, std::size_t rows, bool fixed) {
  auto sink = std::make_shared<vt::NullWriter>();
  const long long before = valquin::bench::resetPeak();
  draw(sink, rows, fixed);
  state.counters["peak_kib"] =
      static_cast<double>(valquin::bench::heap().peak.load() - before) / 1024.0;
  state.counters["bytes"] = static_cast<double>(sink->Count());
}

void BM_Stream(benchmark::State& state) {
  const auto rows = static_cast<std::size_t>(state.range(0));
  const bool fixed = state.range(1) != 0;
  // The stream must draw exactly what the batch table draws.
  auto streamed = std::make_shared<vt::StringWriter>();
  auto batched = std::make_shared<vt::StringWriter>();
  streamRows(streamed, 3000, fixed);
  batchRows(batched, 3000, fixed);
  if (streamed->String() != batched->String()) {
    state.SkipWithError("the stream draws other bytes than Render");
    return;
  }
  measureOnce(state, streamRows, rows, fixed);
  auto sink = std::make_shared<vt::NullWriter>();
  for (auto _ : state) streamRows(sink, rows, fixed);
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}

void BM_Batch(benchmark::State& state) {
  const auto rows = static_cast<std::size_t>(state.range(0));
  const bool fixed = state.range(1) != 0;
  measureOnce(state, batchRows, rows, fixed);
  auto sink = std::make_shared<vt::NullWriter>();
  for (auto _ : state) batchRows(sink, rows, fixed);
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}

BENCHMARK(BM_Stream)
    ->ArgsProduct({{10000, 100000, 1000000}, {1, 0}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Batch)->ArgsProduct({{10000, 100000}, {1, 0}})->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
