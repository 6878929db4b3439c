/* Benchmarks of korvi-grid's synthetic planet: generating the three grids,
 * against writing them out as files (the peer: what the command spends
 * apart from the terrain itself).  This file holds the executable's main. */
#include <benchmark/benchmark.h>

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "synth.h"
#include "surface.h"

static void BM_synth_planet(benchmark::State &state)
{
   std::vector<int32_t> topo(GRID_CELLS), inertia(GRID_CELLS), albedo(GRID_CELLS);
   for (auto _ : state) {
      synth_planet(1u, topo.data(), inertia.data(), albedo.data());
      benchmark::DoNotOptimize(topo.data());
   }
}
BENCHMARK(BM_synth_planet)->Unit(benchmark::kMillisecond);

static void BM_write_three_grid_files(benchmark::State &state)
{
   std::vector<int32_t> topo(GRID_CELLS), inertia(GRID_CELLS), albedo(GRID_CELLS);
   synth_planet(1u, topo.data(), inertia.data(), albedo.data());
   char pattern[] = "/tmp/korvi-bench-XXXXXX";
   std::string dir = mkdtemp(pattern);
   const char *names[3] = {"/topo.dat", "/inertia.dat", "/albedo.dat"};
   const int32_t *grids[3] = {topo.data(), inertia.data(), albedo.data()};
   for (auto _ : state)
      for (int k = 0; k < 3; k++)
         if (write_grid_atomic((dir + names[k]).c_str(), grids[k]) < 0)
            state.SkipWithError("cannot write");
   for (int k = 0; k < 3; k++)
      remove((dir + names[k]).c_str());
   rmdir(dir.c_str());
}
BENCHMARK(BM_write_three_grid_files)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
