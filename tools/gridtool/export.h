/* export.h: what korvi-grid export's files share: a field of the grid's
 * cells written as a raster through GDAL, and the water written as
 * polygons and lines through OGR, both in east longitudes on the grid's
 * body.  Private to export. */
#ifndef KORVI_GRIDTOOL_EXPORT_H
#define KORVI_GRIDTOOL_EXPORT_H

#include <string>
#include <vector>

#include "data.h"

/* Where and how an export is written. */
typedef struct EXPORT_PLACE {
   const char *grid;    /* the grid file exported from: its sidecar gives the body */
   const char *output;
   const char *format;  /* a GDAL driver's short name; NULL: by the output's name */
   int lon360;          /* east longitudes 0 ... 360, not -180 ... 180 */
   double radius_km;    /* the body's, for a grid without a sidecar */
} EXPORT_PLACE;

/* The grid column shown at column J (0 ... 359) of an exported raster: J
 * covers east longitude -180 + J ... -179 + J, or with LON360 J ... J + 1. */
int grid_column_at(int j, int lon360);

/* The body's coordinate system (OGRSpatialReferenceH), longitude first:
 * the sidecar's, or a sphere of RADIUS_KM named as an unknown body.  The
 * caller destroys it. */
void *export_spatial_reference(const EXPORT_PLACE *place);

/* Writes FIELD (GRID_CELLS doubles laid out as the grid, NaN where there is
 * no value) as a one-band raster: Float32 with NaN for no data, or Int32
 * with 0 for none when WHOLE; described by DESCRIPTION in UNITS, with the
 * sidecar's facts and WHAT as metadata.  GeoTIFFs are deflated.  Returns
 * 0, or -1 with a reason in ERROR. */
int write_field(const EXPORT_PLACE *place, const std::vector<double> &field, int whole,
                const char *description, const char *units, const char *what,
                std::string *error);

/* The water over the grid: WET (GRID_CELLS) the cells under it, DEPTH their
 * depths (elevation units), LEVEL the level. */
typedef struct WATER_CELLS {
   std::vector<char> wet;
   std::vector<double> depth;
   double level;
} WATER_CELLS;

/* Writes the water's outline as polygons (each connected body of water
 * apart, split at the 180th meridian, with its level, area in km^2,
 * volume in km^3 and global equivalent layer on a sphere of
 * PLACE->radius_km) and its shoreline as lines, following the cells'
 * edges: into a GeoPackage (layers "water" and "shoreline") or, by the
 * output's name or PLACE->format, any vector format OGR writes (a format
 * of one layer holds both, told apart by their "kind").  Returns 0, or -1
 * with a reason in ERROR. */
int write_outline(const EXPORT_PLACE *place, const WATER_CELLS *water, std::string *error);

/* Whether PATH names a GeoTIFF (ends .tif or .tiff). */
int is_geotiff_name(const char *path);

/* Places the picture PLACE->output (360 x 180, written) on the map: its
 * world file (".pgw" for its extension) and its coordinate system (GDAL's
 * .aux.xml beside it), east longitudes 0 ... 360.  Returns 0, or -1 with a
 * reason in ERROR. */
int place_picture_on_map(const EXPORT_PLACE *place, std::string *error);

/* Writes the picture RGB (360 x 180 R, G, B bytes, top row first, east
 * longitudes 0 ... 360) as a GeoTIFF of three bands at PLACE->output, on
 * the body's coordinate system.  Returns 0, or -1 with a reason in ERROR. */
int write_picture_geotiff(const EXPORT_PLACE *place, const std::vector<unsigned char> &rgb,
                          std::string *error);

#endif
