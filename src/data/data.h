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

/* Next four bytes of the stream, least significant first, as a signed
 * 32-bit integer.  A byte past the end (or after a read error) counts as
 * 0xFF. */
int32_t read_int32_le(FILE *stream);

/* A stored integer as the viewer holds it: times 0.001 in double precision,
 * rounded to float. */
float grid_value_from_stored(int32_t stored);

/* Reads one grid file's header and 64,800 values from an open stream.
 * Never fails: missing bytes follow the 0xFF rule. */
void read_grid_stream(FILE *stream, float *grid, float *min, float *max);

/* Opens NAME ("rb"), reads it with read_grid_stream and closes it.
 * Returns 0, or -1 (nothing written to the outputs) when it cannot be opened. */
int load_grid_file(const char *name, float *grid, float *min, float *max);

/* Loads albedo.dat, inertia.dat and topo.dat from the current directory, in
 * that order.  Returns 0; or -1 with errno set when a file cannot be opened
 * (EINTR: a signal cut a wait for it short), the files after it not opened. */
int try_load_grids(void);

/* try_load_grids, but a file that cannot be opened ends the process with
 * EXIT_DATA_FILE and no message. */
void load_grids(void);

/* Writes one value as four little-endian bytes. */
void write_int32_le(FILE *stream, int32_t value);

/* Writes a complete grid file from stored integers (values are quantities
 * times 1000).  Writes to NAME directly; returns 0, or -1 if the file could
 * not be opened or written. */
int write_grid_file(const char *name, int32_t stored_min, int32_t stored_max,
                    const int32_t *stored_values);

#endif
