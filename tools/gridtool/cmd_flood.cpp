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
   "surface weighted by\n"
   "true cell area, the flooded area (km^2), the water volume (km^3; depths in\n"
   "elevation units taken as metres), the mean depth and the global equivalent\n"
   "layer (the water spread evenly over the whole sphere, elevation units).\n"
   "With --curve, the same as CSV for every level the viewer can reach: steps\n"
   "of 100 from the header's minimum to its maximum.\n"
   "\n"
   "  --ocean PLACE     only the ocean that water standing at PLACE fills, as the\n"
   "                    viewer's C key shows it: a cell is under water when a\n"
   "                    path of cells all below the level joins it to PLACE\n"
   "                    (cells touch across edges, the 0/360 seam and the\n"
   "                    poles).  PLACE is a position as the title writes it\n"
   "                    (64.5N 9.5W, or with a comma), signed degrees north and\n"
   "                    east (64.5,-9.5), or 'lowest' for the grid's lowest cell\n"
   "  --share PERCENT   instead of LEVEL: the least whole-number level whose\n"
   "                    water covers PERCENT of the surface (above 0, at most 100)\n"
   "  --gel METRES      ... whose global equivalent layer reaches METRES\n"
   "  --volume KM3      ... whose volume reaches KM3 km^3 (needs the body's\n"
   "                    radius: --radius, or TOPO's sidecar)\n"
   "\n"
   "LEVEL is a decimal number within -1e9 ... 1e9, compared with the heights as\n"
   "the file stores them, in thousandths (a cell at -0.001 is dry at -0.001);\n"
   "KM lies within 0.001 ... 1e6.  Numbers are decimal (no hexadecimal).\n";

enum { FLOOD_RADIUS = 256, FLOOD_CURVE, FLOOD_OCEAN, FLOOD_SHARE, FLOOD_GEL, FLOOD_VOLUME };

static const struct option FLOOD_OPTIONS[] = {{"radius", required_argument, NULL, FLOOD_RADIUS},
                                              {"curve", no_argument, NULL, FLOOD_CURVE},
                                              {"ocean", required_argument, NULL, FLOOD_OCEAN},
                                              {"share", required_argument, NULL, FLOOD_SHARE},
                                              {"gel", required_argument, NULL, FLOOD_GEL},
                                              {"volume", required_argument, NULL, FLOOD_VOLUME},
                                              {NULL, 0, NULL, 0}};

static const COMMAND_LINE FLOOD_LINE = {"flood", FLOOD_USAGE, "", FLOOD_OPTIONS};

/* What flood's command line chose. */
typedef struct FLOOD_PLAN {
   const char *topo;
   double radius, level;
   const char *radius_text; /* --radius as given, NULL for the sidecar's */
   int curve;
   int ocean;        /* only the ocean from SOURCE */
   int source;       /* its cell; -1 for the grid's lowest */
   int has_target;   /* the level is solved for TARGET */
   WATER_TARGET target;
   const char *target_name, *target_text; /* its option's name, its value as given */
} FLOOD_PLAN;

/* The water targets, each with its option, its kind and its message. */
static const struct {
   int code, kind;
   const char *name, *problem;
} TARGETS[] = {
   {FLOOD_SHARE, TARGET_SHARE, "share", "--share needs a percentage above 0, at most 100"},
   {FLOOD_GEL, TARGET_GEL, "gel", "--gel needs a positive number of metres"},
   {FLOOD_VOLUME, TARGET_VOLUME, "volume", "--volume needs a positive number of km^3"},
};

/* Reads the one target option of GIVEN, if any, into PLAN; returns 0, or
 * EXIT_USAGE after printing a usage error. */
static int read_target(const std::vector<ARGUMENT> &given, FLOOD_PLAN *plan)
{
   plan->has_target = 0;
   for (const auto &t : TARGETS) {
      const char *text = option_value(given, t.code);
      if (!text)
         continue;
      if (plan->has_target)
         return usage_error(&FLOOD_LINE, "give one of --share, --gel and --volume", NULL);
      if (option_count(given, t.code) > 1)
         return usage_error(&FLOOD_LINE, "give the target once", t.name);
      double v;
      if (parse_double(text, &v) < 0 || !(v > 0.0) || (t.kind == TARGET_SHARE && v > 100.0))
         return usage_error(&FLOOD_LINE, t.problem, text);
      plan->has_target = 1;
      plan->target.kind = t.kind;
      plan->target.value = t.kind == TARGET_SHARE ? v / 100.0 : v;
      plan->target_name = t.name;
      plan->target_text = text;
   }
   return 0;
}

/* Reads --ocean into PLAN; returns 0, or EXIT_USAGE after a usage error. */
static int read_ocean(const std::vector<ARGUMENT> &given, FLOOD_PLAN *plan)
{
   const char *text = option_value(given, FLOOD_OCEAN);
   plan->ocean = text != NULL;
   plan->source = -1;
   if (!text || strcasecmp(text, "lowest") == 0)
      return 0;
   double lat, east;
   if (parse_position(text, &lat, &east) < 0)
      return usage_error(&FLOOD_LINE,
                         "--ocean needs LAT,LON (64.5N 9.5W, 64.5N,9.5W or 64.5,-9.5) or 'lowest'",
                         text);
   plan->source = cell_at(lat, east);
   return 0;
}

/* Reads flood's arguments into PLAN; returns 0, or EXIT_USAGE after
 * printing a usage error. */
static int read_flood_arguments(const std::vector<ARGUMENT> &given, FLOOD_PLAN *plan)
{
   plan->radius = 6371.0;
   plan->level = 0.0;
   const char *radius_text = plan->radius_text = option_value(given, FLOOD_RADIUS);
   if (radius_text && parse_radius(radius_text, &plan->radius) < 0)
      return usage_error(&FLOOD_LINE, "--radius needs a number of km from 0.001 to 1e6",
                         radius_text);
   int status = read_target(given, plan);
   if (status == 0)
      status = read_ocean(given, plan);
   if (status)
      return status;
   plan->curve = option_value(given, FLOOD_CURVE) != NULL;
   if (plan->curve && plan->has_target)
      return usage_error(&FLOOD_LINE, "--curve gives every level: no --share, --gel or --volume",
                         NULL);
   std::vector<const char *> args = positionals(given);
   size_t wanted = plan->curve || plan->has_target ? 1u : 2u;
   if (plan->has_target && args.size() == 2) {
      std::string replaces = std::string("--") + plan->target_name +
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

/* The water's table: the ocean from PLAN's source, else every cell by its
 * height.  Fills *SOURCE with the ocean's source cell. */
static void build_water_table(const float *grid, const FLOOD_PLAN *plan, FLOOD_TABLE *table,
                              int *source)
{
   if (!plan->ocean) {
      build_flood_table(grid, plan->radius, table);
      return;
   }
   *source = plan->source >= 0 ? plan->source : lowest_grid_cell(grid);
   std::vector<float> spill(GRID_CELLS);
   spill_levels(grid, *source, spill.data());
   build_ocean_table(grid, spill.data(), plan->radius, table);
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

/* CELL as the title names it. */
static std::string cell_text(int cell)
{
   char name[CELL_NAME_SIZE];
   format_cell_name(cell, name, sizeof name);
   return name;
}

/* The level, the water's source and what the level was solved for. */
static void print_heading(const FLOOD_PLAN *plan, double level, int source)
{
   if (plan->ocean)
      printf("ocean from: %s (only the water that fills from there)\n", cell_text(source).c_str());
   printf("level: %.17g\n", level == 0.0 ? 0.0 : level);
   if (plan->has_target)
      printf("solved for: %s %s (the least whole-number level that reaches it)\n",
             plan->target_name, plan->target_text);
}

/* The water of PLAN over GRID, at its level or at the level solved for its
 * target.  Returns 0, or 1 when no level reaches the target. */
static int flood_at_level(const LOADED_GRID *grid, const FLOOD_PLAN *plan)
{
   const float *g = grid->values.data();
   std::unique_ptr<FLOOD_TABLE> table(new FLOOD_TABLE);
   int source = -1;
   build_water_table(g, plan, table.get(), &source);
   double level = plan->level;
   if (plan->has_target && flood_table_level(table.get(), &plan->target, &level) < 0) {
      fprintf(stderr, "korvi-grid flood: no level reaches that %s\n", plan->target_text);
      return 1;
   }
   /* A level solved for stands by the table's numbers; a level given, of
    * the bathtub, is measured by one scan, as it always was.  Either
    * compares with the heights as stored, in thousandths. */
   FLOOD_STATS s;
   double line = stored_water_line(level);
   if (plan->ocean || plan->has_target)
      flood_table_stats_at_line(table.get(), line, level, &s);
   else
      flood_stats_at_line(g, line, level, plan->radius, &s);
   print_heading(plan, level, source);
   if (plan->ocean && !((double)g[source] < line))
      fprintf(stderr, "korvi-grid flood: the source %s stands at %.3f, not below the level: "
              "its ocean floods nothing\n", cell_text(source).c_str(), (double)g[source]);
   print_level(&s, plan->radius);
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
   GRID_FACTS facts;
   if (plan.has_target && plan.target.kind == TARGET_VOLUME && !plan.radius_text &&
       !(read_grid_facts(plan.topo, &facts) == 0 && facts.radius_km > 0.0))
      return usage_error(&FLOOD_LINE, "--volume needs the body's --radius (TOPO has no sidecar)",
                         NULL);
   std::string said;
   plan.radius = radius_for("flood", plan.topo, plan.radius_text, plan.radius, &said);
   if (!plan.curve)
      printf("%s\n", said.c_str());
   if (!plan.curve)
      return flood_at_level(&grid, &plan);
   std::unique_ptr<FLOOD_TABLE> table(new FLOOD_TABLE);
   int source = -1;
   build_water_table(grid.values.data(), &plan, table.get(), &source);
   print_curve(grid.lo, grid.hi, table.get());
   return 0;
}
