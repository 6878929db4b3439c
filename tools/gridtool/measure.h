/* measure.h: what korvi-grid measures of a whole grid file, and the
 * picture of one as the globe paints it.
 *
 * Pure computation: the commands print, these only compute (the PNG writer
 * but for its file).
 */
#ifndef KORVI_GRIDTOOL_MEASURE_H
#define KORVI_GRIDTOOL_MEASURE_H

#include <stdio.h>

#include <string>
#include <vector>

#include "data.h"
#include "surface.h"

/* ---- Whole-grid statistics and mappings (grid_stats.cpp) ---- */

/* The water levels the viewer can reach for elevation bounds LO and HI: it
 * starts at 0 and steps by 100, up while below HI, down while above LO. */
std::vector<double> viewer_levels(float lo, float hi);

typedef struct GRID_SUMMARY {
   double data_min, data_max;
   double mean;      /* plain mean of the 64,800 values */
   double area_mean; /* mean weighted by cell area */
   long outside_header; /* cells outside the span between the two header bounds */
} GRID_SUMMARY;

void summarise_grid(const float *grid, float header_min, float header_max, GRID_SUMMARY *out);


/* ---- Basins (basins_table.cpp) ---- */

/* The first COUNT of BASINS of GRID to OUT: as a table (a header line and a
 * line a basin: rank, lowest cell and height, spill level, pass, the basin
 * it spills into, cells, area and volume when full), or with CSV as
 * comma-separated values with a header line. */
void print_basins(FILE *out, const std::vector<BASIN> &basins, const float *grid, size_t count,
                  int csv);

/* ---- Pictures (picture_png.cpp) ---- */

#define PICTURE_BYTES (GRID_CELLS * 3)

/* The picture the globe paints, as 180 rows of 360 RGB pixels, north up and
 * west on the left: pixel x of row r shows grid cell (r, 359 - x).  Without
 * FLOODED the layer map (grey, range rounded to float as the viewer's layer
 * keys paint it); with FLOODED the flood map at LEVEL. */
void build_picture(const float *grid, float lo, float hi, int flooded, int level,
                   unsigned char *rgb);

/* The picture of the cell colours CELLS (R, G, B bytes laid out as the
 * grid): pixel x of row r shows cell (r, 359 - x).  Into RGB
 * (PICTURE_BYTES). */
void mirror_cells(const unsigned char *cells, unsigned char *rgb);

/* Writes RGB (WIDTH x HEIGHT pixels of R, G, B bytes, top row first) as an
 * 8-bit RGB PNG at PATH, whole or not at all.  Returns 0, or -1 with a
 * reason in ERROR. */
int write_rgb_png(const char *path, const unsigned char *rgb, int width, int height,
                  std::string *error);

/* Writes RGB (PICTURE_BYTES, 360 x 180) as an 8-bit RGB PNG, under a
 * temporary name then renamed.  Returns 0, or -1 with a reason in ERROR. */
int write_picture_png(const char *path, const unsigned char *rgb, std::string *error);

#endif
