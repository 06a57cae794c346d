// The trusted roots on the way to the first handshake: walking the bundle's
// PEM text into DER blocks, and indexing a pool from it (what every run of
// the tool pays before it connects).
#include <benchmark/benchmark.h>

#include <string>

#include "rates/trust_bundle.hpp"
#include "rates/trust_pool_internal.hpp"

namespace {

using valquin::rates::trustBundle;

void BM_CertificateBlocks(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(valquin::rates::certificateBlocks(trustBundle));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(trustBundle.size()));
}
BENCHMARK(BM_CertificateBlocks);

void BM_TrustPoolIndex(benchmark::State& state) {
  for (auto _ : state) {
    valquin::rates::TrustPool pool(trustBundle);
    benchmark::DoNotOptimize(pool.indexed());
  }
}
BENCHMARK(BM_TrustPoolIndex);

}  // namespace

BENCHMARK_MAIN();
