/* picture_png.cpp: the globe's 360 x 180 cell picture, painted by the
 * colour library the viewer paints with, and its PNG file (the shared
 * writer's).
 *
 * The picture is shown as a person sees the planet, north up and west on
 * the left.  The grid's columns run westward from longitude 0, so the
 * picture is their mirror image: pixel x shows column 359 - x.
 */
#include "measure.h"

#include <errno.h>
#include <string.h>

#include <vector>

#include "colour.h"
#include "files.h"
#include "surface.h"

void mirror_cells(const unsigned char *cells, unsigned char *rgb)
{
   for (int r = 0; r < GRID_ROWS; r++)
      for (int x = 0; x < GRID_COLS; x++)
         memcpy(rgb + 3 * (r * GRID_COLS + x), cells + 3 * (r * GRID_COLS + GRID_COLS - 1 - x), 3);
}

void build_picture(const float *grid, float lo, float hi, int flooded, int level,
                   unsigned char *rgb)
{
   std::vector<unsigned char> cells(PICTURE_BYTES);
   PAINT_PLAN p = PAINT_PLAN();
   p.grid = grid;
   p.lo = lo;
   p.hi = hi;
   /* The layer keys round the range to float once; the flood map's dry
    * cells keep it in double. */
   p.grey_range_in_float = !flooded;
   p.layer_is_elevation = 1;
   p.water = flooded ? WATER_BELOW : WATER_NONE;
   p.level = level;
   p.heights = grid;
   p.heights_lo = lo;
   paint_cells_rgb(&p, cells.data());
   mirror_cells(cells.data(), rgb);
}

int write_picture_png(const char *path, const unsigned char *rgb, std::string *error)
{
   return write_rgb_png(path, rgb, GRID_COLS, GRID_ROWS, error);
}

int write_rgb_png(const char *path, const unsigned char *rgb, int width, int height,
                  std::string *error)
{
   PNG_PICTURE picture = {width, height, 3, rgb, 3L * width, 0, NULL};
   if (write_png_file(path, &picture, SAFE_FILE_REPLACE) < 0) {
      *error = strerror(errno);
      return -1;
   }
   return 0;
}
