/* korvi-grid's import on NASA's real gridded topography that comes with
 * korvi (data/ in the source tree): MOLA of Mars and LOLA of the Moon, each
 * at 4 pixels per degree, checked cell for cell against the image's own
 * bytes, and against what anyone can look up about each body. */
#include <gtest/gtest.h>

#include <math.h>
#include <stdint.h>
#include <stdio.h>

#include <string>
#include <vector>

#include "import.h"
#include "surface.h"

namespace {

const std::string DATA = std::string(KORVI_SOURCE_DIR) + "/data/";

/* How a product's image holds its heights: 1440 x 720 signed 16-bit
 * samples, row 0 the northernmost quarter-degree row, column 0 the pixel
 * east of 0 E, east longitude increasing; height = sample times SCALE. */
struct PRODUCT {
   const char *name, *image, *label;
   bool big_endian;
   double scale;
};

const PRODUCT MOLA = {"MOLA", "mars/MEGT90N000CB.IMG", "mars/megt90n000cb.lbl", true, 1.0};
const PRODUCT LOLA = {"LOLA", "moon/LDEM_4.IMG", "moon/LDEM_4.LBL", false, 0.5};

/* The one-degree means straight from P's image: each pixel weighted by its
 * row's true area, sin(north edge) - sin(south edge).  Grid column c is
 * west longitude c ... c + 1, east longitude 359 - c ... 360 - c.  Empty
 * if the image cannot be read whole. */
std::vector<double> means_from_bytes(const PRODUCT &p)
{
   const int W = 1440, H = 720;
   std::vector<unsigned char> bytes((size_t)W * H * 2);
   FILE *f = fopen((DATA + p.image).c_str(), "rb");
   size_t got = f ? fread(bytes.data(), 1, bytes.size(), f) : 0;
   if (f)
      fclose(f);
   if (got != bytes.size())
      return {};
   std::vector<double> sum(GRID_CELLS, 0.0), weight(GRID_CELLS, 0.0);
   for (int i = 0; i < H; i++) {
      double north = 90.0 - i / 4.0, south = north - 0.25;
      double area = sin(north * DEGREES_TO_RADIANS) - sin(south * DEGREES_TO_RADIANS);
      for (int j = 0; j < W; j++) {
         const unsigned char *b = &bytes[2 * ((size_t)i * W + j)];
         int16_t v = (int16_t)(uint16_t)(p.big_endian ? b[0] << 8 | b[1] : b[1] << 8 | b[0]);
         int cell = (i / 4) * GRID_COLS + (359 - j / 4);
         sum[cell] += area * v * p.scale;
         weight[cell] += area;
      }
   }
   for (int k = 0; k < GRID_CELLS; k++)
      sum[k] /= weight[k];
   return sum;
}

/* P imported by the import into CELLS; its status, INFO and ERROR. */
int import_product(const PRODUCT &p, std::vector<double> *cells, IMPORT_INFO *info,
                   std::string *error)
{
   IMPORT_PLAN plan;
   default_import_plan(&plan);
   cells->assign(GRID_CELLS, 0.0);
   return import_cell_averages((DATA + p.label).c_str(), &plan, cells->data(), info, error);
}

/* Latitude of a cell's centre, and its east longitude centre in -180 ... 180. */
double centre_lat(int i) { return 89.5 - i / GRID_COLS; }
double centre_east_lon(int i)
{
   double e = -(i % GRID_COLS + 0.5);
   return e < -180.0 ? e + 360.0 : e;
}

/* The angle in degrees between cell I's centre and LAT, EAST. */
double degrees_from(int i, double lat, double east)
{
   double a = centre_lat(i) * DEGREES_TO_RADIANS, b = lat * DEGREES_TO_RADIANS;
   double d = (centre_east_lon(i) - east) * DEGREES_TO_RADIANS;
   return acos(sin(a) * sin(b) + cos(a) * cos(b) * cos(d)) / DEGREES_TO_RADIANS;
}

/* The cells of the least and the greatest value. */
void extremes(const std::vector<double> &cells, int *low, int *high)
{
   *low = *high = 0;
   for (int k = 1; k < GRID_CELLS; k++) {
      *low = cells[k] < cells[*low] ? k : *low;
      *high = cells[k] > cells[*high] ? k : *high;
   }
}

} // namespace

TEST(RealProducts, EveryCellIsTheAreaMeanOfItsSixteenPixels)
{
   for (const PRODUCT *p : {&MOLA, &LOLA}) {
      std::vector<double> want = means_from_bytes(*p);
      ASSERT_FALSE(want.empty()) << DATA << p->image << " cannot be read";
      std::vector<double> cells;
      IMPORT_INFO info;
      std::string error;
      ASSERT_EQ(import_product(*p, &cells, &info, &error), 0) << p->name << ": " << error;
      int differ = 0, first = -1;
      for (int k = 0; k < GRID_CELLS; k++)
         if (!(fabs(cells[k] - want[k]) <= 1e-6)) {
            differ++;
            first = first < 0 ? k : first;
         }
      EXPECT_EQ(differ, 0) << p->name << ": first at cell " << first << ": "
                           << (first < 0 ? 0.0 : cells[first]) << " against "
                           << (first < 0 ? 0.0 : want[first]);
      EXPECT_EQ(info.west, 0.0) << p->name;
      EXPECT_EQ(info.east, 360.0) << p->name;
      EXPECT_EQ(info.south, -90.0) << p->name;
      EXPECT_EQ(info.north, 90.0) << p->name;
      EXPECT_EQ(info.method, "each pixel inside one cell") << p->name;
   }
}

TEST(RealProducts, TheSummarySaysWhatTheLabelsNeeded)
{
   struct CASE {
      const PRODUCT *product;
      const char *said;
   } cases[] = {
      /* MOLA's offsets put every pixel a pixel north and west of its bounds. */
      {&MOLA, "pixels placed by the PDS3 label's bounds, not by its projection offsets, which "
              "put them 1 pixel north and 1 pixel west"},
      /* LOLA's OFFSET turns heights into radii: left out. */
      {&LOLA, "the label's OFFSET (1737400), its reference radius, turns a height into a "
              "planetary radius: left out, the values are heights above that sphere"},
   };
   for (const CASE &c : cases) {
      std::vector<double> cells;
      IMPORT_INFO info;
      std::string error;
      ASSERT_EQ(import_product(*c.product, &cells, &info, &error), 0) << error;
      EXPECT_NE(info.convention.find(c.said), std::string::npos)
         << c.product->name << ": " << info.convention;
   }
}

TEST(RealMars, DeepestInHellasHighestOnOlympusMons)
{
   std::vector<double> cells;
   IMPORT_INFO info;
   std::string error;
   ASSERT_EQ(import_product(MOLA, &cells, &info, &error), 0) << error;
   int low, high;
   extremes(cells, &low, &high);
   EXPECT_EQ(centre_lat(low), -33.5);
   EXPECT_EQ(centre_east_lon(low), 63.5);
   EXPECT_EQ(centre_lat(high), 17.5);
   EXPECT_EQ(centre_east_lon(high), -132.5);
}

/* The South Pole-Aitken basin is centred near 53 S, 191 E, some 2,500 km
 * across (about 40 degrees of the Moon's arc from its centre to its rim);
 * the far side's highlands stand kilometres above the near side's maria. */
TEST(RealMoon, LowestInSouthPoleAitkenHighestInTheFarSideHighlands)
{
   std::vector<double> cells;
   IMPORT_INFO info;
   std::string error;
   ASSERT_EQ(import_product(LOLA, &cells, &info, &error), 0) << error;
   int low, high;
   extremes(cells, &low, &high);
   EXPECT_LT(degrees_from(low, -53.0, -169.0), 25.0)
      << centre_lat(low) << ", " << centre_east_lon(low);
   EXPECT_GT(fabs(centre_east_lon(high)), 90.0) << centre_east_lon(high);
   EXPECT_GT(degrees_from(high, -53.0, -169.0), 40.0)
      << centre_lat(high) << ", " << centre_east_lon(high);
   /* Heights, not radii: LOLA's range is about -9 ... +11 km. */
   EXPECT_GT(cells[low], -10000.0);
   EXPECT_LT(cells[high], 11000.0);
   double near = 0.0, far = 0.0, near_area = 0.0, far_area = 0.0;
   for (int k = 0; k < GRID_CELLS; k++) {
      double a = cell_area(k / GRID_COLS, 1.0);
      bool is_near = fabs(centre_east_lon(k)) < 90.0;
      (is_near ? near : far) += a * cells[k];
      (is_near ? near_area : far_area) += a;
   }
   EXPECT_GT(far / far_area, near / near_area + 1000.0)
      << "far side " << far / far_area << ", near side " << near / near_area;
}
