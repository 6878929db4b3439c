/* korvi-grid's import end to end on the Earth's real relief as Debian's
 * ferret-datasets installs it: etopo60 (one-degree cells) and ETOPO5 (5
 * arc-minute nodes), both netCDF, checked against facts anyone can look
 * up and against each other. */
#include <gtest/gtest.h>

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

#include "data.h"
#include "gridtool.h"
#include "measure.h"
#include "import.h"
#include "surface.h"
#include "temp_folder.h"

namespace {

const char *ETOPO60 = "/usr/share/ferret-vis/data/etopo60.cdf";
const char *ETOPO5 = "/usr/share/ferret-vis/data/etopo5.cdf";

struct EARTH {
   std::vector<float> grid;
   float lo, hi;
};

/* Imports SOURCE through the command, then reads the file back with the
 * viewer's reader; an empty grid if either fails. */
EARTH import_through_command(const char *source)
{
   EARTH e;
   std::string dir = make_temp_folder("etopo");
   std::string out = dir + "/topo.dat";
   std::string args[3] = {"import", source, out};
   char *argv[3] = {&args[0][0], &args[1][0], &args[2][0]};
   e.grid.assign(GRID_CELLS, 0.0f);
   if (cmd_import(3, argv) != 0 || load_grid_file(out.c_str(), e.grid.data(), &e.lo, &e.hi) != 0)
      e.grid.clear();
   remove_folder(dir);
   return e;
}

/* etopo60, imported once for all tests. */
const EARTH &earth(void)
{
   static EARTH e = import_through_command(ETOPO60);
   return e;
}

/* korvi-grid example --body earth: the elevation as the viewer reads it,
 * and the body and radius its sidecar names; an empty grid if it fails. */
struct EXAMPLE_EARTH {
   std::vector<float> grid;
   GRID_FACTS facts;
};

const EXAMPLE_EARTH &example_earth(void)
{
   static EXAMPLE_EARTH e;
   static bool made = false;
   if (made)
      return e;
   made = true;
   std::string dir = make_temp_folder("example-earth");
   std::string args[5] = {"example", "-q", "--body", "earth", dir + "/earth"};
   char *argv[5] = {&args[0][0], &args[1][0], &args[2][0], &args[3][0], &args[4][0]};
   std::string topo = args[4] + "/topo.dat";
   float lo, hi;
   e.grid.assign(GRID_CELLS, 0.0f);
   if (cmd_example(5, argv) != 0 || load_grid_file(topo.c_str(), e.grid.data(), &lo, &hi) != 0 ||
       read_grid_facts(topo.c_str(), &e.facts) != 0)
      e.grid.clear();
   remove_folder(dir);
   return e;
}

/* The area in km^2 of the ocean at sea level fed from the cells at PLACES
 * (latitude, east longitude pairs) of the example's Earth; -1 if the
 * flood refuses them. */
double ocean_area_at_sea_level(const std::vector<std::pair<double, double>> &places)
{
   std::vector<int> sources;
   for (const auto &p : places)
      sources.push_back(cell_at(p.first, p.second));
   std::vector<float> spill(GRID_CELLS);
   if (spill_levels_from(example_earth().grid.data(), sources.data(), (int)sources.size(),
                         spill.data()) != 0)
      return -1.0;
   double area = 0.0;
   for (int k = 0; k < GRID_CELLS; k++)
      area += spill[k] < 0.0f ? cell_area(k / GRID_COLS, example_earth().facts.radius_km) : 0.0;
   return area;
}

/* Mean absolute difference between A and B with B moved by (DR, DC) cells,
 * over the rows where both exist. */
double mean_difference(const std::vector<float> &a, const std::vector<float> &b, int dr, int dc)
{
   double sum = 0.0;
   long n = 0;
   for (int r = 1; r < GRID_ROWS - 1; r++)
      for (int c = 0; c < GRID_COLS; c++) {
         sum += fabs((double)a[r * GRID_COLS + c] -
                     b[(r + dr) * GRID_COLS + (c + dc + GRID_COLS) % GRID_COLS]);
         n++;
      }
   return sum / n;
}

/* Latitude of a cell's centre, and its east longitude centre in -180 ... 180. */
double centre_lat(int i) { return 89.5 - i / GRID_COLS; }
double centre_east_lon(int i)
{
   double e = -(i % GRID_COLS + 0.5);
   return e < -180.0 ? e + 360.0 : e;
}

} // namespace

class RealEarth : public ::testing::Test {
 protected:
   void SetUp() override
   {
      struct stat st;
      ASSERT_EQ(stat(ETOPO60, &st), 0) << ETOPO60 << " is missing: install ferret-datasets";
      ASSERT_FALSE(earth().grid.empty()) << "the import of etopo60 failed";
   }
};

TEST_F(RealEarth, SeventyOnePercentLiesBelowSeaLevel)
{
   FLOOD_STATS s;
   flood_stats(earth().grid.data(), 0.0, 6371.0, &s);
   EXPECT_NEAR(s.fraction, 0.71, 0.01);
   /* The oceans hold about 1.335 billion km^3, 3.7 km deep on average. */
   EXPECT_NEAR(s.volume, 1.335e9, 0.04e9);
   EXPECT_NEAR(s.mean_depth, 3700.0, 150.0);
}

TEST_F(RealEarth, HighestInTheHimalayaDeepestInAWesternPacificTrench)
{
   const std::vector<float> &g = earth().grid;
   int high = 0, low = 0;
   for (int i = 1; i < GRID_CELLS; i++) {
      high = g[i] > g[high] ? i : high;
      low = g[i] < g[low] ? i : low;
   }
   EXPECT_EQ(g[high], earth().hi);
   EXPECT_EQ(g[low], earth().lo);
   EXPECT_GT(centre_lat(high), 26.0);
   EXPECT_LT(centre_lat(high), 37.0);
   EXPECT_GT(centre_east_lon(high), 70.0);
   EXPECT_LT(centre_east_lon(high), 100.0);
   /* Trenches from the Kurils and Japan to the Marianas, the Philippines and
    * Tonga all lie in this box; the Atlantic's and the Indian Ocean's do not. */
   EXPECT_GT(centre_lat(low), -40.0);
   EXPECT_LT(centre_lat(low), 60.0);
   double lon = centre_east_lon(low);
   EXPECT_TRUE(lon > 120.0 || lon < -170.0) << lon;
   EXPECT_LT(g[low], -5000.0f);
   EXPECT_GT(g[high], 4000.0f);
}

TEST_F(RealEarth, AtlanticLiesWestOfAfricaOnTheLeftOfThePicture)
{
   std::vector<unsigned char> rgb(PICTURE_BYTES);
   build_picture(earth().grid.data(), earth().lo, earth().hi, 1, 0, rgb.data());
   auto is_water = [&](int x, int y) {
      const unsigned char *p = &rgb[3 * (y * GRID_COLS + x)];
      return p[0] == 0 && p[1] == 0 && p[2] > 0;
   };
   /* The picture starts at longitude 0 on the left and runs east, so pixel
    * x is east longitude x ... x + 1.  Row 89 is 0 ... 1 N: the Gulf of
    * Guinea at 3 E, Gabon's coast near 9 E, the Congo basin at 20 E.
    * Row 75 is 14 ... 15 N: the Atlantic at 25 W (x = 335), Senegal's coast
    * at 17 W, Mali at 5 W (x = 355). */
   EXPECT_TRUE(is_water(3, 89));
   EXPECT_FALSE(is_water(20, 89));
   EXPECT_TRUE(is_water(335, 75));
   EXPECT_FALSE(is_water(355, 75));
   /* And the width of the Atlantic at the equator: water from 10 W to 40 W
    * (Brazil's coast is near 50 W). */
   for (int x = 320; x <= 350; x++)
      EXPECT_TRUE(is_water(x, 89)) << "x " << x;
   EXPECT_FALSE(is_water(300, 89)); /* 60 W, the Amazon */
}

/* etopo5 has 144 samples of five minutes in each one-degree cell, from
 * longitude 0 on, with its rows centred on the poles; etopo60 is the
 * published one-degree relief, from longitude 20 on.  Averaged by the
 * import, the first must come out as the second, and clearly better than
 * the second moved by one cell in any direction. */
TEST_F(RealEarth, FiveMinuteReliefAveragesToTheOneDegreeRelief)
{
   struct stat st;
   ASSERT_EQ(stat(ETOPO5, &st), 0) << ETOPO5 << " is missing: install ferret-datasets";
   EARTH fine = import_through_command(ETOPO5);
   ASSERT_FALSE(fine.grid.empty()) << "the import of etopo5 failed";
   double aligned = mean_difference(fine.grid, earth().grid, 0, 0);
   EXPECT_LT(aligned, 40.0); /* metres */
   int shifts[4][2] = {{0, 1}, {0, -1}, {1, 0}, {-1, 0}};
   for (auto &s : shifts)
      EXPECT_LT(4.0 * aligned, mean_difference(fine.grid, earth().grid, s[0], s[1]))
         << "shift " << s[0] << ", " << s[1];
}

/* ETOPO5 through korvi-grid example, on the radius its sidecar names,
 * against Eakins and Sharman (2010), from ETOPO1: the oceans cover 70.9 %
 * of the Earth and hold 1.335 billion km^3.  The bathtub holds a little
 * more: the Caspian depression and a few dry depressions are in it. */
TEST(ExampleEarth, TheBathtubAtSeaLevelHoldsThePublishedOceans)
{
   const EXAMPLE_EARTH &e = example_earth();
   ASSERT_FALSE(e.grid.empty()) << "korvi-grid example --body earth failed";
   EXPECT_EQ(e.facts.body, "Earth");
   EXPECT_EQ(e.facts.radius_km, 6371.0);
   FLOOD_STATS s;
   flood_stats(e.grid.data(), 0.0, e.facts.radius_km, &s);
   EXPECT_GE(s.fraction, 0.709);
   EXPECT_LE(s.fraction, 0.711);
   EXPECT_GE(s.volume, 1.33e9);
   EXPECT_LE(s.volume, 1.34e9);
}

/* At one degree the Strait of Gibraltar is closed: the ocean from the
 * Pacific leaves the Mediterranean (2.5 million km^2) dry, and the ocean
 * from the Pacific and the Mediterranean together covers it too. */
TEST(ExampleEarth, TheMediterraneanJoinsTheSeaAsASecondSource)
{
   ASSERT_FALSE(example_earth().grid.empty()) << "korvi-grid example --body earth failed";
   const std::pair<double, double> PACIFIC = {0.5, -150.5}, IONIAN = {35.5, 18.5};
   double pacific = ocean_area_at_sea_level({PACIFIC});
   double both = ocean_area_at_sea_level({PACIFIC, IONIAN});
   double pacific_share = pacific / (4.0 * PI * 6371.0 * 6371.0);
   EXPECT_GT(pacific_share, 0.69) << pacific_share;
   EXPECT_LT(pacific_share, 0.705) << pacific_share;
   EXPECT_GE(both - pacific, 2.5e6) << "the Mediterranean added " << both - pacific << " km^2";
   /* The same ocean whichever source comes first. */
   EXPECT_EQ(ocean_area_at_sea_level({IONIAN, PACIFIC}), both);
}
