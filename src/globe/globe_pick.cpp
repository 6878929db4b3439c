/* globe_pick.cpp: which grid cell the drawn globe shows at a point of the
 * window.
 *
 * The picture is not a sphere but the flat quads of GLOBE_LIST, each drawn
 * as two triangles with its texture coordinates interpolated across them,
 * so the pick intersects those very triangles.  The quads bound a convex
 * body (closed by the planes of its two open caps), so the face a ray
 * enters through is found as in clipping: of the planes the eye lies in
 * front of, the one the ray crosses last, provided the ray crosses it before
 * it leaves any other.  That face is the only front face the ray meets;
 * every other face it meets is a back face, culled.  The arithmetic is pure:
 * the camera, the window and the point, and the globe's vertices computed
 * once for the radius.
 */
#include "globe.h"

#include <allegro.h>
#include <math.h>

#include "readout.h"
#include "viewer_state.h"
#include "data.h"

#define BAND_POINTS (360 / GLOBE_STEP)   /* points of a row, 36 */
#define BANDS (BAND_POINTS / 2 - 2)      /* 16 */
#define FACETS (BANDS * BAND_POINTS)     /* 576 quads */
#define CAP_NORTH FACETS                 /* the planes that close the caps */
#define CAP_SOUTH (FACETS + 1)
#define PLANES (FACETS + 2)

/* One quad of GLOBE_LIST as GL gets it: its corners in float, in the order
 * south-west, north-west, north-east, south-east (the quad strip's v0, v1,
 * v3, v2), with their texture coordinates. */
typedef struct FACET {
   double corner[4][3];
   double s[4], t[4];
} FACET;

/* A plane normal . p = offset, its normal pointing out of the globe. */
typedef struct PLANE {
   double normal[3];
   double offset;
} PLANE;

/* The globe's quads and planes for one radius; made by globe_facets. */
typedef struct GLOBE_FACETS {
   double radius;
   FACET facet[FACETS];
   PLANE plane[PLANES];
} GLOBE_FACETS;

static void subtract(const double a[3], const double b[3], double out[3])
{
   for (int k = 0; k < 3; k++)
      out[k] = a[k] - b[k];
}

static void cross(const double a[3], const double b[3], double out[3])
{
   out[0] = a[1] * b[2] - a[2] * b[1];
   out[1] = a[2] * b[0] - a[0] * b[2];
   out[2] = a[0] * b[1] - a[1] * b[0];
}

static double dot(const double a[3], const double b[3])
{
   return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

static void set_corner(FACET *f, int k, const GLOBE_VERTEX *v)
{
   f->corner[k][0] = v->x;
   f->corner[k][1] = v->y;
   f->corner[k][2] = v->z;
   f->s[k] = v->s;
   f->t[k] = v->t;
}

/* The plane through the quad's south-west corner with the normal of its
 * first triangle (south-west, north-west, north-east): counter-clockwise
 * seen from outside, so the normal points out. */
static void facet_plane(const FACET *f, PLANE *p)
{
   double a[3], b[3];
   subtract(f->corner[1], f->corner[0], a);
   subtract(f->corner[2], f->corner[0], b);
   cross(a, b, p->normal);
   p->offset = dot(p->normal, f->corner[0]);
}

static void make_globe_facets(double radius, GLOBE_FACETS *g)
{
   static double x[BAND_POINTS * 18], y[BAND_POINTS * 18], z[BAND_POINTS * 18];
   static GLOBE_VERTEX band[2 * (BAND_POINTS + 1)];
   globe_sphere_points(radius, GLOBE_STEP, x, y, z);
   g->radius = radius;
   for (int j = 0; j < BANDS; j++) {
      globe_band_vertices(x, y, z, BAND_POINTS, BANDS, j, band);
      for (int k = 0; k < BAND_POINTS; k++) {
         FACET *f = &g->facet[j * BAND_POINTS + k];
         const GLOBE_VERTEX *v = band + 2 * k; /* v[0] south, v[1] north, then the next column */
         set_corner(f, 0, &v[0]);
         set_corner(f, 1, &v[1]);
         set_corner(f, 2, &v[3]);
         set_corner(f, 3, &v[2]);
         facet_plane(f, &g->plane[j * BAND_POINTS + k]);
      }
   }
   /* The caps close the body at the first and the last row of points. */
   const PLANE north = {{0.0, 1.0, 0.0}, g->facet[0].corner[1][1]};
   const PLANE south = {{0.0, -1.0, 0.0}, -g->facet[FACETS - 1].corner[0][1]};
   g->plane[CAP_NORTH] = north;
   g->plane[CAP_SOUTH] = south;
}

/* The facets of a globe of RADIUS, made on the first call for it. */
static const GLOBE_FACETS *globe_facets(double radius)
{
   static GLOBE_FACETS facets;
   static int made = 0;
   if (!made || facets.radius != radius) {
      make_globe_facets(radius, &facets);
      made = 1;
   }
   return &facets;
}

/* The sine and cosine of a glRotatef angle as GL takes them: the angle in
 * degrees a float, turned into radians in double and rounded to float, so
 * that angles of many turns lose what they lose in the picture. */
static void rotation(double degrees, double *s, double *c)
{
   float radians = (float)((double)(float)degrees * DEGREES_TO_RADIANS);
   *s = sin((double)radians);
   *c = cos((double)radians);
}

/* V turned from eye space into the globe's frame: the pitch about X undone,
 * then the yaw about the polar axis. */
static void eye_to_model(const double v[3], double pitch, double yaw, double out[3])
{
   double cp, sp, cy, sy;
   rotation(pitch, &sp, &cp);
   rotation(yaw, &sy, &cy);
   double y1 = v[1] * cp + v[2] * sp, z1 = -v[1] * sp + v[2] * cp;
   out[0] = v[0] * cy - z1 * sy;
   out[1] = y1;
   out[2] = v[0] * sy + z1 * cy;
}

/* The plane the ray ORIGIN + t DIRECTION enters the globe's body through;
 * -1 when it never enters (it misses, or the eye is inside). */
static int entry_plane(const GLOBE_FACETS *g, const double origin[3], const double direction[3])
{
   double t_in = -HUGE_VAL, t_out = HUGE_VAL;
   int entered = -1;
   for (int p = 0; p < PLANES; p++) {
      const PLANE *plane = &g->plane[p];
      double outside = dot(plane->normal, origin) - plane->offset;
      double along = dot(plane->normal, direction);
      if (outside > 0.0) {
         if (along >= 0.0)
            return -1; /* in front of this face and moving away from it */
         double t = -outside / along;
         if (t > t_in) {
            t_in = t;
            entered = p;
         }
      } else if (along > 0.0) {
         t_out = fmin(t_out, -outside / along);
      }
   }
   return t_in <= t_out ? entered : -1;
}

/* The weights of P in triangle A, B, C (of normal N = (B - A) x (C - A)):
 * P = wa A + wb B + wc C. */
static void barycentric(const double a[3], const double b[3], const double c[3],
                        const double p[3], double w[3])
{
   double ab[3], ac[3], n[3], e[3], f[3], q[3];
   subtract(b, a, ab);
   subtract(c, a, ac);
   cross(ab, ac, n);
   double nn = dot(n, n);
   subtract(c, b, e);
   subtract(p, b, q);
   cross(e, q, f);
   w[0] = dot(f, n) / nn;
   subtract(a, c, e);
   subtract(p, c, q);
   cross(e, q, f);
   w[1] = dot(f, n) / nn;
   w[2] = 1.0 - w[0] - w[1];
}

/* The point where the ray ORIGIN + t DIRECTION meets the plane of triangle
 * A, B, C, into OUT->point and OUT->depth. */
static void meet_triangle(const double a[3], const double b[3], const double c[3],
                          const double origin[3], const double direction[3], GLOBE_PICK *out)
{
   double ab[3], ac[3], n[3], ao[3];
   subtract(b, a, ab);
   subtract(c, a, ac);
   cross(ab, ac, n);
   subtract(a, origin, ao);
   out->depth = dot(n, ao) / dot(n, direction);
   for (int k = 0; k < 3; k++)
      out->point[k] = origin[k] + out->depth * direction[k];
}

/* Fills OUT from the ray that entered the globe through FACET: the triangle
 * of the quad it meets, the point there, and the texture coordinates
 * interpolated across that triangle.  A ray that grazes the triangle meets
 * its plane far away or nowhere: the depth and coordinates may then be
 * huge, infinite or NaN, for the caller to refuse. */
static void facet_hit(const FACET *f, const double origin[3], const double direction[3],
                      GLOBE_PICK *out)
{
   /* The first triangle is south-west, north-west, north-east; the second
    * south-west, north-east, south-east. */
   static const int TRIANGLES[2][3] = {{0, 1, 2}, {0, 2, 3}};
   double w[3];
   meet_triangle(f->corner[0], f->corner[1], f->corner[2], origin, direction, out);
   barycentric(f->corner[0], f->corner[1], f->corner[2], out->point, w);
   out->half = w[1] < 0.0;
   const int *v = TRIANGLES[out->half];
   if (out->half) {
      meet_triangle(f->corner[v[0]], f->corner[v[1]], f->corner[v[2]], origin, direction, out);
      barycentric(f->corner[v[0]], f->corner[v[1]], f->corner[v[2]], out->point, w);
   }
   out->s = w[0] * f->s[v[0]] + w[1] * f->s[v[1]] + w[2] * f->s[v[2]];
   out->t = w[0] * f->t[v[0]] + w[1] * f->t[v[1]] + w[2] * f->t[v[2]];
}

/* The grid cell of OUT's texture coordinates, which a hit within the
 * drawn range keeps near 0 ... 1 (a triangle's own coordinates, and a
 * point inside it or at its edge): column floor(360 s) mod 360, row
 * floor(180 (1 - t)) held to 0 ... 179.  Returns 0, OUT's cell untouched,
 * when either coordinate is not finite or lies far outside. */
static int texture_cell(GLOBE_PICK *out)
{
   if (!(fabs(out->s) <= 2.0 && fabs(out->t) <= 2.0))
      return 0;
   int column = (int)floor(GRID_COLS * out->s) % GRID_COLS;
   int row = (int)floor(GRID_ROWS * (1.0 - out->t));
   out->column = column < 0 ? column + GRID_COLS : column;
   out->row = row < 0 ? 0 : (row < GRID_ROWS ? row : GRID_ROWS - 1);
   return 1;
}

int pick_globe_point(const GLOBE_POSE *pose, double x, double y, GLOBE_PICK *out)
{
   *out = GLOBE_PICK();
   if (pose->width <= 0 || pose->height <= 0)
      return 0;
   /* The ray in eye space is t (nx R, ny T, -1): t is the depth. */
   double nx = 2.0 * x / pose->width - 1.0, ny = 1.0 - 2.0 * y / pose->height;
   const double eye_direction[3] = {nx * PROJECTION_RIGHT, ny * PROJECTION_TOP, -1.0};
   const double eye_origin[3] = {0.0, 0.0, (float)pose->distance};
   double origin[3], direction[3];
   eye_to_model(eye_origin, pose->pitch, pose->yaw, origin);
   eye_to_model(eye_direction, pose->pitch, pose->yaw, direction);

   const GLOBE_FACETS *g = globe_facets(pose->radius);
   int p = entry_plane(g, origin, direction);
   if (p < 0 || p >= FACETS)
      return 0;
   facet_hit(&g->facet[p], origin, direction, out);
   /* The depth first, NaN included: only then is the point a drawn one
    * whose coordinates may become a cell. */
   if (!(out->depth >= PROJECTION_NEAR && out->depth <= PROJECTION_FAR) || !texture_cell(out)) {
      *out = GLOBE_PICK();
      return 0;
   }
   out->band = p / BAND_POINTS;
   out->quad = p % BAND_POINTS;
   out->has_cell = 1;
   return 1;
}

int pick_globe_cell(const GLOBE_POSE *pose, int pointer_x, int pointer_y, GLOBE_PICK *out)
{
   return pick_globe_point(pose, pointer_x + 0.5, pointer_y + 0.5, out);
}

int pick_pointer_cell(GLOBE_PICK *out)
{
   GLOBE_POSE pose = {globe_distance, globe_pitch, globe_yaw, globe_radius, SCREEN_W, SCREEN_H};
   return pick_globe_cell(&pose, mouse_x, mouse_y, out);
}

void read_out_globe_pointer(void)
{
   GLOBE_PICK pick;
   pick_pointer_cell(&pick);
   readout_frame(pick.has_cell, pick.row, pick.column, map_shows_water(), map_layer());
}
