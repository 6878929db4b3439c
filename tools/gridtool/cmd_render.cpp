/* cmd_render.cpp: korvi-grid render: the picture the globe paints for a
 * grid file, as a PNG: in the viewer's grey, or in a colour table, with
 * relief shading and a legend.
 *
 * The design decision: the picture is painted by the colour library the
 * viewer paints with (the same plan the globe makes for the same choice),
 * so the PNG shows what the globe shows, cell for pixel.
 */
#include "gridtool.h"
#include "export.h"
#include "front.h"
#include "sidecar.h"

#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

#include <memory>
#include <string>
#include <vector>

#include "colour.h"

// Paints one grid file into a picture and writes it as a PNG or a GeoTIFF. Control runs in one
// line: the arguments are read into a RENDER_PLAN, the grid is loaded, and render() turns both
// into a PAINT_PLAN for the colour library. The painted cells are then mirrored into map order,
// optionally extended downwards by a legend, and written. The table and the sidecar's radius are
// read before painting, so a bad table name ends the command before OUTPUT is touched.
static const char *RENDER_USAGE =
   "usage: korvi-grid render [--flood LEVEL] [--cpt NAME|FILE] [--shade] [--legend]\n"
   "                         GRID OUTPUT.png\n"
   "\n"
   "Writes the 360 x 180 picture the globe paints for GRID, in the viewer's own\n"
   "shades, as a PNG: grey from the header's minimum (black) to its maximum\n"
   "(white); with --flood, as the flood map at that water level (whole number):\n"
   "cells below it in blue.  North is up and west on the left, as the planet is\n"
   "seen: the mirror of the file's column order, which runs westward.\n"
   "\n"
   "  --cpt NAME|FILE  paint in a colour table, as K does in the viewer: a CPT\n"
   "                   file, or a table of GMT's by name (SCM/batlow, gmt/globe:\n"
   "                   /usr/share/gmt/cpt/NAME.cpt).  A master table (z from 0\n"
   "                   or -1 to 1) is stretched to the header's bounds; a hinged\n"
   "                   one puts its hinge at the --flood level, its sea in its\n"
   "                   own colours (else at 0, the flood in blue)\n"
   "  --shade          relief shading by the grid's own slopes (taken as metres\n"
   "                   on the body's sphere: its sidecar's, else 6371 km), lit\n"
   "                   from the north-west at 45 degrees, heights exaggerated\n"
   "                   20 times, as H does\n"
   "  --legend         the legend under the picture (with --cpt): the table, a\n"
   "                   colour bar with its numbers, the water level marked\n"
   "\n"
   "The picture lies on the map as the planet does: beside OUTPUT.png a world\n"
   "file (OUTPUT.pgw: east longitudes 0 ... 360, latitudes 90 ... -90) and the\n"
   "body's coordinate system (OUTPUT.png.aux.xml, from GRID's sidecar), so GDAL\n"
   "and QGIS drape it; an OUTPUT ending .tif is written as a GeoTIFF instead.  A\n"
   "picture with its legend is no map: it gets neither.\n";

// Codes start at 256, above every character value, so none can equal an option letter, getopt's
// '?' and ':' or the code of a positional.
enum { RENDER_FLOOD = 256, RENDER_CPT, RENDER_SHADE, RENDER_LEGEND };

static const struct option RENDER_OPTIONS[] = {{"flood", required_argument, NULL, RENDER_FLOOD},
                                               {"cpt", required_argument, NULL, RENDER_CPT},
                                               {"shade", no_argument, NULL, RENDER_SHADE},
                                               {"legend", no_argument, NULL, RENDER_LEGEND},
                                               {NULL, 0, NULL, 0}};

static const COMMAND_LINE RENDER_LINE = {"render", RENDER_USAGE, "", RENDER_OPTIONS};

/* What render's command line chose. */
typedef struct RENDER_PLAN {
   // These strings are not copied: they point into argv, so the plan stays usable after the
   // argument list is gone.
   const char *grid, *output;
   int flooded;
   // As wide as parse_long's result, though the range check there keeps it within 32 bits.
   long long level;
   const char *cpt; /* NULL: the grey */
   int shade, legend;
} RENDER_PLAN;

// Returns 0, or EXIT_USAGE after printing a usage error. An option given twice counts with its
// last value; one without a value comes back as "", so a test against NULL tells whether it was
// given.
static int read_render_arguments(const std::vector<ARGUMENT> &given, RENDER_PLAN *plan)
{
   plan->level = 0;
   const char *level_text = option_value(given, RENDER_FLOOD);
   plan->flooded = level_text != NULL;
   // The bounds are what makes the later cast of the level to int lossless. A negative level such
   // as --flood -200 arrives here whole, since getopt takes the word after --flood as its value.
   if (level_text && parse_long(level_text, INT32_MIN, INT32_MAX, &plan->level) < 0)
      return usage_error(&RENDER_LINE, "--flood needs a whole number", level_text);
   plan->cpt = option_value(given, RENDER_CPT);
   plan->shade = option_value(given, RENDER_SHADE) != NULL;
   plan->legend = option_value(given, RENDER_LEGEND) != NULL;
   // The legend is drawn from the table, and without --cpt no table is ever read.
   if (plan->legend && !plan->cpt)
      return usage_error(&RENDER_LINE, "--legend shows a colour table: give --cpt", NULL);
   std::vector<const char *> args = positionals(given);
   if (args.size() != 2)
      return usage_error(&RENDER_LINE, "needs a GRID file and an OUTPUT.png", NULL);
   plan->grid = args[0];
   plan->output = args[1];
   return 0;
}

/* The table NAME names: a file, or one of GMT's by its name. */
static int read_named_table(const char *name, COLOUR_TABLE *table)
{
   struct stat st;
   std::string path = name;
   // An existing path wins over a GMT name. With no such path here, gmt/globe becomes
   // /usr/share/gmt/cpt/gmt/globe.cpt.
   if (stat(name, &st) != 0)
      path = std::string("/usr/share/gmt/cpt/") + name + ".cpt";
   std::string error;
   if (read_colour_table(path.c_str(), name, table, &error) < 0) {
      fprintf(stderr, "korvi-grid render: %s\n", error.c_str());
      // The hint is only for a name found in neither place; a file that exists but cannot be read
      // as a table gets the reader's own message alone.
      if (stat(name, &st) != 0 && stat(path.c_str(), &st) != 0)
         fprintf(stderr, "korvi-grid render: %s is neither a file nor one of GMT's tables "
                         "(Debian's gmt-common installs them)\n",
                 name);
      return -1;
   }
   return 0;
}

/* The layer a grid file holds, by its name, for the legend: the file's
 * own name when that says none. */
static std::string layer_name(const char *path)
{
   std::string layer = layer_of_path(path);
   const char *base = strrchr(path, '/') ? strrchr(path, '/') + 1 : path;
   // "values" is taken as the answer for a path that names no known layer.
   return layer == "values" ? base : layer;
}

/* The picture with the legend under it, on black: LEGEND_HEIGHT and a
 * margin more rows. */
static std::vector<unsigned char> with_legend(const std::vector<unsigned char> &map,
                                              const LEGEND_FACTS *facts, int *height)
{
   // Centres the legend, which must not be wider than the grid's columns or left turns negative
   // and the copy below leaves its row.
   const int margin = 8, left = (GRID_COLS - LEGEND_WIDTH) / 2;
   *height = GRID_ROWS + LEGEND_HEIGHT + 2 * margin;
   // The zero fill gives the black of the margins and of the strips beside the legend.
   std::vector<unsigned char> rgb(3 * GRID_COLS * *height, 0), legend(4 * LEGEND_WIDTH * LEGEND_HEIGHT);
   std::copy(map.begin(), map.end(), rgb.begin());
   draw_legend(facts, legend.data());
   for (int y = 0; y < LEGEND_HEIGHT; y++)
      for (int x = 0; x < LEGEND_WIDTH; x++) {
         const unsigned char *p = &legend[4 * (y * LEGEND_WIDTH + x)];
         unsigned char *q = &rgb[3 * ((GRID_ROWS + margin + y) * GRID_COLS + left + x)];
         // The legend has four bytes a pixel, the last its opacity: a channel of 200 at opacity
         // 128 becomes 200 * 128 / 255 = 100.
         for (int k = 0; k < 3; k++)
            q[k] = (unsigned char)(p[k] * p[3] / 255); /* over black */
      }
   return rgb;
}

// Returns the command's exit status: 0, or 1 after printing why not.
static int render(const RENDER_PLAN *plan, const LOADED_GRID *grid)
{
   COLOUR_TABLE table;
   std::unique_ptr<TABLE_SAMPLES_RGB> samples(new TABLE_SAMPLES_RGB);
   if (plan->cpt && read_named_table(plan->cpt, &table) < 0)
      return 1;
   if (plan->cpt && is_master_table(&table))
      sample_master_table(&table, samples.get());
   std::vector<signed char> relief(GRID_CELLS);
   GRID_FACTS facts;
   // A grid without readable facts, or with no positive radius in them, falls back to 6371 km. The
   // radius serves the relief and also the map placement, so it is needed without --shade too.
   double radius = read_grid_facts(plan->grid, &facts) == 0 && facts.radius_km > 0.0
                      ? facts.radius_km
                      : 6371.0;
   if (plan->shade)
      relief_shading(grid->values.data(), radius, relief.data());
   PAINT_PLAN p = PAINT_PLAN();
   // The plan only borrows the grid, table, samples and relief, so all of them must live until
   // paint_cells_rgb returns.
   p.grid = grid->values.data();
   p.lo = grid->lo;
   p.hi = grid->hi;
   p.grey_range_in_float = !plan->flooded;
   p.layer_is_elevation = 1;
   p.table = plan->cpt ? &table : NULL;
   // The samples are filled only for a master table; for any other they must stay NULL here.
   p.samples = plan->cpt && is_master_table(&table) ? samples.get() : NULL;
   p.water = plan->flooded ? WATER_BELOW : WATER_NONE;
   p.level = (int)plan->level;
   // The water level is compared with the grid's own values, whichever layer the file holds.
   p.heights = p.grid;
   p.heights_lo = grid->lo;
   p.relief = plan->shade ? relief.data() : NULL;
   std::vector<unsigned char> cells(PICTURE_BYTES), map(PICTURE_BYTES);
   paint_cells_rgb(&p, cells.data());
   // The file's columns run westward, so each row is reversed to put west on the left.
   mirror_cells(cells.data(), map.data());
   int height = GRID_ROWS;
   COLOUR_TABLE stretched;
   if (plan->legend) {
      // Puts the bounds in rising order for the stretch: a header of 5000 and -3000 gives -3000 to
      // 5000. The legend's facts below still get the header's own order.
      float lo = grid->lo < grid->hi ? grid->lo : grid->hi, hi = grid->lo < grid->hi ? grid->hi : grid->lo;
      // The hinge moves to the water level only when a flood was asked for and the table has one.
      stretch_colour_table(&table, lo, hi, plan->flooded && has_hinge(&table), (double)plan->level,
                           &stretched);
      // Hides the sidecar's facts of the same name, whose radius has already been taken.
      LEGEND_FACTS facts;
      facts.layer = layer_name(plan->grid);
      facts.table = table.name;
      facts.colours = &stretched;
      facts.lo = grid->lo;
      facts.hi = grid->hi;
      facts.has_water = plan->flooded;
      facts.level = (double)plan->level;
      // Also raises height, which the PNG writer needs to match the longer buffer.
      map = with_legend(map, &facts, &height);
   }
   std::string error;
   EXPORT_PLACE place = {plan->grid, plan->output, NULL, 1, radius};
   // The world file and coordinate system are tried only once the PNG is written, and not for a
   // picture with a legend, whose extra rows lie on no latitude.
   int failed = is_geotiff_name(plan->output) && !plan->legend
                   ? write_picture_geotiff(&place, map, &error)
                   : write_rgb_png(plan->output, map.data(), GRID_COLS, height, &error) < 0 ||
                        (!plan->legend && place_picture_on_map(&place, &error) < 0);
   if (failed) {
      fprintf(stderr, "korvi-grid render: cannot write %s: %s\n", plan->output, error.c_str());
      return 1;
   }
   return 0;
}

int cmd_render(int argc, char **argv)
{
   std::vector<ARGUMENT> given;
   int status;
   // A negative result also covers --help, where status is 0 and the command ends as a success.
   if (parse_command_line(argc, argv, &RENDER_LINE, &given, &status) < 0)
      return status;
   RENDER_PLAN plan;
   if ((status = read_render_arguments(given, &plan)) != 0)
      return status;
   LOADED_GRID grid;
   if (load_for_command("render", plan.grid, &grid) < 0)
      return 1;
   return render(&plan, &grid);
}
