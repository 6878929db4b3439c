/* Tests of korvi-grid's pure computations: cell areas, flood statistics and
 * curves (against a naive reference and hand-computed fixtures), the
 * viewer's reachable water levels, the east-longitude to column mapping and
 * window folding, filling cells without data, and quantising. */
#include <gtest/gtest.h>

#include <math.h>

#include <random>
#include <vector>

#include "gridtool.h"

namespace {

const double R_EARTH = 6371.0;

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

/* Area of a cell by numerical integration of R^2 cos(lat) over its degree
 * of latitude (Simpson's rule), times one degree of longitude. */
double integrated_cell_area(int row, double radius)
{
   const int steps = 64;
   double top = (90.0 - row) * M_PI / 180.0, bottom = (89.0 - row) * M_PI / 180.0;
   double h = (top - bottom) / steps, sum = cos(bottom) + cos(top);
   for (int k = 1; k < steps; k++)
      sum += (k % 2 ? 4.0 : 2.0) * cos(bottom + k * h);
   return radius * radius * sum * h / 3.0 * (M_PI / 180.0);
}

/* flood_stats written straight from its definition. */
FLOOD_STATS naive_flood(const std::vector<float> &g, double level, double radius)
{
   FLOOD_STATS s = FLOOD_STATS();
   s.level = level;
   double depth_area = 0.0;
   for (int i = 0; i < GRID_CELLS; i++) {
      if ((double)g[i] >= level)
         continue;
      int r = i / GRID_COLS;
      double a = radius * radius * (sin((90.0 - r) * M_PI / 180) - sin((89.0 - r) * M_PI / 180)) *
                 M_PI / 180;
      s.cells++;
      s.area += a;
      depth_area += (level - g[i]) * a;
   }
   s.fraction = s.area / (4 * M_PI * radius * radius);
   s.volume = depth_area / 1000.0;
   s.mean_depth = s.area > 0 ? depth_area / s.area : 0.0;
   return s;
}

void expect_same_stats(const FLOOD_STATS &a, const FLOOD_STATS &b)
{
   EXPECT_EQ(a.level, b.level);
   EXPECT_EQ(a.cells, b.cells);
   EXPECT_NEAR(a.fraction, b.fraction, 1e-12);
   EXPECT_NEAR(a.area, b.area, 1e-9 * 4 * M_PI * R_EARTH * R_EARTH);
   EXPECT_NEAR(a.volume, b.volume, 1e-9 * fabs(b.volume) + 1e-6);
   EXPECT_NEAR(a.mean_depth, b.mean_depth, 1e-7 * fabs(b.mean_depth) + 1e-9);
}

} // namespace

TEST(CellArea, MatchesTheIntegralAndSumsToTheSphere)
{
   double total = 0.0;
   for (int r = 0; r < GRID_ROWS; r++) {
      EXPECT_NEAR(cell_area(r, R_EARTH), integrated_cell_area(r, R_EARTH), 1e-6) << "row " << r;
      EXPECT_DOUBLE_EQ(cell_area(r, R_EARTH), cell_area(GRID_ROWS - 1 - r, R_EARTH));
      total += GRID_COLS * cell_area(r, R_EARTH);
   }
   EXPECT_NEAR(total, 4 * M_PI * R_EARTH * R_EARTH, 1e-6 * total * 1e-6);
}

TEST(FloodStats, HandComputedFixtures)
{
   std::vector<float> g(GRID_CELLS, -250.0f);
   FLOOD_STATS s;
   /* Everything 250 below the level: the whole sphere, 250 deep. */
   flood_stats(g.data(), 0.0, R_EARTH, &s);
   EXPECT_EQ(s.cells, GRID_CELLS);
   EXPECT_NEAR(s.fraction, 1.0, 1e-12);
   EXPECT_NEAR(s.area, 4 * M_PI * R_EARTH * R_EARTH, 1e-3);
   EXPECT_NEAR(s.volume, 0.25 * 4 * M_PI * R_EARTH * R_EARTH, 1e-3);
   EXPECT_NEAR(s.mean_depth, 250.0, 1e-9);

   /* Exactly at the level is dry. */
   flood_stats(g.data(), -250.0, R_EARTH, &s);
   EXPECT_EQ(s.cells, 0);
   EXPECT_EQ(s.area, 0.0);
   EXPECT_EQ(s.mean_depth, 0.0);

   /* Northern hemisphere under water: half the surface. */
   for (int i = GRID_CELLS / 2; i < GRID_CELLS; i++)
      g[i] = 10.0f;
   flood_stats(g.data(), 0.0, 1.0, &s);
   EXPECT_EQ(s.cells, GRID_CELLS / 2);
   EXPECT_NEAR(s.fraction, 0.5, 1e-12);

   /* Only the polar row 90 N ... 89 N: (1 - sin 89 deg) / 2 of the sphere,
    * far less than a 180th. */
   std::fill(g.begin(), g.end(), 10.0f);
   for (int c = 0; c < GRID_COLS; c++)
      g[c] = -1.0f;
   flood_stats(g.data(), 0.0, 1.0, &s);
   EXPECT_NEAR(s.fraction, (1.0 - sin(89.0 * M_PI / 180.0)) / 2.0, 1e-15);
   EXPECT_NEAR(s.area, 2 * M_PI * (1.0 - sin(89.0 * M_PI / 180.0)), 1e-14);
}

TEST(FloodStats, MatchesNaiveReferenceOnRandomGrids)
{
   for (unsigned seed : {1u, 2u, 3u}) {
      std::vector<float> g = random_grid(seed, -8000.0f, 9000.0f);
      for (double level : {-9000.0, -3000.0, 0.0, 1234.5, 9000.0}) {
         SCOPED_TRACE(level);
         FLOOD_STATS s;
         flood_stats(g.data(), level, R_EARTH, &s);
         expect_same_stats(s, naive_flood(g, level, R_EARTH));
      }
   }
}

TEST(FloodCurve, EqualsFloodStatsAtEveryLevel)
{
   std::vector<float> g = random_grid(7u, -5000.0f, 5000.0f);
   /* Levels in no order, some equal to cell values, some repeated, some
    * outside the data. */
   std::vector<double> levels = {300.0, -6000.0, 6000.0, (double)g[0], (double)g[7], 0.0, 300.0,
                                 -100.0};
   std::vector<FLOOD_STATS> curve(levels.size());
   flood_curve(g.data(), levels.data(), (int)levels.size(), R_EARTH, curve.data());
   for (size_t k = 0; k < levels.size(); k++) {
      SCOPED_TRACE(levels[k]);
      expect_same_stats(curve[k], naive_flood(g, levels[k], R_EARTH));
   }
}

TEST(ViewerLevels, StepsOfHundredThatTheKeysReach)
{
   struct CASE {
      const char *name;
      float lo, hi;
      double first, last;
   } cases[] = {
      {"typical planet", -8233.0f, 19778.0f, -8300.0, 19800.0},
      {"bounds on multiples of 100", -8200.0f, 500.0f, -8200.0, 500.0},
      {"all above zero", 50.0f, 150.0f, 0.0, 200.0},
      {"all below zero", -200.0f, -50.0f, -200.0, 0.0},
      {"flat at zero", 0.0f, 0.0f, 0.0, 0.0},
   };
   for (const CASE &c : cases) {
      SCOPED_TRACE(c.name);
      std::vector<double> levels = viewer_levels(c.lo, c.hi);
      ASSERT_FALSE(levels.empty());
      EXPECT_EQ(levels.front(), c.first);
      EXPECT_EQ(levels.back(), c.last);
      EXPECT_EQ(levels.size(), (size_t)((c.last - c.first) / 100.0) + 1);
   }
}

TEST(Orientation, EastLongitudeToWestwardColumn)
{
   struct CASE {
      const char *name;
      long east;
      int column;
   } cases[] = {
      {"just west of Greenwich", -1, 0},      {"just east of Greenwich", 0, 359},
      {"east of the date line", -180, 179},   {"west of the date line", 179, 180},
      {"0..360 source, last degree", 359, 0}, {"past 360 wraps", 380, 339},
      {"far west", -359, 358},
   };
   for (const CASE &c : cases)
      EXPECT_EQ(east_lon_column(c.east), c.column) << c.name;
}

TEST(Orientation, FoldCombinesOverlapsByCoveredPart)
{
   /* 361 window columns from -180: the first and the last both land on
    * grid column 179 (east -180 ... -179 = 180 ... 181). */
   const int width = 361;
   std::vector<double> window((size_t)width * GRID_ROWS, 0.0), cells(GRID_CELLS);
   for (int r = 0; r < GRID_ROWS; r++) {
      for (int j = 0; j < width; j++)
         window[(size_t)r * width + j] = j;
      window[(size_t)r * width + 0] = 1.0;
      window[(size_t)r * width + 360] = 5.0;
   }
   window[(size_t)5 * width + 0] = NAN; /* row 5: only the last column has data */
   window[(size_t)6 * width + 0] = NAN;
   window[(size_t)6 * width + 360] = NAN; /* row 6: none */

   /* Source edges on whole degrees: equal weights. */
   fold_east_window(window.data(), width, -180, -180.0, 181.0, -90.0, 90.0, cells.data());
   EXPECT_DOUBLE_EQ(cells[0 * GRID_COLS + 179], 3.0);
   EXPECT_DOUBLE_EQ(cells[5 * GRID_COLS + 179], 5.0);
   EXPECT_TRUE(isnan(cells[6 * GRID_COLS + 179]));
   EXPECT_DOUBLE_EQ(cells[0 * GRID_COLS + 0], 179.0); /* east -1 ... 0 is window column 179 */

   /* Edges a quarter degree in: the first column covers 0.75, the last 0.25. */
   fold_east_window(window.data(), width, -180, -179.75, 180.25, -90.0, 90.0, cells.data());
   EXPECT_DOUBLE_EQ(cells[0 * GRID_COLS + 179], (0.75 * 1.0 + 0.25 * 5.0) / 1.0);

   /* A source from 10 S to 20.5 N: rows it does not reach have no data,
    * even where the window holds a value. */
   fold_east_window(window.data(), width, -180, -180.0, 180.0, -10.0, 20.5, cells.data());
   EXPECT_TRUE(isnan(cells[68 * GRID_COLS + 10]));  /* 22 ... 21 N */
   EXPECT_FALSE(isnan(cells[69 * GRID_COLS + 10])); /* 21 ... 20 N, half covered */
   EXPECT_FALSE(isnan(cells[99 * GRID_COLS + 10])); /* 9 ... 10 S */
   EXPECT_TRUE(isnan(cells[100 * GRID_COLS + 10])); /* 10 ... 11 S */
}

namespace {

/* The nearest cell with data by brute force over all cells with data; ties
 * within 1e-12 of the dot product go to the lower index.  Checks every
 * STRIDE-th empty cell only, to keep the quadratic search short. */
int count_nearest_mismatches(const std::vector<double> &before, const std::vector<double> &after,
                             int stride)
{
   std::vector<double> centre(3 * GRID_CELLS);
   for (int i = 0; i < GRID_CELLS; i++) {
      double lat = (89.5 - i / GRID_COLS) * M_PI / 180, lon = -(i % GRID_COLS + 0.5) * M_PI / 180;
      centre[3 * i] = cos(lat) * cos(lon);
      centre[3 * i + 1] = cos(lat) * sin(lon);
      centre[3 * i + 2] = sin(lat);
   }
   std::vector<int> valid;
   for (int i = 0; i < GRID_CELLS; i++)
      if (!isnan(before[i]))
         valid.push_back(i);
   int mismatches = 0, seen = 0;
   for (int i = 0; i < GRID_CELLS; i++) {
      if (!isnan(before[i]) || seen++ % stride != 0)
         continue;
      const double *v = &centre[3 * i];
      double best = -2.0;
      int best_j = -1;
      for (int j : valid) {
         const double *w = &centre[3 * j];
         double dot = v[0] * w[0] + v[1] * w[1] + v[2] * w[2];
         if (dot > best + 1e-12) {
            best = dot;
            best_j = j;
         }
      }
      mismatches += after[i] != before[best_j];
   }
   return mismatches;
}

} // namespace

TEST(FillEmpty, NearestMatchesBruteForce)
{
   struct CASE {
      const char *name;
      double keep; /* share of cells that keep data */
      unsigned seed;
      int stride;
   } cases[] = {{"sparse", 0.002, 1u, 1}, {"half", 0.5, 2u, 17}, {"dense", 0.98, 3u, 1},
                {"one band", -1.0, 4u, 5}};
   for (const CASE &c : cases) {
      SCOPED_TRACE(c.name);
      std::mt19937 rng(c.seed);
      std::uniform_real_distribution<double> u(0.0, 1.0);
      std::vector<double> cells(GRID_CELLS);
      for (int i = 0; i < GRID_CELLS; i++) {
         bool keep = c.keep < 0 ? (i / GRID_COLS == 100 && i % 3 == 0) : u(rng) < c.keep;
         cells[i] = keep ? (double)i : NAN;
      }
      std::vector<double> before = cells;
      ASSERT_EQ(fill_empty_nearest(cells.data()), 0);
      for (int i = 0; i < GRID_CELLS; i++) {
         if (!isnan(before[i])) {
            ASSERT_EQ(cells[i], before[i]);
         }
      }
      EXPECT_EQ(count_nearest_mismatches(before, cells, c.stride), 0);
   }
   std::vector<double> none(GRID_CELLS, NAN);
   EXPECT_EQ(fill_empty_nearest(none.data()), -1);
   EXPECT_TRUE(isnan(none[0]));
}

TEST(FillEmpty, CountAndFillWithValue)
{
   std::vector<double> cells(GRID_CELLS, 1.0);
   cells[400] = cells[64799] = NAN;
   int first;
   EXPECT_EQ(count_empty_cells(cells.data(), &first), 2);
   EXPECT_EQ(first, 400);
   fill_empty_value(cells.data(), -9.5);
   EXPECT_EQ(cells[400], -9.5);
   EXPECT_EQ(cells[64799], -9.5);
   EXPECT_EQ(count_empty_cells(cells.data(), &first), 0);
   EXPECT_EQ(first, -1);
}

TEST(Quantise, TimesThousandRoundedAndOnlyWhatFits)
{
   struct CASE {
      const char *name;
      double value;
      int fits;
      int32_t stored;
   } cases[] = {
      {"half rounds up", 0.0625, 1, 63},
      {"negative half rounds up", -0.0625, 1, -62},
      {"largest", 2147483.647, 1, 2147483647},
      {"smallest", -2147483.648, 1, INT32_MIN},
      {"just too large", 2147483.648, 0, 0},
      {"far too small", -3e6, 0, 0},
      {"not a number", NAN, 0, 0},
   };
   for (const CASE &c : cases) {
      SCOPED_TRACE(c.name);
      std::vector<double> cells(GRID_CELLS, 1.0);
      cells[77] = c.value;
      std::vector<int32_t> stored(GRID_CELLS);
      int bad;
      EXPECT_EQ(quantise_cells(cells.data(), stored.data(), &bad), c.fits ? 0 : -1);
      if (c.fits) {
         EXPECT_EQ(stored[77], c.stored);
         EXPECT_EQ(stored[0], 1000);
         EXPECT_EQ(bad, -1);
      } else {
         EXPECT_EQ(bad, 77);
      }
   }
}
