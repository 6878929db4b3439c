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

#include <gtest/gtest.h>

#include <limits.h>
#include <string.h>

#include <functional>
#include <string>
#include <vector>

static const int DEPTHS[] = {8, 15, 16, 24, 32};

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

static BITMAP *random_bitmap(int depth, int w, int h, std::mt19937 *rng)
{
   BITMAP *bmp = create_bitmap_ex(depth, w, h);
   fill_random(bmp, rng);
   return bmp;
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
static void random_axis(AXIS_CHANGE change, int strong_size, std::mt19937 *rng, int *source,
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
static void check_random_stretch(int sdepth, int ddepth, const SHAPE &shape,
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

/* Allegro's colour layout: the red, green and blue shifts of depths 15, 16,
 * 24 and 32. */
typedef int LAYOUT[4][3];

static int *layout_variable(int depth_index, int channel)
{
   static int *const variables[4][3] = {
      {&_rgb_r_shift_15, &_rgb_g_shift_15, &_rgb_b_shift_15},
      {&_rgb_r_shift_16, &_rgb_g_shift_16, &_rgb_b_shift_16},
      {&_rgb_r_shift_24, &_rgb_g_shift_24, &_rgb_b_shift_24},
      {&_rgb_r_shift_32, &_rgb_g_shift_32, &_rgb_b_shift_32},
   };
   return variables[depth_index][channel];
}

static void get_layout(LAYOUT layout)
{
   for (int d = 0; d < 4; d++)
      for (int c = 0; c < 3; c++)
         layout[d][c] = *layout_variable(d, c);
}

static void set_layout(const LAYOUT layout)
{
   for (int d = 0; d < 4; d++)
      for (int c = 0; c < 3; c++)
         *layout_variable(d, c) = layout[d][c];
}

/* Allegro's tables that spread 5- and 6-bit fields over 0..255. */
struct SCALES {
   int scale_5[32], scale_6[64];
};

static void get_scales(SCALES *scales)
{
   memcpy(scales->scale_5, _rgb_scale_5, sizeof(scales->scale_5));
   memcpy(scales->scale_6, _rgb_scale_6, sizeof(scales->scale_6));
}

static void set_scales(const SCALES *scales)
{
   memcpy(_rgb_scale_5, scales->scale_5, sizeof(scales->scale_5));
   memcpy(_rgb_scale_6, scales->scale_6, sizeof(scales->scale_6));
}

TEST(AreaStretchBlit, FollowsTheColourLayoutScalesAndPaletteOfEachCall)
{
   start_allegro();
   struct STATE_CASE {
      const char *name;
      LAYOUT layout;
      SCALES scales;
   } cases[5];
   STATE_CASE &usual = cases[0], &rotated = cases[1], &odd_32 = cases[2];
   STATE_CASE &rounded_5 = cases[3], &rounded_6 = cases[4];
   usual.name = "Allegro's layout and scales";
   get_layout(usual.layout);
   get_scales(&usual.scales);
   /* Every field moves: 15, 24 and 32 bits rotate red, green and blue, 16 bits
    * (whose green is wider) swaps red and blue; so 15 and 16 bits differ in
    * green too. */
   rotated = usual;
   rotated.name = "fields moved";
   for (int d = 0; d < 4; d++)
      for (int c = 0; c < 3; c++)
         rotated.layout[d][c] = d == 1 ? usual.layout[d][2 - c] : usual.layout[d][(c + 1) % 3];
   /* 32-bit channels that do not sit on byte boundaries, one of them reaching
    * into the top byte. */
   odd_32 = usual;
   odd_32.name = "32-bit fields off byte boundaries";
   const int odd_shifts[3] = {21, 1, 11};
   memcpy(odd_32.layout[3], odd_shifts, sizeof(odd_shifts));
   /* A scale rounded down from v x 255 / 31 or v x 255 / 63, no longer
    * repeated bits, one table at a time; the 32-bit green in the top byte. */
   rounded_5 = rotated;
   rounded_5.name = "fields moved, other 5-bit scale";
   const int top_green_shifts[3] = {16, 24, 0};
   memcpy(rounded_5.layout[3], top_green_shifts, sizeof(top_green_shifts));
   for (int v = 0; v < 32; v++)
      rounded_5.scales.scale_5[v] = v * 255 / 31;
   rounded_6 = rounded_5;
   rounded_6.name = "fields moved, other 6-bit scale";
   rounded_6.scales = usual.scales;
   for (int v = 0; v < 64; v++)
      rounded_6.scales.scale_6[v] = v * 255 / 63;
   PALETTE saved_palette;
   get_palette(saved_palette);
   std::mt19937 rng(16);
   /* Every depth pair and shape under each state and a new palette, each call
    * right after one made under another state, so that anything kept from an
    * earlier call shows. */
   for (int sdepth : DEPTHS) {
      for (int ddepth : DEPTHS) {
         for (const SHAPE &shape : SHAPES) {
            for (const STATE_CASE &c : cases) {
               SCOPED_TRACE(c.name);
               set_layout(c.layout);
               set_scales(&c.scales);
               set_random_palette(&rng);
               check_random_stretch(sdepth, ddepth, shape, &rng);
            }
         }
      }
   }
   set_layout(usual.layout);
   set_scales(&usual.scales);
   set_palette(saved_palette);
}

TEST(AreaStretchBlit, ClippedResultEqualsUnclippedInsideTheClipOnly)
{
   start_allegro();
   std::mt19937 rng(17);
   auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
   /* Each shape at each depth, twice. */
   for (int i = 0; i < 50; i++) {
      int depth = DEPTHS[i % 5];
      const SHAPE &shape = SHAPES[i / 2 % 5];
      int sw, sh, dw, dh;
      random_axis(shape.x, 300, &rng, &sw, &dw);
      random_axis(shape.y, 150, &rng, &sh, &dh);
      BITMAP *source = random_bitmap(depth, sw, sh, &rng);
      BITMAP *clipped = random_bitmap(depth, dw + 4, dh + 4, &rng);
      BITMAP *whole = clone_bitmap(clipped);
      BITMAP *expected = clone_bitmap(clipped);
      /* A clip rectangle overlapping part of the destination rectangle. */
      int cl = pick(0, dw + 2), ct = pick(0, dh + 2);
      int cr = pick(cl, dw + 3), cb = pick(ct, dh + 3);
      set_clip_rect(clipped, cl, ct, cr, cb);
      area_stretch_blit(source, whole, 0, 0, sw, sh, 2, 2, dw, dh);
      area_stretch_blit(source, clipped, 0, 0, sw, sh, 2, 2, dw, dh);
      blit(whole, expected, cl, ct, cl, ct, cr - cl + 1, cb - ct + 1);
      EXPECT_EQ(first_differing_row(clipped, expected), -1)
         << shape.name << ", depth " << depth << ", " << sw << "x" << sh << " onto " << dw
         << "x" << dh
         << ", clip " << cl << "," << ct << " to " << cr << "," << cb;
      destroy_bitmap(source);
      destroy_bitmap(clipped);
      destroy_bitmap(whole);
      destroy_bitmap(expected);
   }
}

TEST(AreaStretchBlit, RefusedCallsLeaveTheDestinationUntouched)
{
   start_allegro();
   std::mt19937 rng(18);
   BITMAP *source = random_bitmap(16, 20, 10, &rng);
   BITMAP *dest = random_bitmap(16, 30, 20, &rng);
   BITMAP *original = clone_bitmap(dest);
   BITMAP *pretend_screen = random_bitmap(16, 20, 10, &rng);
   BITMAP *screen_part = create_sub_bitmap(pretend_screen, 2, 2, 10, 5);
   GFX_VTABLE odd_depth = *source->vtable;
   odd_depth.color_depth = 12;

   auto stretch_from = [dest](BITMAP *from) {
      area_stretch_blit(from, dest, 0, 0, 5, 5, 0, 0, 30, 20);
   };
   struct REFUSED_CASE {
      const char *name;
      std::function<void()> call;
   } cases[] = {
      {"zero destination width", [&] { area_stretch_blit(source, dest, 0, 0, 20, 10, 0, 0, 0, 20); }},
      {"negative destination height", [&] { area_stretch_blit(source, dest, 0, 0, 20, 10, 0, 0, 30, -1); }},
      {"zero source width", [&] { area_stretch_blit(source, dest, 0, 0, 0, 10, 0, 0, 30, 20); }},
      {"negative source height", [&] { area_stretch_blit(source, dest, 0, 0, 20, -4, 0, 0, 30, 20); }},
      {"clip leaves no row", [&] {
          set_clip_rect(dest, 0, 15, 29, 19);
          area_stretch_blit(source, dest, 0, 0, 20, 10, 0, 0, 30, 15);
          set_clip_rect(dest, 0, 0, 29, 19);
       }},
      {"clip leaves no column", [&] {
          set_clip_rect(dest, 25, 0, 29, 19);
          area_stretch_blit(source, dest, 0, 0, 20, 10, 0, 0, 25, 20);
          set_clip_rect(dest, 0, 0, 29, 19);
       }},
      {"source is the screen", [&] {
          BITMAP *real_screen = screen;
          screen = pretend_screen;
          stretch_from(pretend_screen);
          screen = real_screen;
       }},
      {"source shares the screen's identity", [&] {
          BITMAP *real_screen = screen;
          screen = pretend_screen;
          stretch_from(screen_part);
          screen = real_screen;
       }},
      {"planar destination", [&] {
          dest->id |= BMP_ID_PLANAR;
          stretch_from(source);
          dest->id &= ~BMP_ID_PLANAR;
       }},
      {"source of an unknown depth", [&] {
          GFX_VTABLE *real = source->vtable;
          source->vtable = &odd_depth;
          stretch_from(source);
          source->vtable = real;
       }},
      {"destination of an unknown depth", [&] {
          GFX_VTABLE *real = dest->vtable;
          dest->vtable = &odd_depth;
          stretch_from(source);
          dest->vtable = real;
       }},
   };
   ASSERT_NE(screen_part->id & BMP_ID_MASK, 0u);
   for (const REFUSED_CASE &c : cases) {
      SCOPED_TRACE(c.name);
      c.call();
      EXPECT_EQ(first_differing_row(dest, original), -1);
   }
   /* The same calls made acceptable do write: the cases above are refusals,
    * not calls that could never write. */
   stretch_from(source);
   EXPECT_NE(first_differing_row(dest, original), -1);

   destroy_bitmap(screen_part);
   destroy_bitmap(pretend_screen);
   destroy_bitmap(source);
   destroy_bitmap(dest);
   destroy_bitmap(original);
}

/* Rectangles whose sizes or offsets reach past what 32-bit box positions
 * and stepping hold: destinations of 2^30 pixels and more, cut down to a few
 * by the clip rectangle; a clipped start two thousand million pixels in;
 * sources 2^23 pixels in or long.  The reference visits the clip only. */
TEST(AreaStretchBlit, HugeSizesAndOffsetsMatchTheReferenceInTheClip)
{
   const int BIG = 1 << 23;
   struct HUGE_CASE {
      const char *name;
      int source_w, source_h; /* the source bitmap */
      int sx, sy, sw, sh, dx, dy, dw, dh;
      bool small_source; /* run at every depth pair, else from 8 bits only */
   } cases[] = {
      {"destination 2^30 wide", 9, 6, 1, 0, 7, 5, 3 - (1 << 30), 1, (1 << 30) + 10, 5, true},
      {"destination as wide as an int goes", 9, 6, 0, 1, 8, 5, 5, 0, INT_MAX, 6, true},
      {"destination 2^30 high", 9, 6, 0, 0, 9, 6, 2, 2 - (1 << 30), 11, (1 << 30) + 4, true},
      {"clipped start 2e9 pixels in", 9, 6, 2, 1, 7, 5, -2000000000, -3, 2000000020,
       INT_MAX - 10, true},
      {"source 2^23 columns in", BIG + 40, 3, BIG + 5, 0, 30, 3, 1, 0, 11, 7, false},
      {"source 2^23 rows in", 3, BIG + 9, 0, BIG + 1, 3, 6, 0, 0, 10, 9, false},
      {"source 2^23 rows long onto 3", 3, BIG + 9, 0, 2, 3, BIG + 5, 0, 0, 5, 3, false},
   };
   start_allegro();
   std::mt19937 rng(19);
   set_random_palette(&rng);
   for (const HUGE_CASE &c : cases) {
      BITMAP *source8 = c.small_source ? NULL : random_bitmap(8, c.source_w, c.source_h, &rng);
      for (int sdepth : DEPTHS) {
         if (!c.small_source && sdepth != 8)
            continue;
         BITMAP *source = c.small_source ? random_bitmap(sdepth, c.source_w, c.source_h, &rng)
                                         : source8;
         for (int ddepth : DEPTHS) {
            SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(sdepth) + " to " +
                         std::to_string(ddepth));
            BITMAP *dest = random_bitmap(ddepth, 24, 12, &rng);
            set_clip_rect(dest, 1, 1, 21, 10);
            BITMAP *expected = clone_bitmap(dest);
            reference_stretch_span(source, expected, c.sx, c.sy, c.sw, c.sh, c.dx, c.dy, c.dw,
                                   c.dh, 1, 1, 22, 11);
            area_stretch_blit(source, dest, c.sx, c.sy, c.sw, c.sh, c.dx, c.dy, c.dw, c.dh);
            EXPECT_EQ(first_differing_row(dest, expected), -1);
            destroy_bitmap(dest);
            destroy_bitmap(expected);
         }
         if (source != source8)
            destroy_bitmap(source);
      }
      if (source8)
         destroy_bitmap(source8);
   }
}

TEST(AreaStretchBlit, PaletteComponentsAboveSixBitsCountAsTheirTop)
{
   /* A palette holds 6-bit components; one above 63 is read as 63. */
   start_allegro();
   PALETTE saved, odd;
   get_palette(saved);
   memcpy(odd, saved, sizeof(odd));
   odd[1] = {64, 200, 63, 0};
   odd[2] = {255, 0, 100, 0};
   set_palette(odd);
   BITMAP *source = create_bitmap_ex(8, 2, 1);
   BITMAP *dest = create_bitmap_ex(32, 2, 1);
   putpixel(source, 0, 0, 1);
   putpixel(source, 1, 0, 2);
   area_stretch_blit(source, dest, 0, 0, 2, 1, 0, 0, 2, 1);
   EXPECT_EQ(getpixel(dest, 0, 0), makecol32(255, 255, 255));
   EXPECT_EQ(getpixel(dest, 1, 0), makecol32(255, 0, 255));
   set_palette(saved);
   destroy_bitmap(source);
   destroy_bitmap(dest);
}
