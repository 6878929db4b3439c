/* area_stretch.cpp: the area-averaging stretch blit's entry point: argument
 * checks, clipping, the stepping of the boxes, the routines by depth, and
 * the destination rows.
 *
 * Every destination pixel is the weighted mean of a box of source pixels in
 * 8.8 fixed point, integer arithmetic only.  Where the boxes lie is worked
 * out here; reading the source (source_depths.cpp), averaging the boxes
 * (averaging.cpp) and writing the destination (dest_depths.cpp) follow one
 * plan made here per call (stretch_plan.h).
 *
 * Design decision: box positions are 64-bit, and the box of the first
 * written pixel is computed in closed form rather than stepped to, so any
 * size and any clipping offset an int can hold gives the boxes the formula
 * gives, at a cost that does not grow with the offset.
 */
#include "resample.h"

#include <stdlib.h>

#include "stretch_plan.h"

/* The routines of each colour depth, as a source and as a destination:
 * what each takes from Allegro's current state, then the routine itself. */
typedef struct DEPTH_ROUTINES {
   int depth;
   void (*plan_source)(STRETCH_PLAN *plan);
   BOX_SAMPLER sampler;
   void (*plan_dest)(STRETCH_PLAN *plan); /* null: nothing to plan */
   AVERAGE_WRITER writer;
} DEPTH_ROUTINES;

static const DEPTH_ROUTINES ROUTINES[] = {
   {8, plan_source_8, box_average_8, NULL, put_average_8},
   {15, plan_source_15, box_average_15, plan_dest_15, put_average_15},
   {16, plan_source_16, box_average_16, plan_dest_16, put_average_16},
   {24, plan_source_24, box_average_24, plan_dest_24, put_average_24},
   {32, plan_source_32, box_average_32, plan_dest_32, put_average_32},
};

/* The routines of a depth, or null for a depth without any. */
static const DEPTH_ROUTINES *routines_of(int depth)
{
   for (const DEPTH_ROUTINES &r : ROUTINES)
      if (r.depth == depth)
         return &r;
   return NULL;
}

/* One axis's boxes.  Pixel i (counted from the destination rectangle's
 * edge, clipped or not) gets the box that starts at
 * start(i) = S + floor((2 i SPAN + n) / (2 n)) = S + i q + floor((2 i r + n) / (2 n))
 * in 1/256 source pixel, with SPAN = q n + r: the nearest 1/256 to
 * S + i SPAN / n, halves up.  From one pixel to the next it advances by q,
 * or q + 1 when the error term err = (2 i r + n) mod 2n + 2r - 2n is not
 * negative.  S and SPAN stay below 2^40; with i <= n < 2^31, 2 i r + n stays
 * below 2^63. */
typedef struct AXIS {
   int64_t pos; /* start(i) of the current pixel i */
   int64_t q, r, n;
   int64_t err;
   int64_t step; /* the box's size */
} AXIS;

/* An enlarged axis steps over one pixel less, so that its first and last
 * destination pixels sample its first and last source pixels, and its boxes
 * are one source pixel long. */
static AXIS plan_axis(int source_start, int source_size, int dest_size)
{
   AXIS axis;
   int64_t span = (int64_t)source_size * 256, n = dest_size;
   axis.step = span / dest_size;
   if (axis.step < 256) {
      span -= 256;
      n = dest_size - 1;
      axis.step = 256;
   }
   axis.pos = (int64_t)source_start * 256;
   axis.q = span / n;
   axis.r = span % n;
   axis.n = n;
   axis.err = 2 * axis.r - n;
   return axis;
}

/* From pixel 0 to pixel i (0 <= i <= n) in one step. */
static void skip_to(AXIS *axis, int64_t i)
{
   uint64_t two_n = 2 * (uint64_t)axis->n;
   uint64_t t = 2 * (uint64_t)i * (uint64_t)axis->r + (uint64_t)axis->n;
   axis->pos += i * axis->q + (int64_t)(t / two_n);
   axis->err = (int64_t)(t % two_n) + 2 * axis->r - 2 * axis->n;
}

static inline void advance(AXIS *axis)
{
   if (axis->err >= 0) {
      axis->pos += axis->q + 1;
      axis->err += 2 * axis->r - 2 * axis->n;
   }
   else {
      axis->pos += axis->q;
      axis->err += 2 * axis->r;
   }
}

/* Contract in resample.h: the rows of the box of each pixel i are
 * start(i) >> 8 up to the row that holds start(i) + step - 1/256. */
void area_stretch_rows(int source_y, int source_height, int dest_height, int y0, int y1,
                       int *first, int *end)
{
   AXIS top = plan_axis(source_y, source_height, dest_height), bottom = top;
   skip_to(&top, y0);
   skip_to(&bottom, (int64_t)y1 - 1);
   *first = (int)(top.pos >> 8);
   *end = (int)((bottom.pos + bottom.step + 255) >> 8);
}

/* The area limit: when the two steps (each at least 256) multiply to more
 * than 2^24, each above 4096 is cut to 4096, so that a box covers at most
 * 16 source pixels along it.  A step above 2^16 always meets the limit,
 * which keeps the product within 64 bits. */
static void limit_area(AXIS *x, AXIS *y)
{
   if (x->step > 65536 || y->step > 65536 || x->step * y->step > 0x1000000) {
      x->step = MIN(x->step, 4096);
      y->step = MIN(y->step, 4096);
   }
}

/* The destination span written, x0 <= x < x1 and y0 <= y < y1: the
 * rectangle, clipped when DEST's clipping is on.  False when nothing is
 * left. */
static bool clip_span(BITMAP *dest, int dest_x, int dest_y, int dest_width, int dest_height,
                      int64_t span[4])
{
   int64_t x0 = dest_x, x1 = (int64_t)dest_x + dest_width;
   int64_t y0 = dest_y, y1 = (int64_t)dest_y + dest_height;
   if (dest->clip) {
      y0 = MAX(y0, (int64_t)dest->ct);
      y1 = MIN(y1, (int64_t)dest->cb);
      x0 = MAX(x0, (int64_t)dest->cl);
      x1 = MIN(x1, (int64_t)dest->cr);
   }
   span[0] = x0, span[1] = y0, span[2] = x1, span[3] = y1;
   return y0 < y1 && x0 < x1;
}

/* area_stretch_blit, its vectors stored past the caches when STREAMED. */
static void stretch(BITMAP *source, BITMAP *dest, int source_x, int source_y, int source_width,
                    int source_height, int dest_x, int dest_y, int dest_width, int dest_height,
                    bool streamed)
{
   int64_t span[4];
   if (dest_width <= 0 || dest_height <= 0 || source_width <= 0 || source_height <= 0)
      return;
   if (!clip_span(dest, dest_x, dest_y, dest_width, dest_height, span))
      return;
   int x0 = (int)span[0], y0 = (int)span[1], x1 = (int)span[2], y1 = (int)span[3];

   /* Column boxes count from the source rectangle's first column. */
   AXIS xaxis = plan_axis(0, source_width, dest_width);
   AXIS yaxis = plan_axis(source_y, source_height, dest_height);
   limit_area(&xaxis, &yaxis);
   skip_to(&xaxis, (int64_t)x0 - dest_x);
   skip_to(&yaxis, (int64_t)y0 - dest_y);

   if (screen && is_screen_bitmap(source))
      return;
   const DEPTH_ROUTINES *from = routines_of(bitmap_color_depth(source));
   if (!from || is_planar_bitmap(dest))
      return;
   const DEPTH_ROUTINES *to = routines_of(bitmap_color_depth(dest));
   if (!to)
      return;

   STRETCH_PLAN plan = {};
   plan.streamed = streamed;
   plan.sampler = from->sampler;
   plan.source.first = source_x;
   plan.source.count = source_width;
   from->plan_source(&plan);
   plan.writer = to->writer;
   if (to->plan_dest)
      to->plan_dest(&plan);

   /* Everything made per call but the plan itself lives in one zeroed block. */
   int width = x1 - x0;
   uint8_t *block = (uint8_t *)calloc(lay_out_plan(&plan, NULL, width, source_width), 1);
   if (!block)
      return;
   lay_out_plan(&plan, block, width, source_width);
   for (int x = 0; x < width; x++, advance(&xaxis))
      set_column_box(&plan, x, xaxis.pos, xaxis.pos + xaxis.step);
   plan_averages(&plan, (uint32_t)xaxis.step, (uint32_t)yaxis.step);
   for (int y = y0; y < y1; y++, advance(&yaxis)) {
      uintptr_t row = bmp_write_line(dest, y);
      average_row(&plan, source, yaxis.pos, yaxis.pos + yaxis.step, row, x0);
   }
   if (streamed)
      finish_streaming();
   free(block);
}

/* Contract in resample.h. */
void area_stretch_blit(BITMAP *source, BITMAP *dest, int source_x, int source_y,
                       int source_width, int source_height, int dest_x, int dest_y,
                       int dest_width, int dest_height)
{
   stretch(source, dest, source_x, source_y, source_width, source_height, dest_x, dest_y,
           dest_width, dest_height, false);
}

/* Contract in resample.h. */
void area_stretch_blit_streamed(BITMAP *source, BITMAP *dest, int source_x, int source_y,
                                int source_width, int source_height, int dest_x, int dest_y,
                                int dest_width, int dest_height)
{
   stretch(source, dest, source_x, source_y, source_width, source_height, dest_x, dest_y,
           dest_width, dest_height, true);
}
