/* area_stretch_calls_test.cpp: the area-averaging stretch blit as each
 * call finds Allegro: the colour layout, scales and palette of the call,
 * clipping, refused calls, huge sizes and offsets, and palette components
 * above six bits, each against the slow reference in reference_stretch.cpp
 * on seeded random bitmaps, byte for byte.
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

/* Rows Y0 ... Y1 - 1 of SOURCE's stretch onto DW x DH at (0, 0), DEST's
 * clip set to them: the rows area_stretch_rows names garbled, when GARBLE,
 * from FIRST to END - 1 (the others always are). */
static BITMAP *stretch_rows_from(BITMAP *source, int dw, int dh, int y0, int y1, int first,
                                 int end, int garble, std::mt19937 *rng)
{
   BITMAP *ready = clone_bitmap(source);
   BITMAP *noise = random_bitmap(bitmap_color_depth(source), source->w, 1, rng);
   for (int y = 0; y < source->h; y++)
      if (y < first || y >= end || y == garble)
         blit(noise, ready, 0, 0, 0, y, source->w, 1);
   BITMAP *dest = create_bitmap_ex(bitmap_color_depth(source), dw, dh);
   clear_bitmap(dest);
   set_clip_rect(dest, 0, y0, dw - 1, y1 - 1);
   area_stretch_blit(ready, dest, 0, 0, source->w, source->h, 0, 0, dw, dh);
   set_clip_rect(dest, 0, 0, dw - 1, dh - 1);
   destroy_bitmap(noise);
   destroy_bitmap(ready);
   return dest;
}

TEST(AreaStretchBlit, RowsNamedAreTheRowsABandOfTheDestinationReads)
{
   start_allegro();
   set_palette(default_palette); /* 8 bits: colours that differ */
   std::mt19937 rng(29);
   auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
   /* The map's own job in sixteen bands, then every shape at random. */
   for (int i = 0; i < 66; i++) {
      int depth = DEPTHS[i % 5], sw = 360, sh = 180, dw = 512, dh = 256, y0 = i * 16, y1 = y0 + 16;
      if (i >= 16) {
         const SHAPE &shape = SHAPES[i % 5];
         random_axis(shape.x, 300, &rng, &sw, &dw);
         random_axis(shape.y, 150, &rng, &sh, &dh);
         y0 = pick(0, dh - 1);
         y1 = pick(y0 + 1, dh);
      }
      int first, end;
      area_stretch_rows(0, sh, dh, y0, y1, &first, &end);
      ASSERT_TRUE(0 <= first && first < end && end <= sh) << first << " ... " << end;
      BITMAP *source = random_bitmap(depth, sw, sh, &rng);
      BITMAP *whole = create_bitmap_ex(depth, dw, dh);
      clear_bitmap(whole);
      area_stretch_blit(source, whole, 0, 0, sw, sh, 0, 0, dw, dh);
      BITMAP *band = stretch_rows_from(source, dw, dh, y0, y1, first, end, -1, &rng);
      BITMAP *expected = create_bitmap_ex(depth, dw, dh);
      clear_bitmap(expected);
      blit(whole, expected, 0, y0, 0, y0, dw, y1 - y0);
      std::string name = std::to_string(sw) + "x" + std::to_string(sh) + " onto " +
                         std::to_string(dw) + "x" + std::to_string(dh) + " at " +
                         std::to_string(depth) + " bits, rows " + std::to_string(y0) + " ... " +
                         std::to_string(y1);
      EXPECT_EQ(-1, first_differing_row(band, expected)) << name << ": a row left out";
      /* On the map's job each end row is read: garbled, some of the band's
       * 512 pixels change (elsewhere a row of little weight may change
       * none, and under the area limit the rows named may be more; at 8
       * bits the palette's nearest colour may hide it). */
      for (int garble : {first, end - 1}) {
         if (i >= 16 || depth == 8)
            break;
         BITMAP *changed = stretch_rows_from(source, dw, dh, y0, y1, first, end, garble, &rng);
         EXPECT_NE(-1, first_differing_row(changed, expected)) << name << ": row " << garble
                                                                 << " is not read";
         destroy_bitmap(changed);
      }
      destroy_bitmap(source);
      destroy_bitmap(whole);
      destroy_bitmap(band);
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
