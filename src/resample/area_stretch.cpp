/* area_stretch.cpp: the area-averaging stretch blit.
 *
 * Every destination pixel is the weighted mean of a box of source pixels in
 * 8.8 fixed point, integer arithmetic only.  The routine for reading the
 * source and the one for writing the destination are chosen once per call by
 * colour depth; per pixel there is one sampler call and one writer call.
 *
 * Design decision: a box's weight is a row weight times a column weight, so
 * its sum is the column-weighted sum of per-column sums over the box's rows.
 * A sampler therefore makes those per-column sums once per destination row
 * (all pixels of a row share their box rows) and per pixel only weighs a few
 * of them; red and blue share one 64-bit word, two 32-bit lanes that cannot
 * carry into each other because no channel sum reaches 2^32.  Integer sums do
 * not depend on their order, so the result is exactly the box's weighted
 * mean as the stepping rules define it.
 */
#include "resample.h"

#include <allegro.h>
#include <limits.h>
#include <stdint.h>
#include <stdlib.h>

/* One axis's stepping state: box start in 1/256 source pixel, advanced per
 * destination pixel by an error term so that start(i) is SX + i * SW / n
 * rounded to the nearest 1/256, halves up. */
struct STEP_STATE {
   int32_t pos;
   int32_t q, r, n;
   int32_t err;
};

/* Channel values or sums of one source column: red in the low and blue in
 * the high half of rb, green in g. */
struct COLUMN_SUM {
   uint64_t rb;
   uint64_t g;
};

/* Truncating unsigned division of any 32-bit value by a fixed divisor d as a
 * multiplication: q = (n + (n * m >> 32)) >> shift, where shift is the
 * number of bits of d - 1 and m = floor(2^(32 + shift) / d) + 1 - 2^32
 * (Granlund and Montgomery's round-up method; m * d lies within 2^shift
 * above 2^(32 + shift), which makes the quotient exact for every n below
 * 2^32).  For d = 0x10000 it is n >> 16. */
struct DIVISOR {
   int shift;
   uint64_t m;
};

typedef void (*BOX_SAMPLER)(BITMAP *source, int xs, int xe, int ys, int ye, uint32_t area);
typedef void (*AVERAGE_WRITER)(uintptr_t row, int x);

/* Written by the samplers, read by the writer called straight after. */
static uint32_t box_color[3];

/* Byte offsets of red, green and blue in a 24-bit pixel; written by
 * update_offsets_24 only. */
static int offsets_24[3];

/* The samplers' per-row work: for the box rows ys..ye, sums[c - first] is
 * the row-weighted sum of source column c, for the columns first to
 * first + count - 1 of the source rectangle, and sums[count] is zero so that
 * a box may weigh the column after the rectangle by 0 without a test.
 * decoded[k] holds the channel values of source row decoded_y[k]: the last
 * row of one box is mostly the first of the next, and is decoded once.
 * Owned by area_stretch_blit, which provides the arrays and clears the keys
 * (ys, ye, area and decoded_y) at the start of each call, since the source,
 * its layout and its palette may differ from call to call; the samplers fill
 * them. */
static struct {
   int ys, ye;
   uint32_t area;
   DIVISOR divisor;
   int first, count;
   COLUMN_SUM *sums;
   int decoded_y[2];
   COLUMN_SUM *decoded[2];
} box_rows;

static void update_offsets_24(void)
{
   offsets_24[0] = _rgb_r_shift_24 / 8;
   offsets_24[1] = _rgb_g_shift_24 / 8;
   offsets_24[2] = _rgb_b_shift_24 / 8;
}

static DIVISOR make_divisor(uint32_t d)
{
   DIVISOR divisor;
   divisor.shift = 0;
   while ((1ull << divisor.shift) < d)
      divisor.shift++;
   divisor.m = (1ull << (32 + divisor.shift)) / d + 1 - (1ull << 32);
   return divisor;
}

static inline uint32_t divide(uint64_t n, const DIVISOR *divisor)
{
   return (uint32_t)((n + (n * divisor->m >> 32)) >> divisor->shift);
}

/* Channel decoders: source pixel c of a row as a COLUMN_SUM of its red,
 * green and blue (0..255), per depth. */
static inline COLUMN_SUM pack_rgb(uint32_t r, uint32_t g, uint32_t b)
{
   COLUMN_SUM rgb = {r | (uint64_t)b << 32, g};
   return rgb;
}

static inline COLUMN_SUM decode_8(const uint8_t *row, int c)
{
   const RGB *entry = &_current_palette[row[c]];
   return pack_rgb(_rgb_scale_6[entry->r], _rgb_scale_6[entry->g], _rgb_scale_6[entry->b]);
}

static inline COLUMN_SUM decode_15(const uint8_t *row, int c)
{
   uint32_t p = ((const uint16_t *)row)[c];
   return pack_rgb(_rgb_scale_5[(p >> _rgb_r_shift_15) & 31],
                   _rgb_scale_5[(p >> _rgb_g_shift_15) & 31],
                   _rgb_scale_5[(p >> _rgb_b_shift_15) & 31]);
}

static inline COLUMN_SUM decode_16(const uint8_t *row, int c)
{
   uint32_t p = ((const uint16_t *)row)[c];
   return pack_rgb(_rgb_scale_5[(p >> _rgb_r_shift_16) & 31],
                   _rgb_scale_6[(p >> _rgb_g_shift_16) & 63],
                   _rgb_scale_5[(p >> _rgb_b_shift_16) & 31]);
}

static inline COLUMN_SUM decode_24(const uint8_t *row, int c)
{
   const uint8_t *p = row + 3 * c;
   return pack_rgb(p[offsets_24[0]], p[offsets_24[1]], p[offsets_24[2]]);
}

static inline COLUMN_SUM decode_32(const uint8_t *row, int c)
{
   uint32_t p = ((const uint32_t *)row)[c];
   return pack_rgb((p >> _rgb_r_shift_32) & 255, (p >> _rgb_g_shift_32) & 255,
                   (p >> _rgb_b_shift_32) & 255);
}

/* The channel values of row y of the source rectangle, decoded once for
 * consecutive boxes; keep is a row that must not be evicted. */
template <COLUMN_SUM (*DECODE)(const uint8_t *, int)>
static const COLUMN_SUM *decoded_row(BITMAP *source, int y, const COLUMN_SUM *keep)
{
   for (int k = 0; k < 2; k++)
      if (box_rows.decoded_y[k] == y)
         return box_rows.decoded[k];
   /* Rows are asked for top to bottom: the upper one is done with. */
   int k = box_rows.decoded_y[0] < box_rows.decoded_y[1] ? 0 : 1;
   if (box_rows.decoded[k] == keep)
      k = 1 - k;
   COLUMN_SUM *values = box_rows.decoded[k];
   const uint8_t *row = source->line[y];
   for (int i = 0, c = box_rows.first; i < box_rows.count; i++, c++)
      values[i] = DECODE(row, c);
   box_rows.decoded_y[k] = y;
   return values;
}

/* Makes box_rows hold the column sums of the rows ys..ye: row ya weighs
 * 256 - ga, the rows between 256, row yb weighs gb and is read only when
 * gb is not 0.  Runs once per destination row.
 * The first and last rows are the ones that neighbouring boxes share. */
template <COLUMN_SUM (*DECODE)(const uint8_t *, int)>
static void sum_box_rows(BITMAP *source, int ys, int ye, uint32_t area)
{
   int ya = ys >> 8, yb = ye >> 8, gb = ye & 255;
   COLUMN_SUM *sums = box_rows.sums;
   int first = box_rows.first, count = box_rows.count;
   const COLUMN_SUM *top = decoded_row<DECODE>(source, ya, NULL);
   /* Without a last row, top stands in for it with weight 0. */
   const COLUMN_SUM *bottom = gb ? decoded_row<DECODE>(source, yb, top) : top;
   uint64_t wa = 256 - (ys & 255), wb = gb;
   for (int i = 0; i < count; i++) {
      sums[i].rb = wa * top[i].rb + wb * bottom[i].rb;
      sums[i].g = wa * top[i].g + wb * bottom[i].g;
   }
   for (int y = ya + 1; y < yb; y++) {
      const uint8_t *row = source->line[y];
      for (int i = 0; i < count; i++) {
         COLUMN_SUM v = DECODE(row, first + i);
         sums[i].rb += v.rb << 8;
         sums[i].g += v.g << 8;
      }
   }
   box_rows.ys = ys;
   box_rows.ye = ye;
   if (area != box_rows.area) {
      box_rows.area = area;
      box_rows.divisor = make_divisor(area);
   }
}

/* The per-pixel part common to all samplers: weighs the column sums of the
 * box's columns (xa by 256 - fa, those between by 256, xb by fb) and leaves
 * the mean in box_color: sum >> 16 for an area of 0x10000, else the
 * division. */
static inline void average_box_columns(int xs, int xe, uint32_t area)
{
   const COLUMN_SUM *sums = box_rows.sums;
   int a = (xs >> 8) - box_rows.first, b = (xe >> 8) - box_rows.first;
   uint64_t wa = 256 - (xs & 255), wb = xe & 255;
   uint64_t rb = wa * sums[a].rb + wb * sums[b].rb;
   uint64_t g = wa * sums[a].g + wb * sums[b].g;
   if (b > a + 1) {
      uint64_t middle_rb = 0, middle_g = 0;
      for (int i = a + 1; i < b; i++) {
         middle_rb += sums[i].rb;
         middle_g += sums[i].g;
      }
      rb += 256 * middle_rb;
      g += 256 * middle_g;
   }
   if (area == 0x10000) {
      box_color[0] = (uint32_t)rb >> 16;
      box_color[1] = (uint32_t)g >> 16;
      box_color[2] = (uint32_t)(rb >> 48);
   }
   else {
      box_color[0] = divide((uint32_t)rb, &box_rows.divisor);
      box_color[1] = divide(g, &box_rows.divisor);
      box_color[2] = divide(rb >> 32, &box_rows.divisor);
   }
}

/* The first box of a destination row: the column sums, then the box. */
template <COLUMN_SUM (*DECODE)(const uint8_t *, int)>
static __attribute__((noinline)) void sample_first_box(BITMAP *source, int xs, int xe, int ys,
                                                       int ye, uint32_t area)
{
   sum_box_rows<DECODE>(source, ys, ye, area);
   average_box_columns(xs, xe, area);
}

/* The slow path is a separate call so that the common one, a box in the
 * current rows, runs without saving registers. */
template <COLUMN_SUM (*DECODE)(const uint8_t *, int)>
static inline void sample_box(BITMAP *source, int xs, int xe, int ys, int ye, uint32_t area)
{
   if (ys != box_rows.ys || ye != box_rows.ye || area != box_rows.area)
      sample_first_box<DECODE>(source, xs, xe, ys, ye, area);
   else
      average_box_columns(xs, xe, area);
}

static void box_average_8(BITMAP *source, int xs, int xe, int ys, int ye, uint32_t area)
{
   sample_box<decode_8>(source, xs, xe, ys, ye, area);
}

static void box_average_15(BITMAP *source, int xs, int xe, int ys, int ye, uint32_t area)
{
   sample_box<decode_15>(source, xs, xe, ys, ye, area);
}

static void box_average_16(BITMAP *source, int xs, int xe, int ys, int ye, uint32_t area)
{
   sample_box<decode_16>(source, xs, xe, ys, ye, area);
}

static void box_average_24(BITMAP *source, int xs, int xe, int ys, int ye, uint32_t area)
{
   sample_box<decode_24>(source, xs, xe, ys, ye, area);
}

static void box_average_32(BITMAP *source, int xs, int xe, int ys, int ye, uint32_t area)
{
   sample_box<decode_32>(source, xs, xe, ys, ye, area);
}

static void put_average_8(uintptr_t row, int x)
{
   ((uint8_t *)row)[x] = (uint8_t)makecol8(box_color[0], box_color[1], box_color[2]);
}

static void put_average_15(uintptr_t row, int x)
{
   ((uint16_t *)row)[x] = (uint16_t)(((box_color[0] >> 3) << _rgb_r_shift_15) |
                                     ((box_color[1] >> 3) << _rgb_g_shift_15) |
                                     ((box_color[2] >> 3) << _rgb_b_shift_15));
}

static void put_average_16(uintptr_t row, int x)
{
   ((uint16_t *)row)[x] = (uint16_t)(((box_color[0] >> 3) << _rgb_r_shift_16) |
                                     ((box_color[1] >> 2) << _rgb_g_shift_16) |
                                     ((box_color[2] >> 3) << _rgb_b_shift_16));
}

static void put_average_24(uintptr_t row, int x)
{
   uint8_t *p = (uint8_t *)row + 3 * x;
   p[offsets_24[0]] = (uint8_t)box_color[0];
   p[offsets_24[1]] = (uint8_t)box_color[1];
   p[offsets_24[2]] = (uint8_t)box_color[2];
}

static void put_average_32(uintptr_t row, int x)
{
   ((uint32_t *)row)[x] = (box_color[0] << _rgb_r_shift_32) |
                          (box_color[1] << _rgb_g_shift_32) |
                          (box_color[2] << _rgb_b_shift_32);
}

/* The sampler for a source depth, or null for a depth without one. */
static BOX_SAMPLER choose_sampler(int depth)
{
   switch (depth) {
      case 8: return box_average_8;
      case 15: return box_average_15;
      case 16: return box_average_16;
      case 24: update_offsets_24(); return box_average_24;
      case 32: return box_average_32;
      default: return NULL;
   }
}

/* The writer for a destination depth, or null for a depth without one. */
static AVERAGE_WRITER choose_writer(int depth)
{
   switch (depth) {
      case 8: return put_average_8;
      case 15: return put_average_15;
      case 16: return put_average_16;
      case 24: update_offsets_24(); return put_average_24;
      case 32: return put_average_32;
      default: return NULL;
   }
}

/* Step of one axis in 1/256 source pixel and its stepping state, before any
 * advance.  An enlarged axis steps over one pixel less so that the first and
 * last destination pixels sample the first and last source pixels. */
static uint32_t init_axis(int source_start, int source_size, int dest_size, STEP_STATE *state)
{
   int32_t span = source_size * 256, n = dest_size;
   uint32_t step = (uint32_t)span / (uint32_t)dest_size;
   if (step < 256) {
      span -= 256;
      n = dest_size - 1;
      step = 256;
   }
   state->pos = source_start * 256;
   state->q = span / n;
   state->r = span % n;
   state->n = n;
   state->err = 2 * state->r - n;
   return step;
}

static inline void advance(STEP_STATE *state)
{
   if (state->err >= 0) {
      state->pos += state->q + 1;
      state->err += 2 * state->r - 2 * state->n;
   }
   else {
      state->pos += state->q;
      state->err += 2 * state->r;
   }
}

/* Points box_rows at scratch, 3 x (count + 1) entries, for the source
 * columns first..first + count - 1, with nothing summed or decoded yet. */
static void start_box_rows(COLUMN_SUM *scratch, int first, int count)
{
   box_rows.ys = box_rows.ye = INT_MIN;
   box_rows.area = 0;
   box_rows.first = first;
   box_rows.count = count;
   box_rows.sums = scratch;
   box_rows.sums[count].rb = box_rows.sums[count].g = 0;
   for (int k = 0; k < 2; k++) {
      box_rows.decoded_y[k] = INT_MIN;
      box_rows.decoded[k] = scratch + (k + 1) * (count + 1);
   }
}

/* Writes rows y0..y1-1, columns x0..x1-1; starts[i] is the box start of
 * column x0 + i, the same in every row. */
static void stretch_rows(BITMAP *source, BITMAP *dest, BOX_SAMPLER sampler,
                         AVERAGE_WRITER writer, const int32_t *starts, int x0, int x1, int y0,
                         int y1, STEP_STATE ystate, int xstep, int ystep, uint32_t area)
{
   for (int y = y0; y < y1; y++) {
      uintptr_t row = bmp_write_line(dest, y);
      for (int x = x0; x < x1; x++) {
         int32_t xs = starts[x - x0];
         sampler(source, xs, xs + xstep, ystate.pos, ystate.pos + ystep, area);
         writer(row, x);
      }
      advance(&ystate);
   }
}

/* Contract in resample.h. */
void area_stretch_blit(BITMAP *source, BITMAP *dest, int source_x, int source_y,
                       int source_width, int source_height, int dest_x, int dest_y,
                       int dest_width, int dest_height)
{
   if (dest_width <= 0 || dest_height <= 0 || source_width <= 0 || source_height <= 0)
      return;

   int x0 = dest_x, x1 = dest_x + dest_width, y0 = dest_y, y1 = dest_y + dest_height;
   if (dest->clip) {
      y0 = MAX(y0, dest->ct);
      y1 = MIN(y1, dest->cb);
      if (y0 >= y1)
         return;
      x0 = MAX(x0, dest->cl);
      x1 = MIN(x1, dest->cr);
      if (x0 >= x1)
         return;
   }

   STEP_STATE xstate, ystate;
   uint32_t xstep = init_axis(source_x, source_width, dest_width, &xstate);
   uint32_t ystep = init_axis(source_y, source_height, dest_height, &ystate);
   if ((uint64_t)xstep * ystep > 0x1000000) {
      xstep = MIN(xstep, 4096u);
      ystep = MIN(ystep, 4096u);
   }
   uint32_t area = xstep * ystep;
   for (int i = dest_x; i < x0; i++)
      advance(&xstate);
   for (int i = dest_y; i < y0; i++)
      advance(&ystate);

   if (screen && is_screen_bitmap(source))
      return;
   BOX_SAMPLER sampler = choose_sampler(bitmap_color_depth(source));
   if (!sampler)
      return;
   if (is_planar_bitmap(dest))
      return;
   AVERAGE_WRITER writer = choose_writer(bitmap_color_depth(dest));
   if (!writer)
      return;

   /* The column starts are the same in every row: stepped once here. */
   int32_t *starts = (int32_t *)malloc(sizeof(int32_t) * (x1 - x0));
   COLUMN_SUM *scratch = (COLUMN_SUM *)malloc(sizeof(COLUMN_SUM) * 3 * (source_width + 1));
   if (starts && scratch) {
      for (int x = x0; x < x1; x++) {
         starts[x - x0] = xstate.pos;
         advance(&xstate);
      }
      start_box_rows(scratch, source_x, source_width);
      stretch_rows(source, dest, sampler, writer, starts, x0, x1, y0, y1, ystate, (int)xstep,
                   (int)ystep, area);
   }
   free(starts);
   free(scratch);
   box_rows.sums = box_rows.decoded[0] = box_rows.decoded[1] = NULL;
}
