/* map_texture.cpp: the map picture on the globe: the 360 x 180 cell image
 * painted from a grid, its area-averaged stretch into map_bitmap, and the
 * texture made from that.
 *
 * The texture's name is made once and kept: the globe's display list binds
 * it for good, so each repaint replaces the image under that name.  The
 * image is uploaded as opaque RGB, so no zero alpha of a 32-bit bitmap can
 * reach GL_DECAL.
 */
#include "globe.h"

#include <allegro.h>
#include <alleggl.h>
#include <stdint.h>

#include "app.h"
#include "data.h"
#include "resample.h"

BITMAP *map_bitmap = NULL;
unsigned int map_texture = 0;

/* What the cell colour function of the paint in progress reads. */
static int grey_colours[256];
static int blue_colours[256];
static const float *paint_grid;
static float paint_lo, paint_hi, paint_range;
static int paint_level;

/* Packed greys and blues of the current colour depth, as makecol gives them. */
static void make_shade_tables(void)
{
   for (int g = 0; g < 256; g++) {
      grey_colours[g] = makecol(g, g, g);
      blue_colours[g] = makecol(0, 0, g);
   }
}

static int elevation_colour(int cell)
{
   return grey_colours[grey_channel(paint_grid[cell], paint_lo, paint_hi)];
}

static int flood_colour(int cell)
{
   float h = paint_grid[cell];
   if ((double)h >= (double)paint_level) /* at the water line is dry */
      return grey_colours[grey_channel(h, paint_lo, paint_hi)];
   return blue_colours[flood_channel(h, paint_level, paint_lo)];
}

static int layer_colour(int cell)
{
   return grey_colours[layer_channel(paint_grid[cell], paint_lo, paint_range)];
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

/* Paints every cell with CELL_COLOUR(cell index), row 0 at the top. */
static void paint_cells(BITMAP *cells, int (*cell_colour)(int cell))
{
   int colours[GRID_COLS];
   make_shade_tables();
   for (int i = 0; i < GRID_ROWS; i++) {
      for (int j = 0; j < GRID_COLS; j++)
         colours[j] = cell_colour(i * GRID_COLS + j);
      write_cell_row(cells, i, colours);
   }
}

void paint_elevation_cells(BITMAP *cells)
{
   paint_grid = topo_grid;
   paint_lo = topo_min;
   paint_hi = topo_max;
   paint_cells(cells, elevation_colour);
}

void paint_flood_cells(BITMAP *cells, int level)
{
   paint_grid = topo_grid;
   paint_lo = topo_min;
   paint_hi = topo_max;
   paint_level = level;
   paint_cells(cells, flood_colour);
}

void paint_layer_cells(BITMAP *cells, int layer)
{
   if (layer == LAYER_ELEVATION) {
      paint_grid = topo_grid;
      paint_lo = topo_min;
      paint_hi = topo_max;
   }
   else if (layer == LAYER_INERTIA) {
      paint_grid = inertia_grid;
      paint_lo = inertia_min;
      paint_hi = inertia_max;
   }
   else if (layer == LAYER_ALBEDO) {
      paint_grid = albedo_grid;
      paint_lo = albedo_min;
      paint_hi = albedo_max;
   }
   else
      return;
   paint_range = paint_hi - paint_lo; /* rounded to float once, on purpose */
   paint_cells(cells, layer_colour);
}

void bitmap_to_gl_rgb(BITMAP *bmp, unsigned char *rgb)
{
   int depth = bitmap_color_depth(bmp);
   for (int y = bmp->h - 1; y >= 0; y--) {
      const unsigned char *row = bmp->line[y];
      for (int x = 0; x < bmp->w; x++, rgb += 3) {
         int c;
         switch (depth) {
         case 8: c = row[x]; break;
         case 15:
         case 16: c = ((const uint16_t *)row)[x]; break;
         case 24: c = row[3 * x] | (row[3 * x + 1] << 8) | (row[3 * x + 2] << 16); break;
         default: c = (int)((const uint32_t *)row)[x]; break;
         }
         rgb[0] = (unsigned char)getr_depth(depth, c);
         rgb[1] = (unsigned char)getg_depth(depth, c);
         rgb[2] = (unsigned char)getb_depth(depth, c);
      }
   }
}

void upload_map_texture(BITMAP *bmp)
{
   static unsigned char rgb[3 * MAP_WIDTH * MAP_HEIGHT];

   allegro_gl_begin();
   glEnable(GL_TEXTURE_2D);
   glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_DECAL);
   glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_FASTEST);
   if (map_texture == 0)
      map_texture = allegro_gl_make_texture(bmp);
   if (map_texture != 0 && bmp->w * bmp->h <= MAP_WIDTH * MAP_HEIGHT) {
      bitmap_to_gl_rgb(bmp, rgb);
      glBindTexture(GL_TEXTURE_2D, map_texture);
      glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
      glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
      glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, bmp->w, bmp->h, GL_RGB, GL_UNSIGNED_BYTE, rgb);
      glPopClientAttrib();
   }
   allegro_gl_end();
}

void rebuild_map_texture(BITMAP *cells)
{
   area_stretch_blit(cells, map_bitmap, 0, 0, GRID_COLS, GRID_ROWS, 0, 0, MAP_WIDTH,
                     MAP_HEIGHT);
   upload_map_texture(map_bitmap);
   destroy_bitmap(cells);
}

/* A repaint: a new cell image painted by PAINT with ARG, onto the globe. */
static void repaint_map(void (*paint)(BITMAP *cells, int arg), int arg)
{
   if (!map_bitmap)
      return;
   BITMAP *cells = create_bitmap(GRID_COLS, GRID_ROWS);
   if (!cells)
      return;
   paint(cells, arg);
   rebuild_map_texture(cells);
}

void paint_flood_map(void)
{
   repaint_map(paint_flood_cells, water_level);
}

void paint_layer_map(int layer)
{
   repaint_map(paint_layer_cells, layer);
}

int make_map_texture(void)
{
   map_bitmap = create_bitmap(MAP_WIDTH, MAP_HEIGHT);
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
