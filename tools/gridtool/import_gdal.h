/* import_gdal.h: what the files of the import through GDAL share:
 * opening the source (import_open.cpp, which also runs the import), where
 * its pixels lie (import_locate.cpp; import_nodes.cpp for grids of nodes
 * that wrap), the direct average read in strips
 * (import_strips.cpp) and GDAL's warper path (import_warp.cpp).  import.h
 * declares the import itself; nothing outside these files includes this.
 *
 * The design decision: GDAL only reads the samples and turns the map's
 * metres into the body's own degrees (into the geographic system of the
 * same body, so a Mars product never meets the Earth's ellipsoid); the
 * averaging is ours (import_cells.cpp), over pixel edges worked out once per
 * column and per row, reading the raster once in strips with GDAL's block
 * cache bounded, so a product of gigabytes is read in a few tens of
 * megabytes.  Only a rotated longitude/latitude grid, whose longitude
 * depends on both row and column, goes through GDAL's average warper onto
 * a window of whole degrees.
 */
#ifndef KORVI_IMPORT_GDAL_H
#define KORVI_IMPORT_GDAL_H

#include "import.h"

#include <gdal.h>

#include <string>
#include <vector>

/* The source under import; owned by import_cell_averages for one call. */
typedef struct SOURCE {
   GDALDatasetH ds;
   GDALRasterBandH band;
   int width, height;
   double gt[6];
   LABEL_FACTS label;
   double scale, offset;          /* a sample to a value, the label's radius left out */
   int offset_is_radius;          /* the band's offset was the label's radius, dropped */
   int west;                      /* its longitudes count westward */
   int rotated;                   /* its geotransform turns or shears the raster */
   int projected;                 /* an equirectangular map, in metres */
   double centre;                 /* the map's centre meridian, east longitude */
   int planetographic;            /* its latitudes were planetographic (LAT converted) */
   std::vector<double> lon, lat;  /* pixel edges: east longitude, planetocentric latitude */
   double lon_from, lon_to;       /* the longitudes averaged */
} SOURCE;

/* ---- import_open.cpp ---- */

/* GDAL's last error message, or FALLBACK when it has none. */
std::string last_gdal_message(const char *fallback);

/* The band's scale and offset: 1 and 0 where it names none. */
void band_scaling(GDALRasterBandH band, double *scale, double *offset);

/* SRC's scale and offset: the band's, but for an offset that is the
 * label's own radius (a PDS3 label's OFFSET that turns a height into a
 * planetary radius, as LOLA's): that one is left out, so the values are
 * heights above the reference sphere, and SRC says so. */
void source_scaling(SOURCE *src);

/* ---- import_locate.cpp ---- */

/* V as the summary writes a number: up to ten significant digits. */
std::string number_text(double v);

/* Sets the direction the source's longitudes count (PLAN's, else its
 * label's, else east) and starts INFO's convention with it. */
void choose_direction(const IMPORT_PLAN *plan, SOURCE *src, IMPORT_INFO *info);

/* Checks the coordinate system and works out the pixel edges.  Returns 0,
 * or -1 with a message. */
int locate_pixels(SOURCE *src, const IMPORT_PLAN *plan, IMPORT_INFO *info, std::string *error);

/* Turns west longitudes east (not for maps: their centre meridian was
 * turned), snaps both axes onto whole degrees where they nest, checks the
 * ranges and chooses the longitudes averaged.  Returns 0, or -1. */
int settle_extent(SOURCE *src, IMPORT_INFO *info, std::string *error);

/* ---- import_nodes.cpp ---- */

/* A grid of nodes (SRC's edges in degrees, as GDAL gives them, not yet
 * rotated): the longitude edges of an axis that wraps a whole turn apart,
 * and INFO's convention told of that and of rows of nodes from pole to
 * pole. */
void settle_nodes(SOURCE *src, IMPORT_INFO *info);

/* ---- import_strips.cpp ---- */

/* Reads the rows that reach a cell, in strips, into the sums; CELLS gets
 * the averages.  Returns 0, or -1 with a message. */
int average_directly(SOURCE *src, const IMPORT_PLAN *plan, double *cells, IMPORT_INFO *info,
                     std::string *error);

/* ---- import_warp.cpp ---- */

/* A longitude/latitude source (rotated, or when the plan asks) through
 * GDAL's warper in degrees.  Returns 0, or -1 with a message. */
int average_by_warper(SOURCE *src, const IMPORT_PLAN *plan, double *cells, IMPORT_INFO *info,
                      std::string *error);

#endif
