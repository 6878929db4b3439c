/* picture_png.cpp: the globe's 360 x 180 cell picture, built from the
 * viewer's own shade functions, and its PNG file.
 *
 * The picture is shown as a person sees the planet, north up and west on
 * the left.  The grid's columns run westward from longitude 0, so the
 * picture is their mirror image: pixel x shows column 359 - x.
 */
#include "gridtool.h"

#include <errno.h>
#include <png.h>
#include <setjmp.h>
#include <stdio.h>
#include <string.h>

#include "files.h"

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

/* libpng reports errors by longjmp; this keeps the writing in one function
 * with no C++ objects alive across the jump. */
static int write_png_stream(FILE *stream, const unsigned char *rgb, char *message, size_t size)
{
   png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, NULL, NULL, NULL);
   png_infop info = png ? png_create_info_struct(png) : NULL;
   if (!png || !info) {
      snprintf(message, size, "out of memory");
      png_destroy_write_struct(&png, NULL);
      return -1;
   }
   if (setjmp(png_jmpbuf(png))) {
      snprintf(message, size, "libpng failed");
      png_destroy_write_struct(&png, &info);
      return -1;
   }
   png_init_io(png, stream);
   png_set_IHDR(png, info, GRID_COLS, GRID_ROWS, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
   png_write_info(png, info);
   for (int r = 0; r < GRID_ROWS; r++)
      png_write_row(png, (png_const_bytep)(rgb + 3 * r * GRID_COLS));
   png_write_end(png, NULL);
   png_destroy_write_struct(&png, &info);
   return 0;
}

int write_picture_png(const char *path, const unsigned char *rgb, std::string *error)
{
   SAFE_FILE file;
   if (safe_file_open(&file, path) < 0) {
      *error = strerror(errno);
      return -1;
   }
   char message[128] = "";
   if (write_png_stream(file.stream, rgb, message, sizeof message) < 0) {
      safe_file_discard(&file);
      *error = message;
      return -1;
   }
   if (safe_file_commit(&file, SAFE_FILE_REPLACE) < 0) {
      *error = strerror(errno);
      return -1;
   }
   return 0;
}
