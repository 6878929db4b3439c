/* map_water.cpp: the rows of the map's cells under the water: the grey
 * image with the blue of every cell under water put over it.
 *
 * The design decision: the blues move with the level, so a repaint paints
 * every cell again; where a depth's blues are the shade's top bits shifted
 * into place (15, 16 and 32 bits in Allegro's layouts, checked when
 * planned) a row is painted eight or four cells at a time, the wet cells
 * chosen by a mask rather than a branch; any other depth or layout cell by
 * cell through the packed blues.
 */
#include "map_paint.h"

#include <allegro.h>
#include <math.h>
#include <stdint.h>
#include <string.h>

#include "data.h"

typedef float FLOATS __attribute__((vector_size(16)));
typedef int32_t INTS __attribute__((vector_size(16)));
typedef int16_t SHORTS __attribute__((vector_size(16)));
typedef uint16_t PIXELS_16 __attribute__((vector_size(16)));
typedef uint32_t PIXELS_32 __attribute__((vector_size(16)));
typedef uint8_t BYTES_8 __attribute__((vector_size(8)));
typedef uint8_t BYTES_4 __attribute__((vector_size(4)));
static_assert(GRID_COLS % 8 == 0, "rows go eight cells at a time");

/* The least float at or above LEVEL: a float key is dry, (double)key >=
 * LEVEL, exactly when it is at or above this. */
static float least_float_at_or_above(double level)
{
   float f = (float)level;
   return (double)f < level ? nextafterf(f, INFINITY) : f;
}

void plan_water_row(CELL_PAINT *p, const int *blues)
{
   const int bits = p->depth == 32 ? 8 : 5;
   const int shift = p->depth == 15 ? _rgb_b_shift_15 : p->depth == 16 ? _rgb_b_shift_16
                                                                       : _rgb_b_shift_32;
   p->blues = blues;
   p->dry_from = least_float_at_or_above((double)p->level);
   p->blue_drop = 8 - bits;
   p->blue_shift = shift;
   p->blues_are_bits = p->depth == 15 || p->depth == 16 || p->depth == 32;
   for (int g = 0; g < 256 && p->blues_are_bits; g++)
      p->blues_are_bits = blues[g] == (g >> p->blue_drop) << shift;
}

/* A row of 15- or 16-bit pixels, eight at a time. */
static void water_row_16(const CELL_PAINT *p, const unsigned char *grey, const float *keys,
                         const unsigned char *shades, unsigned char *row)
{
   const float dry_from = p->dry_from;
   const int drop = p->blue_drop, shift = p->blue_shift;
   for (int j = 0; j < GRID_COLS; j += 8) {
      FLOATS key[2];
      BYTES_8 shade;
      PIXELS_16 pixels;
      memcpy(key, keys + j, sizeof key);
      memcpy(&shade, shades + j, sizeof shade);
      memcpy(&pixels, grey + 2 * j, sizeof pixels);
      INTS dry_first = key[0] >= dry_from, dry_second = key[1] >= dry_from;
      PIXELS_16 dry = (PIXELS_16)__builtin_shufflevector((SHORTS)dry_first, (SHORTS)dry_second,
                                                         0, 2, 4, 6, 8, 10, 12, 14);
      PIXELS_16 blue = (__builtin_convertvector(shade, PIXELS_16) >> drop) << shift;
      pixels = (pixels & dry) | (blue & ~dry);
      memcpy(row + 2 * j, &pixels, sizeof pixels);
   }
}

/* A row of 32-bit pixels, four at a time. */
static void water_row_32(const CELL_PAINT *p, const unsigned char *grey, const float *keys,
                         const unsigned char *shades, unsigned char *row)
{
   const float dry_from = p->dry_from;
   const int shift = p->blue_shift;
   for (int j = 0; j < GRID_COLS; j += 4) {
      FLOATS key;
      BYTES_4 shade;
      PIXELS_32 pixels;
      memcpy(&key, keys + j, sizeof key);
      memcpy(&shade, shades + j, sizeof shade);
      memcpy(&pixels, grey + 4 * j, sizeof pixels);
      PIXELS_32 dry = (PIXELS_32)(key >= dry_from);
      PIXELS_32 blue = __builtin_convertvector(shade, PIXELS_32) << shift;
      pixels = (pixels & dry) | (blue & ~dry);
      memcpy(row + 4 * j, &pixels, sizeof pixels);
   }
}

/* Any depth, cell by cell: the grey row, then the blues of the wet cells
 * packed as the blues table holds them. */
static void water_row_any(const CELL_PAINT *p, const unsigned char *grey, const float *keys,
                          const unsigned char *shades, unsigned char *row)
{
   const int bytes = (p->depth + 7) / 8;
   const double level = (double)p->level;
   memcpy(row, grey, (size_t)bytes * GRID_COLS);
   for (int j = 0; j < GRID_COLS; j++) {
      if ((double)keys[j] >= level)
         continue;
      int c = p->blues[shades[j]];
      if (bytes == 1)
         row[j] = (unsigned char)c;
      else if (bytes == 2)
         ((uint16_t *)row)[j] = (uint16_t)c;
      else if (bytes == 3)
         row[3 * j] = (unsigned char)c, row[3 * j + 1] = (unsigned char)(c >> 8),
         row[3 * j + 2] = (unsigned char)(c >> 16);
      else
         ((uint32_t *)row)[j] = (uint32_t)c;
   }
}

void paint_water_row(const CELL_PAINT *p, int y, const float *heights, unsigned char *row)
{
   const int bytes = (p->depth + 7) / 8;
   const unsigned char *grey = p->grey + (size_t)y * bytes * GRID_COLS;
   const float *keys = p->keys + y * GRID_COLS;
   unsigned char shades[GRID_COLS];
   scale_shades(&p->blue, heights + y * GRID_COLS, GRID_COLS, shades);
   if (p->blues_are_bits && bytes == 2)
      water_row_16(p, grey, keys, shades, row);
   else if (p->blues_are_bits && bytes == 4)
      water_row_32(p, grey, keys, shades, row);
   else
      water_row_any(p, grey, keys, shades, row);
}
