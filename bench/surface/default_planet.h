/* default_planet.h: the default synthetic planet's elevation as the viewer
 * holds it, made once per benchmark program, and the sweeps of water levels
 * the viewer steps through, for the surface benchmarks. */
#ifndef KORVI_BENCH_DEFAULT_PLANET_H
#define KORVI_BENCH_DEFAULT_PLANET_H

#include <benchmark/benchmark.h>

#include <vector>

#include "synth.h"
#include "surface.h"
#include "surface.h"

inline const std::vector<float> &default_elevation(void)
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

/* The next level of a sweep from -9000 to 21000 and back to the start, as
 * P and O step the viewer's water level by 100. */
inline double next_level(int *k)
{
   *k = (*k + 1) % 300;
   return -9000.0 + 100.0 * *k;
}

/* One level of the sweep an iteration, from TABLE: a lookup. */
inline void sweep_table(benchmark::State &state, const FLOOD_TABLE *table)
{
   FLOOD_STATS s;
   int k = 0;
   for (auto _ : state) {
      flood_table_stats(table, next_level(&k), &s);
      benchmark::DoNotOptimize(s.fraction);
   }
}

/* One level of the sweep an iteration, by a scan of the planet. */
inline void sweep_scan(benchmark::State &state, double radius)
{
   const float *grid = default_elevation().data();
   FLOOD_STATS s;
   int k = 0;
   for (auto _ : state) {
      flood_stats(grid, next_level(&k), radius, &s);
      benchmark::DoNotOptimize(s.fraction);
   }
}

#endif
