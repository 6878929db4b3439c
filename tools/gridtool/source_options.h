/* source_options.h: what korvi-grid import and folder share: the options
 * of one source, their help text, the import of one source into stored
 * integers and its summary.
 */
#ifndef KORVI_GRIDTOOL_SOURCE_OPTIONS_H
#define KORVI_GRIDTOOL_SOURCE_OPTIONS_H

#include <getopt.h>
#include <stdint.h>

#include <string>

#include "front.h"
#include "import.h"

/* ---- What import and folder share (import_source.cpp) ---- */

/* Their usage's common parts. */
#define SOURCE_OPTIONS_HELP                                                              \
   "  --band N              the band to read (default 1)\n"                             \
   "  --fill nearest|VALUE  fill cells without a valid sample with the value of the\n"  \
   "                        nearest cell with data (on the sphere), or with VALUE;\n"    \
   "                        without it such cells are an error\n"                        \
   "  --longitude east|west the source's longitudes count east or west, whatever its\n" \
   "                        metadata says (PDS3 POSITIVE_LONGITUDE_DIRECTION, ISIS3\n"   \
   "                        LongitudeDirection; otherwise east)\n"                       \
   "  --extent LEFT,TOP,RIGHT,BOTTOM\n"                                                  \
   "                        the raster's outer edges in degrees (longitudes counting\n"  \
   "                        as --longitude says), instead of its georeferencing\n"      \
   "  --assume-geographic   a source naming no coordinate system is in degrees\n"

#define SOURCE_WHAT_HELP                                                                 \
   "from one band of a raster that GDAL reads (GeoTIFF, netCDF, PDS3, ISIS3, ...):\n"  \
   "a longitude/latitude grid in degrees, or an equirectangular (simple\n"            \
   "cylindrical) map of any body, its metres turned into the body's own longitude\n"  \
   "and latitude.  Latitudes on an ellipsoid become planetocentric, but for the\n"    \
   "Earth's (told by its radii), which stay geodetic as Earth products give them.\n"  \
   "Each one-degree cell is the mean of the pixels overlapping it, each weighted\n"   \
   "by the true area of its part inside the cell; no-data samples and ISIS3\n"       \
   "special pixels are left out, the band's scale and offset applied.  Row 0 is\n"   \
   "90 N ... 89 N; column c is west longitude c ... c + 1; the header holds the\n"   \
   "true minimum and maximum.\n"

#define SOURCE_LIMITS_HELP                                                               \
   "A source naming no coordinate system is refused unless its metadata declares\n"   \
   "degrees_east/degrees_north, or --assume-geographic or --extent is given.  Values\n" \
   "must fit the format: magnitude at most 2147483.647 (stored times 1000 in 32\n"    \
   "bits).  An existing file that is not a grid file (259208 bytes) is replaced\n"    \
   "only with --force.  Progress goes to standard error when it is a terminal.\n"

/* The codes of their options: those of one source, then --force and -q
 * for the whole command. */
enum { SOURCE_BAND = 256, SOURCE_FILL, SOURCE_ASSUME, SOURCE_LONGITUDE, SOURCE_EXTENT,
       IMPORT_FORCE, IMPORT_QUIET = 'q' };

/* Their long options (-q is their one short option). */
extern const struct option IMPORT_LONG_OPTIONS[];

/* The options of one source as given (the last of each counts): NULL or 0
 * where not given. */
typedef struct SOURCE_OPTIONS {
   const char *band, *fill, *longitude, *extent;
   int assume_geographic;
} SOURCE_OPTIONS;

/* Notes ARG in OPTIONS if it is an option of one source; other arguments
 * leave OPTIONS as they are. */
void note_source_option(const ARGUMENT *arg, SOURCE_OPTIONS *options);

/* One source and what its options chose. */
typedef struct SOURCE_CHOICE {
   const char *source;
   IMPORT_PLAN plan;
   const char *fill; /* NULL, "nearest" or a number */
} SOURCE_CHOICE;

/* Checks the values of OPTIONS and sets CHOICE's plan and fill from them
 * (not its source).  Returns 0, or EXIT_USAGE after printing a usage error
 * with LINE. */
int choose_source(const SOURCE_OPTIONS *options, const COMMAND_LINE *line, SOURCE_CHOICE *choice);

/* Imports CHOICE into STORED (GRID_CELLS integers), progress on standard
 * error when it is a terminal and not QUIET, the empty cells filled as
 * CHOICE says.  Returns 0, or 1 after printing why it cannot, its messages
 * naming COMMAND. */
int import_to_stored(const char *command, SOURCE_CHOICE *choice, int quiet, int32_t *stored,
                     IMPORT_INFO *info);

/* The body INFO names, for messages: "Mars (mean radius 3396 km)", "an
 * unnamed body (mean radius 3389.5 km)", or "no body" (mean radius 0). */
std::string describe_body(const IMPORT_INFO *info);

/* Whether two imports are of different bodies: both name one, and their
 * mean radii differ by more than 1 %. */
int different_bodies(const IMPORT_INFO *a, const IMPORT_INFO *b);

/* Prints on standard output what was imported from SOURCE (INFO) into
 * OUTPUT, whose stored values are STORED. */
void print_import_summary(const char *source, const IMPORT_INFO *info, const char *output,
                          const int32_t *stored);

#endif
