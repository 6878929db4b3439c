/* Tests of the legend: round ticks for ranges of every size, their numbers,
 * and the legend's pixels: the bar runs through the table's colours in
 * order, the water level is marked where it lies. */
#include <gtest/gtest.h>

#include <math.h>

#include <string>
#include <vector>

#include "colour.h"

TEST(Legend, RoundTicks)
{
   struct {
      const char *name;
      double lo, hi;
      std::vector<double> ticks;
   } cases[] = {
      {"Mars's elevation", -8200, 21000, {-5000, 0, 5000, 10000, 15000, 20000}},
      {"0 to 100", 0, 100, {0, 20, 40, 60, 80, 100}},
      {"albedo", 0.08, 0.45, {0.1, 0.2, 0.3, 0.4}},
      {"thermal inertia", 30, 900, {200, 400, 600, 800}},
      {"upside down", 100, 0, {0, 20, 40, 60, 80, 100}},
      {"one value", 5, 5, {5}},
   };
   for (const auto &c : cases) {
      double ticks[8];
      int n = legend_ticks(c.lo, c.hi, ticks, 8);
      ASSERT_EQ(n, (int)c.ticks.size()) << c.name;
      for (int k = 0; k < n; k++)
         EXPECT_NEAR(ticks[k], c.ticks[k], 1e-9) << c.name;
   }
   EXPECT_EQ(tick_text(-5000, 5000), "-5000");
   EXPECT_EQ(tick_text(0.25, 0.05), "0.25");
   EXPECT_EQ(tick_text(-0.0, 0.1), "0.0");
   EXPECT_EQ(tick_text(2e6, 1e6), "2e+06");
}

TEST(Legend, TheBarRunsThroughTheTableAndMarksTheWater)
{
   COLOUR_TABLE t;
   std::string error;
   ASSERT_EQ(parse_colour_table("0 255/0/0 100 0/0/255\n", "t.cpt", "red-blue", &t, &error), 0);
   LEGEND_FACTS f;
   f.layer = "elevation";
   f.units = "m";
   f.table = "red-blue";
   f.colours = &t;
   f.lo = 0.0f;
   f.hi = 100.0f;
   f.has_water = 1;
   f.level = 75.0;
   std::vector<unsigned char> rgba(4 * LEGEND_WIDTH * LEGEND_HEIGHT);
   draw_legend(&f, rgba.data());
   /* Along the middle of the bar, red falls and blue grows, but at the
    * water's mark. */
   const int y = 25;
   int last_red = 256, marks = 0;
   for (int x = 16; x < LEGEND_WIDTH - 16; x++) {
      const unsigned char *p = &rgba[4 * (y * LEGEND_WIDTH + x)];
      if (p[1] == p[0] && p[0] == p[2]) {
         marks++;
         EXPECT_NEAR(x, 16 + 0.75 * (LEGEND_WIDTH - 33), 2) << "the mark at 75";
         continue;
      }
      EXPECT_LE(p[0], last_red) << x;
      EXPECT_EQ(p[0] + p[2], 255) << x;
      last_red = p[0];
      EXPECT_EQ(p[3], 255);
   }
   EXPECT_GE(marks, 1);
   EXPECT_LE(marks, 3);
   /* The words in white on the dark ground of the top line. */
   int white = 0;
   for (int x = 0; x < LEGEND_WIDTH; x++)
      for (int row = 4; row < 12; row++)
         white += rgba[4 * (row * LEGEND_WIDTH + x)] == 255 && rgba[4 * (row * LEGEND_WIDTH + x) + 2] == 255;
   EXPECT_GT(white, 60);
   EXPECT_LT(rgba[3], 255); /* translucent ground */
}
