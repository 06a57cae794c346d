// Minimum-raggedness wrapping tries, from every word, the breaks that keep the
// line within the limit and stops at the first wider one that cannot win: the
// time grows with the word count times the words a line holds. Text whose
// words fit the limit pays nothing for the cutting of words wider than it.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "table/wrap/wrap.hpp"

namespace {

std::vector<std::string> sampleWords(std::size_t count) {
  // Word lengths cycle through 1 to 9 so that lines fill unevenly.
  std::vector<std::string> words;
  words.reserve(count);
  for (std::size_t i = 0; i < count; ++i)
    words.emplace_back(1 + i * 7 % 9, static_cast<char>('a' + i % 26));
  return words;
}

std::string sampleText(std::size_t count) {
  std::string text;
  for (const auto& word : sampleWords(count)) text += word + " ";
  return text;
}

// The bank's footnote, count times over: one run of ideographs with no space.
std::string chineseText(std::size_t count) {
  const std::string footnote = "本牌价展示的汇率仅供参考，成交价以各地分行实际交易汇率为准。";
  std::string text;
  for (std::size_t i = 0; i < count; ++i) text += footnote;
  return text;
}

void BM_WrapWords(benchmark::State& state) {
  const std::vector<std::string> words = sampleWords(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    benchmark::DoNotOptimize(valquin::table::WrapWords(words, 1, 40, 100000));
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_WrapWords)->Arg(10)->Arg(100)->Arg(1000)->Complexity(benchmark::oN);

// Words that all fit the limit: the common case of a wrapped cell.
void BM_WrapStringFits(benchmark::State& state) {
  const std::string text = sampleText(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(valquin::table::WrapString(text, 40));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_WrapStringFits)->Arg(10)->Arg(100)->Arg(1000);

void BM_WrapStringWithSpacesFits(benchmark::State& state) {
  const std::string text = "  " + sampleText(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(valquin::table::WrapStringWithSpaces(text, 40));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_WrapStringWithSpacesFits)->Arg(10)->Arg(100);

// A run of ideographs wider than the limit: cut at every ideograph.
void BM_WrapStringChinese(benchmark::State& state) {
  const std::string text = chineseText(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(valquin::table::WrapString(text, 20));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_WrapStringChinese)->Arg(1)->Arg(10)->Arg(100)->Arg(1000);

}  // namespace
BENCHMARK_MAIN();
