/* frame_picture.cpp: F12's picture of the window, saved as korvi-NNNN.png.
 *
 * A picture never replaces a file: it is written whole under a temporary
 * name and then published with link(), which fails when the name is taken,
 * however the name came to be taken (even between our look and our link);
 * the next number is tried then.  Every write is checked, so a full disk
 * keeps no cut picture and says why.
 */
#include "readout.h"

#include <errno.h>
#include <sys/stat.h>

#include "files.h"

/* Numbers tried before giving up: a folder this full of pictures is not
 * worth scanning further. */
#define LAST_PICTURE_NUMBER 99999

/* Whether anything, even a dangling link, stands under NAME. */
static int name_taken(const char *name)
{
   struct stat st;
   return lstat(name, &st) == 0;
}

int save_frame_picture(const unsigned char *rgba, int width, int height, int *next_number,
                       char *name, size_t name_size, int text_count,
                       const char *const (*text)[2])
{
   picture_name(*next_number, name, name_size);
   /* glReadPixels gives the bottom row first. */
   PNG_PICTURE picture = {width, height, 4, rgba + 4 * (size_t)width * (height - 1),
                          -4L * width, text_count, text};
   int result = -1, reason = EEXIST;
   for (int n = *next_number; n <= LAST_PICTURE_NUMBER && reason == EEXIST; n++) {
      picture_name(n, name, name_size);
      if (name_taken(name))
         continue;
      result = write_png_file(name, &picture, SAFE_FILE_NO_REPLACE);
      reason = result == 0 ? 0 : errno;
      if (result == 0)
         *next_number = n + 1;
   }
   errno = reason;
   return result;
}
