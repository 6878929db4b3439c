/* grid_file.cpp: reading and writing the grid file format, and the viewer's
 * three grids.
 *
 * Reading goes byte by byte through fgetc so that a short file, an empty
 * file or a stream in error yields 0xFF for each missing byte, as the format
 * demands; the stream's own buffering keeps that cheap.
 */
#include "data.h"

#include <stdlib.h>

DATA_GRID topo_grid, inertia_grid, albedo_grid;
float topo_min, topo_max;
float inertia_min, inertia_max;
float albedo_min, albedo_max;

int32_t read_int32_le(FILE *stream)
{
   uint32_t b0 = (uint32_t)fgetc(stream) & 0xFF;
   uint32_t b1 = (uint32_t)fgetc(stream) & 0xFF;
   uint32_t b2 = (uint32_t)fgetc(stream) & 0xFF;
   uint32_t b3 = (uint32_t)fgetc(stream) & 0xFF;
   /* Unsigned assembly, then a two's complement reinterpretation: no signed
    * overflow when b3's top bit is set. */
   return (int32_t)(b0 | (b1 << 8) | (b2 << 16) | (b3 << 24));
}

float grid_value_from_stored(int32_t stored)
{
   return (float)((double)stored * 0.001);
}

void read_grid_stream(FILE *stream, float *grid, float *min, float *max)
{
   *min = grid_value_from_stored(read_int32_le(stream));
   *max = grid_value_from_stored(read_int32_le(stream));
   for (int i = 0; i < GRID_CELLS; i++)
      grid[i] = grid_value_from_stored(read_int32_le(stream));
}

int load_grid_file(const char *name, float *grid, float *min, float *max)
{
   FILE *stream = fopen(name, "rb");
   if (!stream)
      return -1;
   read_grid_stream(stream, grid, min, max);
   fclose(stream);
   return 0;
}

int try_load_grids(void)
{
   if (load_grid_file("albedo.dat", albedo_grid, &albedo_min, &albedo_max) < 0 ||
       load_grid_file("inertia.dat", inertia_grid, &inertia_min, &inertia_max) < 0 ||
       load_grid_file("topo.dat", topo_grid, &topo_min, &topo_max) < 0)
      return -1;
   return 0;
}

void load_grids(void)
{
   if (try_load_grids() < 0)
      exit(EXIT_DATA_FILE);
}

void write_int32_le(FILE *stream, int32_t value)
{
   uint32_t u = (uint32_t)value;
   fputc((int)(u & 0xFF), stream);
   fputc((int)((u >> 8) & 0xFF), stream);
   fputc((int)((u >> 16) & 0xFF), stream);
   fputc((int)((u >> 24) & 0xFF), stream);
}

int write_grid_file(const char *name, int32_t stored_min, int32_t stored_max,
                    const int32_t *stored_values)
{
   FILE *stream = fopen(name, "wb");
   if (!stream)
      return -1;
   write_int32_le(stream, stored_min);
   write_int32_le(stream, stored_max);
   for (int i = 0; i < GRID_CELLS; i++)
      write_int32_le(stream, stored_values[i]);
   int failed = ferror(stream);
   if (fclose(stream) != 0)
      failed = 1;
   return failed ? -1 : 0;
}
