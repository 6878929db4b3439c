/* area_stretch.cpp: the area-averaging stretch blit.
 *
 * Every destination pixel is the weighted mean of a box of source pixels in
 * 8.8 fixed point, integer arithmetic only.  The routine that reads the
 * source and the one that writes the destination are chosen once per call by
 * colour depth, and each handles a whole destination row: the sampler
 * averages all the boxes of the row into box_colors, the writer packs and
 * stores them.  Where the boxes lie along a row, and their column weights,
 * comes from a table made once per call.
 *
 * Design decision: a box's weight is a column weight times a row weight, so
 * a row of boxes is averaged in two passes; integer sums do not depend on
 * their order, so the result is still exactly each box's weighted mean.
 * When no axis shrinks (the map's own stretch) every box is one source pixel
 * wide and high: each source row is blended across the columns once and kept
 * for the next destination row, and each destination row blends two such
 * rows.  All those sums fit 16 bits, so the decoding, both passes and the
 * packing work on eight 16-bit lanes at a time, written with GCC's generic
 * vector types (which GCC maps to the machine's vector registers, or to
 * plain code where there are none), and the channels go in blocks of eight
 * destination columns, eight reds, eight greens, eight blues, so that no
 * lane is wasted.  Boxes that shrink an axis are summed down each source
 * column first, once per destination row, then across each box's columns,
 * in 32 bits.
 */
#include "resample.h"

#include <allegro.h>
#include <limits.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

/* Eight 16-bit lanes and four 32-bit lanes; reinterpreting one as the other
 * pairs lanes 2i and 2i + 1 into word i only on a little-endian machine. */
typedef uint16_t LANES __attribute__((vector_size(16)));
typedef uint32_t WORDS __attribute__((vector_size(16)));
typedef uint8_t BYTES __attribute__((vector_size(16)));
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "lanes pair into words low first");

/* Lane orders for __builtin_shufflevector (gcc and clang alike): the first
 * or second halves of two vectors, and the first or second halves of two
 * vectors interleaved lane by lane or two lanes at a time. */
#define FIRST_HALVES 0, 1, 2, 3, 8, 9, 10, 11
#define SECOND_HALVES 4, 5, 6, 7, 12, 13, 14, 15
#define INTERLEAVE_FIRST 0, 8, 1, 9, 2, 10, 3, 11
#define INTERLEAVE_SECOND 4, 12, 5, 13, 6, 14, 7, 15
#define INTERLEAVE_PAIRS_FIRST 0, 1, 8, 9, 2, 3, 10, 11
#define INTERLEAVE_PAIRS_SECOND 4, 5, 12, 13, 6, 7, 14, 15
#define INTERLEAVE_FIRST_BYTES 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23
#define INTERLEAVE_SECOND_BYTES 8, 24, 9, 25, 10, 26, 11, 27, 12, 28, 13, 29, 14, 30, 15, 31
static const LANES NO_LANES = {0, 0, 0, 0, 0, 0, 0, 0};
static const BYTES NO_BYTES = {0};

/* Four 16-bit lanes, the first or second half of v, as 32-bit lanes. */
static inline WORDS widen_first(LANES v)
{
   return (WORDS)__builtin_shufflevector(v, NO_LANES, INTERLEAVE_FIRST);
}

static inline WORDS widen_second(LANES v)
{
   return (WORDS)__builtin_shufflevector(v, NO_LANES, INTERLEAVE_SECOND);
}

/* One axis's stepping state: box start in 1/256 source pixel, advanced per
 * destination pixel by an error term so that start(i) is SX + i * SW / n
 * rounded to the nearest 1/256, halves up. */
struct STEP_STATE {
   int32_t pos;
   int32_t q, r, n;
   int32_t err;
};

/* The source columns of one destination column's box, counted from the
 * source rectangle's first column: first weighs w_first (256 minus the
 * start's fraction), those between weigh 256, last weighs w_last (the end's
 * fraction, possibly 0; last may then be the column after the rectangle). */
struct COLUMN_BOX {
   int32_t first, last;
   uint32_t w_first, w_last;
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

/* How a writer packs a channel: shifted right by drop, then left by shift. */
struct PACKING {
   int shift[3], drop[3];
};

/* Decodes source pixels first..first + count - 1 of a source row into two
 * 32-bit words each, red | green << 16 and blue (channels 0 to 255), so that
 * a pixel reads as the four 16-bit lanes red, green, blue, 0. */
typedef void (*ROW_DECODER)(const uint8_t *row, int first, int count, uint32_t *out);
typedef void (*BOX_SAMPLER)(BITMAP *source, int ys, int ye);
typedef void (*AVERAGE_WRITER)(uintptr_t row, int x, int count);

/* The box colours of the destination row sampled last, for the columns
 * x0..x1 - 1 of the call: for each block of eight columns, four vectors, of
 * their reds, greens and blues (0 to 255) and of zeros, which the 32-bit
 * writer takes for an empty byte.  Written by the samplers, read by the
 * writer called straight after. */
static LANES *box_colors;

/* Byte offsets of red, green and blue in a 24-bit pixel; written by
 * update_offsets_24 only. */
static int offsets_24[3];

/* Whether Allegro's _rgb_scale_5 and _rgb_scale_6 hold their usual values,
 * so that the 15- and 16-bit decoders may compute them; set per call by
 * choose_sampler. */
static bool scales_repeat_bits;

/* The channel (0 red, 1 green, 2 blue) in each of the first three lanes of
 * a decoded pixel, and whether the 32-bit decoder just widens a pixel's
 * bytes: it may when the layout puts the three channels in the three low
 * bytes, in any order, as Allegro's own layouts do.  Otherwise lanes are
 * channels.  Set per call by choose_sampler. */
static int channel_of_lane[3];
static bool decode_bytes_32;

/* The channel (0 red, 1 green, 2 blue, 3 none) in each byte of a 32-bit
 * pixel, and whether the 32-bit writer may build pixels from that: when the
 * three channels fill three whole bytes.  Set per call by choose_writer. */
static int channel_in_byte_32[4];
static bool pack_bytes_32;

/* The boxes of every destination row, the same in each: worked out once per
 * call by area_stretch_blit, read by the samplers. */
static struct {
   int first, count; /* source rectangle's columns */
   int width;        /* destination columns written, x1 - x0 */
   int blocks;       /* blocks of eight of them, the last one padded */
   const COLUMN_BOX *columns;
   /* Boxes one source pixel wide and high (both steps 256): each box is a
    * blend of two neighbouring source pixels, whose first word in the
    * decoded row is pair_word, weighed by pair_weight (w_first in the first
    * four lanes, w_last in the others).  Padding columns read column 0 with
    * weight 0. */
   bool one_pixel;
   const uint32_t *pair_word;
   const LANES *pair_weight;
   DIVISOR divisor; /* by the area */
} boxes;

/* The samplers' working rows, provided by area_stretch_blit per call, all
 * zeroed to start with.  slot[0] and slot[1] hold source rows y[0] and y[1]
 * as source_row makes them: for one-pixel boxes blended across the columns
 * (the high bytes of all blocks, then the low bytes), else decoded.  decoded
 * is the row being blended; in a decoded row the column after the rectangle
 * stays 0, so that a weight of 0 may read it.  sums are the column sums of
 * the rows of a shrinking box. */
static struct {
   uint32_t *decoded;
   int y[2];
   void *slot[2];
   WORDS *sums;
} rows;

static void update_offsets_24(void)
{
   offsets_24[0] = _rgb_r_shift_24 / 8;
   offsets_24[1] = _rgb_g_shift_24 / 8;
   offsets_24[2] = _rgb_b_shift_24 / 8;
}

static bool scale_tables_repeat_bits(void)
{
   for (int v = 0; v < 32; v++)
      if (_rgb_scale_5[v] != (v << 3 | v >> 2))
         return false;
   for (int v = 0; v < 64; v++)
      if (_rgb_scale_6[v] != (v << 2 | v >> 4))
         return false;
   return true;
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

static inline uint32_t divide(uint32_t n, const DIVISOR *divisor)
{
   return (uint32_t)((n + ((uint64_t)n * divisor->m >> 32)) >> divisor->shift);
}

/* Row decoders by source depth.  The 15-, 16- and 32-bit ones decode whole
 * groups of pixels in vectors and the rest one by one. */

static inline void put_decoded(uint32_t *out, int i, uint32_t r, uint32_t g, uint32_t b)
{
   out[2 * i] = r | g << 16;
   out[2 * i + 1] = b;
}

/* Four decoded pixels from the words red | green << 16 and blue. */
static inline void put_decoded_words(uint32_t *out, WORDS rg, WORDS b)
{
   WORDS first = __builtin_shufflevector(rg, b, 0, 4, 1, 5);
   WORDS second = __builtin_shufflevector(rg, b, 2, 6, 3, 7);
   memcpy(out, &first, sizeof(first));
   memcpy(out + 4, &second, sizeof(second));
}

/* For a 32-bit layout whose channels fill three different whole bytes, the
 * channel (0 red, 1 green, 2 blue, 3 none) in each byte of a pixel; false
 * for any other layout. */
static bool channel_bytes_32(int channel_at[4])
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

static void decode_row_8(const uint8_t *row, int first, int count, uint32_t *out)
{
   for (int i = 0; i < count; i++) {
      const RGB *entry = &_current_palette[row[first + i]];
      put_decoded(out, i, _rgb_scale_6[entry->r], _rgb_scale_6[entry->g],
                  _rgb_scale_6[entry->b]);
   }
}

/* A field of 5 or 6 bits spread over 0..255 by repeating its top bits, the
 * values of _rgb_scale_5 and _rgb_scale_6. */
static inline LANES spread_field(LANES field, int bits)
{
   return (LANES)((field << (8 - bits)) | (field >> (2 * bits - 8)));
}

/* 15 and 16 bits: green has green_bits bits and its own scale table. */
static inline void decode_row_5x5(const uint16_t *pixels, int count, uint32_t *out, int rs,
                                  int gs, int bs, int green_bits, const int *green_scale)
{
   int i = 0;
   uint16_t green_mask = (uint16_t)((1 << green_bits) - 1);
   if (scales_repeat_bits) {
      for (; i + 8 <= count; i += 8) {
         LANES p;
         memcpy(&p, pixels + i, sizeof(p));
         LANES r = spread_field((p >> rs) & 31, 5);
         LANES g = spread_field((p >> gs) & green_mask, green_bits);
         LANES b = spread_field((p >> bs) & 31, 5);
         put_decoded_words(out + 2 * i,
                           (WORDS)__builtin_shufflevector(r, g, INTERLEAVE_FIRST),
                           (WORDS)__builtin_shufflevector(b, NO_LANES, INTERLEAVE_FIRST));
         put_decoded_words(out + 2 * i + 8,
                           (WORDS)__builtin_shufflevector(r, g, INTERLEAVE_SECOND),
                           (WORDS)__builtin_shufflevector(b, NO_LANES, INTERLEAVE_SECOND));
      }
   }
   for (; i < count; i++) {
      uint32_t p = pixels[i];
      put_decoded(out, i, _rgb_scale_5[(p >> rs) & 31], green_scale[(p >> gs) & green_mask],
                  _rgb_scale_5[(p >> bs) & 31]);
   }
}

static void decode_row_15(const uint8_t *row, int first, int count, uint32_t *out)
{
   decode_row_5x5((const uint16_t *)row + first, count, out, _rgb_r_shift_15, _rgb_g_shift_15,
                  _rgb_b_shift_15, 5, _rgb_scale_5);
}

static void decode_row_16(const uint8_t *row, int first, int count, uint32_t *out)
{
   decode_row_5x5((const uint16_t *)row + first, count, out, _rgb_r_shift_16, _rgb_g_shift_16,
                  _rgb_b_shift_16, 6, _rgb_scale_6);
}

static void decode_row_24(const uint8_t *row, int first, int count, uint32_t *out)
{
   const uint8_t *p = row + 3 * first;
   int r = offsets_24[0], g = offsets_24[1], b = offsets_24[2];
   for (int i = 0; i < count; i++, p += 3)
      put_decoded(out, i, p[r], p[g], p[b]);
}

/* 32 bits, channels in the low three bytes: four pixels' bytes widened to
 * lanes as they stand, the top byte's lane included, which no pass reads. */
static void widen_bytes_32(const uint8_t *pixels, int count, uint32_t *out)
{
   int i = 0;
   for (; i + 4 <= count; i += 4) {
      BYTES p;
      memcpy(&p, pixels + 4 * i, sizeof(p));
      LANES first = (LANES)__builtin_shufflevector(p, NO_BYTES, INTERLEAVE_FIRST_BYTES);
      LANES second = (LANES)__builtin_shufflevector(p, NO_BYTES, INTERLEAVE_SECOND_BYTES);
      memcpy(out + 2 * i, &first, sizeof(first));
      memcpy(out + 2 * i + 4, &second, sizeof(second));
   }
   for (; i < count; i++) {
      const uint8_t *p = pixels + 4 * i;
      out[2 * i] = p[0] | p[1] << 16;
      out[2 * i + 1] = p[2] | p[3] << 16;
   }
}

static void decode_row_32(const uint8_t *row, int first, int count, uint32_t *out)
{
   if (decode_bytes_32) {
      widen_bytes_32(row + 4 * first, count, out);
      return;
   }
   const uint32_t *pixels = (const uint32_t *)row + first;
   int rs = _rgb_r_shift_32, gs = _rgb_g_shift_32, bs = _rgb_b_shift_32;
   int i = 0;
   for (; i + 4 <= count; i += 4) {
      WORDS p;
      memcpy(&p, pixels + i, sizeof(p));
      put_decoded_words(out + 2 * i, ((p >> rs) & 255) | ((p >> gs) & 255) << 16,
                        (p >> bs) & 255);
   }
   for (; i < count; i++) {
      uint32_t p = pixels[i];
      put_decoded(out, i, (p >> rs) & 255, (p >> gs) & 255, (p >> bs) & 255);
   }
}

/* One-pixel boxes of columns 2m and 2m + 1 of a block: each box's two source
 * pixels lie side by side in the decoded row, so one load fetches both.  The
 * weighted left and right pixels are interleaved and added: the two blends
 * come out as red, red, green, green, blue, blue, 0, 0. */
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

/* First pass, one-pixel boxes: the blend (256 - f) x left + f x right of the
 * two columns of each box, at most 255 x 256 a channel, turned from pixel
 * order into channel order and kept as its high and low bytes, so that the
 * second pass stays within 16 bits. */
static void blend_columns(const uint32_t *decoded, LANES *__restrict high, LANES *__restrict low)
{
   const uint32_t *word = boxes.pair_word;
   const LANES *weight = boxes.pair_weight;
   int c0 = channel_of_lane[0], c1 = channel_of_lane[1], c2 = channel_of_lane[2];
   for (int j = 0; j < boxes.blocks; j++, word += 8, weight += 8, high += 3, low += 3) {
      LANES v01 = blend_pair(decoded, word, weight);
      LANES v23 = blend_pair(decoded, word + 2, weight + 2);
      LANES v45 = blend_pair(decoded, word + 4, weight + 4);
      LANES v67 = blend_pair(decoded, word + 6, weight + 6);
      /* Reds 0-3 and greens 0-3; blues 0-3 and zeros; the same for 4-7. */
      LANES u0 = __builtin_shufflevector(v01, v23, INTERLEAVE_PAIRS_FIRST);
      LANES u1 = __builtin_shufflevector(v01, v23, INTERLEAVE_PAIRS_SECOND);
      LANES u2 = __builtin_shufflevector(v45, v67, INTERLEAVE_PAIRS_FIRST);
      LANES u3 = __builtin_shufflevector(v45, v67, INTERLEAVE_PAIRS_SECOND);
      split_bytes(__builtin_shufflevector(u0, u2, FIRST_HALVES), &high[c0], &low[c0]);
      split_bytes(__builtin_shufflevector(u0, u2, SECOND_HALVES), &high[c1], &low[c1]);
      split_bytes(__builtin_shufflevector(u1, u3, FIRST_HALVES), &high[c2], &low[c2]);
   }
}

/* The source row y made ready for the samplers, from the two-row cache or
 * made there: for one-pixel boxes blended across the columns, else decoded.
 * Rows are asked for top to bottom, so the upper cached row is done with:
 * it is never the other row of a one-pixel box's pair. */
static const void *source_row(BITMAP *source, int y, ROW_DECODER decode)
{
   for (int k = 0; k < 2; k++)
      if (rows.y[k] == y)
         return rows.slot[k];
   int k = rows.y[0] < rows.y[1] ? 0 : 1;
   if (boxes.one_pixel) {
      decode(source->line[y], boxes.first, boxes.count, rows.decoded);
      LANES *high = (LANES *)rows.slot[k];
      blend_columns(rows.decoded, high, high + 3 * boxes.blocks);
   }
   else {
      decode(source->line[y], boxes.first, boxes.count, (uint32_t *)rows.slot[k]);
   }
   rows.y[k] = y;
   return rows.slot[k];
}

/* Second pass, one-pixel boxes: (wa x top + wb x bottom) >> 16 per lane,
 * where a first-pass value is 256 x high + low.  With wa + wb = 256 the sums
 * of wa x high and of wa x low are at most 255 x 256, and
 * (256 x highs + lows) >> 16 = (highs + (lows >> 8)) >> 8, all in 16 bits. */
static inline LANES blend_lanes(LANES high0, LANES low0, LANES high1, LANES low1, uint16_t wa,
                                uint16_t wb)
{
   LANES highs = wa * high0 + wb * high1;
   LANES lows = wa * low0 + wb * low1;
   return (highs + (lows >> 8)) >> 8;
}

/* The blocks' three channel vectors at a time. */
static void blend_rows(const LANES *__restrict high0, const LANES *__restrict low0,
                       const LANES *__restrict high1, const LANES *__restrict low1,
                       uint16_t wa, uint16_t wb, LANES *__restrict out, int blocks)
{
   for (int j = 0; j < blocks; j++, out += 4) {
      int i = 3 * j;
      out[0] = blend_lanes(high0[i], low0[i], high1[i], low1[i], wa, wb);
      out[1] = blend_lanes(high0[i + 1], low0[i + 1], high1[i + 1], low1[i + 1], wa, wb);
      out[2] = blend_lanes(high0[i + 2], low0[i + 2], high1[i + 2], low1[i + 2], wa, wb);
   }
}

/* One-pixel boxes: the rows ya (weight 256 - gb) and ya + 1 (weight gb, read
 * only when gb is not 0), each blended across the columns once. */
static void blend_box_rows(BITMAP *source, int ys, int ye, ROW_DECODER decode)
{
   int ya = ys >> 8, gb = ye & 255, n = 3 * boxes.blocks;
   const LANES *top = (const LANES *)source_row(source, ya, decode);
   /* Without a second row, the first stands in for it with weight 0. */
   const LANES *bottom = top;
   if (gb)
      bottom = (const LANES *)source_row(source, ya + 1, decode);
   blend_rows(top, top + n, bottom, bottom + n, (uint16_t)(256 - gb), (uint16_t)gb, box_colors,
              boxes.blocks);
}

/* Any boxes, first pass: adds weight x each channel of a decoded row to the
 * sums of its source columns, red, green, blue and 0 a column.  Two columns
 * at a time: a weight of at most 256 times a channel fits 16 bits. */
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

/* Any boxes, second pass: each box's columns weighed (first by w_first,
 * those between by 256, last by w_last), the sum, at most area x 255 < 2^32,
 * divided by the area. */
static void average_columns(const WORDS *sums)
{
   int c0 = channel_of_lane[0], c1 = channel_of_lane[1], c2 = channel_of_lane[2];
   for (int x = 0; x < boxes.width; x++) {
      const COLUMN_BOX *box = &boxes.columns[x];
      const WORDS *first = sums + box->first, *last = sums + box->last;
      WORDS middle = {0, 0, 0, 0};
      for (const WORDS *p = first + 1; p < last; p++)
         middle += *p;
      WORDS sum = box->w_first * *first + (middle << 8) + box->w_last * *last;
      LANES *out = box_colors + 4 * (x >> 3);
      out[c0][x & 7] = (uint16_t)divide(sum[0], &boxes.divisor);
      out[c1][x & 7] = (uint16_t)divide(sum[1], &boxes.divisor);
      out[c2][x & 7] = (uint16_t)divide(sum[2], &boxes.divisor);
   }
}

/* Any boxes: row ya weighs 256 - ga, the rows between 256, row yb weighs gb
 * and is read only when gb is not 0.  The rows are summed down each source
 * column first, so that a shrinking axis is reduced before the columns are
 * weighed. */
static void sum_box_rows(BITMAP *source, int ys, int ye, ROW_DECODER decode)
{
   int ya = ys >> 8, yb = ye >> 8, gb = ye & 255, count = boxes.count;
   memset(rows.sums, 0, (size_t)count * sizeof(WORDS));
   add_row(rows.sums, (const uint32_t *)source_row(source, ya, decode), count,
           (uint16_t)(256 - (ys & 255)));
   for (int y = ya + 1; y < yb; y++)
      add_row(rows.sums, (const uint32_t *)source_row(source, y, decode), count, 256);
   if (gb)
      add_row(rows.sums, (const uint32_t *)source_row(source, yb, decode), count,
              (uint16_t)gb);
   average_columns(rows.sums);
}

/* Averages the boxes of one destination row, vertically ys <= y < ye in
 * 1/256 source pixel, into box_colors. */
static void average_row(BITMAP *source, int ys, int ye, ROW_DECODER decode)
{
   if (boxes.one_pixel)
      blend_box_rows(source, ys, ye, decode);
   else
      sum_box_rows(source, ys, ye, decode);
}

/* The samplers: each averages the boxes of one destination row, the source
 * rows ys <= y < ye (1/256 source pixel) across the columns of the per-call
 * column table, reading the source at its depth, and leaves the box colours
 * of columns x0..x1 - 1 in box_colors. */
static void box_average_8(BITMAP *source, int ys, int ye)
{
   average_row(source, ys, ye, decode_row_8);
}

static void box_average_15(BITMAP *source, int ys, int ye)
{
   average_row(source, ys, ye, decode_row_15);
}

static void box_average_16(BITMAP *source, int ys, int ye)
{
   average_row(source, ys, ye, decode_row_16);
}

static void box_average_24(BITMAP *source, int ys, int ye)
{
   average_row(source, ys, ye, decode_row_24);
}

static void box_average_32(BITMAP *source, int ys, int ye)
{
   average_row(source, ys, ye, decode_row_32);
}

/* Channel k of the box colour of column i (counted from x0). */
static inline uint32_t box_channel(int i, int k)
{
   return box_colors[4 * (i >> 3) + k][i & 7];
}

static inline uint32_t pack_channels(int i, PACKING packing)
{
   uint32_t pixel = 0;
   for (int k = 0; k < 3; k++)
      pixel |= (box_channel(i, k) >> packing.drop[k]) << packing.shift[k];
   return pixel;
}

/* The 15- and 16-bit writers' loop: eight pixels at a time in 16-bit lanes,
 * then the rest. */
static void put_packed_16(uint16_t *out, int count, PACKING p)
{
   int i = 0;
   for (const LANES *c = box_colors; i + 8 <= count; i += 8, c += 4) {
      LANES v = ((c[0] >> p.drop[0]) << p.shift[0]) | ((c[1] >> p.drop[1]) << p.shift[1]) |
                ((c[2] >> p.drop[2]) << p.shift[2]);
      memcpy(out + i, &v, sizeof(v));
   }
   for (; i < count; i++)
      out[i] = (uint16_t)pack_channels(i, p);
}

/* The writers: each stores the box colours of box_colors as the count
 * destination pixels from column x of the row that starts at row (as
 * bmp_write_line returns it), packed for its depth. */
static void put_average_8(uintptr_t row, int x, int count)
{
   uint8_t *out = (uint8_t *)row + x;
   for (int i = 0; i < count; i++)
      out[i] = (uint8_t)makecol8(box_channel(i, 0), box_channel(i, 1), box_channel(i, 2));
}

static void put_average_15(uintptr_t row, int x, int count)
{
   PACKING packing = {{_rgb_r_shift_15, _rgb_g_shift_15, _rgb_b_shift_15}, {3, 3, 3}};
   put_packed_16((uint16_t *)row + x, count, packing);
}

static void put_average_16(uintptr_t row, int x, int count)
{
   PACKING packing = {{_rgb_r_shift_16, _rgb_g_shift_16, _rgb_b_shift_16}, {3, 2, 3}};
   put_packed_16((uint16_t *)row + x, count, packing);
}

static void put_average_24(uintptr_t row, int x, int count)
{
   uint8_t *out = (uint8_t *)row + 3 * x;
   for (int i = 0; i < count; i++, out += 3)
      for (int k = 0; k < 3; k++)
         out[offsets_24[k]] = (uint8_t)box_channel(i, k);
}

/* Eight pixels at a time.  Allegro's own layouts put each channel in a byte
 * of its own: the low and the high 16 bits of the pixels are then two
 * channels each, the fourth vector of a block standing in for the empty
 * byte.  Other layouts widen each channel to 32-bit lanes and shift it. */
static void put_average_32(uintptr_t row, int x, int count)
{
   uint32_t *out = (uint32_t *)row + x;
   PACKING packing = {{_rgb_r_shift_32, _rgb_g_shift_32, _rgb_b_shift_32}, {0, 0, 0}};
   int rs = packing.shift[0], gs = packing.shift[1], bs = packing.shift[2];
   int at0 = channel_in_byte_32[0], at1 = channel_in_byte_32[1];
   int at2 = channel_in_byte_32[2], at3 = channel_in_byte_32[3];
   int i = 0;
   if (pack_bytes_32) {
      for (const LANES *c = box_colors; i + 8 <= count; i += 8, c += 4) {
         LANES low = c[at0] | c[at1] << 8, high = c[at2] | c[at3] << 8;
         WORDS first = (WORDS)__builtin_shufflevector(low, high, INTERLEAVE_FIRST);
         WORDS second = (WORDS)__builtin_shufflevector(low, high, INTERLEAVE_SECOND);
         memcpy(out + i, &first, sizeof(first));
         memcpy(out + i + 4, &second, sizeof(second));
      }
   }
   else {
      for (const LANES *c = box_colors; i + 8 <= count; i += 8, c += 4) {
         WORDS first = widen_first(c[0]) << rs | widen_first(c[1]) << gs | widen_first(c[2]) << bs;
         WORDS second =
            widen_second(c[0]) << rs | widen_second(c[1]) << gs | widen_second(c[2]) << bs;
         memcpy(out + i, &first, sizeof(first));
         memcpy(out + i + 4, &second, sizeof(second));
      }
   }
   for (; i < count; i++)
      out[i] = pack_channels(i, packing);
}

/* Sets decode_bytes_32 and channel_of_lane for a source of the depth. */
static void choose_lanes(int depth)
{
   int channel_at[4];
   decode_bytes_32 = depth == 32 && channel_bytes_32(channel_at) && channel_at[3] == 3;
   for (int lane = 0; lane < 3; lane++)
      channel_of_lane[lane] = decode_bytes_32 ? channel_at[lane] : lane;
}

/* The sampler for a source depth, or null for a depth without one; also
 * what its decoder may take from Allegro's current tables and layout. */
static BOX_SAMPLER choose_sampler(int depth)
{
   scales_repeat_bits = scale_tables_repeat_bits();
   choose_lanes(depth);
   switch (depth) {
      case 8: return box_average_8;
      case 15: return box_average_15;
      case 16: return box_average_16;
      case 24: update_offsets_24(); return box_average_24;
      case 32: return box_average_32;
      default: return NULL;
   }
}

/* The writer for a destination depth, or null for a depth without one; for
 * 32 bits also how it builds pixels in the current layout. */
static AVERAGE_WRITER choose_writer(int depth)
{
   switch (depth) {
      case 8: return put_average_8;
      case 15: return put_average_15;
      case 16: return put_average_16;
      case 24: update_offsets_24(); return put_average_24;
      case 32: pack_bytes_32 = channel_bytes_32(channel_in_byte_32); return put_average_32;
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

/* Hands out consecutive pieces of one zeroed block, each aligned to 64
 * bytes; with a null block it only adds up the size. */
static void *carve(uint8_t *block, size_t *used, size_t bytes)
{
   void *piece = block ? block + *used : NULL;
   *used += (bytes + 63) & ~(size_t)63;
   return piece;
}

/* Points boxes, rows and box_colors into block (or, with a null block,
 * only counts the bytes they need) for width destination columns and count
 * source columns.  Returns the size. */
static size_t lay_out_scratch(uint8_t *block, int width, int count)
{
   size_t used = 0, blocks = ((size_t)width + 7) / 8;
   boxes.blocks = (int)blocks;
   boxes.columns = (const COLUMN_BOX *)carve(block, &used, width * sizeof(COLUMN_BOX));
   boxes.pair_word = (const uint32_t *)carve(block, &used, 8 * blocks * sizeof(uint32_t));
   boxes.pair_weight = (const LANES *)carve(block, &used, 8 * blocks * sizeof(LANES));
   /* A slot holds a decoded row or the high and low bytes of a blended one. */
   size_t decoded_size = 2 * ((size_t)count + 1) * sizeof(uint32_t);
   size_t blended_size = 6 * blocks * sizeof(LANES);
   for (int k = 0; k < 2; k++) {
      rows.slot[k] = carve(block, &used, MAX(decoded_size, blended_size));
      rows.y[k] = INT_MIN;
   }
   rows.decoded = (uint32_t *)carve(block, &used, decoded_size);
   rows.sums = (WORDS *)carve(block, &used, ((size_t)count + 2) * sizeof(WORDS));
   box_colors = (LANES *)carve(block, &used, 4 * blocks * sizeof(LANES));
   return used;
}

/* The column table: the box of each written column, stepped from xstate
 * (already advanced to the first written column). */
static void make_column_table(COLUMN_BOX *columns, uint32_t *pair_word, LANES *pair_weight,
                              STEP_STATE xstate, uint32_t xstep)
{
   for (int x = 0; x < boxes.width; x++) {
      int32_t xs = xstate.pos, xe = xs + (int32_t)xstep;
      columns[x].first = (xs >> 8) - boxes.first;
      columns[x].last = (xe >> 8) - boxes.first;
      columns[x].w_first = 256 - (xs & 255);
      columns[x].w_last = xe & 255;
      pair_word[x] = 2 * columns[x].first;
      for (int k = 0; k < 4; k++) {
         pair_weight[x][k] = (uint16_t)columns[x].w_first;
         pair_weight[x][4 + k] = (uint16_t)columns[x].w_last;
      }
      advance(&xstate);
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

   /* Everything worked out once per call lives in one zeroed block. */
   int width = x1 - x0;
   uint8_t *block = (uint8_t *)calloc(lay_out_scratch(NULL, width, source_width), 1);
   if (block) {
      lay_out_scratch(block, width, source_width);
      boxes.first = source_x;
      boxes.count = source_width;
      boxes.width = width;
      boxes.one_pixel = xstep == 256 && ystep == 256;
      boxes.divisor = make_divisor(area);
      make_column_table((COLUMN_BOX *)boxes.columns, (uint32_t *)boxes.pair_word,
                        (LANES *)boxes.pair_weight, xstate, xstep);
      for (int y = y0; y < y1; y++) {
         uintptr_t row = bmp_write_line(dest, y);
         sampler(source, ystate.pos, ystate.pos + (int32_t)ystep);
         writer(row, x0, width);
         advance(&ystate);
      }
      free(block);
   }
   /* No pointer into the freed block stays behind. */
   lay_out_scratch(NULL, 0, 0);
}
