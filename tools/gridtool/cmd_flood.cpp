/* cmd_flood.cpp: korvi-grid flood: what the viewer paints blue at a water
 * level, measured on a sphere, or the same for every level it can reach.
 *
 * The design decision: the cells and their areas are the viewer's own
 * (the shared flood statistics), so the numbers are those of the globe's
 * picture, not of an interpolated surface.
 */
#include "gridtool.h"

#include <stdio.h>

#include <vector>

static const char *FLOOD_USAGE =
   "usage: korvi-grid flood [--radius KM] TOPO LEVEL\n"
   "       korvi-grid flood [--radius KM] --curve TOPO\n"
   "\n"
   "What the viewer paints blue at water level LEVEL (the cells strictly below\n"
   "it), measured on a sphere of radius KM (default 6371, the Earth's mean\n"
   "radius; 3389.5 for Mars): the flooded fraction of the surface weighted by\n"
   "true cell area, the flooded area (km^2), the water volume (km^3; depths in\n"
   "elevation units taken as metres) and the mean depth.  With --curve, the same\n"
   "as CSV for every level the viewer can reach: steps of 100 from the header's\n"
   "minimum to its maximum.\n";

enum { FLOOD_RADIUS = 256, FLOOD_CURVE };

static const struct option FLOOD_OPTIONS[] = {{"radius", required_argument, NULL, FLOOD_RADIUS},
                                              {"curve", no_argument, NULL, FLOOD_CURVE},
                                              {NULL, 0, NULL, 0}};

static const COMMAND_LINE FLOOD_LINE = {"flood", FLOOD_USAGE, "", FLOOD_OPTIONS};

/* What flood's command line chose. */
typedef struct FLOOD_PLAN {
   const char *topo;
   double radius, level;
   int curve;
} FLOOD_PLAN;

/* Reads flood's arguments into PLAN; returns 0, or EXIT_USAGE after
 * printing a usage error. */
static int read_flood_arguments(const std::vector<ARGUMENT> &given, FLOOD_PLAN *plan)
{
   plan->radius = 6371.0;
   plan->level = 0.0;
   const char *radius_text = option_value(given, FLOOD_RADIUS);
   if (radius_text && (parse_double(radius_text, &plan->radius) < 0 || !(plan->radius > 0.0)))
      return usage_error(&FLOOD_LINE, "--radius needs a positive number of km", radius_text);
   plan->curve = option_value(given, FLOOD_CURVE) != NULL;
   std::vector<const char *> args = positionals(given);
   if (args.size() != (plan->curve ? 1u : 2u))
      return usage_error(&FLOOD_LINE,
                         plan->curve ? "--curve needs one TOPO file" : "needs a TOPO file and a LEVEL",
                         NULL);
   if (!plan->curve && parse_double(args[1], &plan->level) < 0)
      return usage_error(&FLOOD_LINE, "LEVEL must be a number", args[1]);
   plan->topo = args[0];
   return 0;
}

/* The CSV of every level the viewer can reach between LO and HI. */
static void print_curve(const float *grid, float lo, float hi, double radius)
{
   std::vector<double> levels = viewer_levels(lo, hi);
   std::vector<FLOOD_STATS> stats(levels.size());
   flood_curve(grid, levels.data(), (int)levels.size(), radius, stats.data());
   printf("level,flooded_cells,flooded_fraction,flooded_area_km2,volume_km3,mean_depth\n");
   for (const FLOOD_STATS &s : stats)
      printf("%.17g,%ld,%.9f,%.9e,%.9e,%.6f\n", s.level, s.cells, s.fraction, s.area, s.volume,
             s.mean_depth);
}

/* The flood at LEVEL, one measure a line. */
static void print_level(const float *grid, double level, double radius)
{
   FLOOD_STATS s;
   flood_stats(grid, level, radius, &s);
   printf("level: %.17g\n"
          "flooded cells: %ld of %d\n"
          "flooded fraction of the surface: %.4f %% (by true cell area)\n"
          "flooded area: %.6e km^2 of %.6e km^2 (sphere of radius %g km)\n"
          "water volume: %.6e km^3 (depths in elevation units taken as metres)\n"
          "mean depth: %.3f\n",
          s.level, s.cells, GRID_CELLS, 100.0 * s.fraction, s.area, sphere_area(radius), radius,
          s.volume, s.mean_depth);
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
   if (plan.curve)
      print_curve(grid.values.data(), grid.lo, grid.hi, plan.radius);
   else
      print_level(grid.values.data(), plan.level, plan.radius);
   return 0;
}
