/* Tests of the map shades: the grey, layer and flood channels at their
 * bounds, inverted, equal and not-a-number ranges; a row of shades at once
 * against the shade of each value. */
#include <gtest/gtest.h>

#include <float.h>
#include <math.h>
#include <stdlib.h>

#include <vector>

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

/* Values where a shade's float product could tip: every shade's edge on
 * the scale and its float neighbours, the clamps' edges, values a float
 * product cannot hold, and seeded random ones over and beyond the range. */
std::vector<float> tipping_values(const SHADE_SCALE &s, unsigned seed)
{
   std::vector<float> v = {NAN, INFINITY, -INFINITY, FLT_MAX, -FLT_MAX, FLT_MIN, 0.f, -0.f};
   for (int k = -1; k <= 256; k++) {
      for (double edge : {k + 0.0, k + 0.5}) {
         float x = (float)(s.lo + edge * s.range / 255.0);
         for (int n = 0; n < 4; n++, x = nextafterf(x, FLT_MAX))
            v.push_back(x);
         x = (float)(s.lo + edge * s.range / 255.0);
         for (int n = 0; n < 3; n++)
            v.push_back(x = nextafterf(x, -FLT_MAX));
      }
   }
   srand(seed);
   for (int i = 0; i < 4000; i++)
      v.push_back((float)(s.lo + (rand() / (double)RAND_MAX * 1.4 - 0.2) * s.range));
   return v;
}

TEST(Shades, ARowOfShadesIsEachValuesShade)
{
   const struct {
      const char *name;
      double lo, range;
   } scales[] = {
      {"the elevation's grey", -8000.0, 28000.0},
      {"blues at level 0", -8000.0, 8000.0},
      {"blues where the reciprocal falls short", -8000.0, 105.0},
      {"blues of a level below the minimum", -8000.0, -500.0},
      {"a layer's range rounded to float", 0.0, 16777216.0},
      {"a small range away from 0", 1000.25, 0.001953125},
      {"an origin no float holds", 0.1, 1.0},
      {"an origin no float holds, narrow range", 0.1, 1e-6},
      {"an origin no float holds, wide range", 0.1, 1e9},
      {"an origin beyond any float", 1e39, 1.0},
      {"a range of 0", 5.0, 0.0},
      {"a range not a number", 5.0, NAN},
      {"a range beyond any float", -3e38, 6e38},
   };
   for (const auto &c : scales) {
      SHADE_SCALE s = shade_scale(c.lo, c.range);
      std::vector<float> v = tipping_values(s, 17);
      /* Every length's tail, and a start off the vectors' alignment. */
      for (int start : {0, 1}) {
         int count = (int)v.size() - start;
         std::vector<unsigned char> got(v.size(), 77);
         scale_shades(&s, v.data() + start, count, got.data());
         for (int i = 0; i < count; i++)
            ASSERT_EQ(scale_shade(&s, v[start + i]), got[i])
               << c.name << ": value " << v[start + i] << " (index " << start + i << ")";
      }
      unsigned char three[3] = {7, 7, 7};
      scale_shades(&s, v.data(), 0, three);
      EXPECT_EQ(7, three[0]) << c.name << ": no value, nothing written";
   }
}

} // namespace
