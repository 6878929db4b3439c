/* korvi-grid's import end to end on a real public grid: etopo60, the
 * Earth's relief in one-degree cells as netCDF (Debian's ferret-datasets),
 * checked against facts anyone can look up. */
#include <gtest/gtest.h>

#include <math.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "gridtool.h"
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
