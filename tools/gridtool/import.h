/* import.h: korvi-grid's import: one-degree area means of a raster that
 * GDAL reads, and what is done with the cells no sample reached.
 *
 * The commands see this header only; how the import reads its source
 * (import_gdal.h) and averages it (import_cells.h) stays behind it.
 */
#ifndef KORVI_GRIDTOOL_IMPORT_H
#define KORVI_GRIDTOOL_IMPORT_H

#include <string>

#include "data.h"

/* ---- Import through GDAL (import_open.cpp and the files beside it that
 * import_gdal.h lists; import_label.cpp) ---- */

/* Which way a source's longitudes count, when its metadata must be
 * overridden. */
#define LONGITUDE_FROM_SOURCE 0
#define LONGITUDE_EAST 1
#define LONGITUDE_WEST 2

/* Progress in GDAL's manner: DONE from 0 to 1; returns 1 to go on. */
typedef int (*IMPORT_PROGRESS)(double done, const char *message, void *data);

/* Everything chosen for one import. */
typedef struct IMPORT_PLAN {
   int band;              /* 1 ... the number of bands */
   int assume_geographic; /* a source without a coordinate system is in degrees */
   int longitude;         /* LONGITUDE_* */
   int has_extent;        /* EXTENT replaces the source's georeferencing */
   double extent[4];      /* left, top, right, bottom edges of the raster in
                             degrees; longitudes count as LONGITUDE says */
   const char *output;    /* refused if it is one of the source's files; may be NULL */
   int use_warper;        /* average with GDAL's warper, also where it is not needed */
   IMPORT_PROGRESS progress; /* NULL: none */
   void *progress_data;
} IMPORT_PLAN;

/* Band 1, nothing assumed or overridden, no output, no progress. */
void default_import_plan(IMPORT_PLAN *plan);

/* What a planetary label says beyond the coordinate system GDAL makes of
 * it.  Zero or empty where the label says nothing. */
typedef struct LABEL_FACTS {
   std::string kind;          /* "PDS3 label" or "ISIS3 label" */
   int longitude;             /* LONGITUDE_EAST or LONGITUDE_WEST */
   int domain;                /* 180 (-180 ... 180) or 360 (0 ... 360) */
   double pixels_per_degree;  /* the map's resolution, exact where metres are rounded */
   int planetographic;        /* its latitudes are planetographic */
   double equatorial_radius, polar_radius; /* one unit for both */
   int isis_specials;         /* special pixel values (ISIS3) lie outside the valid range */
   /* Where a PDS3 label says the product lies, in its own longitude
    * direction and latitude type: MAXIMUM_LATITUDE and MINIMUM_LATITUDE,
    * WESTERNMOST_LONGITUDE and EASTERNMOST_LONGITUDE, each pair kept only
    * when both are there. */
   int has_latitude_bounds, has_longitude_bounds;
   double north, south, westernmost, easternmost;
   std::string target;        /* the body: PDS3 TARGET_NAME, ISIS3 TargetName, as written */
   std::string data_set;      /* PDS3 DATA_SET_ID, "" if none */
   std::string product;       /* PDS3 PRODUCT_ID, "" if none */
   std::string unit;          /* the IMAGE object's UNIT, "" if none */
   int has_offset;            /* the IMAGE object gives OFFSET (and SCALING_FACTOR) */
   double offset, scaling;
} LABEL_FACTS;

/* Reads LABEL_FACTS from GDAL's json:PDS (PDS3) or json:ISIS3 metadata
 * text; either may be NULL. */
void label_facts_from_json(const char *pds3, const char *isis3, LABEL_FACTS *facts);

typedef struct IMPORT_INFO {
   int width, height;      /* source size in samples */
   double west, east;      /* extent averaged, east longitude (in the source's domain) */
   double south, north;    /* extent averaged, planetocentric latitude */
   int assumed_geographic; /* the source named no coordinate system */
   std::string crs_name;
   std::string convention; /* longitude direction and domain, latitude type, extent's origin */
   std::string method;     /* how the pixels were averaged */
   double mean_radius;     /* of the body its coordinate system names, (2a + b) / 3 in km;
                              0 when it names none (no system, or --extent) */
   std::string body;       /* that body's name: the label's target, "Earth" when the radii
                              are the Earth's, else its ellipsoid's; "" if none is given */
   double equatorial_km, polar_km; /* the radii of that body's ellipsoid; 0 if none */
   std::string units;      /* of the values: the band's unit, else the label's; "" if none */
   std::string data_set;   /* the product's data set (PDS3 DATA_SET_ID), "" if none */
   std::string product;    /* its product id (PDS3 PRODUCT_ID), "" if none */
} IMPORT_INFO;

/* One-degree area means of band PLAN->band of SOURCE, laid out as the grid
 * (NaN where a cell has no valid sample), the band's scale and offset
 * applied, its no-data value and (ISIS3 cubes) special pixel values left
 * out.  Sources: longitude/latitude grids in degrees, and equirectangular
 * (simple cylindrical) maps on the sphere or ellipsoid of any body, their
 * metres turned into the body's own longitude and latitude.  Latitudes on
 * an ellipsoid are made planetocentric in both, but for the Earth's, whose
 * geodetic latitudes are kept.
 * A source without a coordinate system is taken as longitude/latitude in
 * degrees only if PLAN->assume_geographic is set or its metadata declares
 * degrees_east and degrees_north.  Reads the raster once, in strips, with
 * GDAL's block cache bounded.  Returns 0, or -1 with a message. */
int import_cell_averages(const char *source, const IMPORT_PLAN *plan, double *cells,
                         IMPORT_INFO *info, std::string *error);

/* Folds a window of one-degree averages in east longitude onto the grid.
 * WINDOW has GRID_ROWS rows of WIDTH columns; column j covers east longitude
 * FIRST_EAST_LON + j ... + 1, row r latitude 90 - r ... 89 - r, NaN where no
 * sample was valid.  The source covered east longitudes WEST_EDGE ...
 * EAST_EDGE and latitudes SOUTH_EDGE ... NORTH_EDGE; window cells outside
 * that are taken as having no sample.  Window columns that land on the same
 * grid column (a source wider than 360 degrees, or cut by its edges inside
 * a cell) are combined weighted by the part of the degree each covered.
 * CELLS gets GRID_CELLS values, NaN where no window column had a valid
 * value. */
void fold_east_window(const double *window, int width, long first_east_lon, double west_edge,
                      double east_edge, double south_edge, double north_edge, double *cells);

/* Number of NaN cells and the index of the first (-1 if none). */
long count_empty_cells(const double *cells, int *first_empty);

/* Fills NaN cells with VALUE. */
void fill_empty_value(double *cells, double value);

/* Fills each NaN cell with the value of the cell with data whose centre is
 * nearest on the sphere (great-circle distance; ties to the lower index).
 * Returns 0, or -1 (cells unchanged) if no cell has data. */
int fill_empty_nearest(double *cells);

#endif
