/* cell_geometry.cpp: where a grid cell lies on the sphere.
 *
 * The synthetic planet is built from these and must be the same bytes on
 * every machine, and libm's transcendental functions are not correctly
 * rounded, so nothing here calls them: the sine is a Taylor polynomial after
 * an exact reduction in degrees.
 */
#include "surface.h"

#include <math.h>


double sin_degrees(double degrees)
{
   double d = degrees - 360.0 * floor(degrees / 360.0); /* 0 ... 360 */
   double sign = 1.0;
   if (d >= 180.0) {
      d -= 180.0;
      sign = -1.0;
   }
   if (d > 90.0)
      d = 180.0 - d;
   double x = d * DEGREES_TO_RADIANS; /* 0 ... pi/2 */
   double x2 = x * x;
   /* Taylor series to x^23, Horner form in x^2: the first omitted term is
    * below (pi/2)^25 / 25! < 1e-20. */
   double s = 1.0;
   for (int k = 23; k >= 3; k -= 2)
      s = 1.0 - x2 / (double)(k * (k - 1)) * s;
   return sign * x * s;
}

double cos_degrees(double degrees)
{
   return sin_degrees(degrees + 90.0);
}

void cell_centre_vector(int row, int col, double v[3])
{
   double lat = 89.5 - (double)row;
   double east_lon = -((double)col + 0.5); /* column c is west longitude c..c+1 */
   double cl = cos_degrees(lat);
   v[0] = cl * cos_degrees(east_lon);
   v[1] = cl * sin_degrees(east_lon);
   v[2] = sin_degrees(lat);
}

int east_lon_column(long east_lon)
{
   /* East longitude e ... e + 1 is west longitude -e - 1 ... -e. */
   long west = -east_lon - 1;
   return (int)(((west % GRID_COLS) + GRID_COLS) % GRID_COLS);
}
