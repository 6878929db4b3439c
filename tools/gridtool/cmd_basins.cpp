/* cmd_basins.cpp: korvi-grid basins: the closed depressions of an
 * elevation grid, where each spills and how much water fills it.
 *
 * The design decision: the basins are the shared library's merge tree
 * (find_basins), whose order the listing keeps: the grid's lowest basin
 * first, then the others by their volume when full, so --top N gives the
 * largest.
 */
#include "gridtool.h"
#include "front.h"
#include "sidecar.h"

#include <math.h>
#include <stdio.h>

#include <string>
#include <vector>

#include "surface.h"

static const char *BASINS_USAGE =
   "usage: korvi-grid basins [--top N] [--radius KM] [--csv] TOPO\n"
   "\n"
   "The closed depressions of the elevation grid TOPO: where water rising in\n"
   "each one first spills over into a lower one.  A line a basin, the grid's\n"
   "lowest first (it never spills), then the others by their volume when full,\n"
   "largest first; basins nested in a larger one's floor are listed too.\n"
   "Columns: rank; the basin's lowest cell (its centre, as the viewer's title\n"
   "writes positions) and its height; its spill level; the pass (the cell at\n"
   "which its water meets the lower water); the lowest cell of the basin it\n"
   "spills into; and, filled to its spill level, its cells, area (km^2) and\n"
   "volume (km^3; depths in elevation units taken as metres).\n"
   "\n"
   "  --top N       the first N basins (default 20)\n"
   "  --radius KM   the sphere's radius, from 0.001 to 1e6 (by default the body's,\n"
   "                from TOPO's sidecar, else 6371, the Earth's mean radius)\n"
   "  --csv         comma-separated, with a header line, instead of a table\n";

// Values start at 256, above any single character's code, so a long option cannot be mistaken for
// a short one.
enum { BASINS_TOP = 256, BASINS_RADIUS, BASINS_CSV };

// The zero entry at the end is required: getopt-style option tables carry no length.
static const struct option BASINS_OPTIONS[] = {{"top", required_argument, NULL, BASINS_TOP},
                                               {"radius", required_argument, NULL, BASINS_RADIUS},
                                               {"csv", no_argument, NULL, BASINS_CSV},
                                               {NULL, 0, NULL, 0}};

static const COMMAND_LINE BASINS_LINE = {"basins", BASINS_USAGE, "", BASINS_OPTIONS};

/* What basins' command line chose. */
typedef struct BASINS_PLAN {
   const char *topo;
   long long top;
   double radius;
   const char *radius_text; /* as given, NULL for the sidecar's */
   int csv;
} BASINS_PLAN;

/* Reads basins' arguments into PLAN; returns 0, or EXIT_USAGE after
 * printing a usage error. */
static int read_basins_arguments(const std::vector<ARGUMENT> &given, BASINS_PLAN *plan)
{
   plan->top = 20;
   plan->radius = 6371.0;
   const char *top = option_value(given, BASINS_TOP);
   if (top && parse_long(top, 1, GRID_CELLS, &plan->top) < 0)
      return usage_error(&BASINS_LINE, "--top needs a whole number from 1 to 64800", top);
   const char *radius = plan->radius_text = option_value(given, BASINS_RADIUS);
   if (radius && parse_radius(radius, &plan->radius) < 0)
      return usage_error(&BASINS_LINE, "--radius needs a number of km from 0.001 to 1e6", radius);
   plan->csv = option_value(given, BASINS_CSV) != NULL;
   std::vector<const char *> args = positionals(given);
   if (args.size() != 1)
      return usage_error(&BASINS_LINE, "needs one TOPO file", NULL);
   plan->topo = args[0];
   return 0;
}

int cmd_basins(int argc, char **argv)
{
   std::vector<ARGUMENT> given;
   int status;
   if (parse_command_line(argc, argv, &BASINS_LINE, &given, &status) < 0)
      return status;
   BASINS_PLAN plan;
   if ((status = read_basins_arguments(given, &plan)) != 0)
      return status;
   LOADED_GRID grid;
   if (load_for_command("basins", plan.topo, &grid) < 0)
      return 1;
   warn_if_not_whole("basins", plan.topo, &grid);
   std::string said;
   plan.radius = radius_for("basins", plan.topo, plan.radius_text, plan.radius, &said);
   if (!plan.csv)
      printf("%s\n", said.c_str());
   std::vector<BASIN> basins;
   find_basins(grid.values.data(), plan.radius, &basins);
   size_t count = basins.size() < (size_t)plan.top ? basins.size() : (size_t)plan.top;
   print_basins(stdout, basins, grid.values.data(), count, plan.csv);
   return 0;
}
