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
 * them; made afresh by every paint (the depth or palette may change). */
static int grey_colours[256];
static int blue_colours[256];

static void make_shade_tables(void)
{
   for (int g = 0; g < 256; g++) {
      grey_colours[g] = makecol(g, g, g);
      blue_colours[g] = makecol(0, 0, g);
   }
}

/* A scale of shades from LO over RANGE, with the reciprocal that makes it
 * fast. */
typedef struct SHADE_SCALE {
   double lo, range, scale;
} SHADE_SCALE;

static SHADE_SCALE shade_scale(double lo, double range)
{
   bool divisible = range != 0.0 && range == range;
   SHADE_SCALE s = {lo, range, divisible ? 255.0 / range : 0.0};
   return s;
}

/* The shade of V, exactly shade_channel(v - lo, range), without its division
 * where that cannot matter: a repaint shades every cell, 50 times a second.
 * The product with the reciprocal lies within 1e-12 of the quotient's value,
 * so wherever it is clearly away from a whole number (and from the clamps)
 * its truncation is the quotient's; elsewhere, and for a range of 0 or NaN,
 * the exact rule decides. */
static inline int scale_shade(const SHADE_SCALE *s, float v)
{
   double offset = (double)v - s->lo;
   double g = offset * s->scale;
   if (g >= 255.5)
      return 255;
   if (g > 0.5 && g < 254.5) {
      int k = (int)g;
      double fraction = g - k;
      if (fraction > 1e-9 && fraction < 1.0 - 1e-9)
         return k;
   }
   if (g <= -0.5)
      return 0;
   return shade_channel(offset, s->range);
}

/* Writes 360 packed colours as row Y of a memory bitmap, straight into its
 * row (the same pixels putpixel would write, a tenth of the time). */
static void write_cell_row(BITMAP *cells, int y, const int *colours)
{
   unsigned char *row = cells->line[y];
   switch (bitmap_color_depth(cells)) {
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
 * unchanged (comparing costs a tenth of shading). */
typedef struct SHADE_CACHE {
   int valid;
   double lo, range;
   float grid[GRID_CELLS];
   unsigned char shade[GRID_CELLS];
} SHADE_CACHE;

/* One cache for the elevation's own grey (range in double precision) and
 * one for each layer key (range rounded to float). */
static SHADE_CACHE elevation_shades, layer_shades[3];

static const unsigned char *cached_grey_shades(SHADE_CACHE *cache, const float *grid,
                                               double lo, double range)
{
   if (cache->valid && cache->lo == lo && cache->range == range &&
       memcmp(cache->grid, grid, sizeof cache->grid) == 0)
      return cache->shade;
   SHADE_SCALE grey = shade_scale(lo, range);
   for (int i = 0; i < GRID_CELLS; i++)
      cache->shade[i] = (unsigned char)scale_shade(&grey, grid[i]);
   memcpy(cache->grid, grid, sizeof cache->grid);
   cache->lo = lo;
   cache->range = range;
   cache->valid = 1;
   return cache->shade;
}

/* Paints the grey SHADES of the cells, row 0 at the top. */
static void paint_grey_cells(BITMAP *cells, const unsigned char *shades)
{
   int colours[GRID_COLS];
   make_shade_tables();
   for (int i = 0; i < GRID_ROWS; i++, shades += GRID_COLS) {
      for (int j = 0; j < GRID_COLS; j++)
         colours[j] = grey_colours[shades[j]];
      write_cell_row(cells, i, colours);
   }
}

static const unsigned char *elevation_grey(void)
{
   return cached_grey_shades(&elevation_shades, topo_grid, topo_min,
                             (double)topo_max - (double)topo_min);
}

void paint_elevation_cells(BITMAP *cells)
{
   if (!paint_in_colour(cells, LAYER_ELEVATION, 0, WATER_NONE, 0, NULL))
      paint_grey_cells(cells, elevation_grey());
}

/* The elevation under water at LEVEL where a cell's KEY (its own height for
 * the bathtub, its spill level for an ocean) is below it, in the blue of
 * its own height; every other cell in its grey.  A key at the water line
 * is dry. */
static void paint_water_cells(BITMAP *cells, int level, const float *keys)
{
   int colours[GRID_COLS];
   const unsigned char *grey = elevation_grey();
   SHADE_SCALE blue = shade_scale(topo_min, (double)level - (double)topo_min);

   make_shade_tables();
   for (int i = 0; i < GRID_ROWS; i++, grey += GRID_COLS, keys += GRID_COLS) {
      const float *h = topo_grid + i * GRID_COLS;
      for (int j = 0; j < GRID_COLS; j++)
         colours[j] = (double)keys[j] >= (double)level ? grey_colours[grey[j]]
                                                       : blue_colours[scale_shade(&blue, h[j])];
      write_cell_row(cells, i, colours);
   }
}

void paint_flood_cells(BITMAP *cells, int level)
{
   if (!paint_in_colour(cells, LAYER_ELEVATION, 0, WATER_BELOW, level, NULL))
      paint_water_cells(cells, level, topo_grid);
}

void paint_ocean_cells(BITMAP *cells, int level, const float *spill)
{
   if (!paint_in_colour(cells, LAYER_ELEVATION, 0, WATER_OCEAN, level, spill))
      paint_water_cells(cells, level, spill);
}

void paint_layer_cells(BITMAP *cells, int layer)
{
   static const struct {
      const float *grid;
      const float *lo, *hi;
   } layers[3] = {{topo_grid, &topo_min, &topo_max},
                  {inertia_grid, &inertia_min, &inertia_max},
                  {albedo_grid, &albedo_min, &albedo_max}};

   if (layer < LAYER_ELEVATION || layer > LAYER_ALBEDO ||
       paint_in_colour(cells, layer, 1, WATER_NONE, 0, NULL))
      return;
   const float lo = *layers[layer - 1].lo, hi = *layers[layer - 1].hi;
   float range = hi - lo; /* rounded to float once, on purpose */
   paint_grey_cells(cells, cached_grey_shades(&layer_shades[layer - 1], layers[layer - 1].grid,
                                              lo, range));
}

void rebuild_map_texture(BITMAP *cells)
{
   area_stretch_blit(cells, map_bitmap, 0, 0, GRID_COLS, GRID_ROWS, 0, 0, MAP_WIDTH,
                     MAP_HEIGHT);
   upload_map_texture(map_bitmap);
   destroy_bitmap(cells);
}

/* A repaint: a new cell image of LAYER painted by PAINT with ARG, onto the
 * globe; WATER says whether it shows the water. */
static void repaint_map(void (*paint)(BITMAP *cells, int arg), int arg, int layer, int water)
{
   if (!map_bitmap)
      return;
   BITMAP *cells = create_bitmap(GRID_COLS, GRID_ROWS);
   if (!cells)
      return;
   paint(cells, arg);
   rebuild_map_texture(cells);
   water_on_map = water;
   layer_on_map = layer;
}

/* paint_ocean_cells with the shared ocean's spill levels. */
static void paint_shared_ocean_cells(BITMAP *cells, int level)
{
   paint_ocean_cells(cells, level, ocean_spill);
}

void paint_flood_map(void)
{
   repaint_map(ocean_mode ? paint_shared_ocean_cells : paint_flood_cells, water_level,
               LAYER_ELEVATION, 1);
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
   repaint_map(paint_layer_cells, layer, layer, 0);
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
