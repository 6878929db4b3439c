/* import_cells.cpp: one-degree area means of a raster whose pixel edges are
 * known in degrees, added up row by row as the raster is read.
 *
 * The design decision: a source's longitude depends on its column only and
 * its latitude on its row only (longitude/latitude grids and equirectangular
 * maps, unrotated), so each axis is cut into spans once: runs of pixels that
 * give the same part of themselves to the same grid column or row.  Reading
 * then costs one add per pixel into the span's total, whether or not the
 * pixels nest in the cells; a pixel that straddles a cell edge is only one
 * more span.  Every cell is the mean of the pixels overlapping it, each
 * weighted by the true area of its part inside the cell: its part of the
 * degrees of longitude times the difference of the sines of the latitudes
 * that bound it, so that a cell's mean times its area is the integral of
 * the source over it, at the poles as at the equator.
 */
#include "import_cells.h"

#include <math.h>

#include <algorithm>
#include <vector>

#include "surface.h"

int snap_to_whole_degrees(double *edges, int count)
{
   if (count < 1)
      return 0;
   double step = (edges[count] - edges[0]) / count;
   double per_degree = 1.0 / fabs(step);
   double whole = floor(per_degree + 0.5);
   if (!(whole >= 1.0) || fabs(per_degree - whole) > 1e-6)
      return 0;
   double first = floor(edges[0] * whole + 0.5), direction = step > 0.0 ? 1.0 : -1.0;
   /* Snapping may move no edge by more than a thousandth of a pixel. */
   for (int k = 0; k <= count; k++)
      if (fabs(edges[k] * whole - (first + direction * k)) > 1e-3)
         return 0;
   for (int k = 0; k <= count; k++)
      edges[k] = (first + direction * k) / whole;
   return (int)whole;
}

void longitude_window(double lo, double hi, double *from, double *to)
{
   /* A source wider than the planet (a grid registered on its gridlines
    * repeats the meridian at its two ends) is cut to the 360 degrees
    * around its middle: each longitude counts once, and both ends lose
    * the same. */
   double excess = hi - lo - 360.0;
   *from = excess > 0.0 ? lo + excess / 2.0 : lo;
   *to = excess > 0.0 ? hi - excess / 2.0 : hi;
}

/* The grid column or row that holds the degree D ... D + 1 of AXIS. */
static int degree_cell(long d, int axis)
{
   return axis == AXIS_LONGITUDE ? east_lon_column(d) : (int)(89 - d);
}

/* Appends pixel K's part FRACTION in CELL, extending the last span when it
 * is the same cell and part for the pixel before. */
static void add_share(std::vector<CELL_SPAN> *spans, int k, int cell, double fraction)
{
   if (!spans->empty()) {
      CELL_SPAN &last = spans->back();
      if (last.end == k && last.cell == cell && last.fraction == fraction) {
         last.end = k + 1;
         return;
      }
   }
   spans->push_back(CELL_SPAN{k, k + 1, cell, fraction});
}

void axis_spans(const double *edges, int count, int axis, double from, double to,
                std::vector<CELL_SPAN> *spans)
{
   spans->clear();
   for (int k = 0; k < count; k++) {
      double lo = std::min(edges[k], edges[k + 1]), hi = std::max(edges[k], edges[k + 1]);
      double size = hi - lo;
      double a = std::max(lo, from), b = std::min(hi, to);
      if (!(size > 0.0) || !(a < b))
         continue;
      for (long d = (long)floor(a); (double)d < b; d++) {
         double part = std::min(b, (double)(d + 1)) - std::max(a, (double)d);
         if (part > 0.0)
            add_share(spans, k, degree_cell(d, axis), part / size);
      }
   }
}

int spans_nest(const std::vector<CELL_SPAN> &spans)
{
   for (const CELL_SPAN &s : spans)
      if (s.fraction != 1.0)
         return 0;
   return 1;
}

void start_cell_average(CELL_AVERAGE *avg, const double *lon_edges, int width,
                        double lon_from, double lon_to, const double *lat_edges, int height,
                        const SAMPLE_RULE *rule)
{
   axis_spans(lon_edges, width, AXIS_LONGITUDE, lon_from, lon_to, &avg->columns);
   axis_spans(lat_edges, height, AXIS_LATITUDE, -90.0, 90.0, &avg->rows);
   avg->width = width;
   avg->lat.assign(lat_edges, lat_edges + height + 1);
   avg->rule = *rule;
   avg->row_cursor = 0;
   avg->sum.assign(GRID_CELLS, 0.0);
   avg->weight.assign(GRID_CELLS, 0.0);
}

void rows_to_read(const CELL_AVERAGE *avg, int *first, int *end)
{
   *first = avg->rows.empty() ? 0 : avg->rows.front().first;
   *end = avg->rows.empty() ? 0 : avg->rows.back().end;
}

/* Totals of one source row by grid column: SUM of the valid samples times
 * their parts, WEIGHT of the parts. */
static void add_row_by_column(const CELL_AVERAGE *avg, const double *row, double *sum,
                              double *weight)
{
   double lowest = avg->rule.lowest, highest = avg->rule.highest;
   double nodata = avg->rule.has_nodata ? avg->rule.nodata : NAN;
   for (const CELL_SPAN &s : avg->columns) {
      double total = 0.0, valid = 0.0;
      for (int k = s.first; k < s.end; k++) {
         double v = row[k];
         /* NaN fails the comparisons; no-data compared unequal to NaN
          * when the band has none. */
         int ok = (v >= lowest) & (v <= highest) & (v != nodata);
         total += ok ? v : 0.0;
         valid += ok;
      }
      sum[s.cell] += s.fraction * total;
      weight[s.cell] += s.fraction * valid;
   }
}

double row_part_area(double edge_a, double edge_b, int row)
{
   double lo = std::max({std::min(edge_a, edge_b), 89.0 - row, -90.0});
   double hi = std::min({std::max(edge_a, edge_b), 90.0 - row, 90.0});
   if (!(lo < hi))
      return 0.0;
   /* sin(hi) - sin(lo), without the cancellation of two near numbers at the
    * poles. */
   return 2.0 * cos((hi + lo) / 2.0 * DEGREES_TO_RADIANS) * sin((hi - lo) / 2.0 * DEGREES_TO_RADIANS);
}

void add_source_rows(CELL_AVERAGE *avg, int first, int count, const double *values)
{
   double row_sum[GRID_COLS], row_weight[GRID_COLS];
   for (int i = first; i < first + count; i++) {
      /* Spans end in increasing order: those that ended before row i are
       * done for good. */
      while (avg->row_cursor < avg->rows.size() && avg->rows[avg->row_cursor].end <= i)
         avg->row_cursor++;
      size_t k = avg->row_cursor;
      if (k >= avg->rows.size() || avg->rows[k].first > i)
         continue;
      std::fill(row_sum, row_sum + GRID_COLS, 0.0);
      std::fill(row_weight, row_weight + GRID_COLS, 0.0);
      add_row_by_column(avg, values + (size_t)(i - first) * avg->width, row_sum, row_weight);
      for (; k < avg->rows.size() && avg->rows[k].first <= i; k++) {
         const CELL_SPAN &r = avg->rows[k];
         if (r.end <= i)
            continue;
         double area = row_part_area(avg->lat[i], avg->lat[i + 1], r.cell);
         double *sum = &avg->sum[(size_t)r.cell * GRID_COLS];
         double *weight = &avg->weight[(size_t)r.cell * GRID_COLS];
         for (int c = 0; c < GRID_COLS; c++) {
            sum[c] += area * row_sum[c];
            weight[c] += area * row_weight[c];
         }
      }
   }
}

void finish_cell_average(const CELL_AVERAGE *avg, double scale, double offset, double *cells)
{
   for (int i = 0; i < GRID_CELLS; i++)
      cells[i] = avg->weight[i] > 0.0 ? avg->sum[i] / avg->weight[i] * scale + offset : NAN;
}
