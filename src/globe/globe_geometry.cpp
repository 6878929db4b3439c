/* globe_geometry.cpp: the sphere and the latitude/longitude grid, recorded
 * once as two display lists.
 *
 * The points and the order in which they are sent are computed by pure
 * functions and only then fed to GL, so the exact geometry is testable
 * without a window.  Longitude 0 lies on +X and 90 on +Z: seen from outside
 * with north (+Y) up, longitude grows from right to left.
 */
#include "globe.h"

#include <allegro.h>
#include <alleggl.h>
#include <math.h>
#include <stdlib.h>

#include "surface.h"


double globe_radius = 0.0;

int globe_sphere_points(double r, int step, double *x, double *y, double *z)
{
   int d = 360 / step;
   int j = 0;
   /* Latitude phi is stepped as an integer of its own beside theta. */
   for (int theta = step, phi = 90 - step; theta < 180; theta += step, phi -= step, j++) {
      double sin_theta = sin(theta * DEGREES_TO_RADIANS);
      double y_row = r * sin(phi * DEGREES_TO_RADIANS);
      for (int k = 0, lambda = 0; lambda < 360; k++, lambda += step) {
         int e = j * d + k;
         x[e] = r * sin_theta * cos(lambda * DEGREES_TO_RADIANS);
         y[e] = y_row;
         z[e] = r * sin_theta * sin(lambda * DEGREES_TO_RADIANS);
      }
   }
   return j;
}

static void set_vertex(GLOBE_VERTEX *v, double s, double t, const double *x,
                       const double *y, const double *z, int e)
{
   v->s = (float)s;
   v->t = (float)t;
   v->x = (float)x[e];
   v->y = (float)y[e];
   v->z = (float)z[e];
}

void globe_band_vertices(const double *x, const double *y, const double *z, int d,
                         int n, int j, GLOBE_VERTEX *out)
{
   double t_north = 1.0 - (double)j / n;
   double t_south = 1.0 - (double)(j + 1) / n;
   int north = j * d, south = (j + 1) * d;
   for (int k = 0; k < d; k++) {
      double s = (double)k / d;
      set_vertex(out++, s, t_south, x, y, z, south + k);
      set_vertex(out++, s, t_north, x, y, z, north + k);
   }
   /* Close the band at longitude 360 with the first column at s = 1. */
   set_vertex(out++, 1.0, t_south, x, y, z, south);
   set_vertex(out, 1.0, t_north, x, y, z, north);
}

void globe_grid_points(double r, double *x, double *y, double *z)
{
   for (int g = 0; g < GLOBE_GRID_ROWS; g++) {
      int phi = 80 - 10 * g, theta = 10 + 10 * g;
      for (int c = 0; c < GLOBE_GRID_COLS; c++) {
         int e = GLOBE_GRID_COLS * g + c;
         x[e] = r * sin(theta * DEGREES_TO_RADIANS) * cos(10 * c * DEGREES_TO_RADIANS);
         y[e] = r * sin(phi * DEGREES_TO_RADIANS);
         z[e] = r * sin(theta * DEGREES_TO_RADIANS) * sin(10 * c * DEGREES_TO_RADIANS);
      }
   }
}

void globe_grid_segments(int *pairs)
{
   /* No parallel at the last row (80 S): it only ends the meridians. */
   for (int g = 0; g < GLOBE_GRID_ROWS - 1; g++) {
      for (int c = 0; c < GLOBE_GRID_COLS; c++) {
         int here = GLOBE_GRID_COLS * g + c;
         *pairs++ = here;
         *pairs++ = GLOBE_GRID_COLS * g + (c + 1) % GLOBE_GRID_COLS;
         *pairs++ = here;
         *pairs++ = here + GLOBE_GRID_COLS;
      }
   }
}

/* Records GLOBE_LIST from the sphere points in the tables. */
static void record_sphere(const double *x, const double *y, const double *z, int d)
{
   static GLOBE_VERTEX band[2 * (360 + 1)]; /* the finest step, 1 degree */
   int n = d / 2 - 2;

   glNewList(GLOBE_LIST, GL_COMPILE);
   glDisable(GL_BLEND);
   glEnable(GL_TEXTURE_2D);
   glBindTexture(GL_TEXTURE_2D, map_texture);
   for (int j = 0; j < n; j++) {
      globe_band_vertices(x, y, z, d, n, j, band);
      glBegin(GL_QUAD_STRIP);
      for (int v = 0; v < 2 * (d + 1); v++) {
         glTexCoord2f(band[v].s, band[v].t);
         glVertex3f(band[v].x, band[v].y, band[v].z);
      }
      glEnd();
   }
   glEndList();
}

/* Records GRID_LIST from the grid points in the tables. */
static void record_grid(const double *x, const double *y, const double *z)
{
   static int pairs[2 * GLOBE_GRID_SEGMENTS];

   globe_grid_segments(pairs);
   glNewList(GRID_LIST, GL_COMPILE);
   glDisable(GL_TEXTURE_2D);
   glEnable(GL_BLEND);
   glColor4f(0.0f, 1.0f, 0.0f, 0.5f);
   glBegin(GL_LINES);
   for (int i = 0; i < 2 * GLOBE_GRID_SEGMENTS; i++)
      glVertex3f((float)x[pairs[i]], (float)y[pairs[i]], (float)z[pairs[i]]);
   glEnd();
   glEndList();
}

int build_globe_lists(double radius, int step)
{
   int d = 360 / step;
   size_t entries = (size_t)d * (size_t)(180 / step);
   int result = -1;

   globe_radius = radius;
   allegro_gl_begin();
   double *x = (double *)malloc(sizeof(double) * entries);
   double *y = x ? (double *)malloc(sizeof(double) * entries) : NULL;
   double *z = y ? (double *)malloc(sizeof(double) * entries) : NULL;
   if (!z)
      goto done;

   globe_sphere_points(radius, step, x, y, z);
   record_sphere(x, y, z, d);
   if (!glIsList(GLOBE_LIST)) {
      allegro_message("Failed to create display list");
      goto done;
   }
   globe_grid_points(radius + GRID_LIFT, x, y, z);
   record_grid(x, y, z);
   if (!glIsList(GRID_LIST)) {
      allegro_message("Failed to create display list1");
      goto done;
   }
   result = 0;

done:
   free(z);
   free(y);
   free(x);
   allegro_gl_end();
   return result;
}
