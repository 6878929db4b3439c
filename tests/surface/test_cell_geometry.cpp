/* Tests of the cell geometry: the exact sine and cosine in degrees against
 * libm, and the column that holds an east longitude. */
#include <gtest/gtest.h>

#include <math.h>

#include <algorithm>

#include "surface.h"

// The sweep covers three turns either way in steps that mostly fall between whole degrees, so the
// special angles get checks of their own. Libm's sin(M_PI) is about 1.2e-16, yet sin_degrees(180)
// must be exactly 0.
TEST(CellGeometry, SineAndCosineMatchLibmEverywhere)
{
   double worst = 0.0;
   for (double d = -1080.0; d <= 1080.0; d += 0.37) {
      worst = std::max(worst, fabs(sin_degrees(d) - sin(d * M_PI / 180.0)));
      worst = std::max(worst, fabs(cos_degrees(d) - cos(d * M_PI / 180.0)));
   }
   EXPECT_LT(worst, 1e-14);
   EXPECT_DOUBLE_EQ(sin_degrees(90.0), 1.0);
   EXPECT_DOUBLE_EQ(sin_degrees(-90.0), -1.0);
   EXPECT_EQ(sin_degrees(180.0), 0.0);
   EXPECT_EQ(sin_degrees(-720.0), 0.0);
   EXPECT_DOUBLE_EQ(cos_degrees(0.0), 1.0);
}

// A whole east degree names the cell on its east side, and columns count westward: 359 less the
// degree modulo 360, so -1 gives 0 and 380 gives 339.
TEST(CellGeometry, EastLongitudeToWestwardColumn)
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
