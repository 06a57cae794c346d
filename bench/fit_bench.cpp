// Fitting a table of sentences to a width (Config::Fit), per byte of output,
// against the same table drawn unfitted: 100,000 rows of a number, a name, a
// sentence of 40 to 120 characters and an amount, fitted to 80 and to 60
// cells (it is 150 wide), each render turn about with the unfitted one on a
// table of the same rows (steadier on a busy machine than two runs apart).
// Counter per_byte_vs_unfitted: the fitted render's time per output byte
// over the unfitted one's; bytes_vs_unfitted: its output over theirs. A fit
// width of 200 holds the table: the fit only measures it (per_byte_vs_unfitted
// is then its cost over the same output).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "table/table.hpp"

namespace {

namespace vt = valquin::table;
using Texts = std::vector<std::string>;

const char* const kWords[] = {"the",    "rate",    "of",     "exchange", "is",     "quoted",
                              "per",    "hundred", "units",  "at",       "noon",   "and",
                              "may",    "change",  "during", "the",      "day",    "without",
                              "notice", "for",     "every",  "branch",   "counter"};

std::string sentence(std::size_t i) {
  // 40 to 120 characters, a different mix of words on every row.
  const std::size_t want = 40 + (i * 37) % 81;
  std::string s;
  for (std::size_t k = i; s.size() < want; k = k * 7 + 3) {
    if (!s.empty()) s += ' ';
    s += kWords[k % std::size(kWords)];
  }
  return s;
}

Texts row(std::size_t i) {
  return {std::to_string(i), "name " + std::to_string(i % 97), sentence(i),
          std::to_string(i * 13 % 100000) + ".25"};
}

vt::Table sentences(const std::shared_ptr<vt::NullWriter>& out, std::size_t rows, int fit) {
  vt::Rendition r;
  r.Symbols = vt::NewSymbols(1);
  vt::Config cfg;
  cfg.Fit.Width = fit;
  auto t = vt::NewTable(out);
  t.Options(vt::WithRenderer(valquin::renderer::NewBlueprint(r)), vt::WithConfig(cfg));
  t.Header(Texts{"n", "name", "remark", "amount"});
  for (std::size_t i = 0; i < rows; ++i) (void)t.Append(row(i));
  return t;
}

void BM_FitSentences(benchmark::State& state) {
  constexpr std::size_t kRows = 100000;
  using Clock = std::chrono::steady_clock;
  auto fittedOut = std::make_shared<vt::NullWriter>();
  auto plainOut = std::make_shared<vt::NullWriter>();
  auto fitted = sentences(fittedOut, kRows, static_cast<int>(state.range(0)));
  auto plain = sentences(plainOut, kRows, 0);
  (void)fitted.Render();
  (void)plain.Render();
  const auto fittedBytes = static_cast<double>(fittedOut->Count());
  const auto plainBytes = static_cast<double>(plainOut->Count());
  double fittedTime = 0, plainTime = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    (void)fitted.Render();
    const auto between = Clock::now();
    (void)plain.Render();
    const auto end = Clock::now();
    const double mine = std::chrono::duration<double>(between - start).count();
    fittedTime += mine;
    plainTime += std::chrono::duration<double>(end - between).count();
    state.SetIterationTime(mine);
  }
  state.counters["bytes_vs_unfitted"] = fittedBytes / plainBytes;
  state.counters["per_byte_vs_unfitted"] = (fittedTime / fittedBytes) / (plainTime / plainBytes);
}
BENCHMARK(BM_FitSentences)
    ->Arg(200)
    ->Arg(80)
    ->Arg(60)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
