/* map_colour.cpp: the map's cells in colour: a layer's colour table, the
 * water over it, relief shading, as the shared colour library paints them.
 *
 * The design decision: the library paints R, G, B bytes, and this file
 * only packs them into the bitmap's depth, as makecol would, row by row;
 * so the globe and korvi-grid render paint the same colours.
 */
#include "globe.h"
#include "map_paint.h"

#include <allegro.h>
#include <stdint.h>

#include "viewer_state.h"
#include "colour.h"
#include "data.h"

/* R, G, B as makecol packs them at DEPTH (8 bits through the palette). */
static int pack_rgb(int depth, const unsigned char *c)
{
   switch (depth) {
   case 15:
      return ((c[0] >> 3) << _rgb_r_shift_15) | ((c[1] >> 3) << _rgb_g_shift_15) |
             ((c[2] >> 3) << _rgb_b_shift_15);
   case 16:
      return ((c[0] >> 3) << _rgb_r_shift_16) | ((c[1] >> 2) << _rgb_g_shift_16) |
             ((c[2] >> 3) << _rgb_b_shift_16);
   case 24:
      return (c[0] << _rgb_r_shift_24) | (c[1] << _rgb_g_shift_24) | (c[2] << _rgb_b_shift_24);
   case 32:
      return (c[0] << _rgb_r_shift_32) | (c[1] << _rgb_g_shift_32) | (c[2] << _rgb_b_shift_32);
   default:
      return makecol8(c[0], c[1], c[2]);
   }
}

/* RGB's rows into CELLS, each pixel packed for the bitmap's depth. */
static void write_rgb_cells(BITMAP *cells, const unsigned char *rgb)
{
   int depth = bitmap_color_depth(cells);
   for (int y = 0; y < GRID_ROWS; y++) {
      unsigned char *row = cells->line[y];
      for (int x = 0; x < GRID_COLS; x++, rgb += 3) {
         int c = pack_rgb(depth, rgb);
         if (depth == 8)
            row[x] = (unsigned char)c;
         else if (depth <= 16)
            ((uint16_t *)row)[x] = (uint16_t)c;
         else if (depth == 24) {
            row[3 * x] = (unsigned char)c;
            row[3 * x + 1] = (unsigned char)(c >> 8);
            row[3 * x + 2] = (unsigned char)(c >> 16);
         } else
            ((uint32_t *)row)[x] = (uint32_t)c;
      }
   }
}

int paint_in_colour(BITMAP *cells, int layer, int grey_in_float, int water, int level,
                    const float *spill)
{
   static unsigned char rgb[3 * GRID_CELLS];

   if (layer < LAYER_ELEVATION || layer > LAYER_ALBEDO || !layer_in_colour(layer))
      return 0;
   PAINT_PLAN p;
   plan_layer_paint(layer, water, level, spill, &p);
   p.grey_range_in_float = grey_in_float;
   paint_cells_rgb(&p, rgb);
   write_rgb_cells(cells, rgb);
   return 1;
}
