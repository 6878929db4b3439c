/* Benchmarks of korvi-grid's import of etopo60 (the Earth's relief in
 * one-degree cells, netCDF) against reading the same band with GDAL alone,
 * and of the flood curve over the default planet against one flood_stats
 * scan per level. */
#include <benchmark/benchmark.h>

#include <gdal.h>

#include <vector>

#include "synth.h"
#include "measure.h"
#include "import.h"
#include "surface.h"

static const char *ETOPO60 = "/usr/share/ferret-vis/data/etopo60.cdf";

static void BM_import_etopo60(benchmark::State &state)
{
   std::vector<double> cells(GRID_CELLS);
   IMPORT_INFO info;
   IMPORT_PLAN plan;
   default_import_plan(&plan);
   std::string error;
   for (auto _ : state)
      if (import_cell_averages(ETOPO60, &plan, cells.data(), &info, &error) < 0)
         state.SkipWithError(error.c_str());
}
BENCHMARK(BM_import_etopo60)->Unit(benchmark::kMillisecond);

/* The peer: open the file and read its one band, nothing else. */
static void BM_gdal_read_etopo60(benchmark::State &state)
{
   GDALAllRegister();
   std::vector<float> samples(GRID_CELLS);
   for (auto _ : state) {
      GDALDatasetH ds = GDALOpen(ETOPO60, GA_ReadOnly);
      if (!ds || GDALRasterIO(GDALGetRasterBand(ds, 1), GF_Read, 0, 0, 360, 180, samples.data(), 360,
                              180, GDT_Float32, 0, 0) != CE_None)
         state.SkipWithError("cannot read etopo60");
      if (ds)
         GDALClose(ds);
   }
}
BENCHMARK(BM_gdal_read_etopo60)->Unit(benchmark::kMillisecond);

/* The default planet's elevation as the viewer holds it, and the water
 * levels the viewer can reach on it. */
struct DEFAULT_TOPO {
   std::vector<float> grid;
   std::vector<double> levels;
};

static const DEFAULT_TOPO &default_topo(void)
{
   static DEFAULT_TOPO t;
   if (t.grid.empty()) {
      std::vector<int32_t> topo(GRID_CELLS), inertia(GRID_CELLS), albedo(GRID_CELLS);
      synth_planet(SYNTH_DEFAULT_SEED, topo.data(), inertia.data(), albedo.data());
      t.grid.resize(GRID_CELLS);
      for (int i = 0; i < GRID_CELLS; i++)
         t.grid[i] = grid_value_from_stored(topo[i]);
      int32_t lo, hi;
      stored_bounds(topo.data(), GRID_CELLS, &lo, &hi);
      t.levels = viewer_levels(grid_value_from_stored(lo), grid_value_from_stored(hi));
   }
   return t;
}

static void BM_flood_curve_default_planet(benchmark::State &state)
{
   const DEFAULT_TOPO &t = default_topo();
   std::vector<FLOOD_STATS> out(t.levels.size());
   for (auto _ : state) {
      flood_curve(t.grid.data(), t.levels.data(), (int)t.levels.size(), 3389.5, out.data());
      benchmark::DoNotOptimize(out.data());
   }
   state.counters["levels"] = (double)t.levels.size();
}
BENCHMARK(BM_flood_curve_default_planet)->Unit(benchmark::kMillisecond);

/* The peer: the same levels by one full scan each. */
static void BM_flood_stats_each_level(benchmark::State &state)
{
   const DEFAULT_TOPO &t = default_topo();
   std::vector<FLOOD_STATS> out(t.levels.size());
   for (auto _ : state) {
      for (size_t k = 0; k < t.levels.size(); k++)
         flood_stats(t.grid.data(), t.levels[k], 3389.5, &out[k]);
      benchmark::DoNotOptimize(out.data());
   }
}
BENCHMARK(BM_flood_stats_each_level)->Unit(benchmark::kMillisecond);
