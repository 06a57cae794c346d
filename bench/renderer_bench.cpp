// The Blueprint alone: rate-sheet-shaped lines (7 columns, ASCII glyphs,
// Chinese currency names, rate texts) drawn into a null sink, against a
// hand-written loop that prints the same bytes with the widths already known.
// The line contexts are built once outside the timing, as the render driver
// would hand them over.

#include <benchmark/benchmark.h>

#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "renderer/blueprint.hpp"
#include "renderer/blueprint_internal.hpp"
#include "table/types/renderer.hpp"
#include "table/types/writer.hpp"
#include "width/width.hpp"

namespace {

using namespace valquin;

constexpr std::array<int, 7> kWidths = {6, 6, 12, 12, 12, 12, 21};
const std::array<const char*, 8> kNames = {"美元", "欧元", "日元", "港币",
                                           "英镑", "澳元", "瑞郎", "新元"};
const std::array<const char*, 8> kCodes = {"USD", "EUR", "JPY", "HKD", "GBP", "AUD", "CHF", "SGD"};

std::vector<std::string> rowTexts(int i) {
  auto rate = [i](int base) {
    return std::to_string(base + i % 97) + "." + std::to_string(10 + i % 89);
  };
  return {kNames[i % 8], kCodes[i % 8],        rate(700), rate(690), rate(720),
          rate(725),     "2025-11-04 10:30:00"};
}

table::Formatting rowContext(const std::vector<std::string>& texts) {
  table::Formatting fm;
  fm.Level = table::Level::Body;
  fm.Row.Position = table::Position::Row;
  fm.Row.Location = table::Location::Middle;
  for (int c = 0; c < 7; ++c) {
    table::CellContext cell;
    cell.Data = texts[c];
    cell.Align = "left";
    cell.Padding = {.Left = " ", .Right = " "};
    cell.Width = kWidths[c];
    fm.Row.Current.Set(c, cell);
    fm.Row.Widths.Set(c, kWidths[c]);
  }
  fm.NormalizedWidths = fm.Row.Widths;
  return fm;
}

constexpr int kDistinctRows = 256;

struct Fixture {
  Fixture() {
    for (int i = 0; i < kDistinctRows; ++i) {
      texts.push_back(rowTexts(i));
      contexts.push_back(rowContext(texts.back()));
    }
  }
  std::vector<std::vector<std::string>> texts;
  std::vector<table::Formatting> contexts;
};

const Fixture& fixture() {
  static const Fixture kF;
  return kF;
}

// An "ascii" Blueprint started on sink.
std::shared_ptr<renderer::Blueprint> startedBlueprint(const table::WriterPtr& sink) {
  table::Rendition settings;
  settings.Symbols = table::NewSymbols(1);
  auto bp = renderer::NewBlueprint(settings);
  (void)bp->Start(sink);
  return bp;
}

void BM_BlueprintRows(benchmark::State& state) {
  const Fixture& f = fixture();
  const auto sink = std::make_shared<table::NullWriter>();
  const auto bp = startedBlueprint(sink);
  const int rows = static_cast<int>(state.range(0));
  for (auto _ : state) {
    for (int i = 0; i < rows; ++i) {
      const int k = i % kDistinctRows;
      bp->Row(f.texts[k], f.contexts[k]);
    }
  }
  state.SetItemsProcessed(state.iterations() * rows);
  state.counters["bytes/row"] =
      static_cast<double>(sink->Count()) / static_cast<double>(state.iterations() * rows);
}
BENCHMARK(BM_BlueprintRows)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The same lines as the render driver hands them to a Blueprint when no
// cell is merged: texts, their widths where known, and the section's style,
// with no cell maps. Guided taking this way for the Blueprint.
void BM_BlueprintPlainLines(benchmark::State& state) {
  const Fixture& f = fixture();
  const auto sink = std::make_shared<table::NullWriter>();
  const auto bp = startedBlueprint(sink);
  table::WidthMap widths;
  table::Mapper<int, table::Align> aligns;
  table::Mapper<int, table::Padding> paddings;
  for (int c = 0; c < 7; ++c) {
    widths.Set(c, kWidths[c]);
    aligns.Set(c, "left");
    paddings.Set(c, {.Left = " ", .Right = " "});
  }
  std::vector<std::vector<table::PlainCell>> lines;
  for (const auto& texts : f.texts) {
    auto& line = lines.emplace_back();
    for (const auto& text : texts) line.push_back({text, width::Width(text)});
  }
  const int rows = static_cast<int>(state.range(0));
  for (auto _ : state) {
    for (int i = 0; i < rows; ++i)
      bp->PlainLine(lines[i % kDistinctRows], widths, aligns, paddings, table::Position::Row);
  }
  state.SetItemsProcessed(state.iterations() * rows);
  state.counters["bytes/row"] =
      static_cast<double>(sink->Count()) / static_cast<double>(state.iterations() * rows);
}
BENCHMARK(BM_BlueprintPlainLines)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);

// The floor: the same bytes, every display width known in advance.
void BM_HandWrittenRows(benchmark::State& state) {
  const Fixture& f = fixture();
  std::vector<std::array<int, 7>> textWidths;
  for (const auto& t : f.texts) {
    std::array<int, 7> w{};
    for (int c = 0; c < 7; ++c) w[c] = valquin::width::Width(t[c]);
    textWidths.push_back(w);
  }
  auto sink = std::make_shared<table::NullWriter>();
  std::string line;
  const int rows = static_cast<int>(state.range(0));
  for (auto _ : state) {
    for (int i = 0; i < rows; ++i) {
      const int k = i % kDistinctRows;
      line.clear();
      line += '|';
      for (int c = 0; c < 7; ++c) {
        if (c > 0) line += '|';
        line += ' ';
        line += f.texts[k][c];
        line.append(static_cast<std::size_t>(kWidths[c] - 1 - textWidths[k][c]), ' ');
      }
      line += "|\n";
      (void)sink->Write(line);
    }
  }
  state.SetItemsProcessed(state.iterations() * rows);
}
BENCHMARK(BM_HandWrittenRows)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_BlueprintRule(benchmark::State& state) {
  table::Rendition settings;
  settings.Symbols = table::NewSymbols(static_cast<int>(state.range(0)));
  auto bp = renderer::NewBlueprint(settings);
  (void)bp->Start(std::make_shared<table::NullWriter>());
  table::Formatting fm = rowContext(rowTexts(0));
  fm.Row.Next = fm.Row.Current;
  for (auto _ : state) bp->Line(fm);
}
BENCHMARK(BM_BlueprintRule)->Arg(1)->Arg(5);

}  // namespace

// One cell of a content line, the unit of every row: a rate (printable
// ASCII, left), a currency name (Chinese, left) and a header (Chinese,
// centred), each with the sheet's one-space paddings; and the currency name
// again with its width given, as preparation knows it. What the line is built
// from; guided taking the fill of bytes about to be written out, writing the
// usual cell straight, and carrying the measured width.
void BM_AppendCell(benchmark::State& state) {
  static const char* const kTexts[] = {"718.57", "美元", "现汇买入价", "美元"};
  static const char* const kAligns[] = {"left", "left", "center", "left"};
  static const int kKnown[] = {-1, -1, -1, 4};
  const std::string_view text = kTexts[state.range(0)];
  const std::string_view align = kAligns[state.range(0)];
  const int known = kKnown[state.range(0)];
  table::Padding padding;
  padding.Left = padding.Right = " ";
  std::string line;
  for (auto _ : state) {
    line.clear();
    for (int k = 0; k < 7; ++k) renderer::appendCell(line, text, 12, align, padding, known);
    benchmark::DoNotOptimize(line.data());
  }
}
BENCHMARK(BM_AppendCell)->Arg(0)->Arg(1)->Arg(2)->Arg(3);

BENCHMARK_MAIN();
