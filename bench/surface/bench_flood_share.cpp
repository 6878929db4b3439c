/* The flooded share at a new water level, as the viewer's readout asks for
 * it: a lookup in the flood table sorted once at start-up, against one scan
 * of the 64,800 cells per level (its peer, in the same run), and the
 * table's one-time sort.  The default planet's elevation; levels stepping
 * by 100 across its range as P and O move them.
 *
 *    build/bench/stats/bench_flood_share --benchmark_repetitions=5
 */
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "default_planet.h"
#include "surface.h"

static void BM_share_from_table(benchmark::State &state)
{
   std::unique_ptr<FLOOD_TABLE> table(new FLOOD_TABLE);
   build_flood_table(default_elevation().data(), 1.0, table.get());
   sweep_table(state, table.get());
}
BENCHMARK(BM_share_from_table);

static void BM_share_by_scan(benchmark::State &state)
{
   sweep_scan(state, 1.0);
}
BENCHMARK(BM_share_by_scan)->Unit(benchmark::kMicrosecond);

static void BM_build_table_once(benchmark::State &state)
{
   std::unique_ptr<FLOOD_TABLE> table(new FLOOD_TABLE);
   for (auto _ : state)
      build_flood_table(default_elevation().data(), 1.0, table.get());
}
BENCHMARK(BM_build_table_once)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
