/* main.cpp: korvi-grid's entry point: picks the command by its name.
 *
 * The command table is the one list of what the tool can do; the top-level
 * --help prints it.  Each command lives in a file of its own, cmd_NAME.cpp,
 * and is declared in gridtool.h. */
#include "gridtool.h"
#include "front.h"
#include "korvi_version.h"

#include <stdio.h>
#include <string.h>

// Runs the command named by the first argument and returns that command's result as the exit
// status. main answers version and help requests itself, then searches the table for an exact name
// match and calls the function found there. The help listing and the search both walk the same
// table, so a new row reaches both without further change.
typedef struct COMMAND {
   const char *name;
   int (*run)(int argc, char **argv);
   const char *summary;
} COMMAND;

static const COMMAND COMMANDS[] = {
   {"import", cmd_import, "make a grid file from any raster GDAL reads (one-degree averages)"},
   {"folder", cmd_folder, "make a viewer folder from three sources (elevation, inertia, albedo)"},
   {"example", cmd_example, "make a folder with Mars, the Moon or the Earth: real elevation, synthetic inertia and albedo"},
   {"info", cmd_info, "check a grid file as the viewer will read it"},
   {"flood", cmd_flood, "flooded area, fraction, volume, depth and GEL at a water level"},
   {"basins", cmd_basins, "the closed depressions: where each spills, its water when full"},
   {"render", cmd_render, "write the picture the globe paints as a PNG"},
   {"export", cmd_export, "a grid, its water, spill levels, basins or shoreline for a GIS"},
   {"synth", cmd_synth, "write a deterministic synthetic planet (topo, inertia, albedo)"},
};

static const int COMMAND_COUNT = (int)(sizeof COMMANDS / sizeof COMMANDS[0]);

static void print_overview(FILE *out)
{
   fputs("usage: korvi-grid COMMAND [ARGUMENTS]   (korvi-grid COMMAND --help for more)\n"
         "\nThe companion of the korvi viewer for its grid files (360 x 180 one-degree cells).\n"
         "\nCommands:\n",
         out);
   // Names are padded to eight columns to line the summaries up; a longer name would push its own
   // summary to the right.
   for (int i = 0; i < COMMAND_COUNT; i++)
      fprintf(out, "  %-8s %s\n", COMMANDS[i].name, COMMANDS[i].summary);
}

int main(int argc, char **argv)
{
   install_cleanup_handlers();
   // A missing command is a usage error: the overview goes to standard error with status 2, while
   // requested help goes to standard output with status 0.
   if (argc < 2) {
      print_overview(stderr);
      return 2;
   }
   if (strcmp(argv[1], "--version") == 0) {
      printf("korvi-grid %s\n", KORVI_VERSION);
      return 0;
   }
   if (strcmp(argv[1], "--help") == 0 || strcmp(argv[1], "-h") == 0 || strcmp(argv[1], "help") == 0) {
      print_overview(stdout);
      return 0;
   }
   // The command sees its own name as argv[0]: "korvi-grid info a" arrives here with argc 3 and
   // reaches cmd_info with argc 2 and "info", "a".
   for (int i = 0; i < COMMAND_COUNT; i++)
      if (strcmp(argv[1], COMMANDS[i].name) == 0)
         return COMMANDS[i].run(argc - 1, argv + 1);
   fprintf(stderr, "korvi-grid: unknown command '%s'\n\n", argv[1]);
   print_overview(stderr);
   return 2;
}
