/* Tests of the one-degree area means over pixel edges in degrees: snapping
 * onto whole degrees only where the pixels nest, the window that counts
 * each longitude once, spans by hand, the true area of a row's part, and
 * the sums against a naive pixel-by-cell reference on seeded random
 * rasters. */
#include <gtest/gtest.h>

#include <math.h>

#include <random>
#include <vector>

#include "import.h"
#include "import_cells.h"
#include "surface.h"
#include "naive_average.h"

namespace {

TEST(SnapToWholeDegrees, OnlyPixelGridsThatNest)
{
   struct CASE {
      const char *name;
      double first, step;
      int count;
      int snapped; /* pixels per degree, 0: left as they were */
   } cases[] = {
      {"exact quarter degrees", 0.0, 0.25, 1440, 4},
      {"a hair off, as from a float geotransform", -180.0 + 1e-10, 1.0 / 64 + 1e-15, 23040, 64},
      {"north-up latitudes", 90.0, -0.25, 720, 4},
      {"whole degrees", 20.0, 1.0, 360, 1},
      /* 14.818 km per pixel on a sphere of 3396 km: 3.99994 per degree. */
      {"metres rounded in a label", 0.0, 14818.0 / (3396000.0 * 0.017453292519943295), 1440, 0},
      {"half a pixel off the degrees", 0.125, 0.25, 1440, 0},
      /* Ten pixels drift only 2.5e-5 of a pixel, but 4.00001 per degree is
       * no whole number. */
      {"a short run, 4.00001 per degree", 0.0, 1.0 / 4.00001, 10, 0},
      {"pixels of 0.3 degrees", 0.0, 0.3, 100, 0},
      {"pixels of two degrees", 0.0, 2.0, 180, 0},
   };
   for (const CASE &c : cases) {
      SCOPED_TRACE(c.name);
      std::vector<double> e = edges_from(c.first, c.step, c.count);
      std::vector<double> before = e;
      EXPECT_EQ(snap_to_whole_degrees(e.data(), c.count), c.snapped);
      if (!c.snapped) {
         EXPECT_EQ(e, before);
         continue;
      }
      for (int k = 0; k <= c.count; k++)
         ASSERT_EQ(e[k] * c.snapped, floor(e[k] * c.snapped + 0.5)) << "edge " << k;
      EXPECT_NEAR(e[0], c.first, 1e-9);
      EXPECT_NEAR(e[c.count], c.first + c.step * c.count, 1e-6);
   }
}

TEST(LongitudeWindow, SourcesWiderThanThePlanetLoseTheSameAtBothEnds)
{
   double from, to;
   longitude_window(-180.5, 180.5, &from, &to); /* 361 columns on the gridlines */
   EXPECT_EQ(from, -180.0);
   EXPECT_EQ(to, 180.0);
   longitude_window(0.0, 360.0, &from, &to);
   EXPECT_EQ(from, 0.0);
   EXPECT_EQ(to, 360.0);
   longitude_window(10.0, 20.0, &from, &to);
   EXPECT_EQ(from, 10.0);
   EXPECT_EQ(to, 20.0);
}

void expect_spans(const std::vector<CELL_SPAN> &spans, const std::vector<CELL_SPAN> &want)
{
   ASSERT_EQ(spans.size(), want.size());
   for (size_t k = 0; k < want.size(); k++) {
      SCOPED_TRACE(k);
      EXPECT_EQ(spans[k].first, want[k].first);
      EXPECT_EQ(spans[k].end, want[k].end);
      EXPECT_EQ(spans[k].cell, want[k].cell);
      EXPECT_NEAR(spans[k].fraction, want[k].fraction, 1e-12);
   }
}

TEST(AxisSpans, PixelsAreCutAtWholeDegreesAndRunsShareASpan)
{
   /* Longitude: five pixels of 0.4 degrees from east 359: the first two
    * lie in 359 ... 360 (column 0), the third is split half and half
    * across the meridian into 0 ... 1 (column 359), the fourth lies inside
    * that, the fifth is cut in half by the window's end at 0.8. */
   std::vector<double> lon = edges_from(359.0, 0.4, 5);
   std::vector<CELL_SPAN> spans;
   axis_spans(lon.data(), 5, AXIS_LONGITUDE, 359.0, 360.8, &spans);
   expect_spans(spans, {{0, 2, 0, 1.0}, {2, 3, 0, 0.5}, {2, 3, 359, 0.5}, {3, 4, 359, 1.0},
                        {4, 5, 359, 0.5}});
   EXPECT_FALSE(spans_nest(spans));

   /* Latitude: half-degree rows centred on 90, 89.5, 89 and 88.5 N: the
    * first keeps its half south of the pole, the third is split between
    * rows 0 and 1. */
   std::vector<double> lat = edges_from(90.25, -0.5, 4);
   axis_spans(lat.data(), 4, AXIS_LATITUDE, -90.0, 90.0, &spans);
   expect_spans(spans, {{0, 1, 0, 0.5}, {1, 2, 0, 1.0}, {2, 3, 1, 0.5}, {2, 3, 0, 0.5},
                        {3, 4, 1, 1.0}});

   std::vector<double> nested = edges_from(0.0, 0.25, 1440);
   axis_spans(nested.data(), 1440, AXIS_LONGITUDE, 0.0, 360.0, &spans);
   EXPECT_EQ(spans.size(), 360u);
   EXPECT_TRUE(spans_nest(spans));
}

TEST(RowPartArea, TheSinesOfThePartsBounds)
{
   const double DEG = 3.14159265358979323846 / 180.0;
   const double TINY = 1e-4; /* degrees */
   struct CASE {
      const char *name;
      double a, b;
      int row;
      double want;
   } cases[] = {
      {"a whole cell north of the equator", 0.0, 1.0, 89, sin(1.0 * DEG)},
      {"the same, edges given south first", 1.0, 0.0, 89, sin(1.0 * DEG)},
      {"a pixel cut by the cell's edge", 0.5, 1.5, 89, sin(1.0 * DEG) - sin(0.5 * DEG)},
      {"half a pixel past the pole", 90.25, 89.75, 0, 1.0 - sin(89.75 * DEG)},
      {"the southernmost cell", -89.0, -90.0, 179, 1.0 - sin(89.0 * DEG)},
      {"no part in the row", 10.0, 11.0, 0, 0.0},
      /* 1 - cos(x) as 2 sin^2(x / 2): the plain difference of the sines
       * would lose four digits of ten. */
      {"a sliver at the pole", 90.0 - TINY, 90.0, 0, 2.0 * pow(sin(TINY / 2.0 * DEG), 2)},
   };
   for (const CASE &c : cases) {
      SCOPED_TRACE(c.name);
      EXPECT_NEAR(row_part_area(c.a, c.b, c.row), c.want, 1e-9 * c.want);
   }
}

TEST(CellAverage, EqualsTheNaiveAverageOnRandomRasters)
{
   std::mt19937 rng(2024);
   std::uniform_real_distribution<double> unit(0.0, 1.0);
   for (int trial = 0; trial < 12; trial++) {
      SCOPED_TRACE(trial);
      int w = 20 + (int)(rng() % 60), h = 10 + (int)(rng() % 40);
      double lon_step = (0.05 + 1.5 * unit(rng)) * (trial % 3 == 2 ? -1.0 : 1.0);
      double lat_step = -(0.05 + 1.5 * unit(rng)) * (trial % 4 == 3 ? -1.0 : 1.0);
      double west = -400.0 + 800.0 * unit(rng);
      double north = -60.0 + 150.0 * unit(rng);
      if (trial == 0) { /* wider than the planet: the window cuts it */
         lon_step = 380.0 / w;
         west = -190.0;
      }
      std::vector<double> lon = edges_from(west, lon_step, w), lat = edges_from(north, lat_step, h);
      std::vector<double> values((size_t)w * h);
      /* No-data inside the valid range, NaN, and values below it. */
      SAMPLE_RULE rule = {1, 77.0, -500.0, 1e9};
      for (double &v : values) {
         unsigned u = rng() % 20;
         v = u == 0 ? 77.0 : u == 1 ? NAN : u == 2 ? -600.0 : floor(unit(rng) * 4000.0) - 400.0;
      }
      double lo = std::min(lon[0], lon[w]), hi = std::max(lon[0], lon[w]), from, to;
      longitude_window(lo, hi, &from, &to);
      CELL_AVERAGE avg;
      start_cell_average(&avg, lon.data(), w, from, to, lat.data(), h, &rule);
      int first, end;
      rows_to_read(&avg, &first, &end);
      /* Fed in uneven strips, as the reader does. */
      for (int y = first; y < end;) {
         int n = std::min(end - y, 1 + (int)(rng() % 7));
         add_source_rows(&avg, y, n, &values[(size_t)y * w]);
         y += n;
      }
      std::vector<double> cells(GRID_CELLS);
      finish_cell_average(&avg, 0.5, -3.0, cells.data());
      std::vector<double> want =
         naive_average(lon, lat, values, rule, from, to, 0.5, -3.0, WEIGHT_TRUE_AREA);
      int differ = 0, filled = 0;
      for (int k = 0; k < GRID_CELLS; k++) {
         filled += !isnan(want[k]);
         if (isnan(want[k]) != isnan(cells[k]) ||
             (!isnan(want[k]) && fabs(want[k] - cells[k]) > 1e-9 * (1.0 + fabs(want[k]))))
            differ++;
      }
      EXPECT_EQ(differ, 0);
      EXPECT_GT(filled, 0);
   }
}

TEST(CellAverage, APixelSmallerThanACellGivesTheCellItsValue)
{
   /* One quarter-degree pixel at east 10.25 ... 10.5, 20.5 ... 20.75 N. */
   std::vector<double> lon = {10.25, 10.5}, lat = {20.75, 20.5};
   double value = 42.0;
   SAMPLE_RULE rule = {0, 0.0, -HUGE_VAL, HUGE_VAL};
   CELL_AVERAGE avg;
   start_cell_average(&avg, lon.data(), 1, 10.25, 10.5, lat.data(), 1, &rule);
   add_source_rows(&avg, 0, 1, &value);
   std::vector<double> cells(GRID_CELLS);
   finish_cell_average(&avg, 1.0, 0.0, cells.data());
   int cell = 69 * GRID_COLS + east_lon_column(10);
   EXPECT_EQ(cells[cell], 42.0);
   int empty;
   EXPECT_EQ(count_empty_cells(cells.data(), &empty), GRID_CELLS - 1);
}

TEST(CellAverage, AGridOnTheGridlinesCountsTheSeamOnce)
{
   /* 361 columns centred on -180, -179, ..., 180: the first and the last
    * are the same meridian.  Only that meridian holds 100. */
   int w = 361, h = 2;
   std::vector<double> lon = edges_from(-180.5, 1.0, w), lat = edges_from(1.0, -1.0, h);
   std::vector<double> values((size_t)w * h, 0.0);
   for (int i = 0; i < h; i++)
      values[(size_t)i * w] = values[(size_t)i * w + w - 1] = 100.0;
   double from, to;
   longitude_window(lon[0], lon[w], &from, &to);
   SAMPLE_RULE rule = {0, 0.0, -HUGE_VAL, HUGE_VAL};
   CELL_AVERAGE avg;
   start_cell_average(&avg, lon.data(), w, from, to, lat.data(), h, &rule);
   add_source_rows(&avg, 0, h, values.data());
   std::vector<double> cells(GRID_CELLS);
   finish_cell_average(&avg, 1.0, 0.0, cells.data());
   /* East 179 ... 180 and -180 ... -179 each hold half of a seam pixel
    * and half of a zero pixel. */
   EXPECT_DOUBLE_EQ(cells[89 * GRID_COLS + east_lon_column(179)], 50.0);
   EXPECT_DOUBLE_EQ(cells[89 * GRID_COLS + east_lon_column(-180)], 50.0);
   EXPECT_DOUBLE_EQ(cells[89 * GRID_COLS + east_lon_column(0)], 0.0);
}

} // namespace
