/* The pick (the grid cell under the pointer) per call, beside its peer in
 * the same run: one gluUnProject, which is only the first step of finding
 * the pointer's ray.  Pointers swept over a square of 141 x 141 pixels in
 * the middle of a 640 x 480 window showing the globe at distance 15, all of
 * them on the globe (a pointer off it costs less).
 *
 *    build/bench/globe/bench_pick --benchmark_repetitions=5
 */
#include <benchmark/benchmark.h>

#include <GL/glu.h>

#include "globe.h"

static const GLOBE_POSE POSE = {15.0, 30.0, 45.0, GLOBE_RADIUS, 640, 480};

static void next_pointer(int *x, int *y)
{
   *x = 250 + (*x - 250 + 7) % 141;
   if (*x < 257)
      *y = 170 + (*y - 170 + 5) % 141;
}

static void BM_pick(benchmark::State &state)
{
   GLOBE_PICK pick;
   int x = 250, y = 170, misses = 0;
   for (auto _ : state) {
      next_pointer(&x, &y);
      benchmark::DoNotOptimize(pick_globe_cell(&POSE, x, y, &pick));
      misses += !pick.on_sphere;
   }
   if (misses)
      state.SkipWithError("a pointer off the globe");
}
BENCHMARK(BM_pick);

static void BM_glu_unproject(benchmark::State &state)
{
   /* Any invertible matrices do: the cost is the inversion and product. */
   const GLdouble modelview[16] = {0.7, -0.35, 0.61, 0, 0, 0.87, 0.5, 0, -0.7, -0.35, 0.61, 0,
                                   0, 0, -15, 1};
   const GLdouble projection[16] = {1, 0, 0, 0, 0, 1.333, 0, 0, 0, 0, -1.004, -1, 0, 0, -2.004, 0};
   const GLint viewport[4] = {0, 0, 640, 480};
   GLdouble p[3];
   int x = 250, y = 170;
   for (auto _ : state) {
      next_pointer(&x, &y);
      benchmark::DoNotOptimize(gluUnProject(x + 0.5, y + 0.5, 0.0, modelview, projection,
                                            viewport, &p[0], &p[1], &p[2]));
   }
}
BENCHMARK(BM_glu_unproject);

BENCHMARK_MAIN();
