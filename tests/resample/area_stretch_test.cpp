/* area_stretch_test.cpp: the area-averaging stretch blit on Allegro memory
 * bitmaps.
 *
 * Worked values are checked against weights written out by hand; everything
 * else against the slow reference in reference_stretch.cpp on seeded random
 * bitmaps.  Pixels are compared byte for byte, so a result that is off by one
 * in any channel of any pixel fails.
 */
#include "reference_stretch.h"
#include "resample.h"
#include "stretch_cases.h"

#include <gtest/gtest.h>

#include <limits.h>
#include <string.h>

#include <functional>
#include <string>
#include <vector>


/* Destination pixel (x, y) of dest must equal, per channel, the sum of
 * column weight x row weight x source channel over the listed source columns
 * and rows, divided by area and truncated.  Both bitmaps are 32-bit. */
struct WEIGHT {
   int pixel, weight;
};

static void expect_weighted_mean(BITMAP *source, BITMAP *dest, int x, int y,
                                 const std::vector<WEIGHT> &columns,
                                 const std::vector<WEIGHT> &rows, uint64_t area)
{
   uint64_t sum[3] = {0, 0, 0};
   for (const WEIGHT &row : rows) {
      for (const WEIGHT &column : columns) {
         int p = getpixel(source, column.pixel, row.pixel);
         uint64_t w = (uint64_t)row.weight * column.weight;
         sum[0] += w * getr32(p);
         sum[1] += w * getg32(p);
         sum[2] += w * getb32(p);
      }
   }
   int got = getpixel(dest, x, y);
   EXPECT_EQ(getr32(got), (int)(sum[0] / area)) << "red at " << x << "," << y;
   EXPECT_EQ(getg32(got), (int)(sum[1] / area)) << "green at " << x << "," << y;
   EXPECT_EQ(getb32(got), (int)(sum[2] / area)) << "blue at " << x << "," << y;
}

/* A box starting at s (1/256 pixel) one whole pixel wide. */
static std::vector<WEIGHT> one_pixel_box(int s)
{
   if ((s & 255) == 0)
      return {{s >> 8, 256}};
   return {{s >> 8, 256 - (s & 255)}, {(s >> 8) + 1, s & 255}};
}

/* count whole pixels from first, weight 256 each. */
static std::vector<WEIGHT> whole_pixels(int first, int count)
{
   std::vector<WEIGHT> weights;
   for (int i = 0; i < count; i++)
      weights.push_back({first + i, 256});
   return weights;
}

TEST(AreaStretchBlit, EqualSizesRepackEachSourcePixel)
{
   start_allegro();
   std::mt19937 rng(11);
   set_random_palette(&rng);
   for (int depth : DEPTHS) {
      SCOPED_TRACE("depth " + std::to_string(depth));
      BITMAP *source = random_bitmap(depth, 23, 9, &rng);
      BITMAP *dest = random_bitmap(depth, 23, 9, &rng);
      area_stretch_blit(source, dest, 0, 0, 23, 9, 0, 0, 23, 9);
      for (int y = 0; y < 9; y++) {
         for (int x = 0; x < 23; x++) {
            int p = getpixel(source, x, y);
            int expected = makecol_depth(depth, getr_depth(depth, p), getg_depth(depth, p),
                                         getb_depth(depth, p));
            ASSERT_EQ(getpixel(dest, x, y), expected) << x << "," << y;
         }
      }
      /* Only the colour fields survive a 32-bit copy: alpha is cleared. */
      if (depth == 32) {
         EXPECT_EQ(getpixel(dest, 5, 5) & 0xff000000, 0);
      }
      destroy_bitmap(source);
      destroy_bitmap(dest);
   }
}

TEST(AreaStretchBlit, UniformSourceStaysUniformAtEverySizeAndDepthPair)
{
   struct SIZE_CASE {
      const char *name;
      int sw, sh, dw, dh;
   } cases[] = {
      {"equal", 7, 5, 7, 5},           {"enlarge", 7, 5, 19, 13},
      {"shrink", 19, 13, 7, 5},        {"shrink and enlarge", 19, 3, 5, 11},
      {"area limited", 360, 180, 7, 3}, {"one pixel source", 1, 1, 6, 4},
      {"one column source", 1, 9, 8, 4}, {"onto one pixel", 13, 17, 1, 1},
   };
   start_allegro();
   std::mt19937 rng(12);
   set_random_palette(&rng);
   for (int sdepth : DEPTHS) {
      for (int ddepth : DEPTHS) {
         for (const SIZE_CASE &c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(sdepth) + " to " +
                         std::to_string(ddepth));
            /* The rectangle sits inside random pixels, which must not leak in. */
            BITMAP *source = random_bitmap(sdepth, c.sw + 4, c.sh + 4, &rng);
            int colour = getpixel(source, 0, 0);
            rectfill(source, 2, 2, c.sw + 1, c.sh + 1, colour);
            BITMAP *dest = random_bitmap(ddepth, c.dw + 2, c.dh + 2, &rng);
            BITMAP *expected = clone_bitmap(dest);
            rectfill(expected, 1, 1, c.dw, c.dh,
                     makecol_depth(ddepth, getr_depth(sdepth, colour),
                                   getg_depth(sdepth, colour), getb_depth(sdepth, colour)));
            area_stretch_blit(source, dest, 2, 2, c.sw, c.sh, 1, 1, c.dw, c.dh);
            EXPECT_EQ(first_differing_row(dest, expected), -1);
            destroy_bitmap(source);
            destroy_bitmap(dest);
            destroy_bitmap(expected);
         }
      }
   }
}

TEST(AreaStretchBlit, WholeFactorShrinkAveragesBlocksUpToSixteen)
{
   start_allegro();
   std::mt19937 rng(13);
   for (int k = 1; k <= 20; k++) {
      SCOPED_TRACE("factor " + std::to_string(k));
      BITMAP *source = random_bitmap(32, 3 * k, 2 * k, &rng);
      BITMAP *dest = random_bitmap(32, 3, 2, &rng);
      area_stretch_blit(source, dest, 0, 0, 3 * k, 2 * k, 0, 0, 3, 2);
      /* From 17 on only the top-left 16 x 16 pixels of each block count. */
      int counted = k <= 16 ? k : 16;
      for (int y = 0; y < 2; y++)
         for (int x = 0; x < 3; x++)
            expect_weighted_mean(source, dest, x, y, whole_pixels(x * k, counted),
                                 whole_pixels(y * k, counted),
                                 (uint64_t)counted * counted * 65536);
      destroy_bitmap(source);
      destroy_bitmap(dest);
   }
}

TEST(AreaStretchBlit, WorkedBoxesMatchHandWeights)
{
   struct PIXEL_CASE {
      const char *name;
      int x, y;
      std::vector<WEIGHT> columns, rows;
      uint64_t area;
   };
   struct WORKED_CASE {
      const char *name;
      int sw, sh, dw, dh;
      std::vector<PIXEL_CASE> pixels;
   };
   std::vector<PIXEL_CASE> map_pixels = {
      {"(1,0) blends two columns", 1, 0, {{0, 76}, {1, 180}}, {{0, 256}}, 65536},
      {"(511,255) is the last source pixel", 511, 255, {{359, 256}}, {{179, 256}}, 65536},
   };
   /* The first box starts along each axis (359 x 256 / 511 and 179 x 256 / 255
    * apart, rounded). */
   const int column_starts[] = {0, 180, 360, 540, 719, 899};
   const int row_starts[] = {0, 180, 359, 539, 719, 899};
   for (int i = 0; i < 6; i++) {
      map_pixels.push_back(
         {"column box", i, 0, one_pixel_box(column_starts[i]), {{0, 256}}, 65536});
      map_pixels.push_back(
         {"row box", 0, i, {{0, 256}}, one_pixel_box(row_starts[i]), 65536});
   }
   std::vector<WORKED_CASE> cases = {
      {"360x180 onto 512x256", 360, 180, 512, 256, map_pixels},
      {"2 columns onto 4", 2, 1, 4, 1,
       {{"first", 0, 0, {{0, 256}}, {{0, 256}}, 65536},
        {"second", 1, 0, {{0, 171}, {1, 85}}, {{0, 256}}, 65536},
        {"third", 2, 0, {{0, 85}, {1, 171}}, {{0, 256}}, 65536},
        {"last", 3, 0, {{1, 256}}, {{0, 256}}, 65536}}},
      /* Starts i x 256 / 512: every odd one lies halfway and rounds up. */
      {"2 columns onto 513 rounds halves up", 2, 1, 513, 1,
       {{"second", 1, 0, {{0, 255}, {1, 1}}, {{0, 256}}, 65536},
        {"fourth", 3, 0, {{0, 254}, {1, 2}}, {{0, 256}}, 65536}}},
      /* Step 426, starts 0, 427, 853: the slivers 426..427 and 1279..1280 are
       * in no box. */
      {"5 columns onto 3", 5, 1, 3, 1,
       {{"first", 0, 0, {{0, 256}, {1, 170}}, {{0, 256}}, 426 * 256},
        {"second", 1, 0, {{1, 85}, {2, 256}, {3, 85}}, {{0, 256}}, 426 * 256},
        {"third", 2, 0, {{3, 171}, {4, 255}}, {{0, 256}}, 426 * 256}}},
      /* Columns blend as in 2 onto 4, rows average in pairs (step 512). */
      {"2x4 onto 4x2 grows the width and shrinks the height", 2, 4, 4, 2,
       {{"second column, first row", 1, 0, {{0, 171}, {1, 85}}, whole_pixels(0, 2), 256 * 512},
        {"third column, second row", 2, 1, {{0, 85}, {1, 171}}, whole_pixels(2, 2), 256 * 512}}},
      {"360x180 onto 1x1 is area limited", 360, 180, 1, 1,
       {{"only pixel", 0, 0, whole_pixels(0, 16), whole_pixels(0, 16), 4096 * 4096}}},
      /* Steps 4189 x 4189 are limited to 4096; box 1 starts at 4189. */
      {"360x180 onto 22x11 is area limited", 360, 180, 22, 11,
       {{"first", 0, 0, whole_pixels(0, 16), whole_pixels(0, 16), 4096 * 4096},
        {"second column skips the span's rest", 1, 0,
         {{16, 163}, {17, 256}, {18, 256}, {19, 256}, {20, 256}, {21, 256}, {22, 256},
          {23, 256}, {24, 256}, {25, 256}, {26, 256}, {27, 256}, {28, 256}, {29, 256},
          {30, 256}, {31, 256}, {32, 93}},
         whole_pixels(0, 16), 4096 * 4096}}},
      /* Steps 4006 x 3840 multiply to less than 2^24. */
      {"360x180 onto 23x12 is not limited", 360, 180, 23, 12,
       {{"first", 0, 0,
         [] {
            std::vector<WEIGHT> w = whole_pixels(0, 15);
            w.push_back({15, 166});
            return w;
         }(),
         whole_pixels(0, 15), 4006 * 3840}}},
   };
   start_allegro();
   std::mt19937 rng(14);
   for (const WORKED_CASE &c : cases) {
      BITMAP *source = random_bitmap(32, c.sw, c.sh, &rng);
      BITMAP *dest = random_bitmap(32, c.dw, c.dh, &rng);
      area_stretch_blit(source, dest, 0, 0, c.sw, c.sh, 0, 0, c.dw, c.dh);
      for (const PIXEL_CASE &p : c.pixels) {
         SCOPED_TRACE(std::string(c.name) + ": " + p.name);
         expect_weighted_mean(source, dest, p.x, p.y, p.columns, p.rows, p.area);
      }
      destroy_bitmap(source);
      destroy_bitmap(dest);
   }
}

TEST(AreaStretchBlit, MatchesReferenceForEveryDepthPairAndShape)
{
   start_allegro();
   std::mt19937 rng(15);
   set_random_palette(&rng);
   for (int sdepth : DEPTHS)
      for (int ddepth : DEPTHS)
         for (const SHAPE &shape : SHAPES)
            for (int i = 0; i < 5; i++)
               check_random_stretch(sdepth, ddepth, shape, &rng);
}

/* The streamed stretch writes the bytes the stretch writes, and only
 * those: at every depth pair, the map's own 360 x 180 to 512 x 256 and
 * random sizes, from destination columns 0 ... 3 so that rows start on and
 * off the streaming stores' alignment, over a destination that starts
 * garbled. */
TEST(AreaStretchBlit, StreamedWritesWhatTheStretchWrites)
{
   start_allegro();
   std::mt19937 rng(23);
   for (int sdepth : DEPTHS)
      for (int ddepth : DEPTHS)
         for (int x = 0; x < 4; x++) {
            int sw = 360, sh = 180, dw = 512, dh = 256;
            if (x > 1) {
               random_axis(GROW, 0, &rng, &sw, &dw);
               random_axis(GROW, 0, &rng, &sh, &dh);
            }
            BITMAP *source = random_bitmap(sdepth, sw, sh, &rng);
            BITMAP *plain = random_bitmap(ddepth, dw + 4, dh, &rng);
            BITMAP *streamed = create_bitmap_ex(ddepth, dw + 4, dh);
            blit(plain, streamed, 0, 0, 0, 0, dw + 4, dh);
            area_stretch_blit(source, plain, 0, 0, sw, sh, x, 0, dw, dh);
            area_stretch_blit_streamed(source, streamed, 0, 0, sw, sh, x, 0, dw, dh);
            size_t row_bytes = (size_t)(dw + 4) * ((ddepth + 7) / 8);
            for (int y = 0; y < dh; y++)
               ASSERT_EQ(0, memcmp(plain->line[y], streamed->line[y], row_bytes))
                  << sdepth << " to " << ddepth << " bits, " << sw << "x" << sh << " to " << dw
                  << "x" << dh << " from column " << x << ", row " << y;
            destroy_bitmap(source);
            destroy_bitmap(plain);
            destroy_bitmap(streamed);
         }
}
