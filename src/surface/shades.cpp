/* shades.cpp: a row of map shades at once, for the repaints that shade
 * every cell again (the water's blues move with the level).
 *
 * The design decision: sixteen values at a time, four to a vector, in
 * single precision.  A shade is the clamped product truncated, so it
 * changes only at the whole numbers 1 ... 255; a float product farther
 * than SLACK from every whole number gives the shade the rule in double
 * precision gives, because the two products differ by less: the float's
 * three roundings (under 2e-7 of a product below 257) and the scale's
 * origin rounded to float (held under a tenth of SLACK, else no value is
 * taken in floats).  A run of sixteen with any value nearer than that
 * (about one in a thousand values), and a tail, go to scale_shade.
 */
#include "surface.h"

#include <float.h>
#include <math.h>
#include <stdint.h>
#include <string.h>

typedef float FLOATS __attribute__((vector_size(16)));
typedef int32_t INTS __attribute__((vector_size(16)));
typedef int16_t SHORTS __attribute__((vector_size(16)));
typedef uint8_t BYTES __attribute__((vector_size(16)));

/* How far a float shade must lie from a whole number to be taken. */
static const float SLACK = 1e-3f;

/* Whether S's origin and scale are held closely enough by floats.  A scale
 * of at least 1e-30 makes any value whose offset overflows a float shade
 * at a clamp, as its float product does. */
static bool floats_hold(const SHADE_SCALE *s)
{
   double scale = fabs(s->scale);
   if (!(scale >= 1e-30 && scale <= FLT_MAX) || !(fabs(s->lo) <= FLT_MAX))
      return false;
   return fabs(s->lo - (double)(float)s->lo) * scale <= 0.1 * SLACK;
}

/* Four shades of X: the float product held to 0.5 ... 255.5 (NaN to 0.5),
 * which truncated is the clamped shade; NEAR's lanes set to -1 where it
 * lies within SLACK of a whole number, where it is not taken. */
static inline INTS four_shades(FLOATS x, float lo, float scale, INTS *near)
{
   FLOATS g = (x - lo) * scale;
   g = g > 0.5f ? g : 0.5f;
   g = g < 255.5f ? g : 255.5f;
   INTS whole = __builtin_convertvector(g, INTS);
   FLOATS part = g - __builtin_convertvector(whole, FLOATS);
   *near |= (part <= SLACK) | (part >= 1.f - SLACK);
   return whole;
}

/* The low bytes of the lanes of four vectors, in order. */
static inline BYTES low_bytes(INTS a, INTS b, INTS c, INTS d)
{
   SHORTS ab = __builtin_shufflevector((SHORTS)a, (SHORTS)b, 0, 2, 4, 6, 8, 10, 12, 14);
   SHORTS cd = __builtin_shufflevector((SHORTS)c, (SHORTS)d, 0, 2, 4, 6, 8, 10, 12, 14);
   return __builtin_shufflevector((BYTES)ab, (BYTES)cd, 0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20,
                                  22, 24, 26, 28, 30);
}

void scale_shades(const SHADE_SCALE *s, const float *v, int count, unsigned char *out)
{
   int i = 0;
   if (floats_hold(s)) {
      const float lo = (float)s->lo, scale = (float)s->scale;
      for (; i + 16 <= count; i += 16) {
         FLOATS x[4];
         INTS whole[4], near = {0, 0, 0, 0};
         memcpy(x, v + i, sizeof x);
#pragma GCC unroll 4
         for (int k = 0; k < 4; k++)
            whole[k] = four_shades(x[k], lo, scale, &near);
         BYTES shades = low_bytes(whole[0], whole[1], whole[2], whole[3]);
         uint64_t halves[2];
         memcpy(halves, &near, sizeof halves);
         if (halves[0] | halves[1])
            for (int k = 0; k < 16; k++)
               shades[k] = (unsigned char)scale_shade(s, v[i + k]);
         memcpy(out + i, &shades, sizeof shades);
      }
   }
   for (; i < count; i++)
      out[i] = (unsigned char)scale_shade(s, v[i]);
}
