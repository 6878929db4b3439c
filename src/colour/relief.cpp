/* relief.cpp: relief shading of a map by the elevation's slopes, lit as
 * `gdaldem hillshade` and `gmt grdgradient` light by default.
 *
 * The design decision: slopes come from Horn's differences over the eight
 * neighbours, with each cell's true size on the sphere (its width shrinks
 * with the cosine of its latitude), and the shading is kept apart from the
 * colours as one signed byte a cell: a flat cell keeps its colour exactly,
 * a slope turned to the light moves towards white, one turned away towards
 * black.
 */
#include "colour.h"

#include <math.h>

#include "surface.h"

/* How far a fully lit or fully dark slope moves its colour towards white
 * or black: enough to read the relief, not so much that the colours go. */
static const double RELIEF_STRENGTH = 0.6;

/* The height at ROW, COLUMN, columns wrapping and rows held at the poles. */
static double height_at(const float *z, int row, int column)
{
   row = row < 0 ? 0 : row >= GRID_ROWS ? GRID_ROWS - 1 : row;
   column = (column % GRID_COLS + GRID_COLS) % GRID_COLS;
   return (double)z[row * GRID_COLS + column];
}

/* The light's direction: x east, y north, z up. */
static void light_direction(double l[3])
{
   double az = RELIEF_AZIMUTH * DEGREES_TO_RADIANS, alt = RELIEF_ALTITUDE * DEGREES_TO_RADIANS;
   l[0] = sin(az) * cos(alt);
   l[1] = cos(az) * cos(alt);
   l[2] = sin(alt);
}

void relief_shading(const float *elevation, double radius_km, signed char *shade)
{
   double light[3];
   light_direction(light);
   double flat = light[2];
   double dy = radius_km * 1000.0 * DEGREES_TO_RADIANS;
   for (int r = 0; r < GRID_ROWS; r++) {
      double dx = dy * cos_degrees(89.5 - r);
      for (int c = 0; c < GRID_COLS; c++) {
         /* Columns run westward: the east neighbour is column c - 1. */
         double nw = height_at(elevation, r - 1, c + 1), n = height_at(elevation, r - 1, c),
                ne = height_at(elevation, r - 1, c - 1), w = height_at(elevation, r, c + 1),
                e = height_at(elevation, r, c - 1), sw = height_at(elevation, r + 1, c + 1),
                s = height_at(elevation, r + 1, c), se = height_at(elevation, r + 1, c - 1);
         double east = ((ne + 2 * e + se) - (nw + 2 * w + sw)) / (8.0 * dx) * RELIEF_EXAGGERATION;
         double north = ((nw + 2 * n + ne) - (sw + 2 * s + se)) / (8.0 * dy) * RELIEF_EXAGGERATION;
         double lit = (-east * light[0] - north * light[1] + light[2]) /
                      sqrt(east * east + north * north + 1.0);
         double v = lit >= flat ? (lit - flat) / (1.0 - flat) : (lit - flat) / flat;
         v = v < -1.0 ? -1.0 : v > 1.0 ? 1.0 : v;
         shade[r * GRID_COLS + c] = (signed char)lround(v * RELIEF_STRENGTH * 127.0);
      }
   }
}

/* One channel V shaded by SHADE: the definition the tables hold. */
static int shaded_channel(int v, int shade)
{
   if (shade == 0)
      return v;
   v = shade > 0 ? v + ((255 - v) * shade + 63) / 127 : v + (v * shade - 63) / 127;
   return v < 0 ? 0 : v > 255 ? 255 : v;
}

/* Every channel shaded by every shade, made once: 255 rows of 256 bytes,
 * row SHADE + 127.  A lookup has no branch to mispredict where the shades
 * of neighbouring cells change sign, which the arithmetic had. */
static const unsigned char *shade_table(void)
{
   static unsigned char table[255][256];
   static const bool made = [] {
      for (int s = -127; s <= 127; s++)
         for (int v = 0; v < 256; v++)
            table[s + 127][v] = (unsigned char)shaded_channel(v, s);
      return true;
   }();
   (void)made;
   return &table[0][0];
}

const unsigned char *shade_row(int shade)
{
   shade = shade < -127 ? -127 : shade > 127 ? 127 : shade;
   return shade_table() + 256 * (shade + 127);
}

void shade_cells(unsigned char *rgb, const signed char *shade, int count)
{
   const unsigned char *table = shade_table();
   for (int i = 0; i < count; i++, rgb += 3) {
      int s = shade[i] < -127 ? -127 : shade[i];
      const unsigned char *row = table + 256 * (s + 127);
      rgb[0] = row[rgb[0]];
      rgb[1] = row[rgb[1]];
      rgb[2] = row[rgb[2]];
   }
}

void shade_colour(unsigned char rgb[3], int shade)
{
   const unsigned char *row = shade_row(shade);
   rgb[0] = row[rgb[0]];
   rgb[1] = row[rgb[1]];
   rgb[2] = row[rgb[2]];
}
