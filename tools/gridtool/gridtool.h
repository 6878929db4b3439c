/* gridtool.h: korvi-grid, the command-line companion of the viewer: it makes,
 * checks, measures and pictures grid files.
 *
 * Everything the tool's files share is declared here.  Pure computation
 * (terrain synthesis, cell areas, flood statistics, picture rows) is kept
 * apart from file and library I/O so the tests can call it directly; the
 * cmd_* functions are the only ones that print or parse arguments.
 */
#ifndef KORVI_GRIDTOOL_H
#define KORVI_GRIDTOOL_H

#include <stdint.h>

#include <string>

#include "data.h"

/* ---- Sphere arithmetic and noise (synth_noise.cpp) ----
 * Built from + - * / and sqrt only, so that their results are the same
 * bits on every IEEE machine (the tool is compiled with -ffp-contract=off). */

/* Sine and cosine of an angle in degrees, accurate to about 1e-16. */
double synth_sin_deg(double degrees);
double synth_cos_deg(double degrees);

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

/* Unit vector of the centre of cell (row, col) in the tool's frame:
 * z towards 90 N, x towards longitude 0, y towards 90 E. */
void cell_centre_vector(int row, int col, double v[3]);

/* ---- Writing grid files (grid_out.cpp) ---- */

/* Smallest and largest of COUNT stored values (COUNT > 0). */
void stored_bounds(const int32_t *values, int count, int32_t *min, int32_t *max);

/* The temporary name a file is written under before it is renamed to PATH
 * (same directory, so the rename is atomic). */
std::string temporary_name_for(const char *path);

/* Renames TEMPORARY to PATH; on failure removes TEMPORARY.  Returns 0 or -1
 * (errno set). */
int commit_temporary(const std::string &temporary, const char *path);

/* Writes a complete grid file whose header holds the true minimum and
 * maximum of VALUES.  The file appears under PATH whole or not at all: it is
 * written under a temporary name in the same directory and renamed.
 * Returns 0, or -1 (errno set, no file left behind). */
int write_grid_atomic(const char *path, const int32_t *values);

/* ---- Commands (commands.cpp); each returns the process's exit status ---- */

int cmd_synth(int argc, char **argv);

#endif
