/* Tests of the map shades: the grey, layer and flood channels at their
 * bounds, inverted, equal and not-a-number ranges. */
#include <gtest/gtest.h>

#include <float.h>
#include <math.h>

#include "surface.h"

namespace {

struct SHADE_CASE {
   const char *name;
   int got, expected;
};

TEST(Shades, ShadesAsATable)
{
   const SHADE_CASE cases[] = {
      {"lower bound is black", grey_channel(-8000.f, -8000.f, 20000.f), 0},
      {"upper bound is white", grey_channel(20000.f, -8000.f, 20000.f), 255},
      {"midway truncates", grey_channel(6000.f, -8000.f, 20000.f), 127},
      {"below the bounds clamps", grey_channel(-9000.f, -8000.f, 20000.f), 0},
      {"above the bounds clamps", grey_channel(30000.f, -8000.f, 20000.f), 255},
      {"equal bounds, at them", grey_channel(5.f, 5.f, 5.f), 0},
      {"equal bounds, above", grey_channel(6.f, 5.f, 5.f), 255},
      {"equal bounds, below", grey_channel(4.f, 5.f, 5.f), 0},
      /* Bounds 5 ... 1: the formula's inverted ramp, clamped beyond them. */
      {"inverted bounds, at the first", grey_channel(5.f, 5.f, 1.f), 0},
      {"inverted bounds, midway", grey_channel(3.f, 5.f, 1.f), 127},
      {"inverted bounds, at the second", grey_channel(1.f, 5.f, 1.f), 255},
      {"inverted bounds, beyond the first", grey_channel(7.f, 5.f, 1.f), 0},
      {"inverted bounds, beyond the second", grey_channel(0.f, 5.f, 1.f), 255},
      {"layer: inverted float range", layer_channel(750.f, 1000.f, -1000.f), 63},
      {"layer: float range", layer_channel(0.5f, 0.f, 1.f), 127},
      {"layer: zero range", layer_channel(0.5f, 0.5f, 0.f), 0},
      {"flood: minimum under water is black", flood_channel(-8000.f, 0, -8000.f), 0},
      {"flood: just below the line", flood_channel(-1.f, 0, -8000.f), 254},
      {"flood: level at the minimum", flood_channel(-9000.f, -8000, -8000.f), 0},
      /* Below the minimum the range is negative: (-8600 + 8000) / (-8500 +
       * 8000) = 1.2 of the way, clamped. */
      {"flood: level below the minimum", flood_channel(-8600.f, -8500, -8000.f), 255},
      {"flood: range not a number", shade_channel(1.0, NAN), 255},
      {"huge values stay defined", grey_channel(FLT_MAX, -FLT_MAX, FLT_MAX), 255},
      {"not a number is black", shade_channel(NAN, 1.0), 0},
   };
   for (const SHADE_CASE &c : cases)
      EXPECT_EQ(c.expected, c.got) << c.name;
}

TEST(Shades, LayerRangeIsRoundedToFloatOnce)
{
   /* hi - lo = 16777217 is not a float: the layer map divides by the
    * rounded 16777216, the start-up map by the exact range. */
   float lo = -1.f, hi = 16777216.f, v = 16777215.f;
   float range = hi - lo;
   EXPECT_EQ(16777216.f, range);
   EXPECT_EQ(255, layer_channel(v, lo, range));
   EXPECT_EQ(254, grey_channel(v, lo, hi));
}

} // namespace
