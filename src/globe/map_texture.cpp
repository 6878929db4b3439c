/* map_texture.cpp: the map picture on the globe: the 360 x 180 cell image
 * painted from a grid, its area-averaged stretch into map_bitmap, and the
 * texture made from that.
 *
 * The texture's name is made once and kept: the globe's display list binds
 * it for good, so each repaint replaces the image under that name
 * (map_upload.cpp).  map_bitmap holds its rows bottom row first in memory,
 * as GL takes an image, so that the upload can send its memory as it is.
 */
#include "globe.h"
#include "map_paint.h"

#include <allegro.h>
#include <alleggl.h>
#include <stdint.h>
#include <string.h>

#include "viewer_state.h"
#include "colour.h"
#include "surface.h"
#include "data.h"
#include "resample.h"
#include "workers.h"

BITMAP *map_bitmap = NULL;
unsigned int map_texture = 0;
/* Whether the picture on the globe shows water, and which layer it
 * shows: written by the repaints below that put a new picture on it. */
static int water_on_map = 0;
static int layer_on_map = LAYER_ELEVATION;

int map_shows_water(void)
{
   return water_on_map;
}

int map_layer(void)
{
   return layer_on_map;
}

/* Packed greys and blues of the current colour depth, as makecol gives
 * them; owned by make_shade_tables, which makes them again when the depth
 * or its colour layout has changed since, and at 8 bits on every paint
 * (the palette may have changed). */
static int grey_colours[256];
static int blue_colours[256];

static void make_shade_tables(void)
{
   static int made_for[4] = {0, -1, -1, -1};
   const int depth = get_color_depth();
   const int shifts[4][3] = {{_rgb_r_shift_15, _rgb_g_shift_15, _rgb_b_shift_15},
                             {_rgb_r_shift_16, _rgb_g_shift_16, _rgb_b_shift_16},
                             {_rgb_r_shift_24, _rgb_g_shift_24, _rgb_b_shift_24},
                             {_rgb_r_shift_32, _rgb_g_shift_32, _rgb_b_shift_32}};
   const int k = depth == 15 ? 0 : depth == 16 ? 1 : depth == 24 ? 2 : 3;
   const int now[4] = {depth, shifts[k][0], shifts[k][1], shifts[k][2]};
   if (depth != 8 && memcmp(made_for, now, sizeof now) == 0)
      return;
   memcpy(made_for, now, sizeof now);
   for (int g = 0; g < 256; g++) {
      grey_colours[g] = makecol(g, g, g);
      blue_colours[g] = makecol(0, 0, g);
   }
}

/* Writes 360 packed colours of DEPTH as one row of pixels (the same pixels
 * putpixel would write, a tenth of the time). */
static void write_cell_row(unsigned char *row, int depth, const int *colours)
{
   switch (depth) {
   case 8:
      for (int x = 0; x < GRID_COLS; x++) row[x] = (unsigned char)colours[x];
      break;
   case 15:
   case 16:
      for (int x = 0; x < GRID_COLS; x++) ((uint16_t *)row)[x] = (uint16_t)colours[x];
      break;
   case 24:
      for (int x = 0; x < GRID_COLS; x++) {
         row[3 * x] = (unsigned char)colours[x];
         row[3 * x + 1] = (unsigned char)(colours[x] >> 8);
         row[3 * x + 2] = (unsigned char)(colours[x] >> 16);
      }
      break;
   case 32:
      for (int x = 0; x < GRID_COLS; x++) ((uint32_t *)row)[x] = (uint32_t)colours[x];
      break;
   }
}

/* The grey shades of one grid on one scale, kept from one repaint to the
 * next: the grids and their bounds do not change after start-up, so a
 * repaint need not shade 64,800 cells again.  A copy of the grid proves it
 * unchanged (comparing costs a tenth of shading); the generation counts the
 * times the shades were made.  With them, the last grey image packed from
 * them: its rows one after another, at the depth and with the packed greys
 * (which follow the colour layout and the palette) it was made for, which
 * a repaint copies while they stay, instead of packing 64,800 cells. */
typedef struct SHADE_CACHE {
   int valid;
   unsigned generation;
   double lo, range;
   float grid[GRID_CELLS];
   unsigned char shade[GRID_CELLS];
   struct {
      unsigned generation; /* of the shades it was packed from; 0: none */
      int depth;
      int colours[256];
      unsigned char pixels[4 * GRID_CELLS];
   } image;
} SHADE_CACHE;

/* One cache for the elevation's own grey (range in double precision) and
 * one for each layer key (range rounded to float). */
static SHADE_CACHE elevation_shades, layer_shades[3];

/* A comparison of two grids in pieces side by side: each piece compares
 * its rows and says whether they differ. */
#define COMPARE_PIECES 8

typedef struct GRID_COMPARE {
   const float *a, *b;
   bool differs[COMPARE_PIECES];
} GRID_COMPARE;

static void compare_rows(void *arg, int piece, int slot)
{
   (void)slot;
   GRID_COMPARE *c = (GRID_COMPARE *)arg;
   size_t first = (size_t)piece * GRID_ROWS / COMPARE_PIECES * GRID_COLS;
   size_t end = (size_t)(piece + 1) * GRID_ROWS / COMPARE_PIECES * GRID_COLS;
   c->differs[piece] = memcmp(c->a + first, c->b + first, (end - first) * sizeof(float)) != 0;
}

/* Whether grids A and B (GRID_CELLS values each) hold the same bytes:
 * a repaint's one look at every cell on the calling thread, so it is
 * spread over the machine's cores. */
static bool same_grids(const float *a, const float *b)
{
   GRID_COMPARE c = {a, b, {}};
   run_pieces(compare_rows, &c, COMPARE_PIECES);
   for (bool d : c.differs)
      if (d)
         return false;
   return true;
}

static SHADE_CACHE *cached_grey_shades(SHADE_CACHE *cache, const float *grid, double lo,
                                       double range)
{
   if (cache->valid && cache->lo == lo && cache->range == range && same_grids(cache->grid, grid))
      return cache;
   SHADE_SCALE grey = shade_scale(lo, range);
   scale_shades(&grey, grid, GRID_CELLS, cache->shade);
   memcpy(cache->grid, grid, sizeof cache->grid);
   cache->lo = lo;
   cache->range = range;
   cache->valid = 1;
   cache->generation++;
   return cache;
}

/* The grey image of CACHE's shades at DEPTH, rows of 360 pixels one after
 * the other; make_shade_tables must have run for this paint. */
static const unsigned char *grey_pixels(SHADE_CACHE *cache, int depth)
{
   if (cache->image.generation == cache->generation && cache->image.depth == depth &&
       memcmp(cache->image.colours, grey_colours, sizeof grey_colours) == 0)
      return cache->image.pixels;
   int colours[GRID_COLS];
   size_t stride = GRID_COLS * (size_t)((depth + 7) / 8);
   const unsigned char *shades = cache->shade;
   for (int i = 0; i < GRID_ROWS; i++, shades += GRID_COLS) {
      for (int j = 0; j < GRID_COLS; j++)
         colours[j] = grey_colours[shades[j]];
      write_cell_row(cache->image.pixels + i * stride, depth, colours);
   }
   cache->image.generation = cache->generation;
   cache->image.depth = depth;
   memcpy(cache->image.colours, grey_colours, sizeof grey_colours);
   return cache->image.pixels;
}

/* Copies row Y of the grey image PIXELS into row Y of CELLS. */
static void copy_grey_row(BITMAP *cells, const unsigned char *pixels, int y)
{
   size_t stride = GRID_COLS * (size_t)((bitmap_color_depth(cells) + 7) / 8);
   memcpy(cells->line[y], pixels + y * stride, stride);
}

static SHADE_CACHE *elevation_grey(void)
{
   return cached_grey_shades(&elevation_shades, topo_grid, topo_min,
                             (double)topo_max - (double)topo_min);
}

/* The grey shades of CACHE. */
static void plan_grey(CELL_PAINT *p, int depth, SHADE_CACHE *cache)
{
   make_shade_tables();
   p->kind = CELLS_GREY;
   p->depth = depth;
   p->grey = grey_pixels(cache, depth);
}

void plan_elevation_cells(CELL_PAINT *p, int depth)
{
   if (!plan_in_colour(p, depth, LAYER_ELEVATION, 0, WATER_NONE, 0, NULL))
      plan_grey(p, depth, elevation_grey());
}

/* The elevation under water at LEVEL where a cell's KEY (its own height for
 * the bathtub, its spill level for an ocean) is below it, in the blue of
 * its own height; every other cell in its grey. */
static void plan_water(CELL_PAINT *p, int depth, int level, const float *keys)
{
   plan_grey(p, depth, elevation_grey());
   p->kind = CELLS_WATER;
   p->keys = keys;
   p->level = level;
   p->blue = shade_scale(topo_min, (double)level - (double)topo_min);
   plan_water_row(p, blue_colours);
}

void plan_flood_cells(CELL_PAINT *p, int depth, int level)
{
   if (!plan_in_colour(p, depth, LAYER_ELEVATION, 0, WATER_BELOW, level, NULL))
      plan_water(p, depth, level, topo_grid);
}

void plan_ocean_cells(CELL_PAINT *p, int depth, int level, const float *spill)
{
   if (!plan_in_colour(p, depth, LAYER_ELEVATION, 0, WATER_OCEAN, level, spill))
      plan_water(p, depth, level, spill);
}

int plan_layer_cells(CELL_PAINT *p, int depth, int layer)
{
   static const struct {
      const float *grid;
      const float *lo, *hi;
   } layers[3] = {{topo_grid, &topo_min, &topo_max},
                  {inertia_grid, &inertia_min, &inertia_max},
                  {albedo_grid, &albedo_min, &albedo_max}};

   if (layer < LAYER_ELEVATION || layer > LAYER_ALBEDO)
      return 0;
   if (plan_in_colour(p, depth, layer, 1, WATER_NONE, 0, NULL))
      return 1;
   const float lo = *layers[layer - 1].lo, hi = *layers[layer - 1].hi;
   float range = hi - lo; /* rounded to float once, on purpose */
   plan_grey(p, depth, cached_grey_shades(&layer_shades[layer - 1], layers[layer - 1].grid, lo,
                                          range));
   return 1;
}

/* Rows FIRST ... END - 1 of the grey image, and for CELLS_WATER the blues
 * of the cells under water over them. */
static void paint_grey_rows(const CELL_PAINT *p, BITMAP *cells, int first, int end)
{
   for (int i = first; i < end; i++) {
      if (p->kind == CELLS_WATER)
         paint_water_row(p, i, topo_grid, cells->line[i]);
      else
         copy_grey_row(cells, p->grey, i);
   }
}

void paint_cell_rows(const CELL_PAINT *p, BITMAP *cells, int first, int end, unsigned char *rgb)
{
   if (p->kind == CELLS_COLOUR)
      paint_colour_rows(p, cells, first, end, rgb);
   else
      paint_grey_rows(p, cells, first, end);
}

/* The whole cell image of P into CELLS, on the calling thread. */
static void paint_all_rows(const CELL_PAINT *p, BITMAP *cells)
{
   static unsigned char rgb[3 * GRID_CELLS];
   paint_cell_rows(p, cells, 0, GRID_ROWS, rgb);
}

void paint_elevation_cells(BITMAP *cells)
{
   CELL_PAINT p;
   plan_elevation_cells(&p, bitmap_color_depth(cells));
   paint_all_rows(&p, cells);
}

void paint_flood_cells(BITMAP *cells, int level)
{
   CELL_PAINT p;
   plan_flood_cells(&p, bitmap_color_depth(cells), level);
   paint_all_rows(&p, cells);
}

void paint_ocean_cells(BITMAP *cells, int level, const float *spill)
{
   CELL_PAINT p;
   plan_ocean_cells(&p, bitmap_color_depth(cells), level, spill);
   paint_all_rows(&p, cells);
}

void paint_layer_cells(BITMAP *cells, int layer)
{
   CELL_PAINT p;
   if (plan_layer_cells(&p, bitmap_color_depth(cells), layer))
      paint_all_rows(&p, cells);
}

void rebuild_map_texture(BITMAP *cells)
{
   area_stretch_blit(cells, map_bitmap, 0, 0, GRID_COLS, GRID_ROWS, 0, 0, MAP_WIDTH,
                     MAP_HEIGHT);
   upload_map_texture(map_bitmap);
   destroy_bitmap(cells);
}

/* A repaint: the picture P plans onto the globe, painted in bands; LAYER
 * is the layer it shows, WATER whether it shows the water.  Nothing
 * changes when the bands' bitmaps cannot be made. */
static void repaint_map(const CELL_PAINT *p, int layer, int water)
{
   if (!map_bitmap || paint_and_upload_map(p, map_bitmap) < 0)
      return;
   water_on_map = water;
   layer_on_map = layer;
}

void paint_flood_map(void)
{
   CELL_PAINT p;
   if (ocean_mode)
      plan_ocean_cells(&p, get_color_depth(), water_level, ocean_spill);
   else
      plan_flood_cells(&p, get_color_depth(), water_level);
   repaint_map(&p, LAYER_ELEVATION, 1);
}

void paint_shown_map(void)
{
   if (water_on_map)
      paint_flood_map();
   else
      paint_layer_map(layer_on_map);
}

void paint_layer_map(int layer)
{
   CELL_PAINT p;
   if (plan_layer_cells(&p, get_color_depth(), layer))
      repaint_map(&p, layer, 0);
}

/* Turns BMP's rows over in memory: its line pointers reversed, so row 0 is
 * the last in memory and the bottom row the first.  Drawing through the
 * pointers is unchanged. */
static void put_rows_bottom_up(BITMAP *bmp)
{
   for (int y = 0; y < bmp->h / 2; y++) {
      unsigned char *top = bmp->line[y];
      bmp->line[y] = bmp->line[bmp->h - 1 - y];
      bmp->line[bmp->h - 1 - y] = top;
   }
}

int make_map_texture(void)
{
   map_bitmap = create_bitmap(MAP_WIDTH, MAP_HEIGHT);
   if (map_bitmap)
      put_rows_bottom_up(map_bitmap);
   if (!map_bitmap) {
      allegro_message("Could not create texture!");
      return -1;
   }
   clear_bitmap(map_bitmap);
   BITMAP *cells = create_bitmap(GRID_COLS, GRID_ROWS);
   if (!cells)
      return -1;
   paint_elevation_cells(cells);
   rebuild_map_texture(cells);
   return build_globe_lists(GLOBE_RADIUS, GLOBE_STEP);
}
