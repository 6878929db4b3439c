/* gridtool.h: korvi-grid, the command-line companion of the viewer: it makes,
 * checks, measures and pictures grid files.
 *
 * Everything the tool's files share is declared here, but for what the
 * files of the import through GDAL share among themselves (import_gdal.h).
 * Pure computation (terrain synthesis, cell areas, flood statistics, picture
 * rows) is kept apart from file and library I/O so the tests can call it
 * directly; only the commands (cmd_*.cpp) and their front (command_line.cpp,
 * front.cpp, place_files.cpp, import_source.cpp) print or parse arguments.
 */
#ifndef KORVI_GRIDTOOL_H
#define KORVI_GRIDTOOL_H

#include <getopt.h>
#include <signal.h>
#include <stdint.h>
#include <stdio.h>

#include <string>
#include <vector>

#include "data.h"
#include "surface.h" /* cell geometry, areas, shades and floods, shared with the viewer */

/* ---- Noise (synth_noise.cpp) ----
 * Built from + - * / and sqrt only, so that their results are the same
 * bits on every IEEE machine (the tool is compiled with -ffp-contract=off). */

/* A well-mixed 32-bit hash of three lattice coordinates and a seed. */
uint32_t synth_hash(int32_t x, int32_t y, int32_t z, uint32_t seed);

/* Gradient noise at (x, y, z): smooth, about -1 ... 1, 0 at lattice points. */
double synth_noise(double x, double y, double z, uint32_t seed);

/* Sum of OCTAVES noise layers, each of twice the frequency and half the
 * amplitude of the one before, divided by the sum of the amplitudes. */
double synth_fbm(double x, double y, double z, int octaves, uint32_t seed);

/* ---- Synthetic planet (synth.cpp) ---- */

#define SYNTH_DEFAULT_SEED 1u

/* The three grids of a synthetic planet as stored integers (quantities
 * times 1000), row 0 the band 90 N ... 89 N, column c west longitude
 * c ... c + 1.  Elevation spans roughly -8000 ... +20000 units, thermal
 * inertia roughly 30 ... 900, albedo roughly 0.08 ... 0.40.  The same seed
 * gives the same values on every machine. */
void synth_planet(uint32_t seed, int32_t *topo, int32_t *inertia, int32_t *albedo);

/* ---- Reading and writing grid files (grid_io.cpp) ---- */

/* Smallest and largest of COUNT stored values (COUNT > 0). */
void stored_bounds(const int32_t *values, int count, int32_t *min, int32_t *max);

/* Writes a complete grid file whose header holds the true minimum and
 * maximum of VALUES.  The file appears under PATH whole or not at all (the
 * shared safe write: symbolic links followed, permissions kept).
 * Returns 0, or -1 (errno set, no file left behind). */
int write_grid_atomic(const char *path, const int32_t *values);

/* The GRID_FILE_BYTES bytes of the grid file write_grid_atomic writes. */
void grid_file_bytes(const int32_t *values, unsigned char *bytes);

/* Reads a grid file exactly as the viewer does (missing bytes read as 0xFF)
 * and reports its length in bytes.  Returns 0, or -1 (errno set) if it
 * cannot be opened. */
int read_grid_as_viewer(const char *path, float *grid, float *header_min, float *header_max,
                        long *length);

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

/* Stored integers: each value times 1000, rounded half up.  Returns 0, or
 * -1 with *BAD_CELL set to the first value that does not fit in 32 bits
 * (or is not a number). */
int quantise_cells(const double *cells, int32_t *stored, int *bad_cell);

/* ---- Pictures (picture_png.cpp) ---- */

#define PICTURE_BYTES (GRID_CELLS * 3)

/* The picture the globe paints, as 180 rows of 360 RGB pixels, north up and
 * west on the left: pixel x of row r shows grid cell (r, 359 - x).  Without
 * FLOODED the layer map (grey, range rounded to float as the viewer's layer
 * keys paint it); with FLOODED the flood map at LEVEL. */
void build_picture(const float *grid, float lo, float hi, int flooded, int level,
                   unsigned char *rgb);

/* Writes RGB (PICTURE_BYTES, 360 x 180) as an 8-bit RGB PNG, under a
 * temporary name then renamed.  Returns 0, or -1 with a reason in ERROR. */
int write_picture_png(const char *path, const unsigned char *rgb, std::string *error);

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

/* ---- Commands (cmd_*.cpp, one file each, listed in main.cpp's table) ----
 * Each takes the arguments from its own name on (ARGV[0] the command's
 * name) and returns the process's exit status: 0 done, 1 the work failed,
 * EXIT_USAGE a usage error.  Each answers --help (or -h) anywhere with its
 * usage on standard output and status 0. */

int cmd_synth(int argc, char **argv);
int cmd_import(int argc, char **argv);
int cmd_folder(int argc, char **argv);
int cmd_info(int argc, char **argv);
int cmd_flood(int argc, char **argv);
int cmd_render(int argc, char **argv);
int cmd_basins(int argc, char **argv);
int cmd_example(int argc, char **argv);

/* ---- Reading a command's arguments (command_line.cpp) ---- */

#define EXIT_USAGE 2

/* The code a positional argument comes with. */
#define ARG_POSITIONAL 1

/* One argument as given: a positional (ARG_POSITIONAL) or an option (its
 * code: its letter for a short one, its val for a long one), with its
 * value (NULL for an option that takes none). */
typedef struct ARGUMENT {
   int code;
   const char *value;
} ARGUMENT;

/* What a command accepts on its command line. */
typedef struct COMMAND_LINE {
   const char *command;        /* its name, as messages give it */
   const char *usage;          /* printed for --help and after a usage error */
   const char *letters;        /* its short options without values, as getopt takes them ("q") */
   const struct option *longs; /* its long options, ended by a row of zeros; NULL: none */
} COMMAND_LINE;

/* Reads ARGV (ARGV[0] the command's name) into ARGS in order, with
 * getopt_long: an option as --name=value or --name value, exactly as LINE
 * names it; "--" ends the options; a negative number is a value or a
 * positional, never an option.  Returns 0, or -1 when the command is done:
 * --help or -h anywhere printed LINE's usage on standard output (*STATUS
 * 0), or a usage error naming the command was printed (*STATUS
 * EXIT_USAGE).  May be called any number of times in one process. */
int parse_command_line(int argc, char **argv, const COMMAND_LINE *line,
                       std::vector<ARGUMENT> *args, int *status);

/* The value of option CODE the last time ARGS gives it: "" for an option
 * that takes no value, NULL if it is not given. */
const char *option_value(const std::vector<ARGUMENT> &args, int code);

/* The positional arguments of ARGS, in order. */
std::vector<const char *> positionals(const std::vector<ARGUMENT> &args);

/* Prints "korvi-grid COMMAND: MESSAGE[: DETAIL]", a blank line and LINE's
 * usage on standard error; returns EXIT_USAGE. */
int usage_error(const COMMAND_LINE *line, const char *message, const char *detail);

/* Whole decimal number in LO ... HI; returns 0, or -1 if TEXT is anything
 * else (NULL included). */
int parse_long(const char *text, long long lo, long long hi, long long *out);

/* A finite decimal number; returns 0, or -1 if TEXT is anything else. */
int parse_double(const char *text, double *out);

/* A position LAT,LON: each a decimal number, either followed by its
 * hemisphere's letter (N or S, E or W, either case) and then not signed,
 * as the viewer's title writes positions ("64.5N,9.5W"), or signed degrees
 * north and east ("64.5,-9.5").  The latitude within -90 ... 90, the
 * longitude within -360 ... 360.  Returns 0 with *LAT north and *EAST east,
 * or -1 if TEXT is anything else. */
int parse_position(const char *text, double *lat, double *east);

/* ---- What the commands share around the work (front.cpp) ---- */

/* The names of the three layers' files in a viewer folder. */
extern const char *const LAYER_FILES[3];

/* Returns 0 if PATH is a directory, else prints "korvi-grid COMMAND: PATH:
 * REASON" (PATH cannot be reached: "No such file or directory", ...) or
 * "korvi-grid COMMAND: PATH is not a directory" and returns 1. */
int require_directory(const char *command, const char *path);

/* A grid file as the viewer reads it. */
typedef struct LOADED_GRID {
   std::vector<float> values; /* GRID_CELLS, laid out as the grid */
   float lo, hi;              /* the header's bounds */
   long length;               /* the file's length in bytes */
} LOADED_GRID;

/* Loads the regular grid file at PATH into GRID as the viewer reads it,
 * for the commands that only read one; prints "korvi-grid COMMAND: cannot
 * read PATH: reason" and returns -1 if it cannot, else 0. */
int load_for_command(const char *command, const char *path, LOADED_GRID *grid);

/* Whether OUTPUT may be written: not SOURCE itself, not a directory or
 * device, and, unless FORCE, a grid file if it exists (a link counts as the
 * file it names).  Prints why not and returns 1, or returns 0.  (The import
 * itself refuses the other files a source is made of.) */
int refuse_output(const char *command, const char *source, const char *output, int force);

/* What keeps the viewer from showing a file of LENGTH bytes with header
 * bounds LO and HI and data summed up in SUM as it is: the problems joined
 * by "; ", or "" when there are none. */
std::string grid_file_problems(long length, float lo, float hi, const GRID_SUMMARY *sum);

/* Progress in GDAL's terminal manner ("0...10...20 ... 100 - done."), on a
 * stream of its own; DATA is a PROGRESS_STATE, TICKS 0 before the first. */
typedef struct PROGRESS_STATE {
   FILE *stream;
   int ticks; /* fortieths printed so far, 42 once done */
} PROGRESS_STATE;

int progress_to_stream(double done, const char *message, void *data);

/* On SIGINT, SIGTERM and SIGHUP, removes the temporary files of the writes
 * under way, then ends the process by the same signal. */
void install_cleanup_handlers(void);

/* Holds SIGINT, SIGTERM and SIGHUP blocked, for steps that must not be cut
 * apart; SAVED gets the signal mask as it was. */
void hold_cleanup_signals(sigset_t *saved);

/* Restores the signal mask SAVED: a signal that came while they were held
 * is delivered now (and ends the process, as install_cleanup_handlers
 * has it). */
void release_cleanup_signals(const sigset_t *saved);

/* ---- Grid files put in place together (place_files.cpp) ---- */

/* One grid file to write: its path and its GRID_CELLS stored values. */
typedef struct GRID_TO_PLACE {
   std::string path;
   const int32_t *stored;
} GRID_TO_PLACE;

/* What place_grids_together returns when it fails. */
#define PLACED_NONE 1 /* nothing replaced: the folder is as it was */
#define PLACED_SOME 2 /* a rename failed after others were done */

/* Writes GRIDS (at most SAFE_FILE_MAX_PENDING) all at once: each as a
 * temporary beside its path, checked as korvi-grid info checks a file and
 * flushed to the disk; only when all are, they are renamed into place with
 * SIGINT, SIGTERM and SIGHUP held (one that comes meanwhile ends the
 * process once all are in place).  Returns 0; or PLACED_NONE or
 * PLACED_SOME after printing why, its messages naming COMMAND, every
 * temporary removed. */
int place_grids_together(const char *command, const std::vector<GRID_TO_PLACE> &grids);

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
