/* The pick (the grid cell under the pointer) per call, beside its peers in
 * the same run: one gluUnProject, which is only the first step of finding
 * the pointer's ray, and the pick of an ideal sphere, which the pick of the
 * drawn triangles replaced.  Pointers swept over a square of 141 x 141
 * pixels in the middle of a 640 x 480 window showing the globe at distance
 * 15, all of them on the globe (a pointer off it costs less).
 *
 *    build/bench/globe/bench_pick --benchmark_repetitions=5
 */
#include <benchmark/benchmark.h>

#include <GL/glu.h>
#include <math.h>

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
      misses += !pick.has_cell;
   }
   if (misses)
      state.SkipWithError("a pointer off the globe");
}
BENCHMARK(BM_pick);

/* The ray through the pixel's centre against the sphere of the globe's
 * radius, and the cell at the point's latitude and longitude. */
static int sphere_cell(const GLOBE_POSE *pose, int px, int py, int *row, int *column)
{
   const double degree = 0.017453292519943295;
   double dir[3] = {2.0 * (px + 0.5) / pose->width - 1.0,
                    0.75 * (1.0 - 2.0 * (py + 0.5) / pose->height), -1.0};
   double d = (float)pose->distance, r = pose->radius;
   double a = dir[0] * dir[0] + dir[1] * dir[1] + 1.0;
   double disc = d * d - a * (d * d - r * r);
   if (disc < 0.0)
      return 0;
   double t = (d - sqrt(disc)) / a;
   double x = t * dir[0], y = t * dir[1], z = -t + d;
   double cp = cos((float)pose->pitch * degree), sp = sin((float)pose->pitch * degree);
   double cy = cos((float)pose->yaw * degree), sy = sin((float)pose->yaw * degree);
   double y1 = y * cp + z * sp, z1 = -y * sp + z * cp;
   double mx = x * cy - z1 * sy, mz = x * sy + z1 * cy;
   double lat = atan2(y1, sqrt(mx * mx + mz * mz)) / degree;
   double lon = atan2(mz, mx) / degree;
   *row = (int)floor((80.0 - lat) * 180.0 / 160.0);
   *column = (int)floor((lon < 0.0 ? lon + 360.0 : lon));
   return fabs(lat) <= 80.0;
}

static void BM_sphere_pick(benchmark::State &state)
{
   int x = 250, y = 170, row = 0, column = 0, misses = 0;
   for (auto _ : state) {
      next_pointer(&x, &y);
      benchmark::DoNotOptimize(misses += !sphere_cell(&POSE, x, y, &row, &column));
      benchmark::DoNotOptimize(row + column);
   }
   if (misses)
      state.SkipWithError("a pointer off the globe");
}
BENCHMARK(BM_sphere_pick);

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
