/* grid_write.cpp: writing the grid file format, and the conversion of a
 * quantity into the integer a grid file stores.
 *
 * A grid file is made whole in memory and handed to the shared safe write
 * (a temporary beside the target, renamed over it once on the disk): an
 * interrupted or failed write leaves the old file, never a short one that
 * the viewer would quietly pad with 0xFF bytes.
 */
#include "data.h"

#include <math.h>

#include <vector>

#include "files.h"

const char *const GRID_LAYER_FILES[GRID_LAYERS] = {"topo.dat", "inertia.dat", "albedo.dat"};

/* Four little-endian bytes of VALUE at OUT. */
static void store_int32_le(unsigned char *out, int32_t value)
{
   uint32_t u = (uint32_t)value;
   out[0] = (unsigned char)(u & 0xFF);
   out[1] = (unsigned char)((u >> 8) & 0xFF);
   out[2] = (unsigned char)((u >> 16) & 0xFF);
   out[3] = (unsigned char)(u >> 24);
}

int stored_from_value(double value, int32_t *stored)
{
   double s = floor(value * (double)GRID_STORED_PER_UNIT + 0.5);
   if (!(s >= -2147483648.0 && s <= 2147483647.0))
      return -1;
   *stored = (int32_t)s;
   return 0;
}

int quantise_cells(const double *cells, int32_t *stored, int *bad_cell)
{
   for (int i = 0; i < GRID_CELLS; i++) {
      if (stored_from_value(cells[i], &stored[i]) < 0) {
         *bad_cell = i;
         return -1;
      }
   }
   *bad_cell = -1;
   return 0;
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
