/* view_bench.cpp: the shared set-up and timing of the views' benchmarks. */
#include "view_bench.h"

#include <malloc.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "data.h"
#include "synth.h"
#include "surface.h"

static const char *const FILE_NAMES[] = {"topo.dat", "inertia.dat", "albedo.dat", "korvi.ini"};

int enter_default_planet(const char *ini)
{
   static char folder[] = "/tmp/korvi-bench-XXXXXX";
   std::vector<int32_t> grids[3];
   if (!mkdtemp(folder) || chdir(folder) != 0)
      return -1;
   for (auto &g : grids)
      g.resize(GRID_CELLS);
   synth_planet(SYNTH_DEFAULT_SEED, grids[0].data(), grids[1].data(), grids[2].data());
   for (int k = 0; k < 3; k++)
      if (write_grid_atomic(FILE_NAMES[k], grids[k].data()) < 0)
         return -1;
   if (ini) {
      FILE *f = fopen("korvi.ini", "w");
      if (!f)
         return -1;
      fputs(ini, f);
      fclose(f);
   }
   return 0;
}

void leave_default_planet(void)
{
   char folder[4096];
   for (const char *name : FILE_NAMES)
      unlink(name);
   if (getcwd(folder, sizeof folder) && chdir("/") == 0)
      rmdir(folder);
}

void use_viewer_heap_settings(void)
{
   mallopt(M_MMAP_THRESHOLD, 32 << 20);
   mallopt(M_TRIM_THRESHOLD, 128 << 20);
}

/* Steps a second of STEP over SECONDS of wall-clock time, after a quarter
 * of that untimed: the loop before may have left the rasteriser's threads
 * idle, or the GL state cold. */
static double measure(void (*step)(void), double seconds)
{
   typedef std::chrono::steady_clock CLOCK;
   CLOCK::time_point start = CLOCK::now(), now;
   do {
      step();
      now = CLOCK::now();
   } while (std::chrono::duration<double>(now - start).count() < seconds / 4);
   start = CLOCK::now();
   long steps = 0;
   do {
      step();
      steps++;
      now = CLOCK::now();
   } while (std::chrono::duration<double>(now - start).count() < seconds);
   return steps / std::chrono::duration<double>(now - start).count();
}

/* Each round starts one loop further on, so that no loop is always the
 * one measured right after a given other. */
void run_rounds(BENCH_LOOP *loops, int count, double seconds)
{
   for (int round = 0; round < BENCH_ROUNDS; round++)
      for (int k = 0; k < count; k++) {
         BENCH_LOOP *loop = &loops[(round + k) % count];
         loop->per_second[round] = measure(loop->step, seconds);
      }
}

static double median(std::vector<double> v)
{
   std::sort(v.begin(), v.end());
   return v[v.size() / 2];
}

double median_per_second(const BENCH_LOOP *loop)
{
   return median(std::vector<double>(loop->per_second, loop->per_second + BENCH_ROUNDS));
}

double median_ratio(const BENCH_LOOP *top, const BENCH_LOOP *bottom)
{
   std::vector<double> ratios(BENCH_ROUNDS);
   for (int round = 0; round < BENCH_ROUNDS; round++)
      ratios[round] = top->per_second[round] / bottom->per_second[round];
   return median(ratios);
}

void print_loops(const BENCH_LOOP *loops, int count)
{
   for (int i = 0; i < count; i++) {
      const double *r = loops[i].per_second;
      double rate = median_per_second(&loops[i]);
      printf("   %-28s %9.1f /s  %8.1f us   (rounds %.1f ... %.1f /s)\n", loops[i].name, rate,
             1e6 / rate, *std::min_element(r, r + BENCH_ROUNDS),
             *std::max_element(r, r + BENCH_ROUNDS));
   }
}
