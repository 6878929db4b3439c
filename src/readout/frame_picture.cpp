/* frame_picture.cpp: F12's picture of the window, saved as korvi-NNNN.png.
 *
 * A picture never replaces a file: it is written whole under a temporary
 * name and then published with link(), which fails when the name is taken,
 * however the name came to be taken (even between our look and our link);
 * the next number is tried then.
 */
#include "readout.h"

#include <allegro.h>
#include <errno.h>
#include <loadpng.h>
#include <sys/stat.h>

#include "files.h"

/* Numbers tried before giving up: a folder this full of pictures is not
 * worth scanning further. */
#define LAST_PICTURE_NUMBER 99999

/* The frame as a 24-bit bitmap, top row first; NULL when out of memory. */
static BITMAP *frame_bitmap(const unsigned char *rgba, int width, int height)
{
   BITMAP *bmp = create_bitmap_ex(24, width, height);
   if (!bmp)
      return NULL;
   for (int y = 0; y < height; y++) {
      const unsigned char *p = rgba + 4 * (size_t)(height - 1 - y) * width;
      for (int x = 0; x < width; x++, p += 4)
         putpixel(bmp, x, y, makecol24(p[0], p[1], p[2]));
   }
   return bmp;
}

/* Writes BMP under a temporary name and publishes it as NAME.  Returns 0,
 * or -1 with errno set (EEXIST: the name is taken) and nothing left. */
static int publish_png(BITMAP *bmp, const char *name)
{
   SAFE_FILE file;
   if (safe_file_open(&file, name) < 0)
      return -1;
   errno = 0;
   if (safe_file_close_stream(&file) < 0 || save_png(file.temporary, bmp, NULL) != 0) {
      int saved = errno ? errno : EIO;
      safe_file_discard(&file);
      errno = saved;
      return -1;
   }
   return safe_file_commit(&file, SAFE_FILE_NO_REPLACE);
}

/* Whether anything, even a dangling link, stands under NAME. */
static int name_taken(const char *name)
{
   struct stat st;
   return lstat(name, &st) == 0;
}

int save_frame_picture(const unsigned char *rgba, int width, int height, int *next_number,
                       char *name, size_t name_size)
{
   picture_name(*next_number, name, name_size);
   BITMAP *bmp = frame_bitmap(rgba, width, height);
   if (!bmp) {
      errno = ENOMEM;
      return -1;
   }
   int result = -1, reason = EEXIST;
   for (int n = *next_number; n <= LAST_PICTURE_NUMBER && reason == EEXIST; n++) {
      picture_name(n, name, name_size);
      if (name_taken(name))
         continue;
      result = publish_png(bmp, name);
      reason = result == 0 ? 0 : errno;
      if (result == 0)
         *next_number = n + 1;
   }
   destroy_bitmap(bmp);
   errno = reason;
   return result;
}
