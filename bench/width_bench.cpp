// Display width: the one-byte shortcut, cache hits and misses, the cut, and
// the walk itself (in the CodePoints and the Graphemes modes) against
// glibc's mbstowcs+wcswidth and a bare ICU property loop over the same mixed
// Chinese/ASCII texts.
#include <benchmark/benchmark.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <clocale>
#include <cstdlib>
#include <cwchar>
#include <random>
#include <string>
#include <vector>

#include "width/neutralize.hpp"
#include "width/text_walk.hpp"
#include "width/utf8.hpp"
#include "width/width.hpp"
#include "width/width_internal.hpp"

namespace {

using valquin::width::ClusterMode;
using valquin::width::Flags;
using valquin::width::Rules;
using valquin::width::Width;

// count distinct 20-character texts: Chinese and ASCII about half and half,
// with a sprinkling of accented Latin and Greek (Ambiguous).
std::vector<std::string> corpus(std::size_t count) {
  static const std::vector<std::string> kWide = {"币", "种", "现", "汇", "买", "入", "价",
                                                 "卖", "出", "钞", "发", "布", "时", "间",
                                                 "美", "元", "欧", "英", "镑", "日"};
  static const std::vector<std::string> kOther = {"é", "ü", "α", "β", "·"};
  std::mt19937 rng(42);
  std::uniform_int_distribution<int> kind(0, 19), pickWide(0, 19), pickOther(0, 4),
      pickAscii(0x21, 0x7E);
  std::vector<std::string> texts;
  texts.reserve(count);
  while (texts.size() < count) {
    std::string t;
    for (int i = 0; i < 20; ++i) {
      const int k = kind(rng);
      if (k < 9) {
        t += kWide[pickWide(rng)];
      } else if (k < 19) {
        t += static_cast<char>(pickAscii(rng));
      } else {
        t += kOther[pickOther(rng)];
      }
    }
    texts.push_back(std::move(t));
  }
  return texts;
}

const std::vector<std::string>& mixed() {
  static const std::vector<std::string> kTexts = corpus(1024);
  return kTexts;
}

void BM_WidthOneByte(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(Width("a"));
}
BENCHMARK(BM_WidthOneByte);

void BM_WidthHit(benchmark::State& state) {
  const std::string& text = mixed()[0];
  Width(text);
  for (auto _ : state) benchmark::DoNotOptimize(Width(text));
}
BENCHMARK(BM_WidthHit);

// Distinct texts, many more than the cache holds: every call misses and
// walks; none is seen again soon enough to be admitted.
void BM_WidthMiss(benchmark::State& state) {
  static const std::vector<std::string> kTexts = corpus(65536);
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(Width(kTexts[i]));
    i = (i + 1) & 65535;
  }
}
BENCHMARK(BM_WidthMiss);

// The miss of BM_WidthMiss in the Graphemes mode: texts without a code
// point that can join a cluster take the same walk.
void BM_WidthMissGraphemes(benchmark::State& state) {
  static const std::vector<std::string> kTexts = corpus(65536);
  const Rules rules{valquin::width::CurrentFlags(), ClusterMode::Graphemes};
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(Width(kTexts[i], rules));
    i = (i + 1) & 65535;
  }
}
BENCHMARK(BM_WidthMissGraphemes);

// What a miss cost before admission, and still costs a text on its second
// miss: the lookup, the walk, the insertion and an eviction.
void BM_WidthMissInsert(benchmark::State& state) {
  static const std::vector<std::string> kTexts = corpus(65536);
  auto& cache = valquin::width::widthCache();
  const valquin::width::Flags flags = valquin::width::CurrentFlags();
  std::size_t i = 0;
  for (auto _ : state) {
    const std::string& t = kTexts[i];
    const std::uint8_t key = valquin::width::packRules({flags});
    auto [w, hit] = cache.Get(valquin::width::CacheKeyView{key, t});
    if (!hit) {
      w = valquin::width::measure(t, flags);
      cache.Add(valquin::width::cacheKey{key, t}, w);
    }
    benchmark::DoNotOptimize(w);
    i = (i + 1) & 65535;
  }
}
BENCHMARK(BM_WidthMissInsert);

// Where the cache starts to pay: a cache hit against the walk of the same
// Chinese text, by length in characters (three bytes each). Texts shorter
// than the crossing are measured without the cache.
std::string chinese(std::int64_t chars) {
  static const char* const kChars[] = {"币", "种", "现", "汇", "买", "入", "价", "卖"};
  std::string t;
  for (std::int64_t i = 0; i < chars; ++i) t += kChars[i % 8];
  return t;
}

// Text lengths in characters: around the walk's cut-off and a long one.
void byLength(benchmark::internal::Benchmark* b) {
  for (const int n : {1, 2, 4, 5, 6, 8, 12, 20, 64}) b->Arg(n);
}

void BM_CacheHitByLength(benchmark::State& state) {
  const std::string text = chinese(state.range(0));
  auto& cache = valquin::width::widthCache();
  cache.Add(valquin::width::cacheKey{false, text}, 1);
  const valquin::width::CacheKeyView key{false, text};
  for (auto _ : state) benchmark::DoNotOptimize(cache.Get(key));
}
BENCHMARK(BM_CacheHitByLength)->Apply(byLength);

void BM_WalkByLength(benchmark::State& state) {
  const std::string text = chinese(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(valquin::width::measure(text, Flags{}));
}
BENCHMARK(BM_WalkByLength)->Apply(byLength);

// ASCII texts are counted, never looked up, at any length.
void BM_WidthAscii(benchmark::State& state) {
  const std::string text(static_cast<std::size_t>(state.range(0)), 'x');
  for (auto _ : state) benchmark::DoNotOptimize(Width(text));
}
BENCHMARK(BM_WidthAscii)->Arg(8)->Arg(20)->Arg(64)->Arg(256);

// A table's working set of distinct cell texts, cycled: below the cache size
// every call hits; above it, least-recently-used order makes every call miss.
// 16384 and 20000 texts come back later than the admission window and stay
// out of the cache: every call walks, with no look-up, insertion or
// eviction.
void BM_WidthWorkingSet(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  const std::vector<std::string> texts = corpus(n);
  for (const auto& t : texts) Width(t);
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(Width(texts[i]));
    if (++i == n) i = 0;
  }
}
BENCHMARK(BM_WidthWorkingSet)->Arg(4096)->Arg(8192)->Arg(8193)->Arg(16384)->Arg(20000);

// Texts that do hold clusters (emoji with U+FE0F, ZWJ sequences, flags,
// jamo) among Chinese: the walk gives way to the cluster scan. Beside it the
// same texts in the CodePoints mode.
void clusterTexts(benchmark::State& state, ClusterMode mode) {
  static const std::vector<std::string> kTexts = [] {
    static const char* const kClusters[] = {"\u2764\uFE0F", "👨\u200D👩\u200D👧",    "🇨🇳",
                                            "👍🏽",     "\u1112\u1161\u11AB", "e\u0301"};
    std::vector<std::string> texts = corpus(1024);
    for (std::size_t i = 0; i < texts.size(); ++i) texts[i] += kClusters[i % 6];
    return texts;
  }();
  const Rules rules{valquin::width::CurrentFlags(), mode};
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(valquin::width::measure(kTexts[i], rules));
    i = (i + 1) & 1023;
  }
}
void BM_WalkClustersCodePoints(benchmark::State& state) {
  clusterTexts(state, ClusterMode::CodePoints);
}
BENCHMARK(BM_WalkClustersCodePoints);
void BM_WalkClustersGraphemes(benchmark::State& state) {
  clusterTexts(state, ClusterMode::Graphemes);
}
BENCHMARK(BM_WalkClustersGraphemes);

// The walk alone: what a miss costs without the cache.
void BM_Walk(benchmark::State& state) {
  const auto& texts = mixed();
  const valquin::width::Flags flags = valquin::width::CurrentFlags();
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(valquin::width::measure(texts[i], flags));
    i = (i + 1) & 1023;
  }
}
BENCHMARK(BM_Walk);

// The same in the Graphemes mode: none of these texts holds a code point
// that can join a cluster.
void BM_WalkGraphemes(benchmark::State& state) {
  const auto& texts = mixed();
  const Rules rules{valquin::width::CurrentFlags(), ClusterMode::Graphemes};
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(valquin::width::measure(texts[i], rules));
    i = (i + 1) & 1023;
  }
}
BENCHMARK(BM_WalkGraphemes);

// The decoder alone over the same texts (half of their characters CJK):
// what the three-byte form's place in it costs.
void BM_CountUtf8(benchmark::State& state) {
  const auto& texts = mixed();
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(valquin::width::CountUtf8(texts[i]));
    i = (i + 1) & 1023;
  }
}
BENCHMARK(BM_CountUtf8);

void BM_GlibcWcswidth(benchmark::State& state) {
  if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) {
    state.SkipWithError("no C.UTF-8 locale");
    return;
  }
  const auto& texts = mixed();
  std::vector<wchar_t> wide(64);
  std::size_t i = 0;
  for (auto _ : state) {
    const std::size_t n = std::mbstowcs(wide.data(), texts[i].c_str(), wide.size());
    benchmark::DoNotOptimize(wcswidth(wide.data(), n));
    i = (i + 1) & 1023;
  }
}
BENCHMARK(BM_GlibcWcswidth);

// What asking ICU per code point would cost: East Asian Width and general
// category for every code point, decoded from UTF-8.
void BM_IcuPropertyLoop(benchmark::State& state) {
  const auto& texts = mixed();
  std::size_t i = 0;
  for (auto _ : state) {
    const std::string& t = texts[i];
    const auto* s = reinterpret_cast<const std::uint8_t*>(t.data());
    const auto length = static_cast<int32_t>(t.size());
    int sum = 0;
    for (int32_t k = 0; k < length;) {
      UChar32 c;
      U8_NEXT(s, k, length, c);
      sum += u_getIntPropertyValue(c, UCHAR_EAST_ASIAN_WIDTH) + u_charType(c);
    }
    benchmark::DoNotOptimize(sum);
    i = (i + 1) & 1023;
  }
}
BENCHMARK(BM_IcuPropertyLoop);

void BM_Truncate(benchmark::State& state) {
  const std::string& text = mixed()[1];
  for (auto _ : state) benchmark::DoNotOptimize(valquin::width::Truncate(text, 12, "…"));
}
BENCHMARK(BM_Truncate);

void BM_TruncateColoured(benchmark::State& state) {
  const std::string text = "\x1b[31m" + mixed()[2] + "\x1b[0m";
  for (auto _ : state) benchmark::DoNotOptimize(valquin::width::Truncate(text, 12));
}
BENCHMARK(BM_TruncateColoured);

}  // namespace

// Per byte, on 192 bytes of ASCII (arg 0) and of Chinese (arg 1): the
// neutraliser's check and its rewrite beside the width walk (a miss) and
// Width itself (ASCII counted, Chinese a cache hit). Arg 2 and 3 are the
// same texts with one control at the end, which the rewrite walks whole.
std::string perByteText(std::int64_t arg) {
  std::string text = arg % 2 == 0 ? std::string(192, 'x') : chinese(64);
  if (arg >= 2) text.back() = '\x01';
  return text;
}
void perByte(benchmark::internal::Benchmark* b) {
  for (const int arg : {0, 1}) b->Arg(arg);
}
void perByteWithControl(benchmark::internal::Benchmark* b) {
  for (const int arg : {0, 1, 2, 3}) b->Arg(arg);
}

void BM_PerByteWidthWalk(benchmark::State& state) {
  const std::string text = perByteText(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(valquin::width::measure(text, Flags{}));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_PerByteWidthWalk)->Apply(perByte);

void BM_PerByteWidth(benchmark::State& state) {
  const std::string text = perByteText(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(Width(text));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_PerByteWidth)->Apply(perByte);

void BM_PerByteNeedsNeutralizing(benchmark::State& state) {
  const std::string text = perByteText(state.range(0));
  for (auto _ : state) {
    benchmark::DoNotOptimize(valquin::width::NeedsNeutralizing(text, valquin::width::kKeepStyles));
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_PerByteNeedsNeutralizing)->Apply(perByte);

void BM_PerByteNeutralize(benchmark::State& state) {
  const std::string text = perByteText(state.range(0));
  for (auto _ : state) {
    benchmark::DoNotOptimize(valquin::width::Neutralize(text, valquin::width::kKeepStyles));
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_PerByteNeutralize)->Apply(perByteWithControl);

void BM_PerByteTextWalk(benchmark::State& state) {
  const std::string text = perByteText(state.range(0));
  for (auto _ : state) {
    std::size_t pieces = 0;
    for (const auto& p : valquin::width::TextWalk(text, ClusterMode::CodePoints)) {
      benchmark::DoNotOptimize(p);
      ++pieces;
    }
    benchmark::DoNotOptimize(pieces);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_PerByteTextWalk)->Apply(perByte);

BENCHMARK_MAIN();
