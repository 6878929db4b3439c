/* picture_png.cpp: the globe's 360 x 180 cell picture, built from the
 * viewer's own shade functions, and its PNG file (the shared writer's).
 *
 * The picture is shown as a person sees the planet, north up and west on
 * the left.  The grid's columns run westward from longitude 0, so the
 * picture is their mirror image: pixel x shows column 359 - x.
 */
#include "measure.h"

#include <errno.h>
#include <string.h>

#include "files.h"
#include "surface.h"

void build_picture(const float *grid, float lo, float hi, int flooded, int level,
                   unsigned char *rgb)
{
   float range = hi - lo; /* the layer keys round the range to float once */
   for (int r = 0; r < GRID_ROWS; r++) {
      for (int x = 0; x < GRID_COLS; x++) {
         float v = grid[r * GRID_COLS + (GRID_COLS - 1 - x)];
         unsigned char *px = rgb + 3 * (r * GRID_COLS + x);
         if (flooded && (double)v < (double)level) {
            px[0] = px[1] = 0;
            px[2] = (unsigned char)flood_channel(v, level, lo);
         } else {
            int g = flooded ? grey_channel(v, lo, hi) : layer_channel(v, lo, range);
            px[0] = px[1] = px[2] = (unsigned char)g;
         }
      }
   }
}

int write_picture_png(const char *path, const unsigned char *rgb, std::string *error)
{
   PNG_PICTURE picture = {GRID_COLS, GRID_ROWS, 3, rgb, 3L * GRID_COLS};
   if (write_png_file(path, &picture, SAFE_FILE_REPLACE) < 0) {
      *error = strerror(errno);
      return -1;
   }
   return 0;
}
