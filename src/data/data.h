/* data.h: the planet's data grids and the grid file format.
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

#define GRID_COLS 360
#define GRID_ROWS 180
#define GRID_CELLS (GRID_COLS * GRID_ROWS)
#define GRID_HEADER_BYTES 8
#define GRID_FILE_BYTES (GRID_HEADER_BYTES + 4 * GRID_CELLS) /* 259,208 */
#define EXIT_DATA_FILE 9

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

/* Loads albedo.dat, inertia.dat and topo.dat from the current directory, in
 * that order.  Returns 0; or -1 when a stop signal came first, the grids
 * not all loaded.  A file that cannot be opened ends the process with
 * EXIT_DATA_FILE and no message (by exit: atexit handlers run), the files
 * after it not opened. */
int load_grids(void);

#endif
