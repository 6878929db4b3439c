/* map_paint.h: what the map's painting files share, private to the globe:
 * map_texture.cpp paints the described greys and blues, map_colour.cpp the
 * colours, map_bands.cpp runs a repaint's painting and stretch band by
 * band on the machine's cores.
 *
 * A painting is planned once (the shades, the tables, the grey image made
 * or found in their caches, on the calling thread) and then painted row
 * by row from its CELL_PAINT alone, so that rows may be painted side by
 * side.
 */
#ifndef KORVI_MAP_PAINT_H
#define KORVI_MAP_PAINT_H

#include "colour.h"
#include "surface.h"

struct BITMAP;

#define CELLS_GREY 0   /* the grey image's rows as they are */
#define CELLS_WATER 1  /* the grey image with the blues of the cells under water */
#define CELLS_COLOUR 2 /* the colour library's colours, packed as makecol packs */

/* One painting of the 360 x 180 cell image. */
typedef struct CELL_PAINT {
   int kind;                  /* CELLS_* */
   int depth;                 /* the cells' colour depth */
   const unsigned char *grey; /* grey and water: the grey image, rows one after another */
   const float *keys;         /* water: what is under LEVEL is wet */
   int level;
   SHADE_SCALE blue;          /* water: the blues' scale over the heights */
   const int *blues;          /* water: each blue shade packed at the depth */
   float dry_from;            /* water: a key at or above it is dry */
   int blues_are_bits;        /* water: blues[g] is (g >> blue_drop) << blue_shift */
   int blue_drop, blue_shift;
   PAINT_PLAN colour;         /* colour: the colour library's plan */
   PIXEL_PACKING packing;     /* colour at 15, 16 and 32 bits: as makecol packs */
} CELL_PAINT;

/* Plans P for the cells of the repaints (depth DEPTH); each paints what the
 * matching paint_*_cells in globe.h paints.  plan_layer_cells returns 0 for
 * a layer that is not 1, 2 or 3 (P untouched). */
void plan_elevation_cells(CELL_PAINT *p, int depth);
void plan_flood_cells(CELL_PAINT *p, int depth, int level);
void plan_ocean_cells(CELL_PAINT *p, int depth, int level, const float *spill);
int plan_layer_cells(CELL_PAINT *p, int depth, int layer);

/* Paints rows FIRST ... END - 1 of CELLS (360 x 180 at P's depth) as P
 * plans; RGB holds 3 x 360 bytes a row painted, scratch for colours.
 * Reads P, writes only those rows and RGB. */
void paint_cell_rows(const CELL_PAINT *p, BITMAP *cells, int first, int end, unsigned char *rgb);

/* Completes the water's plan P (depth, level, blue scale set) with BLUES,
 * the packed blue of each shade, which must stay as they are while P is
 * painted (map_water.cpp). */
void plan_water_row(CELL_PAINT *p, const int *blues);

/* Paints row Y of P's water (its grey image, its keys, its blues over
 * HEIGHTS) into ROW, 360 pixels at P's depth. */
void paint_water_row(const CELL_PAINT *p, int y, const float *heights, unsigned char *row);

/* Plans P in colour when LAYER (1, 2, 3) is painted in colour (a table
 * chosen, or relief shading on): with the water WATER (colour.h's WATER_*)
 * at LEVEL, SPILL the ocean's spill levels; its grey, under relief shading,
 * the layer keys' (range rounded to float) when GREY_IN_FLOAT.  Returns 1
 * when it planned, 0 (P untouched) when the layer is in the described
 * grey. */
int plan_in_colour(CELL_PAINT *p, int depth, int layer, int grey_in_float, int water, int level,
                   const float *spill);

/* Rows FIRST ... END - 1 of CELLS in P's colours (P planned by
 * plan_in_colour), through RGB as paint_cell_rows says. */
void paint_colour_rows(const CELL_PAINT *p, BITMAP *cells, int first, int end, unsigned char *rgb);

/* The map picture of P: the cell image painted and stretched into DEST
 * (MAP_WIDTH x MAP_HEIGHT, P's depth, rows anywhere in memory) in bands of
 * destination rows side by side, each band painting the cell rows its
 * boxes read into cells of its own.  DEST then holds exactly what
 * area_stretch_blit of the whole cell image gives.  Returns -1 (DEST
 * untouched) when the bands' bitmaps cannot be made. */
int paint_map_in_bands(const CELL_PAINT *p, BITMAP *dest);

/* The map texture's image replaced from BMP (map_upload.cpp), in steps:
 * start_map_upload binds the texture (made when there is none) and gives
 * it storage for BMP, inside allegro_gl_begin, and returns 1 when BMP's
 * rows go to GL as they stand, so that upload_map_rows may send rows Y0
 * ... Y1 - 1 of it, in any order; 0 when BMP must go whole through
 * upload_map_texture; -1 when there is no texture for it.  After any of
 * them, finish_map_upload restores the pixel store and leaves GL. */
int start_map_upload(BITMAP *bmp);
void upload_map_rows(BITMAP *bmp, int y0, int y1);
void finish_map_upload(void);

/* paint_map_in_bands, each band's rows sent to the map texture by the
 * calling thread as soon as the band is done, while the others are still
 * painted; DEST must be map_bitmap's kind, rows bottom row first.  Where
 * the rows cannot go band by band, the whole is uploaded after.  Returns
 * as paint_map_in_bands does; the texture is then DEST's picture. */
int paint_and_upload_map(const CELL_PAINT *p, BITMAP *dest);

#endif
