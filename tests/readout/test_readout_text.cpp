/* Tests of the readout's text: latitudes at the poles and the equator,
 * longitudes at the seam and the date line, values without trailing zeros,
 * the whole title with and without a cell, and the picture names. */
#include <gtest/gtest.h>

#include <string>

#include "readout.h"
#include "surface.h"

namespace {

// Returns a std::string, which copies the characters before the local buffer goes out of scope and
// lets EXPECT_EQ compare contents rather than pointers. The two helpers below do the same.
std::string latitude(int row)
{
   char text[32];
   format_latitude(row, text, sizeof text);
   return text;
}

std::string longitude(int column)
{
   char text[32];
   format_longitude(column, text, sizeof text);
   return text;
}

std::string value(float v)
{
   char text[64];
   format_grid_value(v, text, sizeof text);
   return text;
}

} // namespace

// Row r is centred at 89.5 - r degrees: row 59 gives 30.5N and row 90 gives -0.5, written 0.5S.
// Rows 89 and 90 lie on either side of the equator, so the letter has to change between them.
TEST(ReadoutText, LatitudeOfTheRowCentre)
{
   const struct {
      int row;
      const char *text;
   } cases[] = {{0, "89.5N"}, {59, "30.5N"}, {89, "0.5N"}, {90, "0.5S"}, {179, "89.5S"}};
   for (const auto &c : cases)
      EXPECT_EQ(latitude(c.row), c.text) << "row " << c.row;
}

TEST(ReadoutText, LongitudeWestwardColumnsAcrossTheSeam)
{
   /* Column c covers west longitudes c ... c + 1. */
   const struct {
      // Below column 180 the centre is c + 0.5 west; from 180 on it is 359.5 - c east, so 299
      // gives 60.5E. Columns 179 and 180 meet at the date line, 359 and 0 at the seam.
      int column;
      const char *text;
   } cases[] = {{0, "0.5W"},     {1, "1.5W"},     {179, "179.5W"}, {180, "179.5E"},
                {299, "60.5E"}, {358, "1.5E"},   {359, "0.5E"}};
   for (const auto &c : cases)
      EXPECT_EQ(longitude(c.column), c.text) << "column " << c.column;
}

// Trailing zeros go only after the decimal point, so 10 must not shrink to 1. The sign is dropped
// after rounding: -0.0004 becomes zero at three decimals and must not read -0. Floats between 2^21
// and 2^22 are 0.25 apart, which is why 2147483.647f is expected as 2147483.75.
TEST(ReadoutText, ValuesWithAtMostThreeDecimals)
{
   const struct {
      const char *name;
      float v;
      const char *text;
   } cases[] = {
      {"whole", 15000.0f, "15000"},
      {"one decimal", 250.5f, "250.5"},
      {"float that is not exact", 0.21f, "0.21"},
      {"three decimals", -8233.125f, "-8233.125"},
      {"rounded to three", 1.23456f, "1.235"},
      {"zero", 0.0f, "0"},
      {"negative zero", -0.0f, "0"},
      {"rounds to zero from below", -0.0004f, "0"},
      {"ten", 10.0f, "10"},
      {"largest stored value", 2147483.647f, "2147483.75"},
   };
   for (const auto &c : cases)
      EXPECT_EQ(value(c.v), c.text) << c.name;
}

TEST(ReadoutText, WholeTitle)
{
   char text[READOUT_TITLE_SIZE];
   // Value-initialised, so the facts this test does not set, such as the body, the units and the
   // ocean flag, add nothing to the title.
   READOUT_FACTS facts = READOUT_FACTS();
   facts.has_cell = 1;
   facts.row = 59;
   facts.column = 299;
   facts.elevation = 15000.0f;
   facts.inertia = 250.5f;
   facts.albedo = 0.21f;
   facts.water_level = 1200;
   // Shares are fractions of one and are printed as a percentage with one decimal: 0.41304 becomes
   // 41.3%.
   facts.flooded_share = 0.41304;
   facts.gel = 133.49;
   facts.water_shown = 1;
   format_readout_title(&facts, text, sizeof text);
   EXPECT_STREQ(text, "korvi: 30.5N 60.5E  elevation 15000  inertia 250.5  albedo 0.21  |  "
                      "water 1200  41.3% flooded  GEL 133 m");
   // The row, column and cell values stay set from the first title, so this shows that has_cell
   // alone removes the cell part together with its separator.
   facts.has_cell = 0;
   facts.water_level = -300;
   facts.flooded_share = 1.0;
   facts.gel = -1e-9; /* a rounding below zero */
   format_readout_title(&facts, text, sizeof text);
   // Printing -1e-9 with no decimals would normally give -0, so the sign must be gone before the
   // figure is written. The share keeps its decimal even when whole, unlike the grid values.
   EXPECT_STREQ(text, "korvi: water -300  100.0% flooded  GEL 0 m");
}

TEST(ReadoutText, TheBodyOnceAndEachValuesUnits)
{
   READOUT_FACTS facts = READOUT_FACTS();
   facts.has_cell = 1;
   facts.row = 129;
   facts.column = 299;
   facts.elevation = -6907.886f;
   facts.inertia = 397.0f;
   facts.albedo = 0.202f;
   facts.water_level = -3800;
   facts.flooded_share = 0.182;
   facts.gel = 126.0;
   facts.water_shown = 1;
   facts.body = "Mars";
   // The order is that of the title: elevation, inertia, albedo. The m after GEL does not come
   // from here, since WholeTitle expects it without setting units.
   const char *units[3] = {"m", "tiu", ""};
   for (int k = 0; k < 3; k++)
      facts.units[k] = units[k];
   char text[READOUT_TITLE_SIZE];
   format_readout_title(&facts, text, sizeof text);
   EXPECT_STREQ(text, "korvi: Mars  39.5S 60.5E  elevation -6907.886 m  inertia 397 tiu  "
                      "albedo 0.202  |  water -3800  18.2% flooded  GEL 126 m");
   // The units leave with the cell, while the body stays because it does not depend on a cell.
   facts.has_cell = 0;
   format_readout_title(&facts, text, sizeof text);
   EXPECT_STREQ(text, "korvi: Mars  water -3800  18.2% flooded  GEL 126 m");
}

TEST(ReadoutText, WaterTheViewDoesNotShowGetsNoFigures)
{
   struct {
      const char *name;
      int has_cell, ocean;
      const char *title;
   } cases[] = {
      {"the grey globe at start-up", 0, 0, "korvi: water 0 (not shown: P or O)"},
      {"a cell of a grey layer", 1, 0,
       "korvi: 30.5N 60.5E  elevation 15000  inertia 250.5  albedo 0.21  |  "
       "water 0 (not shown: P or O)"},
      {"an ocean behind a grey layer", 1, 1,
       "korvi: 30.5N 60.5E  elevation 15000  inertia 250.5  albedo 0.21  joins at -3000  |  "
       "ocean 0 from 64.5N 9.5W (not shown: P or O)"},
   };
   for (const auto &c : cases) {
      // Built afresh for each case; water_shown and water_level are left at zero, so each title
      // must end in the hint instead of figures.
      READOUT_FACTS facts = READOUT_FACTS();
      facts.has_cell = c.has_cell;
      facts.row = 59;
      facts.column = 299;
      facts.elevation = 15000.0f;
      facts.inertia = 250.5f;
      facts.albedo = 0.21f;
      facts.flooded_share = 0.511; /* what the level would flood: never said */
      facts.gel = 1493.0;
      // Turns the word water into ocean and adds the source: row 25 and column 9 read 64.5N 9.5W.
      facts.ocean = c.ocean;
      facts.source_row = 25;
      facts.source_column = 9;
      // Set in every case, but expected only where there is both a cell and an ocean.
      facts.joins_at = -3000.0f;
      char text[READOUT_TITLE_SIZE];
      format_readout_title(&facts, text, sizeof text);
      EXPECT_STREQ(text, c.title) << c.name;
   }
}

TEST(ReadoutText, OceanTitles)
{
   struct {
      const char *name;
      int has_cell, row, column;
      float elevation, joins_at;
      int level, source_row, source_column;
      // Both are rounded for display: 0.16504 gives 16.5% and 93.6 gives 94 m. The tie 2499.5
      // gives 2500 whether halves go up or to even.
      double share, gel;
      const char *title;
      int sources; /* how many; 0 and 1 name the one */
   } cases[] = {
      {"a cell that joins the ocean high", 1, 132, 289, -6334.695f, 1250.683f, -3760, 25, 9, 0.16504,
       93.6,
       "korvi: 42.5S 70.5E  elevation -6334.695  inertia 250.5  albedo 0.21  joins at 1250.683  |  "
       "ocean -3760 from 64.5N 9.5W  16.5% flooded  GEL 94 m", 0},
      {"off the globe", 0, 0, 0, 0.0f, 0.0f, -3760, 25, 9, 0.16504, 93.6,
       "korvi: ocean -3760 from 64.5N 9.5W  16.5% flooded  GEL 94 m", 0},
      {"the source in the far south east, nothing flooded", 1, 179, 359, 12.5f, 12.5f, 0, 179, 359,
       0.0, 0.0,
       "korvi: 89.5S 0.5E  elevation 12.5  inertia 250.5  albedo 0.21  joins at 12.5  |  "
       "ocean 0 from 89.5S 0.5E  0.0% flooded  GEL 0 m", 0},
      {"GEL rounds to whole metres; a joins at of zero", 1, 0, 180, -0.0f, -0.0f, 100, 90, 180, 1.0,
       2499.5,
       "korvi: 89.5N 179.5E  elevation 0  inertia 250.5  albedo 0.21  joins at 0  |  "
       "ocean 100 from 0.5S 179.5E  100.0% flooded  GEL 2500 m", 0},
      {"a GEL a rounding below zero is 0", 0, 0, 0, 0.0f, 0.0f, -8000, 3, 4, 0.0, -1e-9,
       "korvi: ocean -8000 from 86.5N 4.5W  0.0% flooded  GEL 0 m", 0},
      {"one source, counted", 0, 0, 0, 0.0f, 0.0f, 0, 3, 4, 0.5, 10.0,
       "korvi: ocean 0 from 86.5N 4.5W  50.0% flooded  GEL 10 m", 1},
      {"three sources are counted, not named", 1, 0, 180, -2.5f, -7.0f, 0, 3, 4, 0.709, 2621.3,
       "korvi: 89.5N 179.5E  elevation -2.5  inertia 250.5  albedo 0.21  joins at -7  |  "
       "ocean 0 from 3 places  70.9% flooded  GEL 2621 m", 3},
      {"sixty-four sources", 0, 0, 0, 0.0f, 0.0f, -100000, 3, 4, 1.0, 1e6,
       "korvi: ocean -100000 from 64 places  100.0% flooded  GEL 1000000 m", 64},
   };
   for (const auto &c : cases) {
      READOUT_FACTS facts = READOUT_FACTS();
      facts.has_cell = c.has_cell;
      facts.row = c.row;
      facts.column = c.column;
      facts.elevation = c.elevation;
      // Inertia and albedo are the same in every case, so the expected titles with a cell all
      // repeat 250.5 and 0.21.
      facts.inertia = 250.5f;
      facts.albedo = 0.21f;
      facts.water_level = c.level;
      facts.flooded_share = c.share;
      facts.ocean = 1;
      facts.source_row = c.source_row;
      facts.source_column = c.source_column;
      // With a count of 3 the title says "from 3 places" and the source row and column, though
      // set, must not appear. Counts of 0 and 1 both print the position.
      facts.source_count = c.sources;
      facts.joins_at = c.joins_at;
      facts.gel = c.gel;
      // Without this the titles would end in the "not shown" hint and carry no share or GEL.
      facts.water_shown = 1;
      char text[READOUT_TITLE_SIZE];
      format_readout_title(&facts, text, sizeof text);
      // EXPECT rather than ASSERT, so one wrong title does not hide the results of the cases after
      // it.
      EXPECT_STREQ(text, c.title) << c.name;
   }
}

// The number is padded with zeros to at least four digits; a longer one widens the name and is not
// cut, so 12345 keeps all five digits.
TEST(ReadoutText, PictureNames)
{
   char name[32];
   picture_name(1, name, sizeof name);
   EXPECT_STREQ(name, "korvi-0001.png");
   picture_name(12345, name, sizeof name);
   EXPECT_STREQ(name, "korvi-12345.png");
}
