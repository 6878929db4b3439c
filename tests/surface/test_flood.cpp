/* Tests of the shared grid statistics: cell areas (against numerical
 * integration), what a water level floods by one scan and from the sorted
 * table (against a naive area sum and hand-computed fixtures). */
#include <gtest/gtest.h>

#include <math.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "reference_water.h"
#include "surface.h"

namespace {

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
   EXPECT_NEAR(s.gel, 250.0, 1e-9);

   /* Exactly at the level is dry. */
   flood_stats(g.data(), -250.0, R_EARTH, &s);
   EXPECT_EQ(s.cells, 0);
   EXPECT_EQ(s.area, 0.0);
   EXPECT_EQ(s.mean_depth, 0.0);
   EXPECT_EQ(s.gel, 0.0);

   /* Northern hemisphere under water: half the surface, 250 deep, spread
    * over the whole sphere 125 deep whatever the radius. */
   for (int i = GRID_CELLS / 2; i < GRID_CELLS; i++)
      g[i] = 10.0f;
   flood_stats(g.data(), 0.0, 1.0, &s);
   EXPECT_EQ(s.cells, GRID_CELLS / 2);
   EXPECT_NEAR(s.fraction, 0.5, 1e-12);
   EXPECT_NEAR(s.gel, 125.0, 1e-9);
   flood_stats(g.data(), 0.0, 3389.5, &s);
   EXPECT_NEAR(s.gel, 125.0, 1e-9);
   EXPECT_NEAR(s.volume * 1000.0 / (4 * M_PI * 3389.5 * 3389.5), 125.0, 1e-9);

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


/* Nothing below a negative level: every sum is a positive zero, which
 * prints as "0", never "-0". */
TEST(FloodTable, NothingBelowANegativeLevelIsPositiveZero)
{
   std::vector<float> g = random_grid(3u, -5000.0f, 5000.0f);
   std::unique_ptr<FLOOD_TABLE> table(new FLOOD_TABLE);
   build_flood_table(g.data(), R_EARTH, table.get());
   for (double level : {-5000.0, -8300.0, -1e9}) {
      FLOOD_STATS s;
      flood_table_stats(table.get(), level, &s);
      EXPECT_EQ(s.cells, 0);
      for (double v : {s.area, s.fraction, s.volume, s.mean_depth, s.gel})
         EXPECT_TRUE(v == 0.0 && !signbit(v)) << "level " << level << ": " << v;
   }
}

TEST(FloodTable, SharesOfHandComputedBands)
{
   /* Row r stands at height r: the cells below a level are whole rows from
    * the north pole, whose share is (1 - sin(south edge)) / 2. */
   std::vector<float> g(GRID_CELLS);
   for (int i = 0; i < GRID_CELLS; i++)
      g[i] = (float)(i / GRID_COLS);
   std::unique_ptr<FLOOD_TABLE> table(new FLOOD_TABLE);
   build_flood_table(g.data(), 1.0, table.get());
   struct CASE {
      const char *name;
      double level;
      long cells;
      double share;
   } cases[] = {
      {"below the data", -0.5, 0, 0.0},
      {"at the lowest value: dry", 0.0, 0, 0.0},
      {"just above the lowest", 1e-9, GRID_COLS, (1.0 - sin(89.0 * M_PI / 180.0)) / 2.0},
      {"at a value: that row dry", 45.0, 45L * GRID_COLS, (1.0 - sin(45.0 * M_PI / 180.0)) / 2.0},
      {"between values: the northern half", 89.5, 90L * GRID_COLS, 0.5},
      {"at the highest value", 179.0, 179L * GRID_COLS,
       (1.0 - sin(-89.0 * M_PI / 180.0)) / 2.0},
      {"above the data", 1e6, GRID_CELLS, 1.0},
   };
   for (const CASE &c : cases) {
      SCOPED_TRACE(c.name);
      FLOOD_STATS s;
      flood_table_stats(table.get(), c.level, &s);
      EXPECT_EQ(s.cells, c.cells);
      EXPECT_NEAR(s.fraction, c.share, 1e-12);
   }
}

TEST(FloodTable, MatchesNaiveReferenceBelowBetweenAndAboveTheData)
{
   for (unsigned seed : {11u, 12u}) {
      std::vector<float> g = random_grid(seed, -8000.0f, 9000.0f);
      std::unique_ptr<FLOOD_TABLE> table(new FLOOD_TABLE);
      build_flood_table(g.data(), R_EARTH, table.get());
      float lo = *std::min_element(g.begin(), g.end());
      float hi = *std::max_element(g.begin(), g.end());
      for (double level : {(double)lo - 100.0, (double)lo, (double)g[5], (double)g[7], 0.0,
                           -2500.0, 4321.5, (double)hi, (double)hi + 0.5, 1e9}) {
         SCOPED_TRACE(level);
         FLOOD_STATS s;
         flood_table_stats(table.get(), level, &s);
         expect_same_stats(s, naive_flood(g, level, R_EARTH));
      }
   }
}

TEST(StoredWaterLine, DecimalLevelsMeetTheHeightsAsStored)
{
   struct {
      const char *name;
      double level, line;
   } cases[] = {
      {"a whole level is its own line", -3760.0, -3760.0},
      {"zero", 0.0, 0.0},
      {"a level at a stored thousandth", -0.001, (double)grid_value_from_stored(-1)},
      {"between thousandths, the next one up", 0.0005, (double)grid_value_from_stored(1)},
      {"a decimal a rounding off its thousandth", 0.1 + 0.2, (double)grid_value_from_stored(300)},
      {"the largest stored value", 2147483.647, (double)grid_value_from_stored(2147483647)},
      {"above every stored value", 1e300, INFINITY},
      {"below every stored value", -1e300, -INFINITY},
   };
   for (const auto &c : cases)
      EXPECT_EQ(stored_water_line(c.level), c.line) << c.name;

   /* Against the stored integers themselves: a cell is under water exactly
    * when its thousandths are below the level's, wherever neighbouring
    * thousandths read as different floats (below 16,384). */
   unsigned state = 7u;
   auto next = [&state]() { return state = state * 1103515245u + 12345u; };
   for (int k = 0; k < 20000; k++) {
      int32_t s = (int32_t)(next() % 32000000u) - 16000000;
      double thousandths = s + (double)((int)(next() % 5u) - 2) * 0.5; /* s - 1 ... s + 1 */
      double level = thousandths / 1000.0;
      bool wet = (double)grid_value_from_stored(s) < stored_water_line(level);
      ASSERT_EQ(wet, (double)s < thousandths) << s << " at level " << level;
   }
}

TEST(StoredWaterLine, FloodsNothingOfAGridAtTheLevel)
{
   /* An empty grid file reads as -0.001 everywhere: at -0.001 nothing is
    * under water, the level of every cell. */
   std::vector<float> grid(GRID_CELLS, grid_value_from_stored(-1));
   FLOOD_STATS s;
   flood_stats_at_line(grid.data(), stored_water_line(-0.001), -0.001, R_EARTH, &s);
   EXPECT_EQ(s.cells, 0);
   flood_stats_at_line(grid.data(), stored_water_line(-0.0005), -0.0005, R_EARTH, &s);
   EXPECT_EQ(s.cells, GRID_CELLS);
   EXPECT_NEAR(s.gel, 0.0005, 1e-10); /* the float of -0.001 lies 5e-11 below it */
}
