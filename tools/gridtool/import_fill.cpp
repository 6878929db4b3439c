/* import_fill.cpp: what the import does with its one-degree cells after
 * the averaging: the window of east longitudes folded onto the grid's
 * westward columns, and the cells no sample reached counted and filled.
 *
 * The nearest cell is found on the sphere, by the dot product of the cells'
 * centre vectors, ties going to the lower index, so a fill never depends on
 * the order of a search.
 */
#include "import.h"

#include <math.h>

#include <algorithm>
#include <vector>

#include "surface.h"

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
   double lat = (89.5 - (double)(i / GRID_COLS)) * DEGREES_TO_RADIANS;
   double lon = -((double)(i % GRID_COLS) + 0.5) * DEGREES_TO_RADIANS;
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
         if (best >= 0 && cos((double)d * DEGREES_TO_RADIANS) < best_dot)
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
