/* stretch_cases.h: what both stretch test programs draw their cases from:
 * the colour depths, seeded random bitmaps, and random stretches of every
 * shape checked against the reference.
 *
 * Header only; each test program includes it once.
 */
#ifndef KORVI_STRETCH_CASES_H
#define KORVI_STRETCH_CASES_H

#include <gtest/gtest.h>

#include <random>

#include "reference_stretch.h"
#include "resample.h"

static const int DEPTHS[] = {8, 15, 16, 24, 32};

static inline BITMAP *random_bitmap(int depth, int w, int h, std::mt19937 *rng)
{
   BITMAP *bmp = create_bitmap_ex(depth, w, h);
   fill_random(bmp, rng);
   return bmp;
}

/* How a random stretch changes one axis.  GROW keeps or enlarges it, so
 * that its boxes are one source pixel long; STRONG reduces it enough to meet
 * the area limit when the other axis does too. */
enum AXIS_CHANGE { GROW, SHRINK, STRONG };

struct SHAPE {
   const char *name;
   AXIS_CHANGE x, y;
};

/* Every box one source pixel wide and high, every kind of shrinking box, and
 * the mixtures: the stretch takes different paths for the first and the
 * others. */
static const SHAPE SHAPES[] = {
   {"both axes grow", GROW, GROW},       {"both axes shrink", SHRINK, SHRINK},
   {"only the height shrinks", GROW, SHRINK}, {"only the width shrinks", SHRINK, GROW},
   {"strong reduction", STRONG, STRONG},
};

/* Source and destination sizes along one axis; destinations reach past 16
 * pixels, so that whole blocks of eight and a rest are written. */
static inline void random_axis(AXIS_CHANGE change, int strong_size, std::mt19937 *rng, int *source,
                        int *dest)
{
   auto pick = [rng](int lo, int hi) {
      return std::uniform_int_distribution<int>(lo, hi)(*rng);
   };
   if (change == GROW) {
      *source = pick(1, 24);
      *dest = pick(*source, 40);
   }
   else if (change == SHRINK) {
      *source = pick(2, 40);
      *dest = pick(1, *source - 1);
   }
   else {
      *source = pick(40, strong_size);
      *dest = pick(1, 12);
   }
}

/* One random stretch of the given shape, compared with the reference on a
 * copy of dest.  Rectangles sometimes end at the bitmap's last row and
 * column, so that a read past the rectangle would leave the bitmap. */
static inline void check_random_stretch(int sdepth, int ddepth, const SHAPE &shape,
                                 std::mt19937 *rng)
{
   auto pick = [rng](int lo, int hi) {
      return std::uniform_int_distribution<int>(lo, hi)(*rng);
   };
   int sw, sh, dw, dh;
   random_axis(shape.x, 300, rng, &sw, &dw);
   random_axis(shape.y, 150, rng, &sh, &dh);
   int sx = pick(0, 3), sy = pick(0, 3), dx = pick(0, 3), dy = pick(0, 3);
   BITMAP *source = random_bitmap(sdepth, sx + sw + pick(0, 1) * 2, sy + sh + pick(0, 1), rng);
   BITMAP *dest = random_bitmap(ddepth, dx + dw + pick(0, 2), dy + dh + pick(0, 2), rng);
   if (pick(0, 1))
      set_clip_state(dest, 0);
   BITMAP *expected = clone_bitmap(dest);
   reference_stretch(source, expected, sx, sy, sw, sh, dx, dy, dw, dh);
   area_stretch_blit(source, dest, sx, sy, sw, sh, dx, dy, dw, dh);
   EXPECT_EQ(first_differing_row(dest, expected), -1)
      << shape.name << ", " << sdepth << " to " << ddepth << ": (" << sx << "," << sy << " "
      << sw << "x" << sh << ") onto (" << dx << "," << dy << " " << dw << "x" << dh << ")";
   destroy_bitmap(source);
   destroy_bitmap(dest);
   destroy_bitmap(expected);
}

#endif
