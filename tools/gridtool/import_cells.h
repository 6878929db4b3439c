/* import_cells.h: the arithmetic of the import: one-degree cells as the
 * true-area means of a raster's pixels, from the pixels' edges in degrees.
 *
 * Private to the import (import_cells.cpp computes it, import_strips.cpp
 * and import_warp.cpp feed it); pure computation, tested without GDAL.
 */
#ifndef KORVI_GRIDTOOL_IMPORT_CELLS_H
#define KORVI_GRIDTOOL_IMPORT_CELLS_H

#include <stddef.h>

#include <vector>

#include "data.h"

/* ---- One-degree area means of a raster (import_cells.cpp) ----
 * The source's pixel edges are given in degrees: east longitude for its
 * columns, planetocentric latitude for its rows (COUNT + 1 edges for COUNT
 * pixels, increasing or decreasing).  A cell's value is the mean of the
 * pixels overlapping it, each weighted by the true area of its part inside
 * the cell. */

#define AXIS_LONGITUDE 0
#define AXIS_LATITUDE 1

/* When EDGES (COUNT + 1 values, evenly spaced) lie on the lattice of a
 * whole number of pixels per degree (within 1e-6) to within a thousandth of
 * a pixel, moves them onto it exactly and returns that number; otherwise
 * returns 0 and leaves them. */
int snap_to_whole_degrees(double *edges, int count);

/* The part FROM ... TO of a source spanning east longitudes LO ... HI that
 * is averaged: all of it up to 360 degrees, else the 360 degrees around its
 * middle, so that no longitude counts twice. */
void longitude_window(double lo, double hi, double *from, double *to);

/* Pixels FIRST ... END - 1 along one axis each give the part FRACTION of
 * their extent in degrees to grid column or row CELL. */
typedef struct CELL_SPAN {
   int first, end;
   int cell;
   double fraction;
} CELL_SPAN;

/* The spans of an axis, pixel by pixel in order: each pixel's extent
 * between its edges, clipped to FROM ... TO (degrees), cut at whole
 * degrees; AXIS is AXIS_LONGITUDE (cells are grid columns, any longitude
 * taken modulo 360) or AXIS_LATITUDE (grid rows).  Consecutive pixels with
 * the same cell and part share one span. */
void axis_spans(const double *edges, int count, int axis, double from, double to,
                std::vector<CELL_SPAN> *spans);

/* Whether every pixel in SPANS lies wholly inside one cell. */
int spans_nest(const std::vector<CELL_SPAN> &spans);

/* Which stored samples count: LOWEST <= v <= HIGHEST, v not NaN, and v not
 * NODATA when HAS_NODATA. */
typedef struct SAMPLE_RULE {
   int has_nodata;
   double nodata;
   double lowest, highest;
} SAMPLE_RULE;

/* The area of the part of a pixel row between latitudes EDGE_A and EDGE_B
 * (degrees, either order) inside grid row ROW, on the unit sphere per
 * radian of longitude: sin(north) - sin(south) of the part; 0 if none. */
double row_part_area(double edge_a, double edge_b, int row);

/* Sums under way: made by start_cell_average, fed by add_source_rows,
 * read by finish_cell_average. */
typedef struct CELL_AVERAGE {
   std::vector<CELL_SPAN> columns, rows;
   int width;
   std::vector<double> lat;          /* the row edges, for the area of each row's parts */
   SAMPLE_RULE rule;
   size_t row_cursor;                /* first row span that may hold the next row */
   std::vector<double> sum, weight;  /* GRID_CELLS each */
} CELL_AVERAGE;

/* Prepares the sums for a raster of WIDTH x HEIGHT pixels with the given
 * edges, averaging longitudes LON_FROM ... LON_TO only. */
void start_cell_average(CELL_AVERAGE *avg, const double *lon_edges, int width,
                        double lon_from, double lon_to, const double *lat_edges, int height,
                        const SAMPLE_RULE *rule);

/* The rows FIRST ... END - 1 that reach some cell: the only ones to read. */
void rows_to_read(const CELL_AVERAGE *avg, int *first, int *end);

/* Adds COUNT source rows from row FIRST on (VALUES: COUNT rows of WIDTH
 * stored samples).  Rows must come in increasing order across calls. */
void add_source_rows(CELL_AVERAGE *avg, int first, int count, const double *values);

/* Each cell's mean times SCALE plus OFFSET into CELLS (GRID_CELLS, laid out
 * as the grid), NaN where no valid sample reached it. */
void finish_cell_average(const CELL_AVERAGE *avg, double scale, double offset, double *cells);

#endif
