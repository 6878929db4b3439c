/* dest_depths.cpp: packing and storing the box colours, one writer per
 * colour depth.
 *
 * Each depth's plan_dest_N takes from Allegro's current layout how its
 * writer put_average_N packs a pixel, once per call; the writer then stores
 * a row of box colours.  Everything a destination of one depth goes through
 * is here.
 *
 * Design decision: the box colours come in blocks of eight columns, a
 * vector of eight reds, one of greens, one of blues and one of zeros, so the
 * 15-, 16- and 32-bit writers pack eight pixels at a time and only the last
 * few pixels of a row one by one.  At 15 and 16 bits, and at 32 in layouts
 * whose top byte is empty (Allegro's own), the blending writers also do the
 * one-pixel boxes' second pass, packing each block as it is blended, so the
 * box colours never go through memory.
 */
#include <string.h>

#include "stretch_plan.h"

/* Channel k of the box colour of column i (counted from the first written). */
static inline uint32_t box_channel(const STRETCH_PLAN *plan, int i, int k)
{
   return plan->box_colors[4 * (i >> 3) + k][i & 7];
}

/* Column i packed with the plan's shifts, each channel first shifted right
 * by DROP. */
static inline uint32_t pack_channels(const STRETCH_PLAN *plan, int i, const int drop[3])
{
   uint32_t pixel = 0;
   for (int k = 0; k < 3; k++)
      pixel |= (box_channel(plan, i, k) >> drop[k]) << plan->dest.shift[k];
   return pixel;
}

static void set_shifts(STRETCH_PLAN *plan, int r_shift, int g_shift, int b_shift)
{
   plan->dest.shift[0] = r_shift;
   plan->dest.shift[1] = g_shift;
   plan->dest.shift[2] = b_shift;
}

/* ---- 8 bits: the nearest palette entry, as makecol8 finds it ---- */

void put_average_8(const STRETCH_PLAN *plan, uintptr_t row, int x, int count)
{
   uint8_t *out = (uint8_t *)row + x;
   for (int i = 0; i < count; i++)
      out[i] = (uint8_t)makecol8(box_channel(plan, i, 0), box_channel(plan, i, 1),
                                 box_channel(plan, i, 2));
}

/* ---- 15 and 16 bits: the top 5 bits of each channel, 6 of green at 16 ---- */

static const int DROP_15[3] = {3, 3, 3};
static const int DROP_16[3] = {3, 2, 3};

static void blend_put_average_15(const STRETCH_PLAN *plan, const LANES *top,
                                 const LANES *bottom, uint16_t wb, uintptr_t row, int x,
                                 int count);
static void blend_put_average_16(const STRETCH_PLAN *plan, const LANES *top,
                                 const LANES *bottom, uint16_t wb, uintptr_t row, int x,
                                 int count);

void plan_dest_15(STRETCH_PLAN *plan)
{
   set_shifts(plan, _rgb_r_shift_15, _rgb_g_shift_15, _rgb_b_shift_15);
   plan->blend_writer = blend_put_average_15;
}

void plan_dest_16(STRETCH_PLAN *plan)
{
   set_shifts(plan, _rgb_r_shift_16, _rgb_g_shift_16, _rgb_b_shift_16);
   plan->blend_writer = blend_put_average_16;
}

/* Eight pixels at a time in 16-bit lanes, then the rest; each channel
 * shifted right by DROP, which the caller's constant lets the compiler
 * build into the code. */
static inline void put_packed_16(const STRETCH_PLAN *plan, uint16_t *out, int count,
                                 const int drop[3])
{
   /* In locals: the stores through memcpy might otherwise reach the plan. */
   int rs = plan->dest.shift[0], gs = plan->dest.shift[1], bs = plan->dest.shift[2];
   int i = 0;
   for (const LANES *c = plan->box_colors; i + 8 <= count; i += 8, c += 4) {
      LANES v = ((c[0] >> drop[0]) << rs) | ((c[1] >> drop[1]) << gs) | ((c[2] >> drop[2]) << bs);
      memcpy(out + i, &v, sizeof(v));
   }
   for (; i < count; i++)
      out[i] = (uint16_t)pack_channels(plan, i, drop);
}

void put_average_15(const STRETCH_PLAN *plan, uintptr_t row, int x, int count)
{
   put_packed_16(plan, (uint16_t *)row + x, count, DROP_15);
}

void put_average_16(const STRETCH_PLAN *plan, uintptr_t row, int x, int count)
{
   put_packed_16(plan, (uint16_t *)row + x, count, DROP_16);
}

/* Two rows as the first pass leaves them and their weights, for a blending
 * writer. */
typedef struct ROW_PAIR {
   const LANES *top, *bottom;
   int n; /* first-pass vectors of high bytes in a row */
   LANES wa, wb;
} ROW_PAIR;

static ROW_PAIR pair_rows(const STRETCH_PLAN *plan, const LANES *top, const LANES *bottom,
                          uint16_t wb)
{
   ROW_PAIR pair = {top, bottom, 3 * plan->boxes.blocks, NO_LANES + (uint16_t)(256 - wb),
                    NO_LANES + wb};
   return pair;
}

/* The channel vector J of the row, blend_sum of its two rows: the channel
 * itself shifted left by 8, plus bits below that are dropped. */
static inline LANES blend_channel(const ROW_PAIR *p, int j)
{
   return blend_sum(p->top[j], p->top[p->n + j], p->bottom[j], p->bottom[p->n + j], p->wa, p->wb);
}

/* A block's eight 15- or 16-bit pixels: a channel is blend_channel >> 8, so
 * its field is blend_channel >> (8 + drop) << shift, one shift saved. */
static inline LANES blend_pack_block(const ROW_PAIR *p, int j, const int down[3],
                                     const int up[3])
{
   return ((blend_channel(p, j) >> down[0]) << up[0]) |
          ((blend_channel(p, j + 1) >> down[1]) << up[1]) |
          ((blend_channel(p, j + 2) >> down[2]) << up[2]);
}

/* Stores the 16 bytes of V at TO: streamed where the plan asks and TO is
 * aligned for it. */
static inline void put_block(const STRETCH_PLAN *plan, void *to, LANES v)
{
   if (plan->streamed && ((uintptr_t)to & 15) == 0)
      stream_lanes(to, v);
   else
      memcpy(to, &v, sizeof v);
}

/* Each block blended and packed; the last one, padded in the first pass,
 * blended whole and stored in part. */
static inline void blend_put_packed_16(const STRETCH_PLAN *plan, const ROW_PAIR *pair,
                                       uint16_t *out, int count, const int drop[3])
{
   /* A copy, which the stores cannot reach, so the loop keeps it in
    * registers. */
   ROW_PAIR copy = *pair;
   const ROW_PAIR *p = &copy;
   int down[3], up[3];
   for (int k = 0; k < 3; k++) {
      down[k] = 8 + drop[k];
      up[k] = plan->dest.shift[k];
   }
   int i = 0, j = 0;
   for (; i + 8 <= count; i += 8, j += 3)
      put_block(plan, out + i, blend_pack_block(p, j, down, up));
   if (i < count) {
      LANES v = blend_pack_block(p, j, down, up);
      memcpy(out + i, &v, (size_t)(count - i) * sizeof(uint16_t));
   }
}

static void blend_put_average_15(const STRETCH_PLAN *plan, const LANES *top,
                                 const LANES *bottom, uint16_t wb, uintptr_t row, int x,
                                 int count)
{
   ROW_PAIR pair = pair_rows(plan, top, bottom, wb);
   blend_put_packed_16(plan, &pair, (uint16_t *)row + x, count, DROP_15);
}

static void blend_put_average_16(const STRETCH_PLAN *plan, const LANES *top,
                                 const LANES *bottom, uint16_t wb, uintptr_t row, int x,
                                 int count)
{
   ROW_PAIR pair = pair_rows(plan, top, bottom, wb);
   blend_put_packed_16(plan, &pair, (uint16_t *)row + x, count, DROP_16);
}

/* ---- 24 bits: one byte a channel ---- */

void plan_dest_24(STRETCH_PLAN *plan)
{
   update_offsets_24(plan->dest.offsets_24);
}

void put_average_24(const STRETCH_PLAN *plan, uintptr_t row, int x, int count)
{
   uint8_t *out = (uint8_t *)row + 3 * x;
   const int *offsets = plan->dest.offsets_24;
   for (int i = 0; i < count; i++, out += 3)
      for (int k = 0; k < 3; k++)
         out[offsets[k]] = (uint8_t)box_channel(plan, i, k);
}

/* ---- 32 bits: three fields of 8 bits, every other bit 0 ---- */

/* Whether the channels fill three whole bytes, as in Allegro's own layouts,
 * and which channel lies in each byte. */
static void blend_put_average_32(const STRETCH_PLAN *plan, const LANES *top,
                                 const LANES *bottom, uint16_t wb, uintptr_t row, int x,
                                 int count);

void plan_dest_32(STRETCH_PLAN *plan)
{
   set_shifts(plan, _rgb_r_shift_32, _rgb_g_shift_32, _rgb_b_shift_32);
   plan->dest.whole_bytes_32 = channel_bytes_32(plan->dest.channel_in_byte_32);
   bool top_byte_empty = plan->dest.whole_bytes_32 && plan->dest.channel_in_byte_32[3] == 3;
   plan->blend_writer = top_byte_empty ? blend_put_average_32 : NULL;
}

/* Eight pixels at a time.  With whole bytes the low and the high 16 bits of
 * the pixels are two channels each, the fourth vector of a block standing
 * in for the empty byte.  Other layouts widen each channel to 32-bit lanes
 * and shift it. */
void put_average_32(const STRETCH_PLAN *plan, uintptr_t row, int x, int count)
{
   uint32_t *out = (uint32_t *)row + x;
   const int *at = plan->dest.channel_in_byte_32;
   int rs = plan->dest.shift[0], gs = plan->dest.shift[1], bs = plan->dest.shift[2];
   int at0 = at[0], at1 = at[1], at2 = at[2], at3 = at[3];
   int i = 0;
   if (plan->dest.whole_bytes_32) {
      for (const LANES *c = plan->box_colors; i + 8 <= count; i += 8, c += 4) {
         LANES low = c[at0] | c[at1] << 8, high = c[at2] | c[at3] << 8;
         WORDS first = (WORDS)__builtin_shufflevector(low, high, INTERLEAVE_FIRST);
         WORDS second = (WORDS)__builtin_shufflevector(low, high, INTERLEAVE_SECOND);
         memcpy(out + i, &first, sizeof(first));
         memcpy(out + i + 4, &second, sizeof(second));
      }
   }
   else {
      for (const LANES *c = plan->box_colors; i + 8 <= count; i += 8, c += 4) {
         WORDS first = widen_first(c[0]) << rs | widen_first(c[1]) << gs | widen_first(c[2]) << bs;
         WORDS second =
            widen_second(c[0]) << rs | widen_second(c[1]) << gs | widen_second(c[2]) << bs;
         memcpy(out + i, &first, sizeof(first));
         memcpy(out + i + 4, &second, sizeof(second));
      }
   }
   static const int NO_DROP[3] = {0, 0, 0};
   for (; i < count; i++)
      out[i] = pack_channels(plan, i, NO_DROP);
}

/* Eight pixels of a layout whose channels fill the three low bytes, AT
 * naming each byte's: the low 16 bits are the first two bytes (the first
 * byte blend_channel >> 8, the second blend_channel with the bits below 8
 * cleared), the high 16 bits the third byte. */
static inline void blend_pack_32(const ROW_PAIR *p, int j, const int at[3], WORDS out[2])
{
   LANES low = (blend_channel(p, j + at[0]) >> 8) | (blend_channel(p, j + at[1]) & (uint16_t)0xff00);
   LANES high = blend_channel(p, j + at[2]) >> 8;
   out[0] = (WORDS)__builtin_shufflevector(low, high, INTERLEAVE_FIRST);
   out[1] = (WORDS)__builtin_shufflevector(low, high, INTERLEAVE_SECOND);
}

/* The blending writer of those layouts; the last block, padded in the first
 * pass, blended whole and stored in part. */
static void blend_put_average_32(const STRETCH_PLAN *plan, const LANES *top,
                                 const LANES *bottom, uint16_t wb, uintptr_t row, int x,
                                 int count)
{
   const ROW_PAIR pair = pair_rows(plan, top, bottom, wb);
   uint32_t *out = (uint32_t *)row + x;
   const int at[3] = {plan->dest.channel_in_byte_32[0], plan->dest.channel_in_byte_32[1],
                      plan->dest.channel_in_byte_32[2]};
   WORDS words[2];
   int i = 0, j = 0;
   for (; i + 8 <= count; i += 8, j += 3) {
      blend_pack_32(&pair, j, at, words);
      put_block(plan, out + i, (LANES)words[0]);
      put_block(plan, out + i + 4, (LANES)words[1]);
   }
   if (i < count) {
      blend_pack_32(&pair, j, at, words);
      memcpy(out + i, words, (size_t)(count - i) * sizeof(uint32_t));
   }
}
