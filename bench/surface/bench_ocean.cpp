/* Connected water on the default planet, as the viewer would ask for it
 * when the user presses a key: every cell's spill level from a source
 * against its peer, one sort of the 64,800 cells by height as the flood
 * table makes it (in the same run); all that C does (spill levels and the
 * ocean's table) and all that Shift+C does (the same from two sources at
 * once); the ocean's table; one level's stats
 * from that table against one flood scan of the grid; and the grid's
 * basins.
 *
 *    build/bench/surface/bench_ocean --benchmark_repetitions=5
 */
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "default_planet.h"
#include "surface.h"

/* The planet's lowest cell: the floor of its deepest basin. */
static int lowest_cell(void)
{
   const std::vector<float> &g = default_elevation();
   return (int)(std::min_element(g.begin(), g.end()) - g.begin());
}

static void BM_spill_levels(benchmark::State &state)
{
   const float *grid = default_elevation().data();
   int source = lowest_cell();
   std::vector<float> spill(GRID_CELLS);
   for (auto _ : state) {
      spill_levels(grid, source, spill.data());
      benchmark::DoNotOptimize(spill.data());
   }
}
BENCHMARK(BM_spill_levels)->Unit(benchmark::kMicrosecond);

/* The peer: the flood table's sort alone. */
static void BM_sort_cells_by_height(benchmark::State &state)
{
   const float *grid = default_elevation().data();
   std::vector<int> order(GRID_CELLS);
   for (auto _ : state) {
      for (int i = 0; i < GRID_CELLS; i++)
         order[i] = i;
      std::sort(order.begin(), order.end(), [grid](int a, int b) { return grid[a] < grid[b]; });
      benchmark::DoNotOptimize(order.data());
   }
}
BENCHMARK(BM_sort_cells_by_height)->Unit(benchmark::kMicrosecond);

/* What the viewer does on C (the ocean from one source) and on Shift+C
 * (from COUNT sources at once: Hellas, then the northern plains, then
 * Argyre): spill levels and the ocean's table. */
static void BM_ocean_from_sources(benchmark::State &state)
{
   const float *grid = default_elevation().data();
   const int sources[3] = {lowest_cell(), cell_at(64.5, -9.5), cell_at(-49.5, -43.5)};
   std::vector<float> spill(GRID_CELLS);
   std::unique_ptr<FLOOD_TABLE> table(new FLOOD_TABLE);
   for (auto _ : state) {
      spill_levels_from(grid, sources, (int)state.range(0), spill.data());
      build_ocean_table(grid, spill.data(), 3396.0, table.get());
   }
}
BENCHMARK(BM_ocean_from_sources)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMicrosecond);

/* Spill levels from the planet's lowest cell. */
static std::vector<float> lowest_cell_spill(void)
{
   std::vector<float> spill(GRID_CELLS);
   spill_levels(default_elevation().data(), lowest_cell(), spill.data());
   return spill;
}

static void BM_build_ocean_table(benchmark::State &state)
{
   std::vector<float> spill = lowest_cell_spill();
   std::unique_ptr<FLOOD_TABLE> table(new FLOOD_TABLE);
   for (auto _ : state)
      build_ocean_table(default_elevation().data(), spill.data(), 3389.5, table.get());
}
BENCHMARK(BM_build_ocean_table)->Unit(benchmark::kMicrosecond);

static void BM_ocean_stats_from_table(benchmark::State &state)
{
   std::vector<float> spill = lowest_cell_spill();
   std::unique_ptr<FLOOD_TABLE> table(new FLOOD_TABLE);
   build_ocean_table(default_elevation().data(), spill.data(), 3389.5, table.get());
   sweep_table(state, table.get());
}
BENCHMARK(BM_ocean_stats_from_table);

/* The peer: one scan of the grid per level. */
static void BM_flood_scan(benchmark::State &state)
{
   sweep_scan(state, 3389.5);
}
BENCHMARK(BM_flood_scan)->Unit(benchmark::kMicrosecond);

static void BM_find_basins(benchmark::State &state)
{
   std::vector<BASIN> basins;
   for (auto _ : state)
      find_basins(default_elevation().data(), 3389.5, &basins);
   state.counters["basins"] = (double)basins.size();
}
BENCHMARK(BM_find_basins)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
