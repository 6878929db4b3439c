/* cmd_render.cpp: korvi-grid render: the picture the globe paints for a
 * grid file, as a PNG.
 *
 * The design decision: the picture is built by the viewer's own shade rules
 * (build_picture over the shared library), so the PNG shows what the globe
 * shows, cell for pixel.
 */
#include "gridtool.h"
#include "front.h"

#include <stdio.h>

#include <string>
#include <vector>

static const char *RENDER_USAGE =
   "usage: korvi-grid render [--flood LEVEL] GRID OUTPUT.png\n"
   "\n"
   "Writes the 360 x 180 picture the globe paints for GRID, in the viewer's own\n"
   "shades, as a PNG: grey from the header's minimum (black) to its maximum\n"
   "(white); with --flood, as the flood map at that water level (whole number):\n"
   "cells below it in blue.  North is up and west on the left, as the planet is\n"
   "seen: the mirror of the file's column order, which runs westward.\n";

enum { RENDER_FLOOD = 256 };

static const struct option RENDER_OPTIONS[] = {{"flood", required_argument, NULL, RENDER_FLOOD},
                                               {NULL, 0, NULL, 0}};

static const COMMAND_LINE RENDER_LINE = {"render", RENDER_USAGE, "", RENDER_OPTIONS};

int cmd_render(int argc, char **argv)
{
   std::vector<ARGUMENT> given;
   int status;
   if (parse_command_line(argc, argv, &RENDER_LINE, &given, &status) < 0)
      return status;
   long long level = 0;
   const char *level_text = option_value(given, RENDER_FLOOD);
   if (level_text && parse_long(level_text, INT32_MIN, INT32_MAX, &level) < 0)
      return usage_error(&RENDER_LINE, "--flood needs a whole number", level_text);
   std::vector<const char *> args = positionals(given);
   if (args.size() != 2)
      return usage_error(&RENDER_LINE, "needs a GRID file and an OUTPUT.png", NULL);
   LOADED_GRID grid;
   if (load_for_command("render", args[0], &grid) < 0)
      return 1;
   std::vector<unsigned char> rgb(PICTURE_BYTES);
   build_picture(grid.values.data(), grid.lo, grid.hi, level_text != NULL, (int)level, rgb.data());
   std::string error;
   if (write_picture_png(args[1], rgb.data(), &error) < 0) {
      fprintf(stderr, "korvi-grid render: cannot write %s: %s\n", args[1], error.c_str());
      return 1;
   }
   return 0;
}
