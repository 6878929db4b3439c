/* sidecar.h: what korvi-grid writes beside a grid file so that GDAL and
 * QGIS open it in place and every command knows its body and units.
 */
#ifndef KORVI_GRIDTOOL_SIDECAR_H
#define KORVI_GRIDTOOL_SIDECAR_H

#include <string>

#include "data.h"
#include "import.h"

/* What korvi-grid knows of a grid it writes. */
typedef struct GRID_ORIGIN {
   GRID_FACTS facts;               /* layer, body, radius, units, source, citation */
   double equatorial_km, polar_km; /* the body's ellipsoid; 0 when no body is known */
} GRID_ORIGIN;

/* The layer a grid file's name says it holds: "elevation" for topo*,
 * "thermal inertia" for inertia*, "albedo" for albedo*, else "values". */
std::string layer_of_path(const char *path);

/* A layer's units where its product says none: metres for elevation, the
 * thermal inertia unit, none for albedo; into FACTS (units and the
 * title's short form). */
void default_units(GRID_FACTS *facts);

/* The origin of a grid imported from SOURCE (INFO) as LAYER. */
void origin_from_import(const char *source, const IMPORT_INFO *info, const char *layer,
                        GRID_ORIGIN *origin);

/* The origin of a layer of korvi-grid's synthetic planet (seed SEED): a
 * planet of the Earth's size, named so. */
void synthetic_origin(const char *layer, unsigned seed, GRID_ORIGIN *origin);

/* Writes the sidecar of the grid file GRID_PATH (sidecar_path's name) and
 * the raw description GDAL reads it through (its ".hdr"): a GDAL VRT whose
 * one band is the grid's values (times 0.001, in their units) in east
 * longitudes -180 ... 180, north up, on the body's coordinate system
 * (IAU 2015 where PROJ knows the body, EPSG:4326 for the Earth, else a
 * sphere or ellipsoid of its radii, named), with korvi's KORVI_* metadata.
 * Each file appears whole or not at all.  Returns 0, or -1 with a reason
 * in ERROR. */
int write_grid_sidecar(const char *grid_path, const GRID_ORIGIN *origin, std::string *error);

/* write_grid_sidecar for a command: a failure printed as "korvi-grid
 * COMMAND: cannot write the sidecar of GRID_PATH: reason".  Returns 0, or 1
 * after printing. */
int place_sidecar(const char *command, const char *grid_path, const GRID_ORIGIN *origin);

/* The radius a command measures GRID_PATH with: RADIUS_TEXT's when given
 * (its caller has checked it), else the sidecar's, else the Earth's mean
 * radius (6371 km) with one line on standard error naming it and why.
 * *SAID gets a line for the output naming the radius and whence. */
double radius_for(const char *command, const char *grid_path, const char *radius_text,
                  double given, std::string *said);

#endif
