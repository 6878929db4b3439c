/* surface.h: what a grid says about the planet's surface, as numbers: where
 * a cell lies on the sphere, its area, the shade the map paints it in, what
 * a water level floods (everywhere below it, or only what water reaches
 * from a source) and the grid's closed basins.  Shared by the viewer (its
 * map, its readout) and korvi-grid (its pictures, its flood command): C and
 * C++ standard library only, no GL and no Allegro.
 *
 * Areas are exact for a sphere: grid row r covers latitudes 90 - r ... 89 - r
 * whatever the globe's picture stretches, so a cell's area is
 * R^2 (sin north edge - sin south edge) pi/180 and weights never come from
 * the cosine of the centre latitude.
 */
#ifndef KORVI_SURFACE_H
#define KORVI_SURFACE_H

#include <stddef.h>

#include <vector>

#include "data.h"

/* The program's one pi, and its one conversion of degrees into radians
 * (multiply by it). */
static const double PI = 3.14159265358979323846;
static const double DEGREES_TO_RADIANS = 0.017453292519943295;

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

/* ---- Cell names (cell_names.cpp): positions as the viewer's title and
 * korvi-grid write them, the centre of the cell. ---- */

/* The centre latitude of grid ROW, "89.5N" ... "89.5S". */
void format_latitude(int row, char *out, size_t size);

/* The centre longitude of grid COLUMN, which covers west longitudes
 * COLUMN ... COLUMN + 1, in -180 ... 180: column 0 is "0.5W", 179 "179.5W",
 * 180 "179.5E", 359 "0.5E". */
void format_longitude(int column, char *out, size_t size);

/* Cell CELL (row * GRID_COLS + column) by its centre, latitude and
 * longitude with one space between, as the title writes it: "33.5S 2.5E".
 * Room for CELL_NAME_SIZE bytes is always enough. */
#define CELL_NAME_SIZE 32
void format_cell_name(int cell, char *out, size_t size);

/* The cell that holds latitude LAT (degrees north, -90 ... 90) and longitude
 * EAST (degrees east, any value, taken modulo 360): row floor(90 - LAT)
 * held to 0 ... 179, column floor(-EAST) modulo 360, so a cell's centre
 * names that cell and an edge the cell south or west of it (90 S is row
 * 179).  Returns -1 for a latitude outside -90 ... 90 or not a number, or
 * a longitude that is not a finite number. */
int cell_at(double lat, double east);

/* The first cell of GRID in row order among those of the least height: the
 * grid's lowest cell.  NaN heights are never the lowest; -1 for a grid of
 * NaN only or a null pointer. */
int lowest_grid_cell(const float *grid);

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

/* A scale of shades from LO over RANGE, with the reciprocal that makes
 * scale_shade fast. */
typedef struct SHADE_SCALE {
   double lo, range, scale;
} SHADE_SCALE;

inline SHADE_SCALE shade_scale(double lo, double range)
{
   bool divisible = range != 0.0 && range == range;
   SHADE_SCALE s = {lo, range, divisible ? 255.0 / range : 0.0};
   return s;
}

/* The shade of V, exactly shade_channel(v - lo, range), without its division
 * where that cannot matter: a repaint shades every cell, 50 times a second.
 * The product with the reciprocal lies within 1e-12 of the quotient's value,
 * so wherever it is clearly away from a whole number (its truncations 1e-9
 * below and above agree) and from the clamps, its truncation is the
 * quotient's; elsewhere, and for a range of 0 or NaN, the exact rule
 * decides.  The two truncations do not wait on each other. */
inline int scale_shade(const SHADE_SCALE *s, float v)
{
   double offset = (double)v - s->lo;
   double g = offset * s->scale;
   if (g > 0.5 && g < 254.5) {
      int below = (int)(g - 1e-9), above = (int)(g + 1e-9);
      if (below == above)
         return below;
   }
   else if (g >= 255.5) {
      return 255;
   }
   else if (g <= -0.5) {
      return 0;
   }
   return shade_channel(offset, s->range);
}

/* The shades of COUNT values V into OUT: each exactly scale_shade(S, v[i]),
 * four at a time in single precision wherever the float product is far
 * enough from a whole number and from the clamps' edges that the rule in
 * double precision cannot differ (shades.cpp says how far), the rest by
 * scale_shade itself. */
void scale_shades(const SHADE_SCALE *s, const float *v, int count, unsigned char *out);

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

/* The line a decimal LEVEL draws through heights read from a grid file,
 * which are the floats of stored thousandths: the height, as read, of the
 * least stored integer not below LEVEL x 1000.  A height h is below LEVEL
 * as stored (its thousandths less than LEVEL's) exactly when h < the line,
 * wherever neighbouring thousandths read as different floats (heights of
 * magnitude below 16,384); above that two thousandths may share a float,
 * and a cell one thousandth below the level may count as at it, as it does
 * in the viewer.  A whole-number LEVEL is its own line.  +-INFINITY beyond
 * the stored range. */
double stored_water_line(double level);

/* flood_stats with the cells below LINE under water, their depths from
 * LEVEL: LINE from stored_water_line(LEVEL) compares a decimal level with
 * the heights as stored. */
void flood_stats_at_line(const float *grid, double line, double level, double radius,
                         FLOOD_STATS *out);

/* The stats of water at LEVEL over CELLS cells of total AREA whose sum of
 * height x area is HEIGHT_AREA, all of them below LEVEL, on a sphere of
 * RADIUS (a depth-area sum that rounds below 0 counts as 0, never -0). */
void flood_stats_from_sums(double level, long cells, double area, double height_area,
                           double radius, FLOOD_STATS *out);

/* A grid's cells in ascending order of the level above which each is under
 * water (its key: its own height for the bathtub flood, its spill level
 * for an ocean), with running sums of their areas and of their own height
 * times area, so that the cells under water at any level are a prefix
 * found by a binary search.  About 1.3 MB: keep it static or on the heap. */
typedef struct FLOOD_TABLE {
   double radius;
   double height_bound;                       /* the largest magnitude of a height */
   float keys[GRID_CELLS];                    /* ascending */
   double area_below[GRID_CELLS + 1];         /* area of the k first cells */
   double height_area_below[GRID_CELLS + 1];  /* their sum of height x area */
} FLOOD_TABLE;

/* Sorts the cells of GRID by height once into TABLE for a sphere of RADIUS:
 * the bathtub flood, every cell below the level under water. */
void build_flood_table(const float *grid, double radius, FLOOD_TABLE *table);

/* The stats of the cells whose key is below LEVEL, from a built table: a
 * lookup, no scan.  From build_flood_table, equal to flood_stats up to
 * rounding; from build_ocean_table, the ocean at LEVEL. */
void flood_table_stats(const FLOOD_TABLE *table, double level, FLOOD_STATS *out);

/* flood_table_stats with the cells whose key is below LINE under water,
 * their depths from LEVEL (see stored_water_line). */
void flood_table_stats_at_line(const FLOOD_TABLE *table, double line, double level,
                               FLOOD_STATS *out);

/* flood_stats for COUNT levels at once (any order), from one table. */
void flood_curve(const float *grid, const double *levels, int count, double radius,
                 FLOOD_STATS *out);

/* ---- Oceans: water that fills only what it reaches (ocean.cpp) ----
 * Water passes between cells that share an edge: columns wrap (column 359
 * touches column 0), and all cells of the top row touch each other through
 * a node at the north pole, the bottom row likewise through one at the
 * south pole; a pole node has no height of its own.  Water standing at a
 * source at level L reaches a cell when some path from the source to it
 * has every cell, the source and the cell included, strictly below L. */

#define NORTH_POLE_NODE GRID_CELLS
#define SOUTH_POLE_NODE (GRID_CELLS + 1)
#define WATER_NODES (GRID_CELLS + 2)
#define MAX_WATER_NEIGHBOURS GRID_COLS

/* Writes the nodes that touch NODE (a cell, NORTH_POLE_NODE or
 * SOUTH_POLE_NODE) to OUT, which has room for MAX_WATER_NEIGHBOURS, and
 * returns their count: a cell's four (north, south, the column before,
 * the column after; a pole node in place of the missing row), a pole
 * node's 360 (its row, in column order); 0 for any other NODE. */
int water_neighbours(int node, int *out);

/* Every cell's spill level from cell SOURCE of GRID: the lowest level at
 * which water standing at the source reaches it, the least over all paths
 * from the source of the highest height on the path (ends included), so
 * each is some cell's height, the source's own at the least.  The ocean at
 * level L is then the cells whose spill level is below L.  One priority
 * flood, O(n log n).  Writes GRID_CELLS values to SPILL and returns 0; -1
 * (SPILL untouched) for a source out of range or a null pointer. */
int spill_levels(const float *grid, int source, float *spill);

/* spill_levels from COUNT sources at once: each cell's spill level the
 * least over the sources (the ocean fed from all of them).  -1 (SPILL
 * untouched) for a source out of range, no source or a null pointer. */
int spill_levels_from(const float *grid, const int *sources, int count, float *spill);

/* TABLE for the ocean whose spill levels SPILL came from spill_levels on
 * GRID, on a sphere of RADIUS: its keys are the spill levels, its sums of
 * the cells' own heights, so that flood_table_stats at L gives the ocean at
 * L (its volume and depths from the cells' heights). */
void build_ocean_table(const float *grid, const float *spill, double radius,
                       FLOOD_TABLE *table);

/* What a water level is asked to reach: a share of the sphere (0 ... 1), a
 * volume (km^3 for a radius in km, as FLOOD_STATS), or a global equivalent
 * layer (elevation units). */
enum { TARGET_SHARE, TARGET_VOLUME, TARGET_GEL };
typedef struct WATER_TARGET {
   int kind;     /* TARGET_SHARE, TARGET_VOLUME or TARGET_GEL */
   double value; /* above 0 */
} WATER_TARGET;

/* The least whole-number level at which the water of TABLE (the bathtub or
 * an ocean) reaches TARGET: flood_table_stats at *LEVEL gives a share,
 * volume or GEL at or above the target's value, at *LEVEL - 1 below it, up
 * to the rounding of the sums behind them: a quantity within
 * FLOOD_SUM_ROUNDING of the magnitudes summed for it (the sphere's whole
 * area for a share; the level's and the highest height's magnitudes times
 * the area for a volume or GEL) short of the value reaches it, so that a
 * level whose water is exactly the target in exact arithmetic is found.  A
 * share above that of all cells but not above 1 (their areas sum to 1 only
 * up to rounding) asks for every cell.  Volume and GEL grow without bound:
 * the search doubles its step beyond the highest key.  Returns 0; or -1
 * (*LEVEL untouched) for a target that is not a number, not above 0, a
 * share above 1, of an unknown kind, or whose level is not a whole number
 * a double holds exactly (beyond 2^52). */
int flood_table_level(const FLOOD_TABLE *table, const WATER_TARGET *target, double *level);

/* The relative rounding allowed for by flood_table_level: far above the
 * sums' own (64,800 terms, a few units of 1e-16 each), far below what one
 * cell changes (a polar cell is 2e-7 of the sphere). */
#define FLOOD_SUM_ROUNDING 1e-12

/* ---- Basins: the closed depressions of a grid (basins.cpp) ----
 * A basin is a local minimum of the grid (a flat one, connected cells of
 * equal height with no lower neighbour, counts as one), identified by its
 * lowest cell, the first of its minimum in (height, index) order, and
 * "lower" always means lower in that order.  Water rising in it spills at
 * the height of the lowest pass out of it to a lower basin: its spill
 * level, which is above its lowest height (a minimum that would spill at
 * its own height floods nothing under the strict rule and is no basin).
 * Nested basins are basins too: a crater in a large basin's floor spills
 * into that basin at its own rim. */
typedef struct BASIN {
   int lowest;        /* its lowest cell */
   int spills;        /* 0 for the basin of the grid's lowest cell, else 1 */
   float spill_level; /* INFINITY where it never spills */
   int pass;          /* the cell at which it meets the lower water; -1 */
   int into;          /* the lowest cell of the basin it spills into; -1 */
   FLOOD_STATS full;  /* when full: the ocean from its lowest cell at its
                         spill level; all 0 where it never spills */
} BASIN;

/* Every basin of GRID on a sphere of RADIUS, by one pass over the cells in
 * ascending (height, index) order with union-find, written to OUT
 * (replacing its contents): the basin of the grid's lowest cell first,
 * then the others by their volume when full, larger first, equal volumes
 * in the order of their lowest cells.  A basin's pass is the cell whose
 * turn in that order joins it to a lower basin's water (the first such
 * cell); it spills into the lowest of the groups of cells below the pass's
 * height that the pass's plateau (the cells of its height joined to it
 * through cells of that height, up to its turn) touches outside the
 * basin's own water: the basin its pass leads into, whatever the cells'
 * numbering, and the lowest of them where several join at once.  Does
 * nothing for a null pointer. */
void find_basins(const float *grid, double radius, std::vector<BASIN> *out);

/* find_basins, and into CELL_LOWEST (GRID_CELLS, when not null) the lowest
 * cell of the water each cell is part of once every cell of its height is
 * taken: the innermost basin that holds it while the cell lies below that
 * basin's spill level. */
void find_basins_with_cells(const float *grid, double radius, std::vector<BASIN> *out,
                            int *cell_lowest);

#endif
