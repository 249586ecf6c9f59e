/*
 * A do-nothing benchmark: each loop only keeps the iteration count alive.
 */
#include <benchmark/benchmark.h>
static void Noop(benchmark::State& s) { for (auto _ : s) benchmark::DoNotOptimize(s.iterations()); }
BENCHMARK(Noop);
