/* Benchmark of build_terrain_mesh on the default data set (korvi-grid's
 * synthetic planet, seed 1), against obtaining, writing once and releasing
 * the same four arrays: the peer shows what the build costs beyond touching
 * its memory. */
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <string.h>

#include <vector>

#include "data.h"
#include "synth.h"
#include "surface.h"
#include "surface.h"
#include "terrain.h"

static void load_default_data_set(void)
{
   std::vector<int32_t> topo(GRID_CELLS), inertia(GRID_CELLS), albedo(GRID_CELLS);
   synth_planet(SYNTH_DEFAULT_SEED, topo.data(), inertia.data(), albedo.data());
   for (int n = 0; n < GRID_CELLS; n++)
      topo_grid[n] = grid_value_from_stored(topo[n]);
}

static void BM_build_terrain_mesh(benchmark::State &state)
{
   load_default_data_set();
   for (auto _ : state) {
      TERRAIN_MESH mesh = {};
      if (build_terrain_mesh(&mesh, GRID_COLS, GRID_ROWS) < 0)
         state.SkipWithError("build failed");
      benchmark::DoNotOptimize(mesh.normals);
      release_terrain_mesh(&mesh);
   }
}
BENCHMARK(BM_build_terrain_mesh)->Unit(benchmark::kMicrosecond);

static void BM_write_same_arrays_once(benchmark::State &state)
{
   const size_t index_bytes = (size_t)(2 * GRID_COLS - 2) * (GRID_ROWS - 1) * 3 * 4;
   const size_t vertex_bytes = (size_t)GRID_CELLS * 3 * 4;
   const size_t sizes[4] = {index_bytes, vertex_bytes, index_bytes, vertex_bytes};
   for (auto _ : state) {
      void *arrays[4];
      for (int k = 0; k < 4; k++) {
         arrays[k] = malloc(sizes[k]);
         memset(arrays[k], k + 1, sizes[k]);
         benchmark::DoNotOptimize(arrays[k]);
      }
      for (void *a : arrays)
         free(a);
   }
}
BENCHMARK(BM_write_same_arrays_once)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();

/* The water strips of a whole window in ocean mode (from the grid's lowest
 * cell, at 3000, camera x 180, z 90), what a frame computes before issuing
 * them; the counter gives the quads issued. */
static void BM_window_water_strips(benchmark::State &state)
{
   load_default_data_set();
   static float spill[GRID_CELLS];
   spill_levels(topo_grid, lowest_grid_cell(topo_grid), spill);
   TERRAIN_WINDOW w = terrain_window(180.0, 90.0);
   static WATER_STRIP strips[MAX_WATER_STRIPS];
   long quads = 0;
   for (auto _ : state) {
      quads = 0;
      for (int r = w.z0; r <= w.z1 - 2; r++)
         quads += terrain_water_strips(&w, r, spill, 3000, strips);
      benchmark::DoNotOptimize(strips);
   }
   state.counters["quads"] = (double)quads;
}
BENCHMARK(BM_window_water_strips)->Unit(benchmark::kMicrosecond);
