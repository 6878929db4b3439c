/* globe_pick.cpp: which grid cell the globe shows under the pointer.
 *
 * The pick is solved, not searched: the ray through the pointer's pixel is
 * intersected with the sphere in eye space (where the globe's centre is
 * simply (0, 0, -distance)), and only the one point found is turned back
 * into the globe's frame.  It is pure arithmetic on the camera, the window
 * and the pointer, so a frame can afford it and a test can check it without
 * a window.
 */
#include "globe.h"

#include <allegro.h>
#include <math.h>

#include "viewer_state.h"
#include "data.h"
#include "readout.h"

#define DEGREE 0.017453292519943295
#define BAND_LATITUDE 80.0 /* the sphere's band ends here; the caps are open */

/* P turned back from eye space into the globe's frame: the translation
 * undone, then the pitch about X, then the yaw about the polar axis. */
static void eye_to_model(const double eye[3], double distance, double pitch, double yaw,
                         double out[3])
{
   double x = eye[0], y = eye[1], z = eye[2] + distance;
   double cp = cos(pitch * DEGREE), sp = sin(pitch * DEGREE);
   double y1 = y * cp + z * sp, z1 = -y * sp + z * cp;
   double cy = cos(yaw * DEGREE), sy = sin(yaw * DEGREE);
   out[0] = x * cy - z1 * sy;
   out[1] = y1;
   out[2] = x * sy + z1 * cy;
}

/* The depth t (eye z = -t) at which the ray t * DIR first meets the sphere
 * of RADIUS about (0, 0, -DISTANCE) between the near and far planes; -1 if
 * it does not.  DIR has z = -1, so DIR . centre = DISTANCE. */
static double ray_depth(const double dir[3], double distance, double radius)
{
   double a = dir[0] * dir[0] + dir[1] * dir[1] + dir[2] * dir[2];
   double disc = distance * distance - a * (distance * distance - radius * radius);
   if (disc < 0.0)
      return -1.0;
   double root = sqrt(disc);
   double entry = (distance - root) / a, exit = (distance + root) / a;
   double t = entry >= PROJECTION_NEAR ? entry : exit;
   return t >= PROJECTION_NEAR && t <= PROJECTION_FAR ? t : -1.0;
}

/* The cell of the drawn map at latitude LAT and longitude LON (0 ... 360)
 * of the globe's frame; 0 on the open caps. */
static int band_cell(double lat, double lon, int *row, int *column)
{
   if (lat > BAND_LATITUDE || lat < -BAND_LATITUDE)
      return 0;
   int r = (int)floor((BAND_LATITUDE - lat) * GRID_ROWS / (2.0 * BAND_LATITUDE));
   int c = (int)floor(lon * GRID_COLS / 360.0);
   *row = r < GRID_ROWS ? r : GRID_ROWS - 1;        /* 80 S itself */
   *column = c < GRID_COLS ? c : GRID_COLS - 1;     /* a longitude rounded up to 360 */
   return 1;
}

int pick_globe_cell(const GLOBE_POSE *pose, int pointer_x, int pointer_y, GLOBE_PICK *out)
{
   *out = GLOBE_PICK();
   if (pose->width <= 0 || pose->height <= 0)
      return 0;
   /* The tip lies inside pixel (pointer_x, pointer_y) (AllegroGL's 2-D mode
    * puts it 3/8 of a pixel in), and the colour that pixel shows is the
    * scene sampled at its centre. */
   double nx = 2.0 * (pointer_x + 0.5) / pose->width - 1.0;
   double ny = 1.0 - 2.0 * (pointer_y + 0.5) / pose->height;
   double dir[3] = {nx * PROJECTION_RIGHT, ny * PROJECTION_TOP, -1.0};
   double distance = (float)pose->distance;
   double t = ray_depth(dir, distance, pose->radius);
   if (t < 0.0)
      return 0;
   double eye[3] = {t * dir[0], t * dir[1], t * dir[2]};
   eye_to_model(eye, distance, (float)pose->pitch, (float)pose->yaw, out->point);
   const double *p = out->point;
   out->on_sphere = 1;
   out->latitude = atan2(p[1], sqrt(p[0] * p[0] + p[2] * p[2])) / DEGREE;
   double lon = atan2(p[2], p[0]) / DEGREE;
   out->longitude = lon < 0.0 ? lon + 360.0 : lon;
   out->has_cell = band_cell(out->latitude, out->longitude, &out->row, &out->column);
   return out->has_cell;
}

void read_out_globe_pointer(void)
{
   GLOBE_POSE pose = {globe_distance, globe_pitch, globe_yaw, globe_radius, SCREEN_W, SCREEN_H};
   GLOBE_PICK pick;
   pick_globe_cell(&pose, mouse_x, mouse_y, &pick);
   readout_frame(pick.has_cell, pick.row, pick.column);
}
