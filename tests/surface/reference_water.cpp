/* reference_water.cpp: the slow references and grids of the water tests;
 * see reference_water.h. */
#include "reference_water.h"

#include <gtest/gtest.h>

#include <math.h>

#include <algorithm>
#include <deque>
#include <random>

// Builds repeatable height grids from seeds and works out, by exhaustive walks and sums, which
// cells water covers and how much it holds. One breadth-first walk serves both the ocean and the
// spill levels. The marks it returns, or a plain height test, select the cells whose areas and
// depths the stats add up. Grids run row by row from the north pole, one degree to a cell, and
// must hold GRID_CELLS values.
std::vector<float> random_grid(unsigned seed, float lo, float hi)
{
   std::mt19937 rng(seed);
   std::uniform_real_distribution<float> u(lo, hi);
   std::vector<float> g(GRID_CELLS);
   for (float &v : g)
      v = u(rng);
   /* Some equal values, as real elevations have. */
   for (int i = 0; i < GRID_CELLS; i += 7)
      g[i] = floorf(g[i] / 100.0f) * 100.0f;
   return g;
}

std::vector<float> few_heights_grid(unsigned seed, int count, float step)
{
   std::mt19937 rng(seed);
   std::uniform_int_distribution<int> u(0, count - 1);
   std::vector<float> g(GRID_CELLS);
   for (float &v : g)
      v = (float)u(rng) * step;
   return g;
}

std::vector<float> walled_region_grid(unsigned seed, int first_row, int last_row, int first_col,
                                      int cols, int count, float wall)
{
   // Heights are drawn for the whole grid, so a cell's value depends on seed and count but not on
   // where the region lies.
   std::vector<float> heights = few_heights_grid(seed, count, 100.0f);
   std::vector<float> g(GRID_CELLS, wall);
   for (int r = first_row; r <= last_row; r++)
      for (int k = 0; k < cols; k++) {
         // Four columns from first_col 358 are 358, 359, 0 and 1.
         int i = r * GRID_COLS + (first_col + k) % GRID_COLS;
         g[i] = heights[i];
      }
   return g;
}

/* The cells next to C, without the rest of its polar row. */
static void grid_neighbours(int c, int out[4], int *count)
{
   int r = c / GRID_COLS, col = c % GRID_COLS;
   *count = 0;
   if (r > 0)
      out[(*count)++] = c - GRID_COLS;
   if (r < GRID_ROWS - 1)
      out[(*count)++] = c + GRID_COLS;
   // Adding GRID_COLS - 1 instead of subtracting 1 keeps the remainder from going negative: column
   // 0 gives 359.
   out[(*count)++] = r * GRID_COLS + (col + GRID_COLS - 1) % GRID_COLS;
   out[(*count)++] = r * GRID_COLS + (col + 1) % GRID_COLS;
}

std::vector<char> naive_reach(int source, const std::function<bool(int)> &open)
{
   std::vector<char> seen(GRID_CELLS, 0);
   if (!open(source))
      return seen;
   std::deque<int> queue = {source};
   seen[source] = 1;
   bool row_walked[2] = {false, false}; /* the rest of a polar row queued once */
   auto visit = [&](int n) {
      if (!seen[n] && open(n)) {
         // Marking when queued, not when popped, keeps a cell from being queued twice.
         seen[n] = 1;
         queue.push_back(n);
      }
   };
   while (!queue.empty()) {
      int c = queue.front(), next[4], count;
      queue.pop_front();
      grid_neighbours(c, next, &count);
      for (int k = 0; k < count; k++)
         visit(next[k]);
      int r = c / GRID_COLS;
      // The first cell popped from a polar row reaches all open cells in it, even past closed
      // ones. Once per row is enough provided open answers the same throughout the walk.
      if ((r == 0 || r == GRID_ROWS - 1) && !row_walked[r != 0]) {
         row_walked[r != 0] = true;
         for (int col = 0; col < GRID_COLS; col++)
            visit(r * GRID_COLS + col);
      }
   }
   return seen;
}

std::vector<char> naive_ocean(const std::vector<float> &g, int source, double level)
{
   return naive_reach(source, [&](int c) { return (double)g[c] < level; });
}

std::vector<float> naive_spill_levels(const std::vector<float> &g, int source)
{
   std::vector<float> heights(g);
   std::sort(heights.begin(), heights.end());
   heights.erase(std::unique(heights.begin(), heights.end()), heights.end());
   std::vector<float> spill(GRID_CELLS, NAN);
   long found = 0;
   // The first height to reach a cell is the lowest possible peak on a path to it, both ends
   // included: source 0, ridge 300 and basin 100 give the basin 300. At the top height all cells
   // are open, so no NAN remains if the grid holds none.
   for (size_t k = 0; k < heights.size() && found < GRID_CELLS; k++) {
      float v = heights[k];
      std::vector<char> reached = naive_reach(source, [&](int c) { return g[c] <= v; });
      for (int c = 0; c < GRID_CELLS; c++)
         if (reached[c] && isnan(spill[c])) {
            spill[c] = v;
            found++;
         }
   }
   return spill;
}

FLOOD_STATS naive_water(const std::vector<float> &g, const std::vector<char> &wet, double level,
                        double radius)
{
   FLOOD_STATS s = FLOOD_STATS();
   s.level = level;
   double depth_area = 0.0;
   for (int i = 0; i < GRID_CELLS; i++) {
      if (!wet[i])
         continue;
      int r = i / GRID_COLS;
      // Area on the sphere of a cell one degree wide between latitudes 90 - r and 89 - r.
      double a = radius * radius * (sin((90.0 - r) * M_PI / 180) - sin((89.0 - r) * M_PI / 180)) *
                 M_PI / 180;
      s.cells++;
      s.area += a;
      depth_area += (level - g[i]) * a;
   }
   s.fraction = s.area / (4 * M_PI * radius * radius);
   // With heights in metres and the radius in kilometres, this gives cubic kilometres.
   s.volume = depth_area / 1000.0;
   s.mean_depth = s.area > 0 ? depth_area / s.area : 0.0;
   s.gel = depth_area / (4 * M_PI * radius * radius);
   return s;
}

FLOOD_STATS naive_flood(const std::vector<float> &g, double level, double radius)
{
   std::vector<char> wet(GRID_CELLS);
   // No walk is made, so basins cut off from any source are wet too.
   for (int i = 0; i < GRID_CELLS; i++)
      wet[i] = (double)g[i] < level;
   return naive_water(g, wet, level, radius);
}

void expect_same_stats(const FLOOD_STATS &a, const FLOOD_STATS &b)
{
   EXPECT_EQ(a.level, b.level);
   EXPECT_EQ(a.cells, b.cells);
   EXPECT_NEAR(a.fraction, b.fraction, 1e-12);
   // The slack is absolute, about 0.51 square kilometres, whatever the area. The constants added
   // below leave room when b is zero.
   EXPECT_NEAR(a.area, b.area, 1e-9 * 4 * M_PI * R_EARTH * R_EARTH);
   EXPECT_NEAR(a.volume, b.volume, 1e-9 * fabs(b.volume) + 1e-6);
   EXPECT_NEAR(a.mean_depth, b.mean_depth, 1e-7 * fabs(b.mean_depth) + 1e-9);
   EXPECT_NEAR(a.gel, b.gel, 1e-9 * fabs(b.gel) + 1e-9);
}
