/* data.h: the planet's data grids and the grid file format, read and
 * written: the one place that knows its bytes, its stored integers and its
 * three file names.
 *
 * The viewer reads three grids of one-degree cells (elevation, thermal
 * inertia, albedo) once at start-up; afterwards they are only read.  The file
 * format is fixed: two little-endian int32 header values (minimum, maximum)
 * and 64,800 int32 values, each the quantity times 1000.  Missing bytes read
 * as 0xFF, exactly as fgetc's end-of-file result would give them, so a short
 * file still loads; that rule is part of the format's contract with existing
 * files and is kept by every reader here.
 */
#ifndef KORVI_DATA_H
#define KORVI_DATA_H

#include <stdint.h>
#include <stdio.h>

#include <string>

#define GRID_COLS 360
#define GRID_ROWS 180
#define GRID_CELLS (GRID_COLS * GRID_ROWS)
#define GRID_HEADER_BYTES 8
#define GRID_FILE_BYTES (GRID_HEADER_BYTES + 4 * GRID_CELLS) /* 259,208 */
#define EXIT_DATA_FILE 9

/* A stored integer is the quantity times GRID_STORED_PER_UNIT; a quantity
 * is the stored integer times GRID_UNITS_PER_STORED. */
#define GRID_STORED_PER_UNIT 1000
#define GRID_UNITS_PER_STORED 0.001

/* The three layers of a viewer folder and their files' names, in this order
 * (GRID_LAYER_FILES[GRID_ELEVATION] is "topo.dat"). */
#define GRID_ELEVATION 0
#define GRID_INERTIA 1
#define GRID_ALBEDO 2
#define GRID_LAYERS 3
extern const char *const GRID_LAYER_FILES[GRID_LAYERS];

/* Row-major: cell (row r, column c) is element r * GRID_COLS + c. */
typedef float DATA_GRID[GRID_CELLS];

/* Written by load_grids only, at start-up; read-only afterwards. */
extern DATA_GRID topo_grid, inertia_grid, albedo_grid;
extern float topo_min, topo_max;
extern float inertia_min, inertia_max;
extern float albedo_min, albedo_max;

/* Four bytes, least significant first, as a signed 32-bit integer. */
int32_t int32_from_le(const unsigned char *bytes);

/* A stored integer as the viewer holds it: times 0.001 in double precision,
 * rounded to float. */
float grid_value_from_stored(int32_t stored);

/* Reads one grid file's header and 64,800 values from an open stream.
 * Never fails: missing bytes (past the end, or after a read error) follow
 * the 0xFF rule. */
void read_grid_stream(FILE *stream, float *grid, float *min, float *max);

/* Reads the grid file NAME as read_grid_stream does, looking at stop_signal
 * (files.h) before each read: a stop signal ends a wait for a slow file (a
 * pipe) at once.  Returns 0; or -1, nothing written to the outputs, with
 * errno set when NAME cannot be opened, or EINTR when a stop signal came
 * first. */
int load_grid_file(const char *name, float *grid, float *min, float *max);

/* Reads the grid file at PATH exactly as the viewer does (missing bytes
 * read as 0xFF) and reports its length in bytes (-1 if it cannot be told).
 * Returns 0, or -1 (errno set) if it cannot be opened. */
int read_grid_as_viewer(const char *path, float *grid, float *header_min, float *header_max,
                        long *length);

/* Loads albedo.dat, inertia.dat and topo.dat from the current directory, in
 * that order.  Returns 0; or -1 when a stop signal came first, the grids
 * not all loaded.  A file that cannot be opened ends the process with
 * EXIT_DATA_FILE and no message (by exit: atexit handlers run), the files
 * after it not opened. */
int load_grids(void);

/* ---- What a grid file does not say (grid_facts.cpp) ----
 * korvi-grid writes a sidecar beside every grid file: a GDAL VRT (so GDAL
 * and QGIS open the grid in place) whose metadata items KORVI_* give the
 * grid's body and layer.  A grid file without one works everywhere as
 * before. */

typedef struct GRID_FACTS {
   std::string path;        /* the sidecar read */
   std::string layer;       /* "elevation", "thermal inertia", "albedo" */
   std::string body;        /* "Mars", "Moon", "Earth", "" when unknown */
   double radius_km;        /* the body's mean radius; 0 when unknown */
   std::string units;       /* "m", "J m-2 K-1 s-1/2", "" for none */
   std::string short_units; /* as the title gives them: "m", "tiu", "" */
   std::string source;      /* the product the grid came from */
   std::string citation;    /* how to cite it, where the product says */
} GRID_FACTS;

/* The sidecar of GRID_PATH: its ".dat" replaced by ".vrt", or ".vrt"
 * added. */
std::string sidecar_path(const char *grid_path);

/* Reads the sidecar of GRID_PATH into FACTS.  Returns 0, or -1 (FACTS
 * emptied) when there is none or it is not korvi's. */
int read_grid_facts(const char *grid_path, GRID_FACTS *facts);

/* ---- Writing (grid_write.cpp) ---- */

/* The stored integer of VALUE: VALUE times GRID_STORED_PER_UNIT, rounded
 * half up.  Returns 0, or -1 (*STORED untouched) when that does not fit in
 * 32 bits or VALUE is not a number. */
int stored_from_value(double value, int32_t *stored);

/* stored_from_value for GRID_CELLS values.  Returns 0, or -1 with *BAD_CELL
 * set to the first value that does not fit (STORED then partly written). */
int quantise_cells(const double *cells, int32_t *stored, int *bad_cell);

/* Smallest and largest of COUNT stored values (COUNT > 0). */
void stored_bounds(const int32_t *values, int count, int32_t *min, int32_t *max);

/* The GRID_FILE_BYTES bytes of the grid file of VALUES (GRID_CELLS stored
 * integers), its header the true minimum and maximum. */
void grid_file_bytes(const int32_t *values, unsigned char *bytes);

/* Writes the grid file of VALUES as grid_file_bytes makes it.  The file
 * appears under PATH whole or not at all (the shared safe write: symbolic
 * links followed, permissions kept).  Returns 0, or -1 (errno set, no file
 * left behind). */
int write_grid_atomic(const char *path, const int32_t *values);

#endif
