/* cmd_flood.cpp: korvi-grid flood: what the viewer paints blue at a water
 * level, measured on a sphere, or the same for every level it can reach;
 * everywhere below the level, or only the ocean that fills from a source
 * cell; at a level given, or at the least whole-number level that reaches
 * a share, a GEL or a volume.
 *
 * The design decision: the cells and their areas are the viewer's own
 * (the shared flood statistics and ocean tables), so the numbers are those
 * of the globe's picture and its title, not of an interpolated surface.
 */
#include "gridtool.h"
#include "front.h"
#include "sidecar.h"
#include "water_choice.h"

#include <stdio.h>
#include <string.h>
#include <strings.h>

#include <memory>
#include <string>
#include <vector>

#include "surface.h"

static const char *FLOOD_USAGE =
   "usage: korvi-grid flood [--radius KM] [--ocean PLACE] TOPO LEVEL\n"
   "       korvi-grid flood [--radius KM] [--ocean PLACE] --share PERCENT TOPO\n"
   "       korvi-grid flood [--radius KM] [--ocean PLACE] --gel METRES TOPO\n"
   "       korvi-grid flood [--radius KM] [--ocean PLACE] --volume KM3 TOPO\n"
   "       korvi-grid flood [--radius KM] [--ocean PLACE] --curve TOPO\n"
   "\n"
   "What the viewer paints blue at water level LEVEL (the cells strictly below\n"
   "it), measured on a sphere of radius KM (by default the body's, from TOPO's\n"
   "sidecar, else 6371, the Earth's mean radius): the flooded fraction of the\n"
   "surface weighted by true cell area, the flooded area (km^2), the water\n"
   "volume (km^3; depths in elevation units taken as metres), the mean depth\n"
   "and the global equivalent layer (the water spread evenly over the whole\n"
   "sphere, elevation units).\n"
   "With --curve, the same as CSV for every level the viewer can reach: steps\n"
   "of 100 from the header's minimum to its maximum.\n"
   "\n"
   "  --ocean PLACE     only the ocean that water standing at PLACE fills, as the\n"
   "                    viewer's C key shows it: a cell is under water when a\n"
   "                    path of cells all below the level joins it to PLACE\n"
   "                    (cells touch across edges, the 0/360 seam and the\n"
   "                    poles).  PLACE is a position as the title writes it\n"
   "                    (64.5N 9.5W, or with a comma), signed degrees north and\n"
   "                    east (64.5,-9.5), or 'lowest' for the grid's lowest cell.\n"
   "                    Given again, the ocean fills from every place at once\n"
   "                    (as Shift+C adds places in the viewer)\n"
   "  --share PERCENT   instead of LEVEL: the least whole-number level whose\n"
   "                    water covers PERCENT of the surface (above 0, at most 100)\n"
   "  --gel METRES      ... whose global equivalent layer reaches METRES\n"
   "  --volume KM3      ... whose volume reaches KM3 km^3 (needs the body's\n"
   "                    radius: --radius, or TOPO's sidecar)\n"
   "\n"
   "LEVEL is a decimal number within -1e9 ... 1e9, compared with the heights as\n"
   "the file stores them, in thousandths (a cell at -0.001 is dry at -0.001);\n"
   "KM lies within 0.001 ... 1e6.  Numbers are decimal (no hexadecimal).\n";

enum { FLOOD_CURVE = 256 };

static const struct option FLOOD_OPTIONS[] = {WATER_OPTIONS,
                                              {"curve", no_argument, NULL, FLOOD_CURVE},
                                              {NULL, 0, NULL, 0}};

static const COMMAND_LINE FLOOD_LINE = {"flood", FLOOD_USAGE, "", FLOOD_OPTIONS};

/* What flood's command line chose. */
typedef struct FLOOD_PLAN {
   const char *topo;
   double level;
   int curve;
   WATER_CHOICE water;
} FLOOD_PLAN;

/* Reads flood's arguments into PLAN; returns 0, or EXIT_USAGE after
 * printing a usage error. */
static int read_flood_arguments(const std::vector<ARGUMENT> &given, FLOOD_PLAN *plan)
{
   plan->level = 0.0;
   int status = read_water_choice(given, &FLOOD_LINE, &plan->water);
   if (status)
      return status;
   int has_target = plan->water.has_target;
   plan->curve = option_value(given, FLOOD_CURVE) != NULL;
   if (plan->curve && has_target)
      return usage_error(&FLOOD_LINE, "--curve gives every level: no --share, --gel or --volume",
                         NULL);
   std::vector<const char *> args = positionals(given);
   size_t wanted = plan->curve || has_target ? 1u : 2u;
   if (has_target && args.size() == 2) {
      std::string replaces = std::string("--") + plan->water.target_name +
                             " replaces LEVEL (the level is solved for it): give one or the other";
      return usage_error(&FLOOD_LINE, replaces.c_str(), args[1]);
   }
   if (args.size() != wanted)
      return usage_error(&FLOOD_LINE,
                         wanted == 1 ? "needs one TOPO file" : "needs a TOPO file and a LEVEL",
                         NULL);
   if (wanted == 2 && parse_level(args[1], &plan->level) < 0)
      return usage_error(&FLOOD_LINE, "LEVEL must be a decimal number from -1e9 to 1e9", args[1]);
   plan->topo = args[0];
   return 0;
}

static void print_stats_row(const FLOOD_STATS *s)
{
   printf("%.17g,%ld,%.9f,%.9e,%.9e,%.6f,%.6f\n", s->level, s->cells, s->fraction, s->area,
          s->volume, s->mean_depth, s->gel);
}

/* The CSV of every level the viewer can reach between LO and HI, from the
 * water's TABLE. */
static void print_curve(float lo, float hi, const FLOOD_TABLE *table)
{
   std::vector<double> levels = viewer_levels(lo, hi);
   printf("level,flooded_cells,flooded_fraction,flooded_area_km2,volume_km3,mean_depth,gel\n");
   for (double level : levels) {
      FLOOD_STATS s;
      flood_table_stats(table, level, &s);
      print_stats_row(&s);
   }
}

/* The flood S, one measure a line. */
static void print_level(const FLOOD_STATS *s, double radius)
{
   printf("flooded cells: %ld of %d\n"
          "flooded fraction of the surface: %.4f %% (by true cell area)\n"
          "flooded area: %.6e km^2 of %.6e km^2 (sphere of radius %g km)\n"
          "water volume: %.6e km^3 (depths in elevation units taken as metres)\n"
          "mean depth: %.3f\n"
          "global equivalent layer: %.3f (elevation units)\n",
          s->cells, GRID_CELLS, 100.0 * s->fraction, s->area, sphere_area(radius), radius,
          s->volume, s->mean_depth, s->gel);
}

/* The level, the water's sources and what the level was solved for. */
static void print_heading(const WATER_CHOICE *w, double level)
{
   if (w->ocean)
      printf("ocean from: %s (only the water that fills from there)\n",
             sources_text(w->sources).c_str());
   printf("level: %.17g\n", level == 0.0 ? 0.0 : level);
   if (w->has_target)
      printf("solved for: %s %s (the least whole-number level that reaches it)\n",
             w->target_name, w->target_text);
}

/* The water of PLAN over GRID, at its level or at the level solved for its
 * target.  Returns 0, or 1 when no level reaches the target. */
static int flood_at_level(const LOADED_GRID *grid, FLOOD_PLAN *plan)
{
   const float *g = grid->values.data();
   WATER_CHOICE *w = &plan->water;
   std::unique_ptr<FLOOD_TABLE> table(new FLOOD_TABLE);
   std::vector<float> spill;
   build_water_table(g, w, table.get(), &spill);
   double level;
   if (water_level_for("flood", w, table.get(), plan->level, &level) != 0)
      return 1;
   /* A level solved for stands by the table's numbers; a level given, of
    * the bathtub, is measured by one scan, as it always was.  Either
    * compares with the heights as stored, in thousandths. */
   FLOOD_STATS s;
   double line = stored_water_line(level);
   if (w->ocean || w->has_target)
      flood_table_stats_at_line(table.get(), line, level, &s);
   else
      flood_stats_at_line(g, line, level, w->radius, &s);
   print_heading(w, level);
   if (w->ocean)
      warn_dry_sources("flood", g, w->sources, line);
   print_level(&s, w->radius);
   return 0;
}

int cmd_flood(int argc, char **argv)
{
   std::vector<ARGUMENT> given;
   int status;
   if (parse_command_line(argc, argv, &FLOOD_LINE, &given, &status) < 0)
      return status;
   FLOOD_PLAN plan;
   if ((status = read_flood_arguments(given, &plan)) != 0)
      return status;
   LOADED_GRID grid;
   if (load_for_command("flood", plan.topo, &grid) < 0)
      return 1;
   warn_if_not_whole("flood", plan.topo, &grid);
   WATER_CHOICE *w = &plan.water;
   GRID_FACTS facts;
   if (w->has_target && w->target.kind == TARGET_VOLUME && !w->radius_text &&
       !(read_grid_facts(plan.topo, &facts) == 0 && facts.radius_km > 0.0))
      return usage_error(&FLOOD_LINE, "--volume needs the body's --radius (TOPO has no sidecar)",
                         NULL);
   std::string said;
   w->radius = radius_for("flood", plan.topo, w->radius_text, w->radius, &said);
   if (!plan.curve) {
      printf("%s\n", said.c_str());
      return flood_at_level(&grid, &plan);
   }
   std::unique_ptr<FLOOD_TABLE> table(new FLOOD_TABLE);
   std::vector<float> spill;
   build_water_table(grid.values.data(), w, table.get(), &spill);
   print_curve(grid.lo, grid.hi, table.get());
   return 0;
}
