/* source_depths.cpp: reading source rows, one sampler per colour depth.
 *
 * Each depth's plan_source_N takes from Allegro's current layout, scale
 * tables and palette what its sampler box_average_N needs, once per call;
 * the sampler then turns a row of source pixels into channel lanes for the
 * averaging.  Everything a source of one depth goes through is here.
 *
 * Design decision: a sampler widens whole groups of pixels in vectors where
 * its layout allows, and writes its lanes in the order the pixel holds them
 * when that is cheaper (32 bits); the lane map tells the averaging which
 * channel each lane is.
 */
#include <string.h>

#include "stretch_plan.h"

/* One decoded pixel: lanes red, green, blue, 0. */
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

static void set_lanes_in_channel_order(STRETCH_PLAN *plan)
{
   for (int lane = 0; lane < 3; lane++)
      plan->source.channel_of_lane[lane] = lane;
}

/* ---- 8 bits: palette indices ---- */

/* Each palette entry decoded once: its 6-bit components spread over 0 ...
 * 255 by _rgb_scale_6.  A component above 63, which no 6-bit palette
 * holds, counts as 63 rather than reading past the table. */
void plan_source_8(STRETCH_PLAN *plan)
{
   set_lanes_in_channel_order(plan);
   for (int p = 0; p < 256; p++) {
      const RGB *entry = &_current_palette[p];
      uint32_t words[2];
      put_decoded(words, 0, _rgb_scale_6[MIN(entry->r, 63)], _rgb_scale_6[MIN(entry->g, 63)],
                  _rgb_scale_6[MIN(entry->b, 63)]);
      memcpy(plan->source.palette_8[p], words, sizeof(words));
   }
}

void box_average_8(const STRETCH_PLAN *plan, const uint8_t *row, uint32_t *out)
{
   const uint8_t *pixels = row + plan->source.first;
   for (int i = 0; i < plan->source.count; i++)
      memcpy(out + 2 * i, plan->source.palette_8[pixels[i]], 2 * sizeof(uint32_t));
}

/* ---- 15 and 16 bits: three fields of 5 bits, green of 6 at 16 ---- */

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

static void plan_fields_16(STRETCH_PLAN *plan, int r_shift, int g_shift, int b_shift)
{
   set_lanes_in_channel_order(plan);
   plan->source.shift[0] = r_shift;
   plan->source.shift[1] = g_shift;
   plan->source.shift[2] = b_shift;
   plan->source.scales_repeat_bits = scale_tables_repeat_bits();
}

void plan_source_15(STRETCH_PLAN *plan)
{
   plan_fields_16(plan, _rgb_r_shift_15, _rgb_g_shift_15, _rgb_b_shift_15);
}

void plan_source_16(STRETCH_PLAN *plan)
{
   plan_fields_16(plan, _rgb_r_shift_16, _rgb_g_shift_16, _rgb_b_shift_16);
}

/* A field of 5 or 6 bits spread over 0..255 by repeating its top bits, the
 * values of _rgb_scale_5 and _rgb_scale_6. */
static inline LANES spread_field(LANES field, int bits)
{
   return (LANES)((field << (8 - bits)) | (field >> (2 * bits - 8)));
}

/* Green has GREEN_BITS bits and the scale table GREEN_SCALE; eight pixels
 * at a time computed when the scale tables repeat bits, else (and for the
 * rest) looked up. */
static inline void sample_fields_16(const STRETCH_PLAN *plan, const uint16_t *pixels,
                                    uint32_t *out, int green_bits, const int *green_scale)
{
   int count = plan->source.count, i = 0;
   int rs = plan->source.shift[0], gs = plan->source.shift[1], bs = plan->source.shift[2];
   uint16_t green_mask = (uint16_t)((1 << green_bits) - 1);
   if (plan->source.scales_repeat_bits) {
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

void box_average_15(const STRETCH_PLAN *plan, const uint8_t *row, uint32_t *out)
{
   sample_fields_16(plan, (const uint16_t *)row + plan->source.first, out, 5, _rgb_scale_5);
}

void box_average_16(const STRETCH_PLAN *plan, const uint8_t *row, uint32_t *out)
{
   sample_fields_16(plan, (const uint16_t *)row + plan->source.first, out, 6, _rgb_scale_6);
}

/* ---- 24 bits: one byte a channel ---- */

void plan_source_24(STRETCH_PLAN *plan)
{
   set_lanes_in_channel_order(plan);
   update_offsets_24(plan->source.offsets_24);
}

void box_average_24(const STRETCH_PLAN *plan, const uint8_t *row, uint32_t *out)
{
   const uint8_t *p = row + 3 * plan->source.first;
   const int *offsets = plan->source.offsets_24;
   int r = offsets[0], g = offsets[1], b = offsets[2];
   for (int i = 0; i < plan->source.count; i++, p += 3)
      put_decoded(out, i, p[r], p[g], p[b]);
}

/* ---- 32 bits: three fields of 8 bits, the rest ignored ---- */

/* When the channels fill the three low bytes, in any order (as Allegro's
 * own layouts put them), the pixel's bytes are widened as they stand and
 * the lane map follows the layout; otherwise lanes are channels. */
void plan_source_32(STRETCH_PLAN *plan)
{
   int channel_at[4];
   SOURCE_FORMAT *source = &plan->source;
   source->widen_bytes_32 = channel_bytes_32(channel_at) && channel_at[3] == 3;
   for (int lane = 0; lane < 3; lane++)
      source->channel_of_lane[lane] = source->widen_bytes_32 ? channel_at[lane] : lane;
   source->shift[0] = _rgb_r_shift_32;
   source->shift[1] = _rgb_g_shift_32;
   source->shift[2] = _rgb_b_shift_32;
}

/* Four pixels' bytes widened to lanes as they stand, the top byte's lane
 * included, which no pass reads. */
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

void box_average_32(const STRETCH_PLAN *plan, const uint8_t *row, uint32_t *out)
{
   int count = plan->source.count;
   if (plan->source.widen_bytes_32) {
      widen_bytes_32(row + 4 * plan->source.first, count, out);
      return;
   }
   const uint32_t *pixels = (const uint32_t *)row + plan->source.first;
   int rs = plan->source.shift[0], gs = plan->source.shift[1], bs = plan->source.shift[2];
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
