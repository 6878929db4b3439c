/* map_paint.h: what the map's painting files share (map_texture.cpp paints
 * the described greys and blues, map_colour.cpp the colours); private to
 * the globe. */
#ifndef KORVI_MAP_PAINT_H
#define KORVI_MAP_PAINT_H

struct BITMAP;

/* Paints the 360 x 180 cell image CELLS of LAYER (1, 2, 3) in colour when
 * the layer is painted in colour (a table chosen, or relief shading on):
 * with the water WATER (colour.h's WATER_*) at LEVEL, SPILL the ocean's
 * spill levels; its grey, under relief shading, the layer keys' (range
 * rounded to float) when GREY_IN_FLOAT.  Returns 1 when it painted, 0
 * (CELLS untouched) when the layer is in the described grey. */
int paint_in_colour(BITMAP *cells, int layer, int grey_in_float, int water, int level,
                    const float *spill);

#endif
