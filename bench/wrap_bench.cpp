// Minimum-raggedness wrapping tries every break after every word: the time
// grows with the square of the word count of one line.
#include <benchmark/benchmark.h>

#include <cstddef>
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

void BM_WrapWords(benchmark::State& state) {
  const std::vector<std::string> words = sampleWords(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    benchmark::DoNotOptimize(valquin::table::WrapWords(words, 1, 40, 100000));
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_WrapWords)->Arg(10)->Arg(100)->Arg(1000)->Complexity(benchmark::oNSquared);

}  // namespace
BENCHMARK_MAIN();
