/* grid_stats.cpp: the tool's pure computations on whole grids: the viewer's
 * reachable water levels and the summary behind `info`.  Cell areas and
 * flood statistics are the shared library's (surface.h), which the viewer
 * uses too.
 */
#include "measure.h"

#include <math.h>

#include <algorithm>
#include <vector>

#include "surface.h"

std::vector<double> viewer_levels(float lo, float hi)
{
   /* P raises the level by 100 while it is below the maximum, O lowers it
    * by 100 while it is above the minimum, starting from 0; the viewer
    * compares its integer level with the float bound. */
   long top = 0, bottom = 0;
   while ((float)top < hi)
      top += 100;
   while ((float)bottom > lo)
      bottom -= 100;
   std::vector<double> levels;
   for (long level = bottom; level <= top; level += 100)
      levels.push_back((double)level);
   return levels;
}

void summarise_grid(const float *grid, float header_min, float header_max, GRID_SUMMARY *out)
{
   double lo = grid[0], hi = grid[0], sum = 0.0, area_sum = 0.0;
   /* An inverted header's bounds still enclose the unclipped shades. */
   double low = header_min < header_max ? header_min : header_max;
   double high = header_min < header_max ? header_max : header_min;
   long outside = 0;
   for (int r = 0; r < GRID_ROWS; r++) {
      double a = cell_area(r, 1.0);
      for (int c = 0; c < GRID_COLS; c++) {
         double v = (double)grid[r * GRID_COLS + c];
         lo = v < lo ? v : lo;
         hi = v > hi ? v : hi;
         sum += v;
         area_sum += v * a;
         if (v < low || v > high)
            outside++;
      }
   }
   out->data_min = lo;
   out->data_max = hi;
   out->mean = sum / GRID_CELLS;
   out->area_mean = area_sum / sphere_area(1.0);
   out->outside_header = outside;
}
