/* Tests of korvi-grid's import on PDS3 products made here: labels beside
 * and in front of raw MSB images of a MEGDR's shape (scaling factor and
 * offset, map scale rounded in the label), longitudes counted west, and
 * bounds against projection offsets that miss them. */
#include <gtest/gtest.h>

#include <math.h>

#include <string>
#include <vector>

#include "planetary_products.h"

namespace {

TEST_F(Planetary, MegdrShapedPds3LandsCellForCell)
{
   /* Global, east 0 ... 360, four pixels per degree; the label's map scale
    * (14.818 km) misses whole degrees by 0.002 at the edges, so only its
    * resolution places the pixels. */
   PRODUCT p = ramp_product(1440, 720, 0.0, 90.0, -32768);
   std::vector<double> want = expected_cells(p, -32767, -32768);
   /* By hand: the block cell is row 69 (20 ... 21 N), column 349 (west
    * 349 ... 350 is east 10 ... 11); east 200 ... 201 holds the columns
    * 800 ... 803 of the ramp. */
   EXPECT_NEAR(want[69 * GRID_COLS + 349], 5000 * 0.5 - 100.0, 1e-9);
   EXPECT_NEAR(want[100 * GRID_COLS + 159], 801.5 * 0.5 - 100.0, 1e-9);
   EXPECT_TRUE(isnan(want[49 * GRID_COLS + 329]));
   struct CASE {
      const char *name;
      bool attached;
   } cases[] = {{"label beside the image", false}, {"label in front of the image", true}};
   for (const CASE &c : cases) {
      SCOPED_TRACE(c.name);
      std::string source = write_pds3(p, {c.attached, false, false, MARS_KM, 0, BOUNDS_NONE}, dir, "megt");
      ASSERT_FALSE(source.empty());
      std::vector<double> cells;
      IMPORT_INFO info;
      std::string error;
      ASSERT_EQ(import(source, &cells, &info, &error), 0) << error;
      EXPECT_EQ(count_differences(cells, want), 0);
      EXPECT_EQ(info.west, 0.0);
      EXPECT_EQ(info.east, 360.0);
      EXPECT_EQ(info.north, 90.0);
      EXPECT_NE(info.convention.find("positive east (PDS3 label)"), std::string::npos)
         << info.convention;
      EXPECT_NE(info.convention.find("4 pixels per degree from the PDS3 label"), std::string::npos);
      EXPECT_NE(info.convention.find("latitude planetocentric"), std::string::npos);
      EXPECT_EQ(info.method, "each pixel inside one cell");
   }
}

TEST_F(Planetary, WestPositiveLongitudesAreTurnedEast)
{
   /* East 250 ... 290 (west 110 ... 70), 10 S ... 10 N.  GDAL reads the
    * label's centre, 90 W, as 90 E and would put the product at east
    * 70 ... 110. */
   PRODUCT p = ramp_product(160, 80, 250.0, 10.0, -32768);
   std::vector<double> want = expected_cells(p, -32767, -32768);
   std::string pds3 = write_pds3(p, {false, true, false, MARS_KM, 0, BOUNDS_NONE}, dir, "west");
   const char *isis_options[] = {"LONGITUDE_DIRECTION=PositiveWest", NULL};
   std::string cube = write_map(p, "ISIS3", path("west.cub"), MARS_KM, MARS_KM, isis_options, false);
   /* The extent is reported in the cube's domain, and for the PDS3 label,
    * which names none, in the 360 degrees around the map's centre. */
   struct CASE {
      const char *name;
      std::string source;
      const char *says;
      double west, east;
   } cases[] = {{"PDS3", pds3, "positive west (PDS3 label)", 250.0, 290.0},
                {"ISIS3", cube, "positive west (ISIS3 label), domain -180 ... 180", -110.0, -70.0}};
   for (const CASE &c : cases) {
      SCOPED_TRACE(c.name);
      ASSERT_FALSE(c.source.empty());
      std::vector<double> cells;
      IMPORT_INFO info;
      std::string error;
      ASSERT_EQ(import(c.source, &cells, &info, &error), 0) << error;
      EXPECT_EQ(count_differences(cells, want), 0);
      EXPECT_NE(info.convention.find(c.says), std::string::npos) << info.convention;
      EXPECT_NEAR(info.west, c.west, 1e-6);
      EXPECT_NEAR(info.east, c.east, 1e-6);
   }
   /* Told that the longitudes count east, the PDS3 product goes where GDAL
    * alone puts it. */
   IMPORT_PLAN plan;
   default_import_plan(&plan);
   plan.longitude = LONGITUDE_EAST;
   std::vector<double> cells;
   IMPORT_INFO info;
   std::string error;
   ASSERT_EQ(import(pds3, &cells, &info, &error, &plan), 0) << error;
   PRODUCT mirrored = p;
   mirrored.west = 70.0;
   EXPECT_EQ(count_differences(cells, expected_cells(mirrored, -32767, -32768)), 0);
   EXPECT_NE(info.convention.find("positive east (--longitude)"), std::string::npos);
}

TEST_F(Planetary, APds3LabelsBoundsWinOverProjectionOffsetsThatMissThem)
{
   /* East 250 ... 290, 10 S ... 10 N.  Offsets one pixel off (as NASA's
    * MOLA labels give them) put it a pixel north and west of where it lies,
    * which is where the bounds in the same label say.  Each pair of bounds
    * counts only if it spans a product of this size; without bounds the
    * offsets are all there is. */
   PRODUCT p = ramp_product(160, 80, 250.0, 10.0, -32768);
   PRODUCT north = p, both = p;
   north.north += 0.25;
   both.north += 0.25;
   both.west -= 0.25;
   std::vector<double> right = expected_cells(p, -32767, -32768);
   std::vector<double> one_north = expected_cells(north, -32767, -32768);
   std::vector<double> off = expected_cells(both, -32767, -32768);
   ASSERT_GT(count_differences(right, one_north), 0);
   ASSERT_GT(count_differences(one_north, off), 0);
   const char *NOTE = "pixels placed by the PDS3 label's bounds, not by its projection offsets, "
                      "which put them ";
   struct CASE {
      const char *name;
      PDS3_LABEL how;
      const std::vector<double> &want;
      const char *moved; /* what the note says, NULL: no note */
   } cases[] = {
      {"offsets off, east", {false, false, false, MARS_KM, 1, BOUNDS_TRUE}, right,
       "1 pixel north and 1 pixel west"},
      {"offsets off, longitudes west", {false, true, false, MARS_KM, 1, BOUNDS_TRUE}, right,
       "1 pixel north and 1 pixel west"},
      {"offsets off, label in front", {true, false, false, MARS_KM, 1, BOUNDS_TRUE}, right,
       "1 pixel north and 1 pixel west"},
      {"offsets and bounds agree", {false, false, false, MARS_KM, 0, BOUNDS_TRUE}, right, NULL},
      {"latitude bounds a degree too tall",
       {false, false, false, MARS_KM, 1, BOUNDS_A_DEGREE_TOO_TALL}, one_north, "1 pixel west"},
      {"no bounds", {false, false, false, MARS_KM, 1, BOUNDS_NONE}, off, NULL},
   };
   for (const CASE &c : cases) {
      SCOPED_TRACE(c.name);
      IMPORT_INFO info;
      std::string error;
      ASSERT_EQ(import_differences(write_pds3(p, c.how, dir, "bounds"), c.want, &info, &error), 0)
         << error;
      size_t note = info.convention.find(NOTE);
      if (c.moved) {
         ASSERT_NE(note, std::string::npos) << info.convention;
         EXPECT_EQ(info.convention.substr(note + strlen(NOTE)).rfind(c.moved, 0), 0u)
            << info.convention;
      } else {
         EXPECT_EQ(note, std::string::npos) << info.convention;
      }
      EXPECT_EQ(info.method, "each pixel inside one cell");
   }
}

} // namespace
