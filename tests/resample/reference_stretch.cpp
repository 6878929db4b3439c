/* reference_stretch.cpp: the slow reference stretch and bitmap helpers; see
 * reference_stretch.h. */
#include "reference_stretch.h"

#include <errno.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>

// Averages the source over one box per destination pixel, finding each box from its index alone so
// that no rounding carries from pixel to pixel, and prepares and compares bitmaps for tests. Each
// axis becomes a start, span, divisor and step; an area limit may shorten the steps; then each box
// is averaged and written with putpixel. Allegro must be started before bitmaps are made, and
// 8-bit colours are read and packed through the current palette.
void start_allegro(void)
{
   static bool started = false;
   if (!started) {
      if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0)
         abort();
      started = true;
   }
}

BOX_AXIS reference_axis(int source_start, int source_size, int dest_size)
{
   BOX_AXIS axis;
   axis.start_of_first = (int64_t)source_start * 256;
   axis.span = (int64_t)source_size * 256;
   axis.n = dest_size;
   axis.step = axis.span / dest_size;
   // A step below one source pixel means enlarging: boxes stay one pixel wide and the last ends
   // where the source ends. Stretching 4 pixels to 7 gives span 768, n 6 and starts 0, 128 ...
   // 768, so the last box covers 768 to 1024.
   if (axis.step < 256) {
      axis.span -= 256;
      axis.n = dest_size - 1;
      axis.step = 256;
   }
   return axis;
}

/* 2 i SW + n in 128 bits: SW reaches 2^39 and i 2^31. */
int64_t reference_box_start(const BOX_AXIS *axis, int64_t i)
{
   // Adding n before dividing by 2n rounds i * span / n to the nearest unit, halves upward: span
   // 1024 and n 3 give 0, 341 and 683.
   __int128 twice = 2 * (__int128)i * axis->span + axis->n;
   __int128 two_n = 2 * (__int128)axis->n;
   __int128 quotient = twice / two_n;
   if (twice % two_n != 0 && twice < 0)
      quotient--; /* floor, not truncation */
   return axis->start_of_first + (int64_t)quotient;
}

/* How much of source pixel p's square [256 p, 256 p + 256) lies in [s, e). */
static int64_t overlap(int64_t p, int64_t s, int64_t e)
{
   return std::max<int64_t>(0, std::min(e, 256 * p + 256) - std::max(s, 256 * p));
}

/* Both axes of a stretch and their steps after the area limit. */
struct REFERENCE_BOXES {
   BOX_AXIS x, y;
   int64_t xstep, ystep;
};

static REFERENCE_BOXES reference_boxes(int source_x, int source_y, int source_width,
                                       int source_height, int dest_width, int dest_height)
{
   REFERENCE_BOXES boxes;
   boxes.x = reference_axis(source_x, source_width, dest_width);
   boxes.y = reference_axis(source_y, source_height, dest_height);
   boxes.xstep = boxes.x.step;
   boxes.ystep = boxes.y.step;
   // The limit is 4096 * 4096, or 16 by 16 source pixels; 8192 by 1024 stays whole. Starts still
   // follow the uncapped axis, so capped boxes leave parts of the source between them unread.
   if ((__int128)boxes.xstep * boxes.ystep > 0x1000000) {
      boxes.xstep = std::min<int64_t>(boxes.xstep, 4096);
      boxes.ystep = std::min<int64_t>(boxes.ystep, 4096);
   }
   return boxes;
}

/* The colour, packed for DDEPTH, of the box xs <= x < xe, ys <= y < ye of
 * SOURCE: each source pixel weighed by its overlap with the box. */
static int box_colour(BITMAP *source, int ddepth, int64_t xs, int64_t xe, int64_t ys,
                      int64_t ye, uint64_t area)
{
   int sdepth = bitmap_color_depth(source);
   uint64_t sum[3] = {0, 0, 0};
   for (int64_t y = ys / 256; 256 * y < ye; y++) {
      for (int64_t x = xs / 256; 256 * x < xe; x++) {
         // A box from 341 to 682 takes 171 units of pixel 1 and 170 of pixel 2. Inside the source
         // the weights add up to area, which makes the division an average.
         uint64_t weight = overlap(y, ys, ye) * overlap(x, xs, xe);
         if (weight == 0)
            continue;
         int p = getpixel(source, (int)x, (int)y);
         sum[0] += weight * getr_depth(sdepth, p);
         sum[1] += weight * getg_depth(sdepth, p);
         sum[2] += weight * getb_depth(sdepth, p);
      }
   }
   return makecol_depth(ddepth, (int)(sum[0] / area), (int)(sum[1] / area),
                        (int)(sum[2] / area));
}

void reference_stretch_span(BITMAP *source, BITMAP *dest, int source_x, int source_y,
                            int source_width, int source_height, int dest_x, int dest_y,
                            int dest_width, int dest_height, int x_begin, int y_begin,
                            int x_end, int y_end)
{
   REFERENCE_BOXES b =
      reference_boxes(source_x, source_y, source_width, source_height, dest_width, dest_height);
   uint64_t area = (uint64_t)(b.xstep * b.ystep);
   int ddepth = bitmap_color_depth(dest);
   // The far edges are added in 64 bits because dest_x + dest_width can pass INT_MAX. Ranges that
   // do not meet write nothing.
   int64_t x0 = std::max<int64_t>(x_begin, dest_x);
   int64_t x1 = std::min<int64_t>(x_end, (int64_t)dest_x + dest_width);
   int64_t y0 = std::max<int64_t>(y_begin, dest_y);
   int64_t y1 = std::min<int64_t>(y_end, (int64_t)dest_y + dest_height);
   for (int64_t y = y0; y < y1; y++) {
      // The index counts from the rectangle's edge, not from the visited part, so a partial span
      // gets the same boxes as the full stretch.
      int64_t ys = reference_box_start(&b.y, y - dest_y), ye = ys + b.ystep;
      for (int64_t x = x0; x < x1; x++) {
         int64_t xs = reference_box_start(&b.x, x - dest_x), xe = xs + b.xstep;
         putpixel(dest, (int)x, (int)y, box_colour(source, ddepth, xs, xe, ys, ye, area));
      }
   }
}

void reference_stretch(BITMAP *source, BITMAP *dest, int source_x, int source_y,
                       int source_width, int source_height, int dest_x, int dest_y,
                       int dest_width, int dest_height)
{
   reference_stretch_span(source, dest, source_x, source_y, source_width, source_height, dest_x,
                          dest_y, dest_width, dest_height, INT_MIN, INT_MIN, INT_MAX, INT_MAX);
}

void fill_random(BITMAP *bmp, std::mt19937 *rng)
{
   int bytes = bmp->w * ((bitmap_color_depth(bmp) + 7) / 8);
   for (int y = 0; y < bmp->h; y++)
      for (int i = 0; i < bytes; i++)
         bmp->line[y][i] = (unsigned char)(*rng)();
}

BITMAP *clone_bitmap(BITMAP *bmp)
{
   // The depth is passed on because create_bitmap would use the global colour depth. The caller
   // owns the copy.
   BITMAP *copy = create_bitmap_ex(bitmap_color_depth(bmp), bmp->w, bmp->h);
   int bytes = bmp->w * ((bitmap_color_depth(bmp) + 7) / 8);
   for (int y = 0; y < bmp->h; y++)
      memcpy(copy->line[y], bmp->line[y], bytes);
   return copy;
}

int first_differing_row(BITMAP *a, BITMAP *b)
{
   // The size comes from a alone, so b must match it. Unused bits in a pixel count as differences.
   int bytes = a->w * ((bitmap_color_depth(a) + 7) / 8);
   for (int y = 0; y < a->h; y++)
      if (memcmp(a->line[y], b->line[y], bytes) != 0)
         return y;
   return -1;
}

void set_random_palette(std::mt19937 *rng)
{
   PALETTE palette;
   /* Colours as 18-bit codes (6 bits a channel): stepping from a random code
    * by an odd stride modulo 2^18 visits 256 distinct codes. */
   uint32_t code = (*rng)() & 0x3ffff, stride = ((*rng)() & 0x3ffff) | 1;
   for (int i = 0; i < PAL_SIZE; i++) {
      // Code 0x12345 splits into 18, 13 and 5, each within Allegro's palette range of 0 to 63.
      palette[i].r = (unsigned char)(code >> 12 & 63);
      palette[i].g = (unsigned char)(code >> 6 & 63);
      palette[i].b = (unsigned char)(code & 63);
      palette[i].filler = 0;
      code = (code + stride) & 0x3ffff;
   }
   set_palette(palette);
}
