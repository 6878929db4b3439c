/* stats.h: area-weighted statistics of a one-degree grid on the sphere: the
 * area of a cell and what a water level floods.  Shared by the viewer (its
 * readout of the flooded share) and korvi-grid (its flood command); plain C
 * library arithmetic only, no GL and no Allegro.
 *
 * Areas are exact for a sphere: grid row r covers latitudes 90 - r ... 89 - r
 * whatever the globe's picture stretches, so a cell's area is
 * R^2 (sin north edge - sin south edge) pi/180 and weights never come from
 * the cosine of the centre latitude.
 */
#ifndef KORVI_STATS_H
#define KORVI_STATS_H

#include "data.h"

/* Area of one cell of ROW on a sphere of RADIUS. */
double cell_area(int row, double radius);
double sphere_area(double radius);

/* What a water level floods: the cells strictly below LEVEL (the flood
 * map's rule), their area (radius units squared, km^2 for a radius in km),
 * their share of the sphere's area, the water volume (depth in elevation
 * units taken as metres: km^3 for a radius in km) and the mean depth
 * (elevation units). */
typedef struct FLOOD_STATS {
   double level;
   long cells;
   double fraction;
   double area;
   double volume;
   double mean_depth;
} FLOOD_STATS;

/* One scan of the grid. */
void flood_stats(const float *grid, double level, double radius, FLOOD_STATS *out);

/* A grid's cells in ascending height with running sums of their areas and
 * of height times area, so that the cells below any level are a prefix
 * found by a binary search.  About 1.3 MB: keep it static or on the heap. */
typedef struct FLOOD_TABLE {
   double radius;
   float heights[GRID_CELLS];                 /* ascending */
   double area_below[GRID_CELLS + 1];         /* area of the k lowest cells */
   double height_area_below[GRID_CELLS + 1];  /* their sum of height x area */
} FLOOD_TABLE;

/* Sorts the cells of GRID once into TABLE for a sphere of RADIUS. */
void build_flood_table(const float *grid, double radius, FLOOD_TABLE *table);

/* flood_stats at LEVEL from a built table: a lookup, no scan; equal to
 * flood_stats up to rounding. */
void flood_table_stats(const FLOOD_TABLE *table, double level, FLOOD_STATS *out);

/* flood_stats for COUNT levels at once (any order), from one table. */
void flood_curve(const float *grid, const double *levels, int count, double radius,
                 FLOOD_STATS *out);

#endif
