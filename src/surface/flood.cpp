/* flood.cpp: cell areas on the sphere and what a water level floods, by one
 * scan of the grid or from a table sorted once.
 *
 * The table keeps the cells in ascending order of the level that floods
 * them (their height, or an ocean's spill level) with prefix sums, so any
 * level is answered by a binary search: the viewer's readout asks again at
 * every step of the water level, and korvi-grid's flood curve asks for
 * hundreds of levels, neither of which should re-scan 64,800 cells.
 */
#include "surface.h"

#include <math.h>

#include <algorithm>
#include <memory>
#include <vector>


double cell_area(int row, double radius)
{
   double top = (90.0 - (double)row) * DEGREES_TO_RADIANS;
   double bottom = (89.0 - (double)row) * DEGREES_TO_RADIANS;
   return radius * radius * (sin(top) - sin(bottom)) * DEGREES_TO_RADIANS;
}

double sphere_area(double radius)
{
   return 4.0 * PI * radius * radius;
}

/* Depths are in elevation units taken as metres, areas in km^2: a volume
 * in km^3 is depth / 1000 times area. */
static void finish_flood_stats(double level, long cells, double area, double depth_area,
                               double radius, FLOOD_STATS *out)
{
   out->level = level;
   out->cells = cells;
   out->area = area;
   out->fraction = area / sphere_area(radius);
   out->volume = depth_area / 1000.0;
   out->mean_depth = area > 0.0 ? depth_area / area : 0.0;
   out->gel = depth_area / sphere_area(radius);
}

void flood_stats_from_sums(double level, long cells, double area, double height_area,
                           double radius, FLOOD_STATS *out)
{
   double depth_area = level * area - height_area;
   /* Also turns the -0 of no cells below a negative level into 0. */
   finish_flood_stats(level, cells, area, depth_area > 0.0 ? depth_area : 0.0, radius, out);
}

double stored_water_line(double level)
{
   double q = level * (double)GRID_STORED_PER_UNIT;
   double whole = nearbyint(q);
   /* A level written in thousandths may come out a rounding off them. */
   double least = fabs(q - whole) <= 1e-6 ? whole : ceil(q);
   if (!(least <= 2147483647.0))
      return level > 0.0 ? INFINITY : level; /* above every stored value; NaN stays */
   if (least < -2147483648.0)
      return -INFINITY;
   return (double)grid_value_from_stored((int32_t)least);
}

void flood_stats(const float *grid, double level, double radius, FLOOD_STATS *out)
{
   flood_stats_at_line(grid, level, level, radius, out);
}

void flood_stats_at_line(const float *grid, double line, double level, double radius,
                         FLOOD_STATS *out)
{
   long cells = 0;
   double area = 0.0, depth_area = 0.0;
   for (int r = 0; r < GRID_ROWS; r++) {
      double a = cell_area(r, radius);
      for (int c = 0; c < GRID_COLS; c++) {
         double h = (double)grid[r * GRID_COLS + c];
         if (h < line) {
            cells++;
            area += a;
            depth_area += (level - h) * a;
         }
      }
   }
   finish_flood_stats(level, cells, area, depth_area, radius, out);
}

/* The cells sorted by KEYS, their sums of GRID's heights. */
static void build_keyed_table(const float *grid, const float *keys, double radius,
                              FLOOD_TABLE *table)
{
   std::vector<int> order(GRID_CELLS);
   for (int i = 0; i < GRID_CELLS; i++)
      order[i] = i;
   std::sort(order.begin(), order.end(), [keys](int a, int b) { return keys[a] < keys[b]; });
   double row_area[GRID_ROWS];
   for (int r = 0; r < GRID_ROWS; r++)
      row_area[r] = cell_area(r, radius);
   table->radius = radius;
   table->height_bound = 0.0;
   table->area_below[0] = table->height_area_below[0] = 0.0;
   for (int k = 0; k < GRID_CELLS; k++) {
      double h = (double)grid[order[k]], a = row_area[order[k] / GRID_COLS];
      table->height_bound = std::max(table->height_bound, fabs(h));
      table->keys[k] = keys[order[k]];
      table->area_below[k + 1] = table->area_below[k] + a;
      table->height_area_below[k + 1] = table->height_area_below[k] + h * a;
   }
}

void build_flood_table(const float *grid, double radius, FLOOD_TABLE *table)
{
   build_keyed_table(grid, grid, radius, table);
}

void build_ocean_table(const float *grid, const float *spill, double radius,
                       FLOOD_TABLE *table)
{
   if (!grid || !spill || !table)
      return;
   build_keyed_table(grid, spill, radius, table);
}

void flood_table_stats(const FLOOD_TABLE *table, double level, FLOOD_STATS *out)
{
   flood_table_stats_at_line(table, level, level, out);
}

void flood_table_stats_at_line(const FLOOD_TABLE *table, double line, double level,
                               FLOOD_STATS *out)
{
   /* A float key compares with the line as the double it converts to
    * exactly, as in the scan. */
   long below = std::lower_bound(table->keys, table->keys + GRID_CELLS, line) - table->keys;
   flood_stats_from_sums(level, below, table->area_below[below], table->height_area_below[below],
                         table->radius, out);
}

void flood_curve(const float *grid, const double *levels, int count, double radius,
                 FLOOD_STATS *out)
{
   std::unique_ptr<FLOOD_TABLE> table(new FLOOD_TABLE);
   build_flood_table(grid, radius, table.get());
   for (int j = 0; j < count; j++)
      flood_table_stats(table.get(), levels[j], &out[j]);
}
