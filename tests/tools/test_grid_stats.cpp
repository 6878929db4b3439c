/* Tests of korvi-grid's pure computations: the viewer's reachable water
 * levels, the east-longitude to column mapping and window folding, filling
 * cells without data, and quantising.  Cell areas and flood statistics are
 * tested with their library (tests/stats). */
#include <gtest/gtest.h>

#include <math.h>

#include <random>
#include <vector>

#include "measure.h"
#include "import.h"
#include "surface.h"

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
