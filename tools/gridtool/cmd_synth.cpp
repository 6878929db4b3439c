/* cmd_synth.cpp: korvi-grid synth: a deterministic synthetic planet written
 * as a viewer folder's three grid files.
 *
 * The design decision: each file is written whole or not at all (the safe
 * write), one after the other; a failure stops at the file that failed.
 */
#include "gridtool.h"
#include "synth.h"
#include "front.h"
#include "sidecar.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

static const char *SYNTH_USAGE =
   "usage: korvi-grid synth [--seed N] [DIR]\n"
   "\n"
   "Writes topo.dat, inertia.dat and albedo.dat into DIR (default: the current\n"
   "directory): a synthetic planet with continents, basins, ranges, craters and\n"
   "volcanoes, elevation about -8000 ... +20000.  The same seed (0 ... 4294967295,\n"
   "default 1) gives the same bytes on every machine.\n";

enum { SYNTH_SEED = 256 };

static const struct option SYNTH_OPTIONS[] = {{"seed", required_argument, NULL, SYNTH_SEED},
                                              {NULL, 0, NULL, 0}};

static const COMMAND_LINE SYNTH_LINE = {"synth", SYNTH_USAGE, "", SYNTH_OPTIONS};

/* Writes the planet of SEED into DIR; returns 0, or 1 after printing why
 * not. */
static int write_planet(uint32_t seed, const char *dir)
{
   std::vector<int32_t> topo(GRID_CELLS), inertia(GRID_CELLS), albedo(GRID_CELLS);
   synth_planet(seed, topo.data(), inertia.data(), albedo.data());
   const int32_t *grids[3] = {topo.data(), inertia.data(), albedo.data()};
   for (int k = 0; k < 3; k++) {
      std::string path = std::string(dir) + "/" + GRID_LAYER_FILES[k];
      if (write_grid_atomic(path.c_str(), grids[k]) < 0) {
         fprintf(stderr, "korvi-grid synth: cannot write %s: %s\n", path.c_str(), strerror(errno));
         return 1;
      }
      GRID_ORIGIN origin;
      synthetic_origin(layer_of_path(path.c_str()).c_str(), seed, &origin);
      if (place_sidecar("synth", path.c_str(), &origin) != 0)
         return 1;
   }
   return 0;
}

int cmd_synth(int argc, char **argv)
{
   std::vector<ARGUMENT> given;
   int status;
   if (parse_command_line(argc, argv, &SYNTH_LINE, &given, &status) < 0)
      return status;
   long long seed = SYNTH_DEFAULT_SEED;
   const char *seed_text = option_value(given, SYNTH_SEED);
   if (seed_text && parse_long(seed_text, 0, 4294967295LL, &seed) < 0)
      return usage_error(&SYNTH_LINE, "--seed needs a whole number 0 ... 4294967295", seed_text);
   std::vector<const char *> args = positionals(given);
   if (args.size() > 1)
      return usage_error(&SYNTH_LINE, "unexpected argument", args[1]);
   const char *dir = args.empty() ? "." : args[0];
   if (require_directory("synth", dir) < 0)
      return 1;
   return write_planet((uint32_t)seed, dir);
}
