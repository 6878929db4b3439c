/* grid_file.cpp: reading the grid file format, and the viewer's three
 * grids (grid_write.cpp writes the format).
 *
 * A file's bytes go into a buffer of a whole file's size that holds 0xFF
 * wherever nothing was read, and are decoded from there: a short file, an
 * empty one or one whose reading failed yields 0xFF for each missing byte,
 * as the format demands.  The loader reads with read(2) itself, so that it
 * can look at the stop flag before each read and after each one a signal
 * cuts short: a slow file (a pipe) never holds a stopped viewer.
 */
#include "data.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <vector>

#include "files.h"

DATA_GRID topo_grid, inertia_grid, albedo_grid;
float topo_min, topo_max;
float inertia_min, inertia_max;
float albedo_min, albedo_max;

int32_t int32_from_le(const unsigned char *bytes)
{
   uint32_t u = (uint32_t)bytes[0] | ((uint32_t)bytes[1] << 8) | ((uint32_t)bytes[2] << 16) |
                ((uint32_t)bytes[3] << 24);
   /* Unsigned assembly, then a two's complement reinterpretation: no signed
    * overflow when the top bit is set. */
   return (int32_t)u;
}

float grid_value_from_stored(int32_t stored)
{
   return (float)((double)stored * GRID_UNITS_PER_STORED);
}

/* The header and the 64,800 values of GRID_FILE_BYTES bytes. */
static void decode_grid_bytes(const unsigned char *bytes, float *grid, float *min, float *max)
{
   *min = grid_value_from_stored(int32_from_le(bytes));
   *max = grid_value_from_stored(int32_from_le(bytes + 4));
   const unsigned char *values = bytes + GRID_HEADER_BYTES;
   for (int i = 0; i < GRID_CELLS; i++)
      grid[i] = grid_value_from_stored(int32_from_le(values + 4 * i));
}

void read_grid_stream(FILE *stream, float *grid, float *min, float *max)
{
   std::vector<unsigned char> bytes(GRID_FILE_BYTES, 0xFF);
   (void)!fread(bytes.data(), 1, bytes.size(), stream);
   decode_grid_bytes(bytes.data(), grid, min, max);
}

/* Reads up to GRID_FILE_BYTES of FD into BYTES, until the end or a real
 * error; what is not read stays as it was.  A read that a signal cuts short
 * is made again, unless that signal (or an earlier one) was a stop signal.
 * Returns 0, or -1 (errno EINTR) when a stop signal came first. */
static int read_file_bytes(int fd, unsigned char *bytes)
{
   size_t have = 0;
   while (have < GRID_FILE_BYTES) {
      if (stop_signal) {
         errno = EINTR;
         return -1;
      }
      ssize_t n = read(fd, bytes + have, GRID_FILE_BYTES - have);
      if (n > 0)
         have += (size_t)n;
      else if (n == 0 || errno != EINTR)
         break;
   }
   return 0;
}

/* Opens NAME for reading, again after a signal that was no stop signal
 * (opening a pipe waits for its writer).  Returns the descriptor, or -1 with
 * errno set (EINTR when a stop signal came first). */
static int open_for_reading(const char *name)
{
   for (;;) {
      if (stop_signal) {
         errno = EINTR;
         return -1;
      }
      int fd = open(name, O_RDONLY | O_CLOEXEC);
      if (fd >= 0 || errno != EINTR)
         return fd;
   }
}

int load_grid_file(const char *name, float *grid, float *min, float *max)
{
   int fd = open_for_reading(name);
   if (fd < 0)
      return -1;
   std::vector<unsigned char> bytes(GRID_FILE_BYTES, 0xFF);
   int stopped = read_file_bytes(fd, bytes.data());
   close(fd);
   if (stopped < 0) {
      errno = EINTR;
      return -1;
   }
   decode_grid_bytes(bytes.data(), grid, min, max);
   return 0;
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

int load_grids(void)
{
   if (load_grid_file(GRID_LAYER_FILES[GRID_ALBEDO], albedo_grid, &albedo_min, &albedo_max) < 0 ||
       load_grid_file(GRID_LAYER_FILES[GRID_INERTIA], inertia_grid, &inertia_min, &inertia_max) < 0 ||
       load_grid_file(GRID_LAYER_FILES[GRID_ELEVATION], topo_grid, &topo_min, &topo_max) < 0) {
      if (stop_signal)
         return -1;
      exit(EXIT_DATA_FILE);
   }
   return 0;
}
