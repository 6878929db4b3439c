/* synth.h: korvi-grid's synthetic planet and the noise it is made of.
 *
 * Built from + - * / and sqrt only, so that the same seed gives the same
 * bits on every IEEE machine (the tool is compiled with -ffp-contract=off).
 */
#ifndef KORVI_GRIDTOOL_SYNTH_H
#define KORVI_GRIDTOOL_SYNTH_H

#include <stdint.h>

/* ---- Noise (synth_noise.cpp) ---- */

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

#endif
