/* fuzz_gridtool.cpp: any bytes as a grid file given to the korvi-grid
 * commands that read one: info, flood (at a level and --curve) and render
 * (plain and flooded), called as the tool's main calls them.
 *
 * Besides crashes, hangs and sanitizer reports, each command must end with
 * a status its usage allows for a readable file: info 0 (shown as it is) or
 * 1 (shown wrongly), the others 0.  Their standard output goes to /dev/null.
 */
#include "gridtool.h"
#include "surface.h"

#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

/* Written by LLVMFuzzerInitialize only: a folder of our own, the grid
 * file's and the picture's paths in it. */
static std::string work_dir, grid_path, picture_path;

static void remove_work_dir(void)
{
   unlink(grid_path.c_str());
   unlink(picture_path.c_str());
   rmdir(work_dir.c_str());
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
   const char *tmp = getenv("TMPDIR");
   std::string name = std::string(tmp && *tmp ? tmp : "/tmp") + "/korvi-fuzz-gridtool-XXXXXX";
   int null_fd = open("/dev/null", O_WRONLY);
   if (!mkdtemp(&name[0]) || null_fd < 0 || dup2(null_fd, STDOUT_FILENO) < 0) {
      perror("fuzz_gridtool: setting up");
      exit(1);
   }
   close(null_fd);
   work_dir = name;
   grid_path = work_dir + "/grid.dat";
   picture_path = work_dir + "/picture.png";
   atexit(remove_work_dir);
   return 0;
}

/* Runs COMMAND (cmd_info and friends) with ARGS as the tool's main would;
 * aborts unless its status is one of the ALLOWED (at most two). */
static void run(int (*command)(int, char **), std::vector<std::string> args, int allowed0,
                int allowed1)
{
   std::vector<char *> argv;
   for (std::string &a : args)
      argv.push_back(&a[0]);
   argv.push_back(NULL);
   int status = command((int)args.size(), argv.data());
   fflush(stdout);
   if (status != allowed0 && status != allowed1) {
      fprintf(stderr, "fuzz_gridtool: korvi-grid %s ended with status %d\n", args[0].c_str(),
              status);
      abort();
   }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
   FILE *out = fopen(grid_path.c_str(), "wb");
   if (!out || fwrite(data, 1, size, out) != size || fclose(out) != 0) {
      perror("fuzz_gridtool: writing the grid file");
      abort();
   }
   /* A water level inside the file's own range: its header minimum, whole. */
   uint32_t u = 0;
   for (size_t k = 0; k < 4; k++)
      u |= (uint32_t)(k < size ? data[k] : 0xFF) << (8 * k);
   std::string level = std::to_string((int32_t)u / 1000);

   run(cmd_info, {"info", grid_path}, 0, 1);
   run(cmd_flood, {"flood", grid_path, level}, 0, 0);
   run(cmd_flood, {"flood", "--curve", grid_path}, 0, 0);
   run(cmd_flood, {"flood", "--ocean", "lowest", grid_path, level}, 0, 0);
   run(cmd_basins, {"basins", "--top", "3", grid_path}, 0, 0);
   run(cmd_render, {"render", grid_path, picture_path}, 0, 0);
   run(cmd_render, {"render", "--flood", level, grid_path, picture_path}, 0, 0);
   return 0;
}
