/* Tests of the pick: the grid cell the drawn globe shows under the pointer,
 * held against a naive reference that tries every triangle of the globe
 * along the ray gluUnProject gives for the pixel's centre, at poses that
 * cover the eye inside the globe, the near plane cutting it, the limb, the
 * open caps and the globe behind the eye or beyond the far plane.  (The
 * pick is held against GL's own picture in test_pick_pixels.cpp.) */
#include <gtest/gtest.h>

#include <GL/glu.h>
#include <math.h>

#include <algorithm>
#include <vector>

#include "viewer_state.h"
#include "data.h"
#include "globe.h"

namespace {

const double RADIUS = 5.0;

/* Column-major 4 x 4 product A * B, as OpenGL multiplies its matrices. */
void multiply(const double *a, const double *b, double *out)
{
   for (int c = 0; c < 4; c++)
      for (int r = 0; r < 4; r++) {
         double sum = 0.0;
         for (int k = 0; k < 4; k++)
            sum += a[k * 4 + r] * b[c * 4 + k];
         out[c * 4 + r] = sum;
      }
}

/* glTranslatef(0, 0, -d), glRotatef(pitch, 1, 0, 0), glRotatef(yaw, 0, 1, 0)
 * from the identity, each argument a float as the view passes it, each
 * angle turned into float radians as Mesa turns it. */
void globe_modelview(const GLOBE_POSE &pose, double *out)
{
   double d = (float)pose.distance;
   double p = (float)((float)pose.pitch * M_PI / 180.0);
   double y = (float)((float)pose.yaw * M_PI / 180.0);
   const double translate[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -d, 1};
   const double pitch[16] = {1, 0, 0, 0, 0, cos(p), sin(p), 0, 0, -sin(p), cos(p), 0, 0, 0, 0, 1};
   const double yaw[16] = {cos(y), 0, -sin(y), 0, 0, 1, 0, 0, sin(y), 0, cos(y), 0, 0, 0, 0, 1};
   double tp[16];
   multiply(translate, pitch, tp);
   multiply(tp, yaw, out);
}

/* glFrustum(-1, 1, -0.75, 0.75, 1, 500). */
void projection(double *out)
{
   const double l = -1, r = 1, b = -0.75, t = 0.75, n = 1, f = 500;
   const double m[16] = {2 * n / (r - l), 0, 0, 0, 0, 2 * n / (t - b), 0, 0,
                         (r + l) / (r - l), (t + b) / (t - b), -(f + n) / (f - n), -1,
                         0, 0, -2 * f * n / (f - n), 0};
   for (int i = 0; i < 16; i++)
      out[i] = m[i];
}

struct REFERENCE {
   int has_cell, row, column;
   double point[3];
   int near_edge; /* within a hair of a triangle's or a cell's edge: either answer is right */
};

struct TRIANGLE {
   double v[3][3], s[3], t[3];
};

/* GLOBE_LIST's triangles as GL gets them: the band vertices in float, each
 * quad of a band's strip (v0, v1, v3, v2) cut from v0 to v3. */
std::vector<TRIANGLE> globe_triangles(void)
{
   static double x[36 * 18], y[36 * 18], z[36 * 18];
   GLOBE_VERTEX band[2 * 37];
   std::vector<TRIANGLE> out;
   globe_sphere_points(RADIUS, 10, x, y, z);
   for (int j = 0; j < 16; j++) {
      globe_band_vertices(x, y, z, 36, 16, j, band);
      for (int k = 0; k < 36; k++) {
         const GLOBE_VERTEX *q = band + 2 * k;
         const int corners[2][3] = {{0, 1, 3}, {0, 3, 2}};
         for (const auto &c : corners) {
            TRIANGLE tri;
            for (int i = 0; i < 3; i++) {
               const GLOBE_VERTEX &v = q[c[i]];
               tri.v[i][0] = v.x, tri.v[i][1] = v.y, tri.v[i][2] = v.z;
               tri.s[i] = v.s, tri.t[i] = v.t;
            }
            out.push_back(tri);
         }
      }
   }
   return out;
}

void cross(const double *a, const double *b, double *out)
{
   out[0] = a[1] * b[2] - a[2] * b[1];
   out[1] = a[2] * b[0] - a[0] * b[2];
   out[2] = a[0] * b[1] - a[1] * b[0];
}

double dot(const double *a, const double *b)
{
   return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

/* Moller and Trumbore's ray-triangle test for ORIGIN + h DIR: h and the
 * weights of the second and third corners; false when the ray misses. */
bool ray_hits(const TRIANGLE &tri, const double *origin, const double *dir, double *h,
              double *u, double *v)
{
   double e1[3], e2[3], p[3], q[3], o[3];
   for (int k = 0; k < 3; k++) {
      e1[k] = tri.v[1][k] - tri.v[0][k];
      e2[k] = tri.v[2][k] - tri.v[0][k];
      o[k] = origin[k] - tri.v[0][k];
   }
   cross(dir, e2, p);
   double det = dot(e1, p);
   if (det == 0.0)
      return false;
   cross(o, e1, q);
   *u = dot(o, p) / det;
   *v = dot(dir, q) / det;
   *h = dot(e2, q) / det;
   return *u >= 0.0 && *v >= 0.0 && *u + *v <= 1.0;
}

/* Whether the eye sees the triangle's front: counter-clockwise as seen
 * from EYE. */
bool faces(const TRIANGLE &tri, const double *eye)
{
   double a[3], b[3], n[3], e[3];
   for (int k = 0; k < 3; k++) {
      a[k] = tri.v[1][k] - tri.v[0][k];
      b[k] = tri.v[2][k] - tri.v[0][k];
      e[k] = eye[k] - tri.v[0][k];
   }
   cross(a, b, n);
   return dot(n, e) > 0.0;
}

/* Every triangle tried along the ray gluUnProject gives for the pixel's
 * centre, from the near plane (window depth 0) to the far plane (depth 1):
 * the nearest front face hit inside that span wins, its texture
 * coordinates interpolated in space by the hit's weights. */
REFERENCE naive_pick(const GLOBE_POSE &pose, int px, int py)
{
   static const std::vector<TRIANGLE> triangles = globe_triangles();
   double mv[16], pr[16], near_point[3], far_point[3], eye[3];
   const GLint viewport[4] = {0, 0, pose.width, pose.height};
   globe_modelview(pose, mv);
   projection(pr);
   double wx = px + 0.5, wy = pose.height - (py + 0.5);
   gluUnProject(wx, wy, 0.0, mv, pr, viewport, &near_point[0], &near_point[1], &near_point[2]);
   gluUnProject(wx, wy, 1.0, mv, pr, viewport, &far_point[0], &far_point[1], &far_point[2]);
   /* The eye: where the lines through the near and far points of two
    * pixels meet is where every ray starts; from the near plane's distance
    * 1 and the far plane's 500 it lies 1/499 of the span behind the near
    * point. */
   double dir[3];
   for (int k = 0; k < 3; k++) {
      dir[k] = far_point[k] - near_point[k];
      eye[k] = near_point[k] - dir[k] / 499.0;
   }

   REFERENCE ref = REFERENCE();
   double best = HUGE_VAL;
   for (const TRIANGLE &tri : triangles) {
      double h, u, v;
      if (!faces(tri, eye) || !ray_hits(tri, near_point, dir, &h, &u, &v) || h < 0.0 ||
          h > 1.0 || h >= best)
         continue;
      best = h;
      double w[3] = {1.0 - u - v, u, v}, s = 0.0, t = 0.0;
      for (int i = 0; i < 3; i++) {
         s += w[i] * tri.s[i];
         t += w[i] * tri.t[i];
         ref.point[i] = near_point[i] + h * dir[i];
      }
      double column_f = 360.0 * s, row_f = 180.0 * (1.0 - t);
      ref.has_cell = 1;
      ref.column = (int)floor(column_f) % 360;
      ref.row = std::min((int)floor(row_f), GRID_ROWS - 1);
      const double hair = 1e-6;
      ref.near_edge = fabs(column_f - round(column_f)) < hair ||
                      fabs(row_f - round(row_f)) < hair || std::min({w[0], w[1], w[2]}) < hair ||
                      h < hair || h > 1.0 - hair;
   }
   return ref;
}

struct POSE_CASE {
   const char *name;
   GLOBE_POSE pose;
};

const POSE_CASE POSES[] = {
   {"start: the eye at the centre", {0.0, 0.0, 0.0, RADIUS, 640, 480}},
   {"eye inside, off the centre", {2.0, -70.0, 200.0, RADIUS, 640, 480}},
   {"facing the globe", {15.0, 30.0, 45.0, RADIUS, 640, 480}},
   {"a pole in view", {12.0, 75.0, -20.0, RADIUS, 640, 480}},
   {"south pole in view, wide window", {18.0, -100.0, 300.0, RADIUS, 800, 300}},
   {"near plane cuts the globe", {5.6, 10.0, 10.0, RADIUS, 640, 480}},
   {"close to the surface", {6.2, -35.0, 95.0, RADIUS, 320, 240}},
   {"angles far beyond a turn", {20.0, 100000.3, -70000.7, RADIUS, 640, 480}},
   {"far: just before the far plane", {497.0, 0.0, 0.0, RADIUS, 640, 480}},
   {"beyond the far plane", {510.0, 0.0, 0.0, RADIUS, 640, 480}},
   {"globe behind the eye", {-15.0, 0.0, 0.0, RADIUS, 640, 480}},
};

void expect_same(const GLOBE_POSE &pose, int px, int py, int *compared)
{
   GLOBE_PICK pick;
   int has = pick_globe_cell(&pose, px, py, &pick);
   REFERENCE ref = naive_pick(pose, px, py);
   SCOPED_TRACE(testing::Message() << "pixel " << px << ", " << py);
   ASSERT_EQ(has, pick.has_cell);
   if (ref.near_edge)
      return;
   ASSERT_EQ(pick.has_cell, ref.has_cell);
   if (!ref.has_cell)
      return;
   for (int k = 0; k < 3; k++)
      EXPECT_NEAR(pick.point[k], ref.point[k], 1e-6);
   EXPECT_EQ(pick.row, ref.row);
   EXPECT_EQ(pick.column, ref.column);
   ++*compared;
}

} // namespace

TEST(GlobePick, MatchesSteppingAlongTheUnprojectedRay)
{
   for (const POSE_CASE &c : POSES) {
      SCOPED_TRACE(c.name);
      int compared = 0;
      for (int py = 0; py < c.pose.height; py += 31)
         for (int px = 0; px < c.pose.width; px += 37)
            expect_same(c.pose, px, py, &compared);
      expect_same(c.pose, c.pose.width - 1, c.pose.height - 1, &compared);
   }
}

TEST(GlobePick, TheLimbAndJustOffIt)
{
   for (const POSE_CASE &c : POSES) {
      SCOPED_TRACE(c.name);
      GLOBE_PICK pick;
      /* Out from the middle along a row and a column, to the first pixel
       * that misses: it and the one before it, where the ray grazes. */
      int mx = c.pose.width / 2, my = c.pose.height / 2, compared = 0;
      if (!pick_globe_cell(&c.pose, mx, my, &pick))
         continue;
      int x = mx, y = my;
      while (x < c.pose.width && pick_globe_cell(&c.pose, x, my, &pick))
         x++;
      while (y < c.pose.height && pick_globe_cell(&c.pose, mx, y, &pick))
         y++;
      for (int k = 0; k < 2; k++) {
         if (x - k < c.pose.width)
            expect_same(c.pose, x - k, my, &compared);
         if (y - k < c.pose.height)
            expect_same(c.pose, mx, y - k, &compared);
      }
   }
}

TEST(GlobePick, GrazingRaysGiveACellOrNone)
{
   /* Along 64 directions out from the disc's middle, the limb found by
    * bisection to a ten-billionth of a pixel: the rays there graze the
    * facets, meeting a triangle's plane far off or not at all.  Each pick
    * either names a cell of the grid at a drawn depth or none; none may
    * turn an infinite or huge coordinate into a cell (under the
    * sanitizers, such a conversion ends the test). */
   for (const POSE_CASE &c : POSES) {
      SCOPED_TRACE(c.name);
      GLOBE_PICK pick;
      double mx = c.pose.width / 2.0, my = c.pose.height / 2.0;
      if (!pick_globe_point(&c.pose, mx, my, &pick))
         continue;
      for (int k = 0; k < 64; k++) {
         double dx = cos(k * M_PI / 32.0), dy = sin(k * M_PI / 32.0);
         double in = 0.0, out = 4.0 * (c.pose.width + c.pose.height);
         for (int step = 0; step < 80 && out - in > 1e-10; step++) {
            double mid = (in + out) / 2.0;
            (pick_globe_point(&c.pose, mx + mid * dx, my + mid * dy, &pick) ? in : out) = mid;
         }
         /* Rays parallel to the screen, and as near as doubles go. */
         for (double r : {in, out, in - 1e-9, out + 1e-9, 1e300, (double)INFINITY}) {
            if (!pick_globe_point(&c.pose, mx + r * dx, my + r * dy, &pick))
               continue;
            EXPECT_TRUE(pick.row >= 0 && pick.row < GRID_ROWS) << pick.row;
            EXPECT_TRUE(pick.column >= 0 && pick.column < GRID_COLS) << pick.column;
            EXPECT_TRUE(pick.depth >= PROJECTION_NEAR && pick.depth <= PROJECTION_FAR);
         }
      }
   }
}

TEST(GlobePick, HandWorkedPixels)
{
   struct CASE {
      const char *name;
      GLOBE_POSE pose;
      int px, py;
      int has_cell, row, column;
   } cases[] = {
      /* Longitude 90 faces the eye; the pixel left of and above the middle
       * lies just north of the equator and just past longitude 90. */
      {"facing, left of and above the middle", {15.0, 0.0, 0.0, RADIUS, 640, 480}, 319, 239, 1,
       89, 90},
      {"facing, right of and below the middle", {15.0, 0.0, 0.0, RADIUS, 640, 480}, 320, 240, 1,
       90, 89},
      /* A quarter turn to the left brings longitude 180 to the front. */
      {"turned a quarter", {15.0, 0.0, 90.0, RADIUS, 640, 480}, 319, 239, 1, 89, 180},
      /* From inside every face is a back face: culled, no map shown. */
      {"from the centre", {0.0, 0.0, 0.0, RADIUS, 640, 480}, 319, 239, 0, 0, 0},
      /* The facets lie inside the sphere (a quad's middle about 0.04 below
       * it): an eye at 4.99 is inside the sphere but in front of the faces
       * near it, which lie nearer than the near plane: cut away. */
      {"inside the sphere, outside the facets", {4.99, 0.0, 0.0, RADIUS, 640, 480}, 320, 240,
       0, 0, 0},
      /* Tilted 85 degrees: the middle shows the open northern cap. */
      {"the open cap", {15.0, 85.0, 0.0, RADIUS, 640, 480}, 319, 239, 0, 0, 0},
      {"off the globe", {15.0, 0.0, 0.0, RADIUS, 640, 480}, 5, 5, 0, 0, 0},
      {"an empty window", {15.0, 0.0, 0.0, RADIUS, 0, 0}, 0, 0, 0, 0, 0},
   };
   for (const auto &c : cases) {
      SCOPED_TRACE(c.name);
      GLOBE_PICK pick;
      EXPECT_EQ(pick_globe_cell(&c.pose, c.px, c.py, &pick), c.has_cell);
      if (c.has_cell) {
         EXPECT_EQ(pick.row, c.row);
         EXPECT_EQ(pick.column, c.column);
      }
   }
}
