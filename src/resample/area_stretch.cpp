/* area_stretch.cpp: the area-averaging stretch blit.
 *
 * Every destination pixel is the weighted mean of a box of source pixels in
 * 8.8 fixed point, integer arithmetic only.  The routine for reading the
 * source and the one for writing the destination are chosen once per call by
 * colour depth; per pixel there is one sampler call and one writer call.
 */
#include "resample.h"

#include <allegro.h>
#include <stdint.h>

/* One axis's stepping state: box start in 1/256 source pixel, advanced per
 * destination pixel by an error term so that start(i) is SX + i * SW / n
 * rounded to the nearest 1/256, halves up. */
struct STEP_STATE {
   int32_t pos;
   int32_t q, r, n;
   int32_t err;
};

typedef void (*BOX_SAMPLER)(BITMAP *source, int xs, int xe, int ys, int ye, uint32_t area);
typedef void (*AVERAGE_WRITER)(uintptr_t row, int x);

/* Written by the samplers, read by the writer called straight after. */
static uint32_t box_color[3];

/* Byte offsets of red, green and blue in a 24-bit pixel; written by
 * update_offsets_24 only. */
static int offsets_24[3];

static void update_offsets_24(void)
{
   offsets_24[0] = _rgb_r_shift_24 / 8;
   offsets_24[1] = _rgb_g_shift_24 / 8;
   offsets_24[2] = _rgb_b_shift_24 / 8;
}

/* Channel decoders: the red, green and blue (0..255) of source pixel c of a
 * row, per depth. */
static inline void decode_8(const uint8_t *row, int c, uint32_t *rgb)
{
   const RGB *entry = &_current_palette[row[c]];
   rgb[0] = _rgb_scale_6[entry->r];
   rgb[1] = _rgb_scale_6[entry->g];
   rgb[2] = _rgb_scale_6[entry->b];
}

static inline void decode_15(const uint8_t *row, int c, uint32_t *rgb)
{
   uint32_t p = ((const uint16_t *)row)[c];
   rgb[0] = _rgb_scale_5[(p >> _rgb_r_shift_15) & 31];
   rgb[1] = _rgb_scale_5[(p >> _rgb_g_shift_15) & 31];
   rgb[2] = _rgb_scale_5[(p >> _rgb_b_shift_15) & 31];
}

static inline void decode_16(const uint8_t *row, int c, uint32_t *rgb)
{
   uint32_t p = ((const uint16_t *)row)[c];
   rgb[0] = _rgb_scale_5[(p >> _rgb_r_shift_16) & 31];
   rgb[1] = _rgb_scale_6[(p >> _rgb_g_shift_16) & 63];
   rgb[2] = _rgb_scale_5[(p >> _rgb_b_shift_16) & 31];
}

static inline void decode_24(const uint8_t *row, int c, uint32_t *rgb)
{
   const uint8_t *p = row + 3 * c;
   rgb[0] = p[offsets_24[0]];
   rgb[1] = p[offsets_24[1]];
   rgb[2] = p[offsets_24[2]];
}

static inline void decode_32(const uint8_t *row, int c, uint32_t *rgb)
{
   uint32_t p = ((const uint32_t *)row)[c];
   rgb[0] = (p >> _rgb_r_shift_32) & 255;
   rgb[1] = (p >> _rgb_g_shift_32) & 255;
   rgb[2] = (p >> _rgb_b_shift_32) & 255;
}

/* Adds weight times each channel of columns xa..xb of one row to sums. */
template <void (*DECODE)(const uint8_t *, int, uint32_t *)>
static void add_row(const uint8_t *row, int xa, int fa, int xb, int fb, uint32_t weight,
                    uint32_t *sums)
{
   uint32_t rgb[3], mid[3] = {0, 0, 0};
   DECODE(row, xa, rgb);
   for (int k = 0; k < 3; k++)
      sums[k] += weight * (256 - fa) * rgb[k];
   for (int c = xa + 1; c < xb; c++) {
      DECODE(row, c, rgb);
      for (int k = 0; k < 3; k++)
         mid[k] += rgb[k];
   }
   if (fb) {
      DECODE(row, xb, rgb);
      for (int k = 0; k < 3; k++)
         sums[k] += weight * fb * rgb[k];
   }
   for (int k = 0; k < 3; k++)
      sums[k] += weight * 256 * mid[k];
}

template <void (*DECODE)(const uint8_t *, int, uint32_t *)>
static void sample_box(BITMAP *source, int xs, int xe, int ys, int ye, uint32_t area)
{
   int xa = xs >> 8, fa = xs & 255, xb = xe >> 8, fb = xe & 255;
   int ya = ys >> 8, ga = ys & 255, yb = ye >> 8, gb = ye & 255;
   uint32_t sums[3] = {0, 0, 0}, mid[3] = {0, 0, 0};

   add_row<DECODE>(source->line[ya], xa, fa, xb, fb, 256 - ga, sums);
   for (int y = ya + 1; y < yb; y++)
      add_row<DECODE>(source->line[y], xa, fa, xb, fb, 1, mid);
   if (gb)
      add_row<DECODE>(source->line[yb], xa, fa, xb, fb, gb, sums);
   for (int k = 0; k < 3; k++) {
      uint32_t sum = sums[k] + 256 * mid[k];
      box_color[k] = area == 0x10000 ? sum >> 16 : sum / area;
   }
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

   for (int y = y0; y < y1; y++) {
      uintptr_t row = bmp_write_line(dest, y);
      STEP_STATE column = xstate;
      for (int x = x0; x < x1; x++) {
         sampler(source, column.pos, column.pos + (int)xstep, ystate.pos,
                 ystate.pos + (int)ystep, area);
         writer(row, x);
         advance(&column);
      }
      advance(&ystate);
   }
}
