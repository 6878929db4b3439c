/* naive_average.h: the one-degree cell means of a raster straight from
 * their definition, every pixel against every cell, for the import's tests
 * to hold the fast sums to.
 *
 * Header only; the weight of a pixel's part in a cell is written out in
 * full, once per pair, with none of the import's spans or shortcuts.
 */
#ifndef KORVI_TEST_NAIVE_AVERAGE_H
#define KORVI_TEST_NAIVE_AVERAGE_H

#include <math.h>

#include <algorithm>
#include <vector>

#include "import_cells.h"
#include "surface.h"

/* How a pixel's part in a cell is weighted along latitude. */
enum LATITUDE_WEIGHT {
   WEIGHT_TRUE_AREA, /* sin(north) - sin(south) of the part: what the import does */
   WEIGHT_DEGREES    /* the part's share of the pixel's degrees: GDAL's average warper */
};

/* Cell means (GRID_CELLS, NaN where no valid pixel reaches) of VALUES, whose
 * pixel edges are LON (east longitude) and LAT (latitude), row-major;
 * longitudes LON_FROM ... LON_TO only; samples counted as RULE says, then
 * times SCALE plus OFFSET.  A pixel's weight in a cell is its part of its
 * longitude extent inside the cell times its part in latitude, weighted as
 * HOW says. */
static inline std::vector<double> naive_average(const std::vector<double> &lon,
                                                const std::vector<double> &lat,
                                                const std::vector<double> &values,
                                                const SAMPLE_RULE &rule, double lon_from,
                                                double lon_to, double scale, double offset,
                                                LATITUDE_WEIGHT how)
{
   const double RADIANS = 3.14159265358979323846 / 180.0;
   int w = (int)lon.size() - 1, h = (int)lat.size() - 1;
   std::vector<double> sum(GRID_CELLS, 0.0), weight(GRID_CELLS, 0.0);
   for (int i = 0; i < h; i++)
      for (int j = 0; j < w; j++) {
         double v = values[(size_t)i * w + j];
         if (isnan(v) || v < rule.lowest || v > rule.highest ||
             (rule.has_nodata && v == rule.nodata))
            continue;
         double a = std::min(lon[j], lon[j + 1]), b = std::max(lon[j], lon[j + 1]);
         double s = std::min(lat[i], lat[i + 1]), n = std::max(lat[i], lat[i + 1]);
         for (long e = (long)floor(std::max(a, lon_from)); e < std::min(b, lon_to); e++) {
            double x = std::min({b, (double)e + 1, lon_to}) - std::max({a, (double)e, lon_from});
            if (x <= 0.0)
               continue;
            for (long d = (long)floor(std::max(s, -90.0)); d < std::min(n, 90.0); d++) {
               double top = std::min({n, (double)d + 1, 90.0});
               double bottom = std::max({s, (double)d, -90.0});
               if (top <= bottom)
                  continue;
               double y = how == WEIGHT_TRUE_AREA ? sin(top * RADIANS) - sin(bottom * RADIANS)
                                                  : (top - bottom) / (n - s);
               int cell = (int)(89 - d) * GRID_COLS + (int)(((-e - 1) % 360 + 360) % 360);
               sum[cell] += x / (b - a) * y * v;
               weight[cell] += x / (b - a) * y;
            }
         }
      }
   for (int k = 0; k < GRID_CELLS; k++)
      sum[k] = weight[k] > 0.0 ? sum[k] / weight[k] * scale + offset : NAN;
   return sum;
}

/* Evenly spaced edges: FIRST, FIRST + STEP, ... (COUNT + 1 of them). */
static inline std::vector<double> edges_from(double first, double step, int count)
{
   std::vector<double> e((size_t)count + 1);
   for (int k = 0; k <= count; k++)
      e[k] = first + step * k;
   return e;
}

#endif
