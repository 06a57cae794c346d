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
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/alloc_counter.hpp"
#include "table/table.hpp"
#include "width/width.hpp"

namespace {

namespace vt = valquin::table;
using Texts = std::vector<std::string>;

const Texts kHeader = {"币种",       "缩写",       "现汇买入价", "现钞买入价",
                       "现汇卖出价", "现钞卖出价", "发布时间"};

struct Currency {
  const char* name;
  const char* code;
  double rate;
};
constexpr Currency kCurrencies[] = {
    {"美元", "USD", 718.57},     {"欧元", "EUR", 826.14},    {"日元", "JPY", 4.6712},
    {"港币", "HKD", 92.31},      {"英镑", "GBP", 940.02},    {"澳大利亚元", "AUD", 468.3},
    {"加拿大元", "CAD", 510.77}, {"瑞士法郎", "CHF", 889.4}, {"新加坡元", "SGD", 551.02},
    {"新西兰元", "NZD", 409.6},  {"韩元", "KRW", 0.5011},    {"泰国铢", "THB", 22.14},
};

// Distinct rows, cycled: making a row costs the same in both ways of drawing.
const std::vector<Texts>& rowPool() {
  static const std::vector<Texts> kPool = [] {
    std::vector<Texts> rows;
    for (std::size_t i = 0; i < std::size(kCurrencies) * 97; ++i) {
      const Currency& c = kCurrencies[i % std::size(kCurrencies)];
      const double drift = 1.0 + static_cast<double>(i % 97) * 0.0001;
      const double rates[4] = {c.rate * drift, c.rate * drift * 0.992, c.rate * drift * 1.004,
                               c.rate * drift * 1.006};
      Texts row = {c.name, c.code};
      char buf[32];
      for (double r : rates) {
        std::snprintf(buf, sizeof buf, "%.2f", r);
        row.emplace_back(buf);
      }
      row.emplace_back("2025-11-04 10:30:00");
      rows.push_back(std::move(row));
    }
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
  std::vector<int> widths(kHeader.size());
  for (std::size_t j = 0; j < kHeader.size(); ++j)
    widths[j] = valquin::width::Width(kHeader[j]) + 2;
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
  t.Header(kHeader);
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
