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

#include "gridtool.h"
#include "surface.h"

static const std::vector<float> &default_elevation(void)
{
   static std::vector<float> grid;
   if (grid.empty()) {
      std::vector<int32_t> topo(GRID_CELLS), inertia(GRID_CELLS), albedo(GRID_CELLS);
      synth_planet(SYNTH_DEFAULT_SEED, topo.data(), inertia.data(), albedo.data());
      for (int32_t v : topo)
         grid.push_back(grid_value_from_stored(v));
   }
   return grid;
}

/* The next level of a sweep from -9000 to 21000 and back to the start. */
static double next_level(int *k)
{
   *k = (*k + 1) % 300;
   return -9000.0 + 100.0 * *k;
}

static void BM_share_from_table(benchmark::State &state)
{
   std::unique_ptr<FLOOD_TABLE> table(new FLOOD_TABLE);
   build_flood_table(default_elevation().data(), 1.0, table.get());
   FLOOD_STATS s;
   int k = 0;
   for (auto _ : state) {
      flood_table_stats(table.get(), next_level(&k), &s);
      benchmark::DoNotOptimize(s.fraction);
   }
}
BENCHMARK(BM_share_from_table);

static void BM_share_by_scan(benchmark::State &state)
{
   const float *grid = default_elevation().data();
   FLOOD_STATS s;
   int k = 0;
   for (auto _ : state) {
      flood_stats(grid, next_level(&k), 1.0, &s);
      benchmark::DoNotOptimize(s.fraction);
   }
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
