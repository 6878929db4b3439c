/* map_shade.cpp: the shades of the map picture, apart from any bitmap so the
 * grid tool and the tests can share them.
 *
 * One rule makes every input defined: a shade is the fraction offset / range
 * of the way from black to full, times 255, truncated and clamped to
 * 0 ... 255.  Where the range is not positive (a header whose minimum equals
 * its maximum, an inverted header, a flood level at or below the minimum)
 * the shade is the formula's limit as the range shrinks to zero from above:
 * 255 for a value above the lower bound, 0 at or below it.
 */
#include "globe.h"

int shade_channel(double offset, double range)
{
   if (!(range > 0.0))
      return offset > 0.0 ? 255 : 0;
   double g = offset / range * 255.0;
   if (!(g > 0.0))
      return 0; /* also NaN */
   if (g >= 255.0)
      return 255;
   return (int)g;
}

int grey_channel(float v, float lo, float hi)
{
   return shade_channel((double)v - (double)lo, (double)hi - (double)lo);
}

int layer_channel(float v, float lo, float range)
{
   return shade_channel((double)v - (double)lo, (double)range);
}

int flood_channel(float h, int level, float lo)
{
   return shade_channel((double)h - (double)lo, (double)level - (double)lo);
}
