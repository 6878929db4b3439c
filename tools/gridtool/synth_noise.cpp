/* synth_noise.cpp: the arithmetic the synthetic planet is made from: a
 * lattice hash and 3-D gradient noise.
 *
 * The generator must give the same bytes on every machine, and libm's
 * transcendental functions are not correctly rounded, so nothing here calls
 * them: the noise uses only + - * and floor (exact), and the sines it needs
 * come from sin_degrees (surface.h).  The tool is compiled with
 * -ffp-contract=off so that no compiler fuses a multiply and an add.
 */
#include "synth.h"

#include <math.h>

uint32_t synth_hash(int32_t x, int32_t y, int32_t z, uint32_t seed)
{
   uint32_t h = seed * 0x9E3779B9u;
   h ^= (uint32_t)x * 0x8DA6B343u;
   h ^= (uint32_t)y * 0xD8163841u;
   h ^= (uint32_t)z * 0xCB1AB31Fu;
   /* MurmurHash3's finaliser: every input bit reaches every output bit. */
   h ^= h >> 16;
   h *= 0x85EBCA6Bu;
   h ^= h >> 13;
   h *= 0xC2B2AE35u;
   h ^= h >> 16;
   return h;
}

/* The twelve edge directions of a cube, four of them twice, as in Perlin's
 * improved noise; a table rather than branches, because the branches on
 * hash bits are unpredictable and dominated the cost. */
static const double GRADIENTS[16][3] = {
   {1, 1, 0}, {-1, 1, 0}, {1, -1, 0}, {-1, -1, 0}, {1, 0, 1}, {-1, 0, 1}, {1, 0, -1}, {-1, 0, -1},
   {0, 1, 1}, {0, -1, 1}, {0, 1, -1}, {0, -1, -1}, {1, 1, 0}, {0, -1, 1}, {-1, 1, 0}, {0, -1, -1},
};

/* Dot product of the lattice point's gradient with the offset (x, y, z). */
static double gradient_dot(uint32_t h, double x, double y, double z)
{
   const double *g = GRADIENTS[h >> 28];
   return g[0] * x + g[1] * y + g[2] * z;
}

static double fade(double t)
{
   return t * t * t * (t * (t * 6.0 - 15.0) + 10.0);
}

static double lerp(double a, double b, double t)
{
   return a + (b - a) * t;
}

double synth_noise(double x, double y, double z, uint32_t seed)
{
   double fx = floor(x), fy = floor(y), fz = floor(z);
   int32_t ix = (int32_t)fx, iy = (int32_t)fy, iz = (int32_t)fz;
   x -= fx;
   y -= fy;
   z -= fz;
   double u = fade(x), v = fade(y), w = fade(z);
   double corner[8];
   for (int k = 0; k < 8; k++) {
      int dx = k & 1, dy = (k >> 1) & 1, dz = (k >> 2) & 1;
      corner[k] = gradient_dot(synth_hash(ix + dx, iy + dy, iz + dz, seed),
                               x - dx, y - dy, z - dz);
   }
   double x00 = lerp(corner[0], corner[1], u), x10 = lerp(corner[2], corner[3], u);
   double x01 = lerp(corner[4], corner[5], u), x11 = lerp(corner[6], corner[7], u);
   return lerp(lerp(x00, x10, v), lerp(x01, x11, v), w);
}

double synth_fbm(double x, double y, double z, int octaves, uint32_t seed)
{
   double sum = 0.0, amplitude = 1.0, total = 0.0;
   for (int o = 0; o < octaves; o++) {
      /* A shift per octave keeps the lattices of the octaves from lining up
       * at the origin. */
      double shift = 7.31 * (double)o;
      sum += amplitude * synth_noise(x + shift, y - shift, z + shift, seed + 977u * (uint32_t)o);
      total += amplitude;
      amplitude *= 0.5;
      x *= 2.0;
      y *= 2.0;
      z *= 2.0;
   }
   return sum / total;
}
