/* Tests of the pick: the grid cell the globe shows under the pointer, held
 * against a naive reference that steps along the ray gluUnProject gives for
 * the pixel's centre, at poses that cover the eye inside the globe, the
 * near plane cutting it, the limb, the open caps and the globe behind the
 * eye or beyond the far plane. */
#include <gtest/gtest.h>

#include <GL/glu.h>
#include <math.h>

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
 * from the identity, each argument a float as the view passes it. */
void globe_modelview(const GLOBE_POSE &pose, double *out)
{
   double d = (float)pose.distance;
   double p = (float)pose.pitch * M_PI / 180.0, y = (float)pose.yaw * M_PI / 180.0;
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
   int on_sphere, has_cell, row, column;
   double point[3];
   int near_edge; /* within a hair of a cell's edge: either cell is right */
};

bool inside(const double *p)
{
   return p[0] * p[0] + p[1] * p[1] + p[2] * p[2] < RADIUS * RADIUS;
}

void lerp(const double *a, const double *b, double f, double *out)
{
   for (int k = 0; k < 3; k++)
      out[k] = a[k] + (b[k] - a[k]) * f;
}

/* The visible part of the pixel's ray runs from its point on the near plane
 * (window depth 0) to the one on the far plane (depth 1); the first step
 * whose side of the sphere differs from the start's is refined by halving. */
REFERENCE naive_pick(const GLOBE_POSE &pose, int px, int py)
{
   double mv[16], pr[16], near_point[3], far_point[3];
   const GLint viewport[4] = {0, 0, pose.width, pose.height};
   globe_modelview(pose, mv);
   projection(pr);
   double wx = px + 0.5, wy = pose.height - (py + 0.5);
   gluUnProject(wx, wy, 0.0, mv, pr, viewport, &near_point[0], &near_point[1], &near_point[2]);
   gluUnProject(wx, wy, 1.0, mv, pr, viewport, &far_point[0], &far_point[1], &far_point[2]);

   REFERENCE ref = REFERENCE();
   const int steps = 50000;
   bool start = inside(near_point);
   double lo = 0.0, hi = -1.0, p[3];
   for (int k = 1; k <= steps && hi < 0.0; k++) {
      lerp(near_point, far_point, (double)k / steps, p);
      if (inside(p) != start)
         hi = (double)k / steps;
      else
         lo = (double)k / steps;
   }
   if (hi < 0.0)
      return ref;
   for (int k = 0; k < 60; k++) {
      double mid = (lo + hi) / 2;
      lerp(near_point, far_point, mid, p);
      (inside(p) == start ? lo : hi) = mid;
   }
   lerp(near_point, far_point, hi, ref.point);
   ref.on_sphere = 1;
   const double *q = ref.point;
   double lat = asin(q[1] / sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2])) * 180.0 / M_PI;
   double lon = fmod(atan2(q[2], q[0]) * 180.0 / M_PI + 360.0, 360.0);
   if (fabs(lat) > 80.0)
      return ref;
   double row_f = (80.0 - lat) * 180.0 / 160.0;
   ref.has_cell = 1;
   ref.row = std::min((int)floor(row_f), GRID_ROWS - 1);
   ref.column = std::min((int)floor(lon), GRID_COLS - 1);
   const double hair = 1e-6;
   ref.near_edge = fabs(row_f - round(row_f)) < hair || fabs(lon - round(lon)) < hair ||
                   fabs(fabs(lat) - 80.0) < hair;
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
   ASSERT_EQ(pick.on_sphere, ref.on_sphere);
   ASSERT_EQ(has, pick.has_cell);
   if (!ref.on_sphere)
      return;
   for (int k = 0; k < 3; k++)
      EXPECT_NEAR(pick.point[k], ref.point[k], 1e-6);
   if (ref.near_edge)
      return;
   ASSERT_EQ(pick.has_cell, ref.has_cell);
   if (ref.has_cell) {
      EXPECT_EQ(pick.row, ref.row);
      EXPECT_EQ(pick.column, ref.column);
      ++*compared;
   }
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
      if (!pick_globe_cell(&c.pose, mx, my, &pick) && !pick.on_sphere)
         continue;
      int x = mx, y = my;
      while (x < c.pose.width && (pick_globe_cell(&c.pose, x, my, &pick), pick.on_sphere))
         x++;
      while (y < c.pose.height && (pick_globe_cell(&c.pose, mx, y, &pick), pick.on_sphere))
         y++;
      for (int k = 0; k < 2; k++) {
         if (x - k < c.pose.width)
            expect_same(c.pose, x - k, my, &compared);
         if (y - k < c.pose.height)
            expect_same(c.pose, mx, y - k, &compared);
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
      /* From the centre the ray looks along -Z and leaves the sphere at
       * longitude 270, the far side of the one seen from outside. */
      {"from the centre", {0.0, 0.0, 0.0, RADIUS, 640, 480}, 319, 239, 1, 89, 269},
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
