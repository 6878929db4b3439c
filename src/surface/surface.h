/* surface.h: what a grid says about the planet's surface, as numbers: where
 * a cell lies on the sphere, its area, the shade the map paints it in, and
 * what a water level floods.  Shared by the viewer (its map, its readout)
 * and korvi-grid (its pictures, its flood command): plain C library
 * arithmetic only, no GL and no Allegro.
 *
 * Areas are exact for a sphere: grid row r covers latitudes 90 - r ... 89 - r
 * whatever the globe's picture stretches, so a cell's area is
 * R^2 (sin north edge - sin south edge) pi/180 and weights never come from
 * the cosine of the centre latitude.
 */
#ifndef KORVI_SURFACE_H
#define KORVI_SURFACE_H

#include "data.h"

/* ---- Cell geometry (cell_geometry.cpp) ----
 * Row r covers latitudes 90 - r ... 89 - r; column c covers west longitudes
 * c ... c + 1.  Built from + - * / only, so that the results are the same
 * bits on every IEEE machine (the library is compiled with
 * -ffp-contract=off): the synthetic planet depends on them. */

/* Sine and cosine of an angle in degrees, accurate to about 1e-16. */
double sin_degrees(double degrees);
double cos_degrees(double degrees);

/* Unit vector of the centre of cell (row, col): z towards 90 N, x towards
 * longitude 0, y towards 90 E. */
void cell_centre_vector(int row, int col, double v[3]);

/* The grid column that holds east longitude EAST_LON ... EAST_LON + 1 (any
 * integer, taken modulo 360): columns run westward from longitude 0. */
int east_lon_column(long east_lon);

/* ---- Map shades ----
 * Shades 0 ... 255, the picture's pure colour rules, inline because a
 * repaint shades 64,800 cells.  A shade is the fraction offset / range of
 * the way from black to full, times 255, truncated toward zero and clamped
 * to 0 ... 255, for every range the division can take: a negative range (a
 * header whose first bound is above its second, a flood level below the
 * minimum) gives the inverted ramp the formula gives.  Only where it cannot
 * be evaluated, a range of exactly 0 (equal bounds, a flood level at the
 * minimum) or not a number, is the shade the formula's limit as the range
 * shrinks to zero from above: 255 for an offset above 0, else 0.  So no
 * input file can produce an undefined shade.
 */

/* A shade from the unclamped g = offset / range * 255 (NaN gives 0). */
inline int clamp_shade(double g)
{
   g = g > 0.0 ? g : 0.0;
   g = g < 255.0 ? g : 255.0;
   return (int)g;
}

inline int shade_channel(double offset, double range)
{
   if (range == 0.0 || range != range)
      return offset > 0.0 ? 255 : 0;
   return clamp_shade(offset / range * 255.0);
}

/* Grey of v from lo (black) to hi (white), the range in double precision:
 * the start-up map and the dry cells of the flood map. */
inline int grey_channel(float v, float lo, float hi)
{
   return shade_channel((double)v - (double)lo, (double)hi - (double)lo);
}

/* Grey of a layer map, whose range hi - lo was rounded to float once. */
inline int layer_channel(float v, float lo, float range)
{
   return shade_channel((double)v - (double)lo, (double)range);
}

/* Blue of a flooded cell h (h < level): black at lo, brightest just below
 * the water line. */
inline int flood_channel(float h, int level, float lo)
{
   return shade_channel((double)h - (double)lo, (double)level - (double)lo);
}

/* ---- Areas and floods (flood.cpp) ---- */

/* Area of one cell of ROW on a sphere of RADIUS. */
double cell_area(int row, double radius);
double sphere_area(double radius);

/* What a water level floods: the cells strictly below LEVEL (the flood
 * map's rule), their area (radius units squared, km^2 for a radius in km),
 * their share of the sphere's area, the water volume (depth in elevation
 * units taken as metres: km^3 for a radius in km), the mean depth
 * (elevation units) and the global equivalent layer: the water spread
 * evenly over the whole sphere, sum of depth x area / sphere area, in
 * elevation units whatever the radius. */
typedef struct FLOOD_STATS {
   double level;
   long cells;
   double fraction;
   double area;
   double volume;
   double mean_depth;
   double gel;
} FLOOD_STATS;

/* One scan of the grid. */
void flood_stats(const float *grid, double level, double radius, FLOOD_STATS *out);

/* The stats of water at LEVEL over CELLS cells of total AREA whose sum of
 * height x area is HEIGHT_AREA, all of them below LEVEL, on a sphere of
 * RADIUS (a depth-area sum that rounds below 0 counts as 0). */
void flood_stats_from_sums(double level, long cells, double area, double height_area,
                           double radius, FLOOD_STATS *out);

/* A grid's cells in ascending order of the level above which each is under
 * water (its key: its own height for the bathtub flood, its spill level
 * for an ocean), with running sums of their areas and of their own height
 * times area, so that the cells under water at any level are a prefix
 * found by a binary search.  About 1.3 MB: keep it static or on the heap. */
typedef struct FLOOD_TABLE {
   double radius;
   float keys[GRID_CELLS];                    /* ascending */
   double area_below[GRID_CELLS + 1];         /* area of the k first cells */
   double height_area_below[GRID_CELLS + 1];  /* their sum of height x area */
} FLOOD_TABLE;

/* Sorts the cells of GRID by height once into TABLE for a sphere of RADIUS:
 * the bathtub flood, every cell below the level under water. */
void build_flood_table(const float *grid, double radius, FLOOD_TABLE *table);

/* The stats of the cells whose key is below LEVEL, from a built table: a
 * lookup, no scan.  From build_flood_table, equal to flood_stats up to
 * rounding. */
void flood_table_stats(const FLOOD_TABLE *table, double level, FLOOD_STATS *out);

/* flood_stats for COUNT levels at once (any order), from one table. */
void flood_curve(const float *grid, const double *levels, int count, double radius,
                 FLOOD_STATS *out);

#endif
