/* stretch_plan.h: the area-averaging stretch's per-call plan, private to
 * src/resample, and what its files share.
 *
 * The files go by role: source_depths.cpp reads source rows at each depth
 * (the samplers box_average_8 ... box_average_32), averaging.cpp averages
 * the boxes of a destination row from rows so read, dest_depths.cpp packs
 * and stores the averages at each depth (the writers put_average_8 ...
 * put_average_32), and area_stretch.cpp checks, clips and steps, makes the
 * plan and runs the rows.
 *
 * Design decision: everything chosen or worked out for one call lives in one
 * STRETCH_PLAN that the entry point fills before the first pixel and passes
 * by pointer; no file keeps state between calls or sets flags for another.
 */
#ifndef KORVI_RESAMPLE_STRETCH_PLAN_H
#define KORVI_RESAMPLE_STRETCH_PLAN_H

#include <allegro.h>
#include <stddef.h>
#include <stdint.h>

#include "lanes.h"

struct STRETCH_PLAN;

/* A sampler: the source pixels of the plan's source columns (first ...
 * first + count - 1) of one source row, which starts at ROW, into OUT as
 * two 32-bit words a pixel, read as four 16-bit lanes: lanes 0, 1, 2 hold
 * the channels (0 ... 255) the plan's lane map names, lane 3 nothing that
 * is read. */
typedef void (*BOX_SAMPLER)(const STRETCH_PLAN *plan, const uint8_t *row, uint32_t *out);

/* A writer: the box colours of COUNT destination columns packed for its
 * depth and stored from column X of the row that starts at ROW (as
 * bmp_write_line returns it). */
typedef void (*AVERAGE_WRITER)(const STRETCH_PLAN *plan, uintptr_t row, int x, int count);

/* A blending writer, for one-pixel boxes: the second pass and the packing
 * in one loop, so that the box colours never go through memory.  TOP and
 * BOTTOM are two rows as the first pass leaves them (the high bytes of all
 * blocks, then the low bytes), weighed 256 - wb and wb; COUNT destination
 * columns are stored from column X of the row that starts at ROW, the same
 * bytes the plan's writer stores from the same box colours. */
typedef void (*BLEND_WRITER)(const STRETCH_PLAN *plan, const LANES *top, const LANES *bottom,
                             uint16_t wb, uintptr_t row, int x, int count);

/* How the source is read: set by the source depth's plan_source_N. */
typedef struct SOURCE_FORMAT {
   int first, count;         /* the source rectangle's columns */
   int shift[3];             /* red, green, blue fields at 15, 16 and 32 bits */
   int offsets_24[3];        /* bytes of red, green, blue in a 24-bit pixel */
   bool scales_repeat_bits;  /* _rgb_scale_5 and _6 hold their usual values */
   bool widen_bytes_32;      /* 32 bits: the pixel's low three bytes are the lanes */
   int channel_of_lane[3];   /* the lane map: channel (0 red, 1 green, 2 blue) */
   uint32_t palette_8[256][2]; /* 8 bits: each palette entry as decoded words */
} SOURCE_FORMAT;

/* How the destination is written: set by the destination depth's
 * plan_dest_N. */
typedef struct DEST_FORMAT {
   int shift[3];             /* red, green, blue fields at 15, 16 and 32 bits */
   int offsets_24[3];        /* bytes of red, green, blue in a 24-bit pixel */
   bool whole_bytes_32;      /* 32 bits: the channels fill three whole bytes */
   int channel_in_byte_32[4]; /* 32 bits: channel in each byte, 3 for none */
} DEST_FORMAT;

/* The source columns of one destination column's box, counted from the
 * source rectangle's first column: first weighs w_first (256 minus the
 * start's fraction), those between weigh 256, last weighs w_last (the end's
 * fraction, possibly 0; last may then be the column after the rectangle). */
typedef struct COLUMN_BOX {
   int32_t first, last;
   uint32_t w_first, w_last;
} COLUMN_BOX;

/* Truncating unsigned division of any 32-bit value by a fixed divisor as a
 * multiplication (make_divisor in averaging.cpp says how). */
typedef struct DIVISOR {
   int shift;
   uint64_t m;
} DIVISOR;

/* The boxes of every destination row, the same in each. */
typedef struct COLUMN_BOXES {
   int width;  /* destination columns written */
   int blocks; /* blocks of eight of them, the last one padded */
   COLUMN_BOX *columns;
   /* Boxes one source pixel wide and high (both steps 256): each box is a
    * blend of two neighbouring source pixels, whose first word in the
    * decoded row is pair_word, weighed by pair_weight (w_first in the first
    * four lanes, w_last in the others).  Padding columns read column 0 with
    * weight 0. */
   bool one_pixel;
   uint32_t *pair_word;
   LANES *pair_weight;
   DIVISOR divisor; /* by the area */
} COLUMN_BOXES;

/* The source rows last made ready, all zeroed to start with.  slot[0] and
 * slot[1] hold source rows y[0] and y[1]: for one-pixel boxes blended
 * across the columns (the high bytes of all blocks, then the low bytes),
 * else as sampled.  decoded is the row being blended; in a sampled row the
 * column after the rectangle stays 0, so that a weight of 0 may read it.
 * sums are the column sums of the rows of a shrinking box. */
typedef struct ROW_CACHE {
   uint32_t *decoded;
   int y[2];
   void *slot[2];
   WORDS *sums;
} ROW_CACHE;

/* One call's plan. */
typedef struct STRETCH_PLAN {
   BOX_SAMPLER sampler;
   SOURCE_FORMAT source;
   AVERAGE_WRITER writer;
   BLEND_WRITER blend_writer; /* null where the depth has none */
   DEST_FORMAT dest;
   COLUMN_BOXES boxes;
   ROW_CACHE rows;
   /* The box colours of the destination row averaged last, for each block
    * of eight columns four vectors: their reds, greens, blues (0 to 255)
    * and zeros, which the 32-bit writer takes for an empty byte. */
   LANES *box_colors;
   /* The blending writers store whole aligned vectors past the caches
    * (stream_lanes in lanes.h). */
   bool streamed;
} STRETCH_PLAN;

/* Byte offsets of red, green and blue in a 24-bit pixel, from Allegro's
 * current 24-bit layout. */
static inline void update_offsets_24(int offsets_24[3])
{
   offsets_24[0] = _rgb_r_shift_24 / 8;
   offsets_24[1] = _rgb_g_shift_24 / 8;
   offsets_24[2] = _rgb_b_shift_24 / 8;
}

/* For a 32-bit layout whose channels fill three different whole bytes, the
 * channel (0 red, 1 green, 2 blue, 3 none) in each byte of a pixel; false
 * for any other layout. */
static inline bool channel_bytes_32(int channel_at[4])
{
   const int shift[3] = {_rgb_r_shift_32, _rgb_g_shift_32, _rgb_b_shift_32};
   for (int b = 0; b < 4; b++)
      channel_at[b] = 3;
   for (int k = 0; k < 3; k++) {
      if (shift[k] % 8 != 0 || shift[k] < 0 || shift[k] > 24 || channel_at[shift[k] / 8] != 3)
         return false;
      channel_at[shift[k] / 8] = k;
   }
   return true;
}

/* The second pass of one-pixel boxes before its last shift:
 * wa x top + wb x bottom (wa + wb = 256) of first-pass values
 * 256 x high + low, divided by 256.  With wa + wb = 256 the sums of wa x high
 * and of wa x low are at most 255 x 256, and
 * (256 x highs + lows) >> 8 = highs + (lows >> 8) < 2^16, so all of it stays
 * in 16 bits; shifted right by 8 more it is the box's channel. */
static inline LANES blend_sum(LANES high0, LANES low0, LANES high1, LANES low1, LANES wa,
                              LANES wb)
{
   LANES highs = wa * high0 + wb * high1;
   LANES lows = wa * low0 + wb * low1;
   return highs + (lows >> 8);
}

/* ---- Source depths (source_depths.cpp) ----
 * plan_source_N sets what box_average_N reads from Allegro's current layout,
 * scale tables and palette, and the lane map. */
void plan_source_8(STRETCH_PLAN *plan);
void plan_source_15(STRETCH_PLAN *plan);
void plan_source_16(STRETCH_PLAN *plan);
void plan_source_24(STRETCH_PLAN *plan);
void plan_source_32(STRETCH_PLAN *plan);
void box_average_8(const STRETCH_PLAN *plan, const uint8_t *row, uint32_t *out);
void box_average_15(const STRETCH_PLAN *plan, const uint8_t *row, uint32_t *out);
void box_average_16(const STRETCH_PLAN *plan, const uint8_t *row, uint32_t *out);
void box_average_24(const STRETCH_PLAN *plan, const uint8_t *row, uint32_t *out);
void box_average_32(const STRETCH_PLAN *plan, const uint8_t *row, uint32_t *out);

/* ---- Averaging (averaging.cpp) ---- */

/* Points the plan's column boxes, row cache and box colours into BLOCK
 * (zeroed, 64-byte aligned) for WIDTH destination columns and COUNT source
 * columns, or with a null BLOCK only counts the bytes.  Returns the size. */
size_t lay_out_plan(STRETCH_PLAN *plan, uint8_t *block, int width, int count);

/* Sets the box of destination column X (counted from the first written
 * one): XS <= x < XE in 1/256 source pixel, from the rectangle's first
 * column.  XE - XS is the step, at least 256. */
void set_column_box(STRETCH_PLAN *plan, int x, int64_t xs, int64_t xe);

/* Sets the division by AREA and whether every box is one source pixel wide
 * and high; after the column boxes, before the first row. */
void plan_averages(STRETCH_PLAN *plan, uint32_t xstep, uint32_t ystep);

/* Averages the boxes of one destination row, rows YS <= y < YE of SOURCE in
 * 1/256 source pixel, and stores them from column X of the row that starts
 * at ROW: through the plan's blending writer where it has one and the boxes
 * are one pixel, else into the plan's box colours and through its writer. */
void average_row(STRETCH_PLAN *plan, BITMAP *source, int64_t ys, int64_t ye, uintptr_t row,
                 int x);

/* ---- Destination depths (dest_depths.cpp) ----
 * plan_dest_N sets how put_average_N packs from Allegro's current layout,
 * and the blending writer where the depth has one (15 and 16 bits, and 32
 * when the top byte is empty); 8 bits packs through makecol8 and needs no
 * plan. */
void plan_dest_15(STRETCH_PLAN *plan);
void plan_dest_16(STRETCH_PLAN *plan);
void plan_dest_24(STRETCH_PLAN *plan);
void plan_dest_32(STRETCH_PLAN *plan);
void put_average_8(const STRETCH_PLAN *plan, uintptr_t row, int x, int count);
void put_average_15(const STRETCH_PLAN *plan, uintptr_t row, int x, int count);
void put_average_16(const STRETCH_PLAN *plan, uintptr_t row, int x, int count);
void put_average_24(const STRETCH_PLAN *plan, uintptr_t row, int x, int count);
void put_average_32(const STRETCH_PLAN *plan, uintptr_t row, int x, int count);

#endif
