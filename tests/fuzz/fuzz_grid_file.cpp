/* fuzz_grid_file.cpp: any bytes as a grid file, through the viewer's reader
 * both ways the viewer uses it: read_grid_stream on a stream over the bytes
 * and load_grid_file on a file that holds them.
 *
 * Besides crashes and sanitizer reports, each reading must give exactly the
 * values of a straightforward decoding of the bytes in which every byte past
 * the end counts as 0xFF; the outputs are on the heap at their exact sizes,
 * so a write past them is a report.
 */
#include "data.h"

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

static std::string file_path; /* written by LLVMFuzzerInitialize only */

static void remove_file(void)
{
   unlink(file_path.c_str());
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
   const char *dir = getenv("TMPDIR");
   std::string name = std::string(dir && *dir ? dir : "/tmp") + "/korvi-fuzz-grid-XXXXXX";
   int fd = mkstemp(&name[0]);
   if (fd < 0) {
      perror("fuzz_grid_file: mkstemp");
      exit(1);
   }
   close(fd);
   file_path = name;
   atexit(remove_file);
   return 0;
}

/* Value INDEX of the file (0 and 1 the header) from four little-endian
 * bytes, 0xFF for each one past SIZE, times 0.001 rounded to float. */
static float expected_value(const uint8_t *data, size_t size, size_t index)
{
   uint32_t u = 0;
   for (size_t k = 0; k < 4; k++) {
      size_t at = 4 * index + k;
      u |= (uint32_t)(at < size ? data[at] : 0xFF) << (8 * k);
   }
   return (float)((double)(int32_t)u * 0.001);
}

static void check(const char *how, const uint8_t *data, size_t size, const std::vector<float> &grid,
                  float min, float max)
{
   std::vector<float> expected(GRID_CELLS);
   for (size_t i = 0; i < GRID_CELLS; i++)
      expected[i] = expected_value(data, size, i + 2);
   float expected_min = expected_value(data, size, 0), expected_max = expected_value(data, size, 1);
   if (memcmp(&min, &expected_min, sizeof min) != 0 || memcmp(&max, &expected_max, sizeof max) != 0 ||
       memcmp(grid.data(), expected.data(), GRID_CELLS * sizeof(float)) != 0) {
      fprintf(stderr, "fuzz_grid_file: %s read %zu bytes wrongly\n", how, size);
      abort();
   }
}

static void read_through_stream(const uint8_t *data, size_t size)
{
   std::vector<uint8_t> bytes(data, data + size);
   bytes.push_back(0); /* a buffer even for no bytes; not part of the stream */
   FILE *stream = fmemopen(bytes.data(), size, "rb");
   if (!stream) {
      perror("fuzz_grid_file: fmemopen");
      abort();
   }
   std::vector<float> grid(GRID_CELLS, -7.0f);
   float min = -7.0f, max = -7.0f;
   read_grid_stream(stream, grid.data(), &min, &max);
   fclose(stream);
   check("read_grid_stream", data, size, grid, min, max);
}

static void read_through_file(const uint8_t *data, size_t size)
{
   FILE *out = fopen(file_path.c_str(), "wb");
   if (!out || fwrite(data, 1, size, out) != size || fclose(out) != 0) {
      perror("fuzz_grid_file: writing the file");
      abort();
   }
   std::vector<float> grid(GRID_CELLS, -7.0f);
   float min = -7.0f, max = -7.0f;
   if (load_grid_file(file_path.c_str(), grid.data(), &min, &max) != 0) {
      fprintf(stderr, "fuzz_grid_file: load_grid_file could not open %s\n", file_path.c_str());
      abort();
   }
   check("load_grid_file", data, size, grid, min, max);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
   read_through_stream(data, size);
   read_through_file(data, size);
   return 0;
}
