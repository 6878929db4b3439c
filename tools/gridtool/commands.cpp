/* commands.cpp: the korvi-grid commands: argument parsing, messages and exit
 * status around the computations of the other files.
 *
 * Every command answers --help on standard output with status 0; a usage
 * error prints one line naming the problem plus the usage on standard error
 * with status 2; a failure of the work itself prints one line with status 1.
 * Nothing else in the tool prints.
 */
#include "gridtool.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#define EXIT_USAGE 2

static const char *SYNTH_USAGE =
   "usage: korvi-grid synth [--seed N] [DIR]\n"
   "\n"
   "Writes topo.dat, inertia.dat and albedo.dat into DIR (default: the current\n"
   "directory): a synthetic planet with continents, basins, ranges, craters and\n"
   "volcanoes, elevation about -8000 ... +20000.  The same seed (0 ... 4294967295,\n"
   "default 1) gives the same bytes on every machine.\n";

static int usage_error(const char *command, const char *usage, const char *message,
                       const char *detail)
{
   fprintf(stderr, "korvi-grid %s: %s%s%s\n\n%s", command, message, detail ? ": " : "",
           detail ? detail : "", usage);
   return EXIT_USAGE;
}

static int wants_help(int argc, char **argv)
{
   for (int i = 1; i < argc; i++)
      if (strcmp(argv[i], "--help") == 0 || strcmp(argv[i], "-h") == 0)
         return 1;
   return 0;
}

/* Whole decimal number in LO ... HI; returns 0, or -1 if TEXT is anything else. */
static int parse_long(const char *text, long long lo, long long hi, long long *out)
{
   if (!text || !*text)
      return -1;
   errno = 0;
   char *end;
   long long v = strtoll(text, &end, 10);
   if (errno || *end || v < lo || v > hi)
      return -1;
   *out = v;
   return 0;
}

static int is_directory(const char *path)
{
   struct stat st;
   return stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

int cmd_synth(int argc, char **argv)
{
   if (wants_help(argc, argv)) {
      fputs(SYNTH_USAGE, stdout);
      return 0;
   }
   long long seed = SYNTH_DEFAULT_SEED;
   const char *dir = ".";
   int have_dir = 0;
   for (int i = 1; i < argc; i++) {
      if (strcmp(argv[i], "--seed") == 0) {
         if (parse_long(i + 1 < argc ? argv[i + 1] : NULL, 0, 4294967295LL, &seed) < 0)
            return usage_error("synth", SYNTH_USAGE, "--seed needs a whole number 0 ... 4294967295",
                               i + 1 < argc ? argv[i + 1] : NULL);
         i++;
      } else if (argv[i][0] == '-' || have_dir) {
         return usage_error("synth", SYNTH_USAGE, "unexpected argument", argv[i]);
      } else {
         dir = argv[i];
         have_dir = 1;
      }
   }
   if (!is_directory(dir)) {
      fprintf(stderr, "korvi-grid synth: %s is not a directory\n", dir);
      return 1;
   }
   std::vector<int32_t> topo(GRID_CELLS), inertia(GRID_CELLS), albedo(GRID_CELLS);
   synth_planet((uint32_t)seed, topo.data(), inertia.data(), albedo.data());
   const char *names[3] = {"topo.dat", "inertia.dat", "albedo.dat"};
   const int32_t *grids[3] = {topo.data(), inertia.data(), albedo.data()};
   for (int k = 0; k < 3; k++) {
      std::string path = std::string(dir) + "/" + names[k];
      if (write_grid_atomic(path.c_str(), grids[k]) < 0) {
         fprintf(stderr, "korvi-grid synth: cannot write %s: %s\n", path.c_str(), strerror(errno));
         return 1;
      }
   }
   return 0;
}
