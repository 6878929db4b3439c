/* map_colour.cpp: the map's cells in colour: a layer's colour table, the
 * water over it, relief shading, as the shared colour library paints them.
 *
 * The design decision: the library paints the colours, and this file only
 * says how they are packed into the bitmap's depth, as makecol would: at
 * 15, 16 and 32 bits the library packs each cell itself by a table of
 * this file's, at 8 and 24 bits it paints R, G, B bytes packed here, row
 * by row; so the globe and korvi-grid render paint the same colours.
 */
#include "globe.h"
#include "map_paint.h"

#include <allegro.h>
#include <stdint.h>

#include "viewer_state.h"
#include "colour.h"
#include "data.h"

/* How makecol packs R, G, B at a depth of 15 bits and more: each channel
 * cut to its top bits and shifted into place. */
typedef struct PACKING {
   int drop[3], shift[3];
} PACKING;

static PACKING packing_of(int depth)
{
   PACKING k = {{0, 0, 0}, {0, 0, 0}};
   if (depth == 15) {
      k = {{3, 3, 3}, {_rgb_r_shift_15, _rgb_g_shift_15, _rgb_b_shift_15}};
   } else if (depth == 16) {
      k = {{3, 2, 3}, {_rgb_r_shift_16, _rgb_g_shift_16, _rgb_b_shift_16}};
   } else if (depth == 24) {
      k.shift[0] = _rgb_r_shift_24, k.shift[1] = _rgb_g_shift_24, k.shift[2] = _rgb_b_shift_24;
   } else {
      k.shift[0] = _rgb_r_shift_32, k.shift[1] = _rgb_g_shift_32, k.shift[2] = _rgb_b_shift_32;
   }
   return k;
}

static uint32_t pack(const PACKING *k, const unsigned char *c)
{
   return (uint32_t)((c[0] >> k->drop[0]) << k->shift[0] | (c[1] >> k->drop[1]) << k->shift[1] |
                     (c[2] >> k->drop[2]) << k->shift[2]);
}

static void pack_channels(int depth, PIXEL_PACKING *p)
{
   const PACKING k = packing_of(depth);
   p->bytes = depth == 32 ? 4 : 2;
   for (int c = 0; c < 3; c++)
      for (int v = 0; v < 256; v++)
         p->of[c][v] = (uint32_t)((v >> k.drop[c]) << k.shift[c]);
}

/* RGB's rows into rows FIRST ... END - 1 of CELLS, each pixel shaded by
 * its shade of SHADES (none when null) and packed for the bitmap's depth
 * as makecol would (8 bits through the palette), pixel by pixel. */
static void write_rgb_rows(BITMAP *cells, const unsigned char *rgb, int first, int end,
                           const signed char *shades)
{
   const int depth = bitmap_color_depth(cells);
   const PACKING k = packing_of(depth);
   for (int y = first; y < end; y++) {
      unsigned char *row = cells->line[y];
      for (int x = 0; x < GRID_COLS; x++, rgb += 3) {
         unsigned char c[3] = {rgb[0], rgb[1], rgb[2]};
         if (shades)
            shade_colour(c, *shades++);
         uint32_t v = depth == 8 ? (uint32_t)makecol8(c[0], c[1], c[2]) : pack(&k, c);
         if (depth == 8)
            row[x] = (unsigned char)v;
         else if (depth <= 16)
            ((uint16_t *)row)[x] = (uint16_t)v;
         else if (depth == 24)
            row[3 * x] = (unsigned char)v, row[3 * x + 1] = (unsigned char)(v >> 8),
            row[3 * x + 2] = (unsigned char)(v >> 16);
         else
            ((uint32_t *)row)[x] = v;
      }
   }
}

int plan_in_colour(CELL_PAINT *p, int depth, int layer, int grey_in_float, int water, int level,
                   const float *spill)
{
   if (layer < LAYER_ELEVATION || layer > LAYER_ALBEDO || !layer_in_colour(layer))
      return 0;
   p->kind = CELLS_COLOUR;
   p->depth = depth;
   if (depth == 8)
      makecol8(0, 0, 0); /* Allegro's best-fit tables made here, not in a band */
   pack_channels(depth, &p->packing);
   plan_layer_paint(layer, water, level, spill, &p->colour);
   p->colour.grey_range_in_float = grey_in_float;
   return 1;
}

void paint_colour_rows(const CELL_PAINT *p, BITMAP *cells, int first, int end, unsigned char *rgb)
{
   const int depth = bitmap_color_depth(cells);
   if (depth == p->depth && (depth == 15 || depth == 16 || depth == 32)) {
      /* Rows that follow one another in memory in one call. */
      const size_t pitch = (size_t)p->packing.bytes * GRID_COLS;
      for (int y = first, next; y < end; y = next) {
         for (next = y + 1; next < end && cells->line[next] == cells->line[next - 1] + pitch;)
            next++;
         paint_cell_pixels(&p->colour, &p->packing, cells->line[y], y * GRID_COLS,
                           (next - y) * GRID_COLS);
      }
      return;
   }
   PAINT_PLAN unshaded = p->colour;
   const signed char *relief = unshaded.relief;
   unshaded.relief = NULL;
   paint_cell_range(&unshaded, rgb, first * GRID_COLS, (end - first) * GRID_COLS);
   write_rgb_rows(cells, rgb, first, end, relief ? relief + first * GRID_COLS : NULL);
}
