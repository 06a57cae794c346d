// Cell preparation of one rate-sheet row, and Append of a moved list of texts.
//
// Counters: allocs_per_op, heap allocations per operation; kept_bytes_per_row,
// the heap the table holds for each appended row (what a large table costs
// before it is drawn; guided keeping the texts back to back in one buffer).

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/alloc_counter.hpp"
#include "table/table.hpp"
#include "table/table_internal.hpp"

namespace {

namespace vt = valquin::table;
using Texts = std::vector<std::string>;

const Texts kRow = {"美元", "USD", "718.57", "712.78", "721.59", "721.59", "2025-11-04 10:30:00"};

long long allocations() { return valquin::bench::heap().allocations.load(); }

// prepareContent on a 7-cell row: under the defaults (trimming on, the row
// comes back unchanged as a copy) and under settings that make it work
// (header formatting and truncation to 8 cells).
void BM_PrepareContent(benchmark::State& state) {
  auto t = vt::NewTable(std::make_shared<vt::NullWriter>());
  vt::CellConfig cfg = t.GetConfig().Row;
  if (state.range(0) == 1) {
    cfg.Formatting.AutoFormat = vt::State::On;
    cfg.Formatting.AutoWrap = vt::kWrapTruncate;
    cfg.ColMaxWidths.Global = 8;
  }
  const long long before = allocations();
  for (auto _ : state) {
    auto lines = vt::TableInternals::state(t).prepareContent(kRow, cfg);
    benchmark::DoNotOptimize(lines);
  }
  state.counters["allocs_per_op"] =
      static_cast<double>(allocations() - before) / static_cast<double>(state.iterations());
  state.SetLabel(state.range(0) == 1 ? "formatted, truncated" : "defaults");
}
BENCHMARK(BM_PrepareContent)->Arg(0)->Arg(1);

// Append of a moved std::vector<std::string>: the texts are copied into the
// table's row store, so the only allocations are its buffers growing.
void BM_AppendMovedRow(benchmark::State& state) {
  constexpr std::size_t kBatch = 10000;
  long long appendAllocs = 0;
  long long keptBytes = 0;
  std::size_t appended = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // Counted from before the table: its own few fixed allocations, spread
    // over the batch, stay in the figure.
    const long long liveBefore = valquin::bench::heap().live.load();
    auto t = vt::NewTable(std::make_shared<vt::NullWriter>());
    std::vector<Texts> rows(kBatch, kRow);
    state.ResumeTiming();
    const long long before = allocations();
    for (auto& row : rows) {
      auto st = t.Append(std::move(row));
      benchmark::DoNotOptimize(st);
    }
    appendAllocs += allocations() - before;
    state.PauseTiming();
    rows.clear();  // the moved-from lists, so that only the table's heap is left
    keptBytes += valquin::bench::heap().live.load() - liveBefore;
    state.ResumeTiming();
    appended += kBatch;
    state.PauseTiming();
    // The table and the emptied lists go here, outside the timing.
    { [[maybe_unused]] auto done = std::move(t); }
    rows.clear();
    state.ResumeTiming();
  }
  state.counters["allocs_per_op"] =
      static_cast<double>(appendAllocs) / static_cast<double>(appended);
  state.counters["kept_bytes_per_row"] =
      static_cast<double>(keptBytes) / static_cast<double>(appended);
  state.SetItemsProcessed(static_cast<std::int64_t>(appended));
}
BENCHMARK(BM_AppendMovedRow)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
