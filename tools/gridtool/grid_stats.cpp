/* grid_stats.cpp: the tool's pure computations on whole grids: the viewer's
 * reachable water levels, the summary behind `info`, the mapping from
 * east-longitude sources to the grid's westward columns, and the filling of
 * cells without data.  Cell areas and flood statistics are the shared
 * library's (stats.h), which the viewer uses too.
 */
#include "gridtool.h"

#include <math.h>

#include <algorithm>
#include <vector>

static const double PI = 3.14159265358979323846;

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

void fold_east_window(const double *window, int width, long first_east_lon, double west_edge,
                      double east_edge, double south_edge, double north_edge, double *cells)
{
   std::vector<double> weight(GRID_CELLS, 0.0);
   for (int i = 0; i < GRID_CELLS; i++)
      cells[i] = 0.0;
   for (int j = 0; j < width; j++) {
      double e = (double)(first_east_lon + j);
      /* Part of this column's degree that the source covers: a column
       * that a source's edge cuts was averaged over that part only. */
      double covered = std::min(e + 1.0, east_edge) - std::max(e, west_edge);
      if (covered <= 0.0)
         continue;
      int c = east_lon_column(first_east_lon + j);
      for (int r = 0; r < GRID_ROWS; r++) {
         /* A row the source does not reach has no sample, whatever the
          * window says: GDAL's average gives a cell that only touches the
          * source's edge the edge samples' value. */
         double top = 90.0 - (double)r, bottom = 89.0 - (double)r;
         if (std::min(top, north_edge) - std::max(bottom, south_edge) <= 0.0)
            continue;
         double v = window[(size_t)r * width + j];
         if (v != v)
            continue; /* no valid sample */
         cells[r * GRID_COLS + c] += v * covered;
         weight[r * GRID_COLS + c] += covered;
      }
   }
   for (int i = 0; i < GRID_CELLS; i++)
      cells[i] = weight[i] > 0.0 ? cells[i] / weight[i] : NAN;
}

long count_empty_cells(const double *cells, int *first_empty)
{
   long empty = 0;
   *first_empty = -1;
   for (int i = 0; i < GRID_CELLS; i++)
      if (cells[i] != cells[i]) {
         if (empty++ == 0)
            *first_empty = i;
      }
   return empty;
}

void fill_empty_value(double *cells, double value)
{
   for (int i = 0; i < GRID_CELLS; i++)
      if (cells[i] != cells[i])
         cells[i] = value;
}

/* Unit vector of a cell centre, with libm (the filling need not be the same
 * bits everywhere, only the same cell). */
static void centre(int i, double v[3])
{
   double lat = (89.5 - (double)(i / GRID_COLS)) * PI / 180.0;
   double lon = -((double)(i % GRID_COLS) + 0.5) * PI / 180.0;
   v[0] = cos(lat) * cos(lon);
   v[1] = cos(lat) * sin(lon);
   v[2] = sin(lat);
}

int fill_empty_nearest(double *cells)
{
   /* Within one row the nearest cell with data is the one nearest in
    * longitude, so each row offers one candidate; rows are visited in order
    * of latitude distance, which bounds the great-circle distance from
    * below, and the search stops when no nearer row can exist. */
   std::vector<int> nearest_in_row((size_t)GRID_CELLS, -1);
   bool any = false;
   for (int r = 0; r < GRID_ROWS; r++) {
      const double *row = cells + r * GRID_COLS;
      for (int c = 0; c < GRID_COLS; c++) {
         int best = -1;
         for (int d = 0; d <= GRID_COLS / 2 && best < 0; d++) {
            /* The two columns d away; at a tie the lower index wins. */
            int a = (c + GRID_COLS - d) % GRID_COLS, b = (c + d) % GRID_COLS;
            int first = a < b ? a : b, second = a < b ? b : a;
            if (row[first] == row[first])
               best = first;
            else if (row[second] == row[second])
               best = second;
         }
         nearest_in_row[r * GRID_COLS + c] = best;
         any = any || best >= 0;
      }
   }
   if (!any)
      return -1;
   std::vector<double> source(cells, cells + GRID_CELLS);
   for (int i = 0; i < GRID_CELLS; i++) {
      if (source[i] == source[i])
         continue;
      double v[3];
      centre(i, v);
      int r0 = i / GRID_COLS, c0 = i % GRID_COLS;
      double best_dot = -2.0;
      int best = -1;
      for (int d = 0; d < GRID_ROWS; d++) {
         if (best >= 0 && cos((double)d * PI / 180.0) < best_dot)
            break;
         int rows[2] = {r0 - d, r0 + d};
         for (int k = 0; k < (d ? 2 : 1); k++) {
            if (rows[k] < 0 || rows[k] >= GRID_ROWS)
               continue;
            int j = nearest_in_row[rows[k] * GRID_COLS + c0];
            if (j < 0)
               continue;
            j += rows[k] * GRID_COLS;
            double w[3];
            centre(j, w);
            double dot = v[0] * w[0] + v[1] * w[1] + v[2] * w[2];
            if (dot > best_dot + 1e-12 || (dot > best_dot - 1e-12 && j < best)) {
               best_dot = dot;
               best = j;
            }
         }
      }
      cells[i] = source[best];
   }
   return 0;
}

int quantise_cells(const double *cells, int32_t *stored, int *bad_cell)
{
   for (int i = 0; i < GRID_CELLS; i++) {
      double s = floor(cells[i] * 1000.0 + 0.5);
      if (!(s >= -2147483648.0 && s <= 2147483647.0)) {
         *bad_cell = i;
         return -1;
      }
      stored[i] = (int32_t)s;
   }
   *bad_cell = -1;
   return 0;
}
