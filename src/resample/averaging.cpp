/* averaging.cpp: the boxes of one destination row averaged from source rows
 * that a sampler has read, whatever the depths.
 *
 * Design decision: a box's weight is a column weight times a row weight, so
 * a row of boxes is averaged in two passes; integer sums do not depend on
 * their order, so the result is still exactly each box's weighted mean.
 * When no axis shrinks (the map's own stretch) every box is one source pixel
 * wide and high: each source row is blended across the columns once and kept
 * for the next destination row, and each destination row blends two such
 * rows.  All those sums fit 16 bits, so both passes work on eight 16-bit
 * lanes at a time, and the channels go in blocks of eight destination
 * columns, eight reds, eight greens, eight blues, so that no lane is wasted.
 * Boxes that shrink an axis are summed down each source column first, once
 * per destination row, then across each box's columns, in 32 bits.
 */
#include <limits.h>
#include <string.h>

#include "stretch_plan.h"

/* Hands out consecutive pieces of one zeroed block, each aligned to 64
 * bytes; with a null block it only adds up the size. */
static void *carve(uint8_t *block, size_t *used, size_t bytes)
{
   void *piece = block ? block + *used : NULL;
   *used += (bytes + 63) & ~(size_t)63;
   return piece;
}

/* Contract in stretch_plan.h. */
size_t lay_out_plan(STRETCH_PLAN *plan, uint8_t *block, int width, int count)
{
   size_t used = 0, blocks = ((size_t)width + 7) / 8;
   COLUMN_BOXES *boxes = &plan->boxes;
   boxes->width = width;
   boxes->blocks = (int)blocks;
   boxes->columns = (COLUMN_BOX *)carve(block, &used, (size_t)width * sizeof(COLUMN_BOX));
   boxes->pair_word = (uint32_t *)carve(block, &used, 8 * blocks * sizeof(uint32_t));
   boxes->pair_weight = (LANES *)carve(block, &used, 8 * blocks * sizeof(LANES));
   /* A slot holds a sampled row or the high and low bytes of a blended one. */
   size_t decoded_size = 2 * ((size_t)count + 1) * sizeof(uint32_t);
   size_t blended_size = 6 * blocks * sizeof(LANES);
   for (int k = 0; k < 2; k++) {
      plan->rows.slot[k] = carve(block, &used, MAX(decoded_size, blended_size));
      plan->rows.y[k] = INT_MIN;
   }
   plan->rows.decoded = (uint32_t *)carve(block, &used, decoded_size);
   plan->rows.sums = (WORDS *)carve(block, &used, ((size_t)count + 2) * sizeof(WORDS));
   plan->box_colors = (LANES *)carve(block, &used, 4 * blocks * sizeof(LANES));
   return used;
}

/* Contract in stretch_plan.h. */
void set_column_box(STRETCH_PLAN *plan, int x, int64_t xs, int64_t xe)
{
   COLUMN_BOX *box = &plan->boxes.columns[x];
   box->first = (int32_t)(xs >> 8);
   box->last = (int32_t)(xe >> 8);
   box->w_first = 256 - (uint32_t)(xs & 255);
   box->w_last = (uint32_t)(xe & 255);
   plan->boxes.pair_word[x] = 2 * (uint32_t)box->first;
   for (int k = 0; k < 4; k++) {
      plan->boxes.pair_weight[x][k] = (uint16_t)box->w_first;
      plan->boxes.pair_weight[x][4 + k] = (uint16_t)box->w_last;
   }
}

/* Truncating unsigned division of any 32-bit value by a fixed divisor d as a
 * multiplication: q = (n + (n * m >> 32)) >> shift, where shift is the
 * number of bits of d - 1 and m = floor(2^(32 + shift) / d) + 1 - 2^32
 * (Granlund and Montgomery's round-up method; m * d lies within 2^shift
 * above 2^(32 + shift), which makes the quotient exact for every n below
 * 2^32).  For d = 0x10000 it is n >> 16. */
static DIVISOR make_divisor(uint32_t d)
{
   DIVISOR divisor;
   divisor.shift = 0;
   while ((1ull << divisor.shift) < d)
      divisor.shift++;
   divisor.m = (1ull << (32 + divisor.shift)) / d + 1 - (1ull << 32);
   return divisor;
}

static inline uint32_t divide(uint32_t n, const DIVISOR *divisor)
{
   return (uint32_t)((n + ((uint64_t)n * divisor->m >> 32)) >> divisor->shift);
}

/* Contract in stretch_plan.h. */
void plan_averages(STRETCH_PLAN *plan, uint32_t xstep, uint32_t ystep)
{
   plan->boxes.one_pixel = xstep == 256 && ystep == 256;
   plan->boxes.divisor = make_divisor(xstep * ystep);
}

/* ---- One-pixel boxes ---- */

/* The boxes of columns 2m and 2m + 1 of a block: each box's two source
 * pixels lie side by side in the sampled row, so one load fetches both.  The
 * weighted left and right pixels are interleaved and added: the two blends
 * come out as lane 0, lane 0, lane 1, lane 1, lane 2, lane 2, 0, 0. */
static inline LANES blend_pair(const uint32_t *decoded, const uint32_t *word,
                               const LANES *weight)
{
   LANES a, b;
   memcpy(&a, decoded + word[0], sizeof(a));
   memcpy(&b, decoded + word[1], sizeof(b));
   a *= weight[0];
   b *= weight[1];
   return __builtin_shufflevector(a, b, INTERLEAVE_FIRST) +
          __builtin_shufflevector(a, b, INTERLEAVE_SECOND);
}

static inline void split_bytes(LANES v, LANES *high, LANES *low)
{
   *high = v >> 8;
   *low = v & 255;
}

/* First pass: the blend (256 - f) x left + f x right of the two columns of
 * each box, at most 255 x 256 a channel, turned from pixel order into
 * channel order (by the lane map) and kept as its high and low bytes, so
 * that the second pass stays within 16 bits. */
static void blend_columns(const STRETCH_PLAN *plan, const uint32_t *decoded,
                          LANES *__restrict high, LANES *__restrict low)
{
   const uint32_t *word = plan->boxes.pair_word;
   const LANES *weight = plan->boxes.pair_weight;
   const int *lane_map = plan->source.channel_of_lane;
   int c0 = lane_map[0], c1 = lane_map[1], c2 = lane_map[2];
   for (int j = 0; j < plan->boxes.blocks; j++, word += 8, weight += 8, high += 3, low += 3) {
      LANES v01 = blend_pair(decoded, word, weight);
      LANES v23 = blend_pair(decoded, word + 2, weight + 2);
      LANES v45 = blend_pair(decoded, word + 4, weight + 4);
      LANES v67 = blend_pair(decoded, word + 6, weight + 6);
      /* Lanes 0 of columns 0-3 and lanes 1; lanes 2 and zeros; the same for
       * 4-7. */
      LANES u0 = __builtin_shufflevector(v01, v23, INTERLEAVE_PAIRS_FIRST);
      LANES u1 = __builtin_shufflevector(v01, v23, INTERLEAVE_PAIRS_SECOND);
      LANES u2 = __builtin_shufflevector(v45, v67, INTERLEAVE_PAIRS_FIRST);
      LANES u3 = __builtin_shufflevector(v45, v67, INTERLEAVE_PAIRS_SECOND);
      split_bytes(__builtin_shufflevector(u0, u2, FIRST_HALVES), &high[c0], &low[c0]);
      split_bytes(__builtin_shufflevector(u0, u2, SECOND_HALVES), &high[c1], &low[c1]);
      split_bytes(__builtin_shufflevector(u1, u3, FIRST_HALVES), &high[c2], &low[c2]);
   }
}

/* The source row y made ready, from the two-row cache or made there: for
 * one-pixel boxes blended across the columns, else as sampled.  Rows are
 * asked for top to bottom, so the upper cached row is done with: it is
 * never the other row of a one-pixel box's pair. */
static const void *source_row(STRETCH_PLAN *plan, BITMAP *source, int y)
{
   ROW_CACHE *rows = &plan->rows;
   for (int k = 0; k < 2; k++)
      if (rows->y[k] == y)
         return rows->slot[k];
   int k = rows->y[0] < rows->y[1] ? 0 : 1;
   if (plan->boxes.one_pixel) {
      plan->sampler(plan, source->line[y], rows->decoded);
      LANES *high = (LANES *)rows->slot[k];
      blend_columns(plan, rows->decoded, high, high + 3 * plan->boxes.blocks);
   }
   else {
      plan->sampler(plan, source->line[y], (uint32_t *)rows->slot[k]);
   }
   rows->y[k] = y;
   return rows->slot[k];
}

/* Second pass: (wa x top + wb x bottom) >> 16 per lane (blend_sum in
 * stretch_plan.h says how it stays within 16 bits). */
static inline LANES blend_lanes(LANES high0, LANES low0, LANES high1, LANES low1, LANES wa,
                                LANES wb)
{
   return blend_sum(high0, low0, high1, low1, wa, wb) >> 8;
}

/* The blocks' three channel vectors at a time. */
static void blend_rows(const LANES *__restrict high0, const LANES *__restrict low0,
                       const LANES *__restrict high1, const LANES *__restrict low1,
                       uint16_t wa_all, uint16_t wb_all, LANES *__restrict out, int blocks)
{
   LANES wa = NO_LANES + wa_all, wb = NO_LANES + wb_all;
   for (int j = 0; j < blocks; j++, out += 4) {
      int i = 3 * j;
      out[0] = blend_lanes(high0[i], low0[i], high1[i], low1[i], wa, wb);
      out[1] = blend_lanes(high0[i + 1], low0[i + 1], high1[i + 1], low1[i + 1], wa, wb);
      out[2] = blend_lanes(high0[i + 2], low0[i + 2], high1[i + 2], low1[i + 2], wa, wb);
   }
}

/* The rows ya (weight 256 - gb) and ya + 1 (weight gb, read only when gb is
 * not 0), each blended across the columns once, stored from column X of ROW. */
static void blend_box_rows(STRETCH_PLAN *plan, BITMAP *source, int64_t ys, int64_t ye,
                           uintptr_t row, int x)
{
   int ya = (int)(ys >> 8), gb = (int)(ye & 255), n = 3 * plan->boxes.blocks;
   const LANES *top = (const LANES *)source_row(plan, source, ya);
   /* Without a second row, the first stands in for it with weight 0. */
   const LANES *bottom = top;
   if (gb)
      bottom = (const LANES *)source_row(plan, source, ya + 1);
   if (plan->blend_writer) {
      plan->blend_writer(plan, top, bottom, (uint16_t)gb, row, x, plan->boxes.width);
      return;
   }
   blend_rows(top, top + n, bottom, bottom + n, (uint16_t)(256 - gb), (uint16_t)gb,
              plan->box_colors, plan->boxes.blocks);
   plan->writer(plan, row, x, plan->boxes.width);
}

/* ---- Any boxes ---- */

/* First pass: adds weight x each lane of a sampled row to the sums of its
 * source columns, four lanes a column.  Two columns at a time: a weight of
 * at most 256 times a channel fits 16 bits. */
static void add_row(WORDS *__restrict sums, const uint32_t *__restrict decoded, int count,
                    uint16_t weight)
{
   for (int c = 0; c < count; c += 2, sums += 2, decoded += 4) {
      LANES pair;
      memcpy(&pair, decoded, sizeof(pair));
      pair *= weight;
      sums[0] += widen_first(pair);
      sums[1] += widen_second(pair);
   }
}

/* Second pass: each box's columns weighed (first by w_first, those between
 * by 256, last by w_last), the sum, at most area x 255 < 2^32, divided by
 * the area, each lane to its channel's vector. */
static void average_columns(const STRETCH_PLAN *plan, const WORDS *sums)
{
   const COLUMN_BOXES *boxes = &plan->boxes;
   const int *lane_map = plan->source.channel_of_lane;
   int c0 = lane_map[0], c1 = lane_map[1], c2 = lane_map[2];
   for (int x = 0; x < boxes->width; x++) {
      const COLUMN_BOX *box = &boxes->columns[x];
      const WORDS *first = sums + box->first, *last = sums + box->last;
      WORDS middle = {0, 0, 0, 0};
      for (const WORDS *p = first + 1; p < last; p++)
         middle += *p;
      WORDS sum = box->w_first * *first + (middle << 8) + box->w_last * *last;
      LANES *out = plan->box_colors + 4 * (x >> 3);
      out[c0][x & 7] = (uint16_t)divide(sum[0], &boxes->divisor);
      out[c1][x & 7] = (uint16_t)divide(sum[1], &boxes->divisor);
      out[c2][x & 7] = (uint16_t)divide(sum[2], &boxes->divisor);
   }
}

/* Row ya weighs 256 - ga, the rows between 256, row yb weighs gb and is read
 * only when gb is not 0.  The rows are summed down each source column
 * first, so that a shrinking axis is reduced before the columns are
 * weighed. */
static void sum_box_rows(STRETCH_PLAN *plan, BITMAP *source, int64_t ys, int64_t ye)
{
   int ya = (int)(ys >> 8), yb = (int)(ye >> 8), gb = (int)(ye & 255);
   int count = plan->source.count;
   WORDS *sums = plan->rows.sums;
   memset(sums, 0, (size_t)count * sizeof(WORDS));
   add_row(sums, (const uint32_t *)source_row(plan, source, ya), count,
           (uint16_t)(256 - (ys & 255)));
   for (int y = ya + 1; y < yb; y++)
      add_row(sums, (const uint32_t *)source_row(plan, source, y), count, 256);
   if (gb)
      add_row(sums, (const uint32_t *)source_row(plan, source, yb), count, (uint16_t)gb);
   average_columns(plan, sums);
}

/* Contract in stretch_plan.h. */
void average_row(STRETCH_PLAN *plan, BITMAP *source, int64_t ys, int64_t ye, uintptr_t row,
                 int x)
{
   if (plan->boxes.one_pixel) {
      blend_box_rows(plan, source, ys, ye, row, x);
      return;
   }
   sum_box_rows(plan, source, ys, ye);
   plan->writer(plan, row, x, plan->boxes.width);
}
