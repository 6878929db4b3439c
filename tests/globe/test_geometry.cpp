/* Tests of the globe's geometry: the sphere's points, the order and texture
 * coordinates of each band as sent to GL, and the grid's segments. */
#include <gtest/gtest.h>

#include <math.h>

#include "globe.h"

namespace {

const double PI = 3.14159265358979323846;
const int D = 36;      /* points a row */
const int BANDS = 16;
// Each column gives a south and a north vertex, and column 36 repeats column 0 to close the ring:
// 2 * 37 = 74.
const int BAND_VERTICES = 2 * (D + 1);

// Points lie row by row, 36 to a row, so row j, column k is at j * 36 + k. The 17 rows the tests
// expect fill 612 of the 648 places; the rest stay uninitialised and must not be read.
struct SPHERE {
   double x[648], y[648], z[648];
   int rows;
};

SPHERE make_sphere(void)
{
   SPHERE s;
   s.rows = globe_sphere_points(GLOBE_RADIUS, GLOBE_STEP, s.x, s.y, s.z);
   return s;
}

TEST(GlobeSphere, SeventeenRowsOfThirtySixFromEightyNorth)
{
   SPHERE s = make_sphere();
   // Fatal on purpose: with fewer rows the loops below would read coordinates that were never set.
   ASSERT_EQ(17, s.rows);
   for (int j = 0; j < 17; j++) {
      // Latitude and colatitude add up to 90 degrees: row 0 is 80 N (colatitude 10), row 8 the
      // equator, row 16 80 S.
      double lat = (80 - 10 * j) * PI / 180, colat = (10 + 10 * j) * PI / 180;
      for (int k = 0; k < D; k++) {
         double lon = 10 * k * PI / 180;
         int e = j * D + k;
         EXPECT_NEAR(5.0 * sin(colat) * cos(lon), s.x[e], 1e-12) << j << "," << k;
         EXPECT_NEAR(5.0 * sin(lat), s.y[e], 1e-12) << j << "," << k;
         EXPECT_NEAR(5.0 * sin(colat) * sin(lon), s.z[e], 1e-12) << j << "," << k;
      }
   }
   /* Longitude 0 on +X, 90 on +Z, north pole side at +Y. */
   EXPECT_GT(s.x[8 * D + 0], 4.99);
   EXPECT_GT(s.z[8 * D + 9], 4.99);
   // The first row is at 80 N, not at the pole, so its height is 5 * sin(80) = 4.924; hence the
   // looser bound.
   EXPECT_GT(s.y[0], 4.9);
}

TEST(GlobeSphere, BandsCarryTheirTextureRowsAndCloseTheSeam)
{
   SPHERE s = make_sphere();
   GLOBE_VERTEX band[BAND_VERTICES];
   for (int j = 0; j < BANDS; j++) {
      globe_band_vertices(s.x, s.y, s.z, D, BANDS, j, band);
      // Sixteenths are exact in a float, so the t values can be compared without a tolerance. Band
      // 3 runs from 0.8125 in the north to 0.75 in the south.
      float t_north = (float)(1.0 - j / 16.0), t_south = (float)(1.0 - (j + 1) / 16.0);
      for (int k = 0; k <= D; k++) {
         const GLOBE_VERTEX &south = band[2 * k], &north = band[2 * k + 1];
         // Column 36 takes the position of column 0 but s = 1. With s = 0 there, the last quad
         // would run the texture backwards from 35/36 to 0.
         int column = k % D;
         float expected_s = k == D ? 1.0f : (float)((double)k / D);
         EXPECT_EQ(expected_s, south.s) << "band " << j << " column " << k;
         EXPECT_EQ(expected_s, north.s);
         EXPECT_EQ(t_south, south.t);
         EXPECT_EQ(t_north, north.t);
         EXPECT_EQ((float)s.x[(j + 1) * D + column], south.x);
         EXPECT_EQ((float)s.z[(j + 1) * D + column], south.z);
         EXPECT_EQ((float)s.y[j * D + column], north.y);
      }
   }
   /* The t values of rows 0 ... 16: 1, 0.9375, ..., 0. */
   globe_band_vertices(s.x, s.y, s.z, D, BANDS, 0, band);
   EXPECT_EQ(1.0f, band[1].t);
   EXPECT_EQ(0.9375f, band[0].t);
   globe_band_vertices(s.x, s.y, s.z, D, BANDS, BANDS - 1, band);
   EXPECT_EQ(0.0625f, band[1].t);
   EXPECT_EQ(0.0f, band[0].t);
   EXPECT_EQ(0.0f, band[0].s) << "the seam's other side is exactly 0";
}

/* (b - a) x (c - a) */
void cross(const GLOBE_VERTEX &a, const GLOBE_VERTEX &b, const GLOBE_VERTEX &c, double n[3])
{
   double u[3] = {b.x - a.x, b.y - a.y, b.z - a.z};
   double v[3] = {c.x - a.x, c.y - a.y, c.z - a.z};
   n[0] = u[1] * v[2] - u[2] * v[1];
   n[1] = u[2] * v[0] - u[0] * v[2];
   n[2] = u[0] * v[1] - u[1] * v[0];
}

TEST(GlobeSphere, EveryQuadFacesOutward)
{
   SPHERE s = make_sphere();
   GLOBE_VERTEX band[BAND_VERTICES];
   for (int j = 0; j < BANDS; j++) {
      globe_band_vertices(s.x, s.y, s.z, D, BANDS, j, band);
      for (int k = 0; k < D; k++) {
         /* A quad strip's quad k: vertices 2k, 2k+1, 2k+3, 2k+2 in order. */
         const GLOBE_VERTEX &a = band[2 * k], &b = band[2 * k + 1], &c = band[2 * k + 3];
         double n[3];
         cross(a, b, c, n);
         // The sphere is centred on the origin, so the vertex's own position points outward. A
         // positive dot product means a, b, c run counter-clockwise seen from outside; swapping
         // south and north would turn the sign.
         double outward = n[0] * a.x + n[1] * a.y + n[2] * a.z;
         EXPECT_GT(outward, 0.0) << "band " << j << " quad " << k;
      }
   }
}

TEST(GlobeGrid, PointsFloatAboveTheSphereAndSegmentsStopAtTheLastParallel)
{
   double x[612], y[612], z[612];
   globe_grid_points(GLOBE_RADIUS + GRID_LIFT, x, y, z);
   for (int e = 0; e < 612; e++)
      EXPECT_NEAR(5.02, sqrt(x[e] * x[e] + y[e] * y[e] + z[e] * z[e]), 1e-12);

   static int pairs[2 * GLOBE_GRID_SEGMENTS];
   globe_grid_segments(pairs);
   int parallels[17] = {0}, meridian_steps[36] = {0};
   for (int i = 0; i < GLOBE_GRID_SEGMENTS; i++) {
      int a = pairs[2 * i], b = pairs[2 * i + 1];
      // An index splits into row and column: 47 is row 1, column 11.
      int ga = a / 36, ca = a % 36, gb = b / 36, cb = b % 36;
      if (ga == gb) {
         // The modulo lets column 35 join back to column 0 of its own row.
         EXPECT_EQ((ca + 1) % 36, cb) << "segment " << i;
         parallels[ga]++;
      }
      else {
         EXPECT_EQ(ga + 1, gb) << "segment " << i;
         EXPECT_EQ(ca, cb);
         meridian_steps[ca]++;
      }
   }
   for (int g = 0; g < 16; g++)
      EXPECT_EQ(36, parallels[g]) << "parallel " << g;
   // Points of the last row only end meridian steps and start no segment, which leaves 16 * 36 * 2
   // = 1152 segments.
   EXPECT_EQ(0, parallels[16]) << "no ring at 80 S";
   for (int c = 0; c < 36; c++)
      EXPECT_EQ(16, meridian_steps[c]) << "meridian " << c;
   /* Drawing order: per point, the parallel then the meridian. */
   EXPECT_EQ(0, pairs[0]);
   EXPECT_EQ(1, pairs[1]);
   EXPECT_EQ(0, pairs[2]);
   EXPECT_EQ(36, pairs[3]);
   // Each point takes four entries, two pairs, so point 35's parallel starts at 140; it closes the
   // first ring.
   EXPECT_EQ(35, pairs[4 * 35]);
   EXPECT_EQ(0, pairs[4 * 35 + 1]);
}

} // namespace
