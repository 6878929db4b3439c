/* korvi-grid's import end to end on real public grids: etopo60, the
 * Earth's relief in one-degree cells as netCDF (Debian's ferret-datasets),
 * checked against facts anyone can look up; and NASA's MOLA topography of
 * Mars (data/mars in the source tree), checked cell for cell against its
 * image's bytes. */
#include <gtest/gtest.h>

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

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

/* ---- Mars: MEGT90N000CB, 1440 x 720 pixels of a quarter degree ---- */

namespace {

const std::string MOLA_DIR = std::string(KORVI_SOURCE_DIR) + "/data/mars/";

/* The one-degree means straight from the image: 16-bit big-endian signed
 * metres, row 0 the northernmost quarter-degree row, column 0 the pixel
 * east of 0 E, east longitude increasing; each pixel weighted by its row's
 * true area, sin(north edge) - sin(south edge).  Grid column c is west
 * longitude c ... c + 1, east longitude 359 - c ... 360 - c.  Empty if the
 * image cannot be read whole. */
std::vector<double> mola_means_from_bytes(const std::string &image)
{
   const int W = 1440, H = 720;
   const double DEG = 3.14159265358979323846 / 180.0;
   std::vector<unsigned char> bytes((size_t)W * H * 2);
   FILE *f = fopen(image.c_str(), "rb");
   size_t got = f ? fread(bytes.data(), 1, bytes.size(), f) : 0;
   if (f)
      fclose(f);
   if (got != bytes.size())
      return {};
   std::vector<double> sum(GRID_CELLS, 0.0), weight(GRID_CELLS, 0.0);
   for (int i = 0; i < H; i++) {
      double north = 90.0 - i / 4.0, south = north - 0.25;
      double area = sin(north * DEG) - sin(south * DEG);
      for (int j = 0; j < W; j++) {
         size_t k = 2 * ((size_t)i * W + j);
         int16_t v = (int16_t)(uint16_t)(bytes[k] << 8 | bytes[k + 1]);
         int cell = (i / 4) * GRID_COLS + (359 - j / 4);
         sum[cell] += area * v;
         weight[cell] += area;
      }
   }
   for (int k = 0; k < GRID_CELLS; k++)
      sum[k] /= weight[k];
   return sum;
}

} // namespace

TEST(RealMars, EveryCellIsTheAreaMeanOfItsSixteenPixels)
{
   std::vector<double> want = mola_means_from_bytes(MOLA_DIR + "MEGT90N000CB.IMG");
   ASSERT_FALSE(want.empty()) << MOLA_DIR << "MEGT90N000CB.IMG cannot be read";
   IMPORT_PLAN plan;
   default_import_plan(&plan);
   std::vector<double> cells(GRID_CELLS);
   IMPORT_INFO info;
   std::string error;
   ASSERT_EQ(import_cell_averages((MOLA_DIR + "megt90n000cb.lbl").c_str(), &plan, cells.data(),
                                  &info, &error),
             0)
      << error;
   int differ = 0, first = -1;
   for (int k = 0; k < GRID_CELLS; k++)
      if (!(fabs(cells[k] - want[k]) <= 1e-6)) {
         differ++;
         first = first < 0 ? k : first;
      }
   EXPECT_EQ(differ, 0) << "first at cell " << first << ": " << cells[first] << " against "
                        << want[first];
   /* The label's offsets put every pixel a pixel north and west of its
    * bounds; the summary says which were followed. */
   EXPECT_NE(info.convention.find("pixels placed by the PDS3 label's bounds, not by its "
                                  "projection offsets, which put them 1 pixel north and 1 pixel "
                                  "west"),
             std::string::npos)
      << info.convention;
   EXPECT_EQ(info.west, 0.0);
   EXPECT_EQ(info.east, 360.0);
   EXPECT_EQ(info.south, -90.0);
   EXPECT_EQ(info.north, 90.0);
   EXPECT_EQ(info.method, "each pixel inside one cell");
   /* The deepest cell is in Hellas, the highest on Olympus Mons. */
   int low = 0, high = 0;
   for (int k = 1; k < GRID_CELLS; k++) {
      low = cells[k] < cells[low] ? k : low;
      high = cells[k] > cells[high] ? k : high;
   }
   EXPECT_EQ(centre_lat(low), -33.5);
   EXPECT_EQ(centre_east_lon(low), 63.5);
   EXPECT_EQ(centre_lat(high), 17.5);
   EXPECT_EQ(centre_east_lon(high), -132.5);
}
