/* Benchmark of load_grids on the default data set (korvi-grid's synthetic
 * planet, seed 1, written to a temporary directory first), against reading
 * the same three files' bytes with fread: the peer shows what the decoding
 * and the loader's own reads cost over the bare I/O. */
#include <benchmark/benchmark.h>

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "data.h"
#include "synth.h"
#include "surface.h"

static const char *NAMES[3] = {"topo.dat", "inertia.dat", "albedo.dat"};

/* Makes the data set once; returns its directory ("" on failure). */
static const std::string &data_set_dir(void)
{
   static std::string dir;
   if (!dir.empty())
      return dir;
   char pattern[] = "/tmp/korvi-bench-data-XXXXXX";
   if (!mkdtemp(pattern))
      return dir;
   std::vector<int32_t> grids[3];
   for (auto &g : grids)
      g.resize(GRID_CELLS);
   synth_planet(SYNTH_DEFAULT_SEED, grids[0].data(), grids[1].data(), grids[2].data());
   for (int k = 0; k < 3; k++)
      if (write_grid_atomic((std::string(pattern) + "/" + NAMES[k]).c_str(), grids[k].data()) < 0)
         return dir;
   dir = pattern;
   return dir;
}

static void BM_load_grids(benchmark::State &state)
{
   const std::string &dir = data_set_dir();
   if (dir.empty() || chdir(dir.c_str()) != 0) {
      state.SkipWithError("no data set");
      return;
   }
   for (auto _ : state) {
      if (load_grids() < 0)
         state.SkipWithError("stopped");
      benchmark::DoNotOptimize(topo_grid);
   }
}
BENCHMARK(BM_load_grids)->Unit(benchmark::kMicrosecond);

static void BM_fread_three_files(benchmark::State &state)
{
   const std::string &dir = data_set_dir();
   if (dir.empty()) {
      state.SkipWithError("no data set");
      return;
   }
   std::vector<unsigned char> buffer(GRID_FILE_BYTES);
   for (auto _ : state)
      for (const char *name : NAMES) {
         FILE *f = fopen((dir + "/" + name).c_str(), "rb");
         if (!f || fread(buffer.data(), 1, buffer.size(), f) != buffer.size())
            state.SkipWithError("cannot read");
         if (f)
            fclose(f);
         benchmark::DoNotOptimize(buffer.data());
      }
}
BENCHMARK(BM_fread_three_files)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
