/* grid_io.cpp: reading grid files as the viewer reads them, and writing them
 * so that a reader never sees half of one.
 *
 * A grid file is made whole in memory and handed to the shared safe write
 * (a temporary beside the target, renamed over it once on the disk): an
 * interrupted or failed write leaves the old file, never a short one that the
 * viewer would quietly pad with 0xFF bytes.
 */
#include "gridtool.h"

#include <stdio.h>

#include <vector>

#include "files.h"

/* Four little-endian bytes of VALUE at OUT. */
static void store_int32_le(unsigned char *out, int32_t value)
{
   uint32_t u = (uint32_t)value;
   out[0] = (unsigned char)(u & 0xFF);
   out[1] = (unsigned char)((u >> 8) & 0xFF);
   out[2] = (unsigned char)((u >> 16) & 0xFF);
   out[3] = (unsigned char)(u >> 24);
}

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

void grid_file_bytes(const int32_t *values, unsigned char *bytes)
{
   int32_t lo, hi;
   stored_bounds(values, GRID_CELLS, &lo, &hi);
   store_int32_le(&bytes[0], lo);
   store_int32_le(&bytes[4], hi);
   for (int i = 0; i < GRID_CELLS; i++)
      store_int32_le(&bytes[GRID_HEADER_BYTES + 4 * i], values[i]);
}

int write_grid_atomic(const char *path, const int32_t *values)
{
   std::vector<unsigned char> bytes(GRID_FILE_BYTES);
   grid_file_bytes(values, bytes.data());
   return safe_write_file(path, bytes.data(), bytes.size());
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
