/* grid_io.cpp: reading grid files as the viewer reads them, and writing them
 * so that a reader never sees half of one.
 *
 * The file is written under a temporary name beside the target and renamed
 * over it only when every byte is out: rename within one directory is atomic,
 * so an interrupted or failed write leaves the old file (or none), never a
 * short one that the viewer would quietly pad with 0xFF bytes.
 */
#include "gridtool.h"

#include <errno.h>
#include <stdio.h>
#include <unistd.h>

#include <string>

void stored_bounds(const int32_t *values, int count, int32_t *min, int32_t *max)
{
   int32_t lo = values[0], hi = values[0];
   for (int i = 1; i < count; i++) {
      if (values[i] < lo)
         lo = values[i];
      if (values[i] > hi)
         hi = values[i];
   }
   *min = lo;
   *max = hi;
}

std::string temporary_name_for(const char *path)
{
   return std::string(path) + ".tmp." + std::to_string((long)getpid());
}

int commit_temporary(const std::string &temporary, const char *path)
{
   if (rename(temporary.c_str(), path) == 0)
      return 0;
   int saved = errno;
   remove(temporary.c_str());
   errno = saved;
   return -1;
}

int write_grid_atomic(const char *path, const int32_t *values)
{
   int32_t lo, hi;
   stored_bounds(values, GRID_CELLS, &lo, &hi);
   std::string temporary = temporary_name_for(path);
   errno = 0;
   if (write_grid_file(temporary.c_str(), lo, hi, values) < 0) {
      int saved = errno ? errno : EIO;
      remove(temporary.c_str());
      errno = saved;
      return -1;
   }
   return commit_temporary(temporary, path);
}

int read_grid_as_viewer(const char *path, float *grid, float *header_min, float *header_max,
                        long *length)
{
   FILE *stream = fopen(path, "rb");
   if (!stream)
      return -1;
   long size = -1;
   if (fseek(stream, 0, SEEK_END) == 0)
      size = ftell(stream);
   rewind(stream);
   read_grid_stream(stream, grid, header_min, header_max);
   fclose(stream);
   *length = size;
   return 0;
}
