/* synth.cpp: a deterministic synthetic planet for the viewer: elevation,
 * thermal inertia and albedo grids.
 *
 * Every field is a function of the cell centre's unit vector on the sphere
 * (3-D noise, spherical caps measured by chord length), never of the
 * latitude and longitude themselves, so there is no seam at longitude 0 and
 * no pinching at the poles.  The terrain is built in geological order:
 * continents and ranges, big impact basins, craters of a power-law size
 * spread, then young shield volcanoes on top.  Only + - * / sqrt and floor
 * are used (see synth_noise.cpp), so a seed gives the same bytes everywhere.
 */
#include "synth.h"

#include <math.h>

#include <functional>
#include <thread>
#include <vector>

#include "surface.h"

/* Streams of the feature generator: each kind of feature draws its own
 * random numbers, so changing one kind's count leaves the others alone. */
enum { STREAM_AXIS = 1, STREAM_BASIN, STREAM_VOLCANO, STREAM_CRATER, STREAM_FIELD };

static const int CRATER_COUNT = 1100;
static const double CRATER_MIN_RADIUS = 0.9;  /* degrees */
static const double CRATER_MAX_RADIUS = 11.0; /* degrees */

typedef std::vector<double> FIELD; /* one double per cell */

/* Uniform in [0, 1): the INDEX-th draw of STREAM for SEED. */
static double uniform(uint32_t seed, int stream, int index, int draw)
{
   return (double)synth_hash(index, draw, stream, seed) * (1.0 / 4294967296.0);
}

/* A point spread uniformly over the unit sphere (rejection from the cube,
 * then normalised: no trigonometry). */
static void random_unit_vector(uint32_t seed, int stream, int index, double v[3])
{
   for (int attempt = 0;; attempt++) {
      double x = 2.0 * uniform(seed, stream, index, 3 * attempt) - 1.0;
      double y = 2.0 * uniform(seed, stream, index, 3 * attempt + 1) - 1.0;
      double z = 2.0 * uniform(seed, stream, index, 3 * attempt + 2) - 1.0;
      double n2 = x * x + y * y + z * z;
      if (n2 > 1e-4 && n2 <= 1.0) {
         double n = sqrt(n2);
         v[0] = x / n;
         v[1] = y / n;
         v[2] = z / n;
         return;
      }
   }
}

static double smoothstep(double e0, double e1, double x)
{
   double t = (x - e0) / (e1 - e0);
   t = t < 0.0 ? 0.0 : (t > 1.0 ? 1.0 : t);
   return t * t * (3.0 - 2.0 * t);
}

/* (1 - t^2)^2 for |t| < 1, else 0: a smooth bump of half-width 1. */
static double bump(double t)
{
   if (t <= -1.0 || t >= 1.0)
      return 0.0;
   double u = 1.0 - t * t;
   return u * u;
}

/* A spherical cap: centre, angular radius (degrees) and the chord that
 * radius subtends, so that distances need no inverse trigonometry. */
typedef struct CAP {
   double centre[3];
   double radius;
   double chord;
} CAP;

static CAP make_cap(const double centre[3], double radius_deg)
{
   CAP cap;
   for (int k = 0; k < 3; k++)
      cap.centre[k] = centre[k];
   cap.radius = radius_deg;
   cap.chord = 2.0 * sin_degrees(0.5 * radius_deg);
   return cap;
}

/* Distance of unit vector V from the cap's centre in units of its radius,
 * measured along the chord (close to the angular ratio for small caps). */
static double cap_distance(const CAP *cap, const double *v)
{
   double dx = v[0] - cap->centre[0], dy = v[1] - cap->centre[1], dz = v[2] - cap->centre[2];
   return sqrt(dx * dx + dy * dy + dz * dz) / cap->chord;
}

/* Rows whose cell centres can lie within REACH cap radii of the centre:
 * first and last row (inclusive) from the cap's span in z. */
static void cap_rows(const CAP *cap, double reach, const double *row_z, int *first, int *last)
{
   double a = cap->radius * reach;
   double cz = cap->centre[2];
   double sz = sqrt(1.0 - (cz * cz < 1.0 ? cz * cz : 1.0));
   double ca = cos_degrees(a), sa = sin_degrees(a);
   double zhi = ca <= cz ? 1.0 : cz * ca + sz * sa;   /* cap reaches the north pole */
   double zlo = ca <= -cz ? -1.0 : cz * ca - sz * sa; /* cap reaches the south pole */
   *first = GRID_ROWS;
   *last = -1;
   for (int r = 0; r < GRID_ROWS; r++) {
      if (row_z[r] <= zhi + 1e-9 && row_z[r] >= zlo - 1e-9) {
         if (r < *first)
            *first = r;
         *last = r;
      }
   }
}

/* The cell whose centre is nearest to the unit vector V. */
static int nearest_cell(const FIELD &cell, const double *row_z, const double v[3])
{
   int row = 0;
   for (int r = 1; r < GRID_ROWS; r++)
      if (fabs(row_z[r] - v[2]) < fabs(row_z[row] - v[2]))
         row = r;
   double best = -2.0;
   int best_i = row * GRID_COLS;
   for (int i = row * GRID_COLS; i < (row + 1) * GRID_COLS; i++) {
      const double *w = &cell[3 * i];
      double d = w[0] * v[0] + w[1] * v[1] + w[2] * v[2];
      if (d > best) {
         best = d;
         best_i = i;
      }
   }
   return best_i;
}

/* Continents, a hemispheric tilt, ranges and fine relief. */
static void base_relief_cells(uint32_t seed, const FIELD &cell, const double axis[3], FIELD *h,
                              FIELD *land, int first, int end)
{
   for (int i = first; i < end; i++) {
      const double *v = &cell[3 * i];
      /* Domain warp: continents with ragged, not blobby, coasts. */
      double wx = v[0] + 0.35 * synth_fbm(v[0] * 2.0 + 11.0, v[1] * 2.0, v[2] * 2.0, 3, seed + 1);
      double wy = v[1] + 0.35 * synth_fbm(v[0] * 2.0, v[1] * 2.0 + 11.0, v[2] * 2.0, 3, seed + 2);
      double wz = v[2] + 0.35 * synth_fbm(v[0] * 2.0, v[1] * 2.0, v[2] * 2.0 + 11.0, 3, seed + 3);
      double tilt = v[0] * axis[0] + v[1] * axis[1] + v[2] * axis[2];
      double c = 2.0 * synth_fbm(wx * 1.1, wy * 1.1, wz * 1.1, 6, seed + 4) + 0.3 * tilt;
      double l = smoothstep(-0.08, 0.2, c);
      double e = 3000.0 * c + 2600.0 * l - 700.0;

      /* Ranges: ridged noise where a slow mask allows it, mostly on land. */
      double r1 = 1.0 - fabs(synth_noise(wx * 3.2, wy * 3.2, wz * 3.2, seed + 5));
      double r2 = 1.0 - fabs(synth_noise(wx * 7.0, wy * 7.0, wz * 7.0, seed + 6));
      double ridge = r1 * r1 * r1 * r1 + 0.45 * r2 * r2 * r2 * r2;
      double mask = smoothstep(0.0, 0.3, synth_fbm(v[0] * 1.4, v[1] * 1.4, v[2] * 1.4, 3, seed + 7));
      e += 5200.0 * ridge * mask * (0.25 + 0.75 * l);

      e += 350.0 * synth_fbm(v[0] * 10.0, v[1] * 10.0, v[2] * 10.0, 3, seed + 8);
      (*h)[i] = e;
      (*land)[i] = l;
   }
}

/* base_relief_cells for every cell, the southern half on a second thread:
 * each cell's arithmetic is its own, so the bytes are the same. */
static void base_relief(uint32_t seed, const FIELD &cell, const double axis[3], FIELD *h,
                        FIELD *land)
{
   std::thread south(base_relief_cells, seed, std::cref(cell), axis, h, land, GRID_CELLS / 2,
                     GRID_CELLS);
   base_relief_cells(seed, cell, axis, h, land, 0, GRID_CELLS / 2);
   south.join();
}

/* A few big impact basins: a deep, smoothed floor and a raised ring. */
static void add_basins(uint32_t seed, const FIELD &cell, const double *row_z, FIELD *h)
{
   int count = 3 + (int)(synth_hash(0, 0, STREAM_BASIN, seed) % 2u);
   for (int b = 0; b < count; b++) {
      double centre[3];
      random_unit_vector(seed, STREAM_BASIN, b, centre);
      double u = uniform(seed, STREAM_BASIN, b, 1000);
      CAP cap = make_cap(centre, 13.0 + 15.0 * u);
      double depth = 4800.0 + 2600.0 * u;
      int first, last;
      cap_rows(&cap, 1.5, row_z, &first, &last);
      for (int i = first * GRID_COLS; i < (last + 1) * GRID_COLS; i++) {
         double s = cap_distance(&cap, &cell[3 * i]);
         if (s >= 1.5)
            continue;
         double inside = 1.0 - smoothstep(0.7, 1.0, s);
         double floor_level = -depth * (1.0 - s * s * s * s * 0.6);
         (*h)[i] = (*h)[i] * (1.0 - 0.8 * inside) + inside * floor_level +
                   0.18 * depth * bump((s - 1.05) / 0.35);
      }
   }
}

/* Craters: power-law radii (many small, few large), bowl, rim and ejecta,
 * a central peak in the large ones.  The lowlands were resurfaced after
 * most impacts, so fewer craters survive there than on the highlands. */
static void add_craters(uint32_t seed, const FIELD &cell, const double *row_z, const FIELD &land,
                        FIELD *h)
{
   for (int k = 0; k < CRATER_COUNT; k++) {
      double centre[3];
      random_unit_vector(seed, STREAM_CRATER, k, centre);
      if (uniform(seed, STREAM_CRATER, k, 1001) > 0.3 + 0.7 * land[nearest_cell(cell, row_z, centre)])
         continue;
      /* A truncated power law: N(> radius) falls as radius^-2 up to the
       * largest radius. */
      double u_min = CRATER_MIN_RADIUS * CRATER_MIN_RADIUS / (CRATER_MAX_RADIUS * CRATER_MAX_RADIUS);
      double u = u_min + (1.0 - u_min) * (1.0 - uniform(seed, STREAM_CRATER, k, 1000));
      double radius = CRATER_MIN_RADIUS / sqrt(u);
      CAP cap = make_cap(centre, radius);
      double depth = 350.0 + 330.0 * radius;
      double rim = 0.22 * depth;
      double peak = radius > 4.0 ? 0.35 * depth : 0.0;
      int first, last;
      cap_rows(&cap, 2.0, row_z, &first, &last);
      for (int i = first * GRID_COLS; i < (last + 1) * GRID_COLS; i++) {
         double s = cap_distance(&cap, &cell[3 * i]);
         if (s >= 2.0)
            continue;
         if (s < 1.0) {
            /* The floor replaces most of the older relief under it. */
            double bowl = -depth + (depth + rim) * s * s;
            (*h)[i] = (*h)[i] * (0.35 + 0.65 * s * s) + bowl + peak * bump(s / 0.22);
         } else {
            (*h)[i] += rim * (2.0 - s) * (2.0 - s);
         }
      }
   }
}

/* Young shield volcanoes on high ground, the first on a broad rise. */
static void add_volcanoes(uint32_t seed, const FIELD &cell, const double *row_z,
                          const FIELD &land, FIELD *h)
{
   int count = 3 + (int)(synth_hash(0, 0, STREAM_VOLCANO, seed) % 3u);
   for (int k = 0; k < count; k++) {
      double centre[3];
      /* Prefer land: try a few places and keep the first dry one. */
      for (int attempt = 0; attempt < 40; attempt++) {
         random_unit_vector(seed, STREAM_VOLCANO, 64 * k + attempt, centre);
         if (land[nearest_cell(cell, row_z, centre)] > 0.9)
            break;
      }
      double u = uniform(seed, STREAM_VOLCANO, k, 1000);
      double height = k == 0 ? 14000.0 : 6000.0 + 5000.0 * u;
      CAP cone = make_cap(centre, 5.0 + 4.0 * u);
      CAP rise = make_cap(centre, 35.0);
      int first, last;
      cap_rows(&rise, 1.0, row_z, &first, &last);
      for (int i = first * GRID_COLS; i < (last + 1) * GRID_COLS; i++) {
         double s = cap_distance(&cone, &cell[3 * i]);
         if (s < 1.0)
            (*h)[i] += height * (1.0 - s) * sqrt(1.0 - s);
         if (k == 0) {
            double t = cap_distance(&rise, &cell[3 * i]);
            if (t < 1.0)
               (*h)[i] += 3500.0 * (1.0 - t * t) * (1.0 - t * t);
         }
      }
   }
}

/* Slope magnitude of the quantised elevation, in units per degree of arc:
 * central differences, east-west scaled by the cosine of the latitude. */
static double cell_slope(const int32_t *topo, int r, int c, const double *row_cos)
{
   int rn = r > 0 ? r - 1 : r, rs = r < GRID_ROWS - 1 ? r + 1 : r;
   int cw = (c + 1) % GRID_COLS, ce = (c + GRID_COLS - 1) % GRID_COLS;
   double gy = ((double)topo[rn * GRID_COLS + c] - (double)topo[rs * GRID_COLS + c]) /
               (1000.0 * (double)(rs - rn));
   double gx = ((double)topo[r * GRID_COLS + cw] - (double)topo[r * GRID_COLS + ce]) /
               (2000.0 * row_cos[r]);
   return sqrt(gx * gx + gy * gy);
}

static int32_t quantise(double value, double scale)
{
   return (int32_t)floor(value * scale + 0.5);
}

/* Thermal inertia: rocky where steep, dusty on the high volcanic plains;
 * albedo: dark where the inertia is high (rock, coarse sand), bright dust
 * elsewhere. */
static void surface_layers(uint32_t seed, const FIELD &cell, const FIELD &h, const int32_t *topo,
                           const double *row_cos, int32_t *inertia, int32_t *albedo)
{
   for (int r = 0; r < GRID_ROWS; r++) {
      for (int c = 0; c < GRID_COLS; c++) {
         int i = r * GRID_COLS + c;
         const double *v = &cell[3 * i];
         double slope = cell_slope(topo, r, c, row_cos);
         double rough = slope / (slope + 900.0);
         double n = synth_fbm(v[0] * 2.5, v[1] * 2.5, v[2] * 2.5, 4, seed + STREAM_FIELD);
         double ti = 150.0 + 550.0 * rough + 260.0 * n - 90.0 * smoothstep(5000.0, 12000.0, h[i]);
         if (ti < 25.0)
            ti = 25.0;
         double m = synth_fbm(v[0] * 1.8, v[1] * 1.8, v[2] * 1.8, 4, seed + STREAM_FIELD + 1);
         double al = 0.31 - 0.2 * smoothstep(25.0, 700.0, ti) + 0.08 * m;
         al = al < 0.06 ? 0.06 : (al > 0.42 ? 0.42 : al);
         inertia[i] = quantise(ti, 1.0) * 1000;
         albedo[i] = quantise(al, 1000.0);
      }
   }
}

void synth_planet(uint32_t seed, int32_t *topo, int32_t *inertia, int32_t *albedo)
{
   FIELD cell(3 * GRID_CELLS), h(GRID_CELLS), land(GRID_CELLS);
   double row_z[GRID_ROWS], row_cos[GRID_ROWS];
   for (int r = 0; r < GRID_ROWS; r++) {
      for (int c = 0; c < GRID_COLS; c++)
         cell_centre_vector(r, c, &cell[3 * (r * GRID_COLS + c)]);
      row_z[r] = sin_degrees(89.5 - (double)r);
      row_cos[r] = cos_degrees(89.5 - (double)r);
   }
   double axis[3];
   random_unit_vector(seed, STREAM_AXIS, 0, axis);

   base_relief(seed * 16u, cell, axis, &h, &land);
   add_basins(seed, cell, row_z, &h);
   add_craters(seed, cell, row_z, land, &h);
   add_volcanoes(seed, cell, row_z, land, &h);
   for (int i = 0; i < GRID_CELLS; i++)
      topo[i] = quantise(h[i], 1.0) * 1000; /* whole elevation units */
   surface_layers(seed * 16u, cell, h, topo, row_cos, inertia, albedo);
}
