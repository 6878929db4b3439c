/* cmd_export.cpp: korvi-grid export: a grid file, or what korvi answers
 * of it (the water at a level, where each cell joins an ocean, the
 * basins, the water's outline and shoreline), as files a GIS opens, on the
 * body's own coordinate system.
 *
 * The design decision: every file is written by GDAL or OGR, from the
 * same cells and the same shared computations flood and basins use, so
 * what a GIS shows is what korvi-grid prints.
 */
#include "gridtool.h"
#include "export.h"
#include "front.h"
#include "measure.h"
#include "sidecar.h"
#include "water_choice.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include "surface.h"

// Turns a grid, or what the flood and basin computations answer of it, into GIS files. The command
// line settles into one EXPORT_PLAN, the grid is loaded, the radius is fixed from --radius or the
// sidecar, and export_from dispatches on the plan's kind of export. The water exports and the
// spill raster build the same flood table; the basins export finds basins instead and writes a
// second file beside the raster. Helpers that fill an error text leave the printing to
// export_from, while water_cells has already reported its own failure. The radius must be set
// before any of them runs.
static const char *EXPORT_USAGE =
   "usage: korvi-grid export [--format NAME] [--lon360] GRID OUTPUT\n"
   "       korvi-grid export --water LEVEL [--ocean PLACE]... TOPO OUTPUT\n"
   "       korvi-grid export --water --share PERCENT|--gel METRES|--volume KM3\n"
   "                         [--ocean PLACE]... TOPO OUTPUT\n"
   "       korvi-grid export --spill --ocean PLACE... TOPO OUTPUT\n"
   "       korvi-grid export --basins TOPO OUTPUT\n"
   "       korvi-grid export --outline LEVEL [--ocean PLACE]... TOPO OUTPUT.gpkg\n"
   "\n"
   "Writes a GIS file through GDAL and OGR, on the body's coordinate system\n"
   "(from the grid's sidecar; without one a sphere of --radius, default 6371 km),\n"
   "north up, east longitudes -180 ... 180 (--lon360: 0 ... 360):\n"
   "  (alone)           the grid's values: a Float32 GeoTIFF (deflated, NaN for no\n"
   "                    data), with the layer's units and description\n"
   "  --water LEVEL     the depth of the water at LEVEL in each cell, no data where\n"
   "                    dry: everywhere below it, or with --ocean only the ocean\n"
   "                    from those places (as flood --ocean); with --share, --gel\n"
   "                    or --volume instead of LEVEL, at the least whole-number\n"
   "                    level that reaches it\n"
   "  --spill           for every cell the level at which the ocean from the\n"
   "                    --ocean places reaches it (the title's 'joins at')\n"
   "  --basins          each cell's basin (its rank in basins' list; 0 for none)\n"
   "                    while below its spill level, and beside OUTPUT the table\n"
   "                    basins --csv prints, as OUTPUT with .csv for its extension\n"
   "  --outline LEVEL   the water at LEVEL (or a target, as --water) as polygons,\n"
   "                    each body of water with its level, area (km^2), volume\n"
   "                    (km^3) and GEL (m), split at the 180th meridian, and its\n"
   "                    shoreline as lines, following the cells' edges: a\n"
   "                    GeoPackage (layers water and shoreline), or GeoJSON for a\n"
   "                    name ending .geojson (one layer, told apart by 'kind')\n"
   "\n"
   "  --ocean PLACE     a place the ocean fills from (as flood takes it); again for\n"
   "                    more places\n"
   "  --format NAME     any raster format GDAL writes (GTiff by default), or with\n"
   "                    --outline any vector format OGR writes\n"
   "  --lon360          east longitudes 0 ... 360\n"
   "  --radius KM       the body's radius for areas and volumes (by default the\n"
   "                    sidecar's)\n";

// Codes start at 256, above any character value, so getopt_long's result for a long option cannot
// be mistaken for a short option's letter. These are option codes; what an export writes has its
// own enum below.
enum { EXPORT_WATER = 256, EXPORT_SPILL, EXPORT_BASINS, EXPORT_OUTLINE, EXPORT_FORMAT,
       EXPORT_LON360 };

// --water and --outline take an optional argument because a target (--share, --gel or --volume)
// can stand in for the level.
static const struct option EXPORT_OPTIONS[] = {
   WATER_OPTIONS,
   {"water", optional_argument, NULL, EXPORT_WATER},
   {"spill", no_argument, NULL, EXPORT_SPILL},
   {"basins", no_argument, NULL, EXPORT_BASINS},
   {"outline", optional_argument, NULL, EXPORT_OUTLINE},
   {"format", required_argument, NULL, EXPORT_FORMAT},
   {"lon360", no_argument, NULL, EXPORT_LON360},
   {NULL, 0, NULL, 0}};

static const COMMAND_LINE EXPORT_LINE = {"export", EXPORT_USAGE, "", EXPORT_OPTIONS};

/* What export writes. */
enum { EXPORT_GRID, EXPORT_DEPTH, EXPORT_SPILL_LEVELS, EXPORT_BASIN_LABELS, EXPORT_OUTLINES };

typedef struct EXPORT_PLAN {
   // One of the EXPORT_GRID ... EXPORT_OUTLINES kinds, not an option code.
   int what;
   // The level as typed; it stays 0 when a target is given or the export has no level, so read it
   // only together with water.has_target.
   double level;
   WATER_CHOICE water;
   EXPORT_PLACE place;
} EXPORT_PLAN;

/* Which of --water, --spill, --basins and --outline GIVEN names, with its
 * level; returns 0, or EXIT_USAGE after a usage error. */
static int read_what(const std::vector<ARGUMENT> &given, EXPORT_PLAN *plan)
{
   // Pairs each mode's option code with the kind of export it selects. EXPORT_GRID has no entry:
   // it is what remains when none of the four is given.
   static const struct {
      int code, what;
   } MODES[] = {{EXPORT_WATER, EXPORT_DEPTH}, {EXPORT_SPILL, EXPORT_SPILL_LEVELS},
                {EXPORT_BASINS, EXPORT_BASIN_LABELS}, {EXPORT_OUTLINE, EXPORT_OUTLINES}};
   plan->what = EXPORT_GRID;
   plan->level = 0.0;
   const char *level = NULL;
   for (const auto &m : MODES) {
      const char *v = option_value(given, m.code);
      if (!v)
         continue;
      // A kind other than EXPORT_GRID means an earlier entry already matched, so two different
      // modes are refused instead of the later one winning.
      if (plan->what != EXPORT_GRID)
         return usage_error(&EXPORT_LINE, "give one of --water, --spill, --basins and --outline",
                            NULL);
      plan->what = m.what;
      level = v;
   }
   // Only these two kinds take a level. Testing this first in the conditions below also guards
   // *level, since level is NULL when no mode was given.
   int levelled = plan->what == EXPORT_DEPTH || plan->what == EXPORT_OUTLINES;
   if (levelled && *level && plan->water.has_target)
      return usage_error(&EXPORT_LINE, "a target replaces the level: give one or the other", level);
   // An empty text means the mode came without a level. So --water with --share 30 passes here,
   // and --water alone is a usage error.
   if (levelled && !*level && !plan->water.has_target)
      return usage_error(&EXPORT_LINE, "the water needs a LEVEL (--water=LEVEL) or a target", NULL);
   if (levelled && *level && parse_level(level, &plan->level) < 0)
      return usage_error(&EXPORT_LINE, "LEVEL must be a decimal number from -1e9 to 1e9", level);
   if (plan->what == EXPORT_SPILL_LEVELS && !plan->water.ocean)
      return usage_error(&EXPORT_LINE, "--spill needs the ocean's --ocean PLACE", NULL);
   if (!levelled && plan->water.has_target)
      return usage_error(&EXPORT_LINE, "a target goes with --water or --outline", NULL);
   return 0;
}

// The water choice is read first because read_what checks the mode against its target and ocean.
// Both print their own usage errors, so a nonzero status is just handed on.
static int read_export_arguments(const std::vector<ARGUMENT> &given, EXPORT_PLAN *plan)
{
   int status = read_water_choice(given, &EXPORT_LINE, &plan->water);
   if (status || (status = read_what(given, plan)) != 0)
      return status;
   std::vector<const char *> args = positionals(given);
   if (args.size() != 2)
      return usage_error(&EXPORT_LINE, "needs a GRID file and an OUTPUT", NULL);
   plan->place.grid = args[0];
   plan->place.output = args[1];
   // NULL when --format is absent.
   plan->place.format = option_value(given, EXPORT_FORMAT);
   plan->place.lon360 = option_value(given, EXPORT_LON360) != NULL;
   return 0;
}

static std::vector<double> grid_values(const LOADED_GRID *grid)
{
   // Widens the floats to doubles, the type write_field is given for every raster here.
   return std::vector<double>(grid->values.begin(), grid->values.end());
}

/* The water of PLAN over GRID: its cells and depths at the level given or
 * solved.  Returns 0, or 1 after printing that no level reaches it. */
static int water_cells(EXPORT_PLAN *plan, const LOADED_GRID *grid, WATER_CELLS *out)
{
   const float *g = grid->values.data();
   std::unique_ptr<FLOOD_TABLE> table(new FLOOD_TABLE);
   std::vector<float> spill;
   build_water_table(g, &plan->water, table.get(), &spill);
   if (water_level_for("export", &plan->water, table.get(), plan->level, &out->level) != 0)
      return 1;
   // Heights are floats of thousandths, so comparing them with the level itself can go wrong:
   // -0.001 as a float is slightly below -0.001 as a double, and that cell would count as wet at
   // its own height. The line is what the cells are compared with; the level stays the number used
   // for depths.
   double line = stored_water_line(out->level);
   // With an ocean, a cell is tested by the level at which the ocean reaches it, not by its
   // height. A pit at -500 that the ocean reaches at 200 is dry at level 0, though without --ocean
   // it would be wet.
   const float *keys = plan->water.ocean ? spill.data() : g;
   out->wet.assign(GRID_CELLS, 0);
   out->depth.assign(GRID_CELLS, NAN);
   for (int i = 0; i < GRID_CELLS; i++)
      if ((double)keys[i] < line) {
         out->wet[i] = 1;
         // Depth is measured from the cell's height even when the spill level decided that it is
         // wet: level -1000 over a floor at -3000 gives 2000. Dry cells keep the NaN that stands
         // for no data.
         out->depth[i] = out->level - (double)g[i];
      }
   if (plan->water.ocean)
      warn_dry_sources("export", g, plan->water.sources, line);
   return 0;
}

/* What a water export shows, for its metadata. */
static std::string water_words(const EXPORT_PLAN *plan, double level)
{
   char text[64];
   // Negative zero is replaced by plain zero so the text never reads "-0". Seventeen digits
   // identify the double exactly, at the price of 0.1 appearing as 0.10000000000000001.
   snprintf(text, sizeof text, "%.17g", level == 0.0 ? 0.0 : level);
   std::string words = std::string("the water at ") + text;
   if (plan->water.ocean)
      words += ", the ocean from " + sources_text(plan->water.sources);
   return words;
}

static int export_spill(EXPORT_PLAN *plan, const LOADED_GRID *grid, std::string *error)
{
   // No level is solved or read here: the table is built for the spill levels that come with it,
   // which are themselves the raster. read_what has made sure there is an ocean to fill from.
   std::unique_ptr<FLOOD_TABLE> table(new FLOOD_TABLE);
   std::vector<float> spill;
   build_water_table(grid->values.data(), &plan->water, table.get(), &spill);
   std::string what = "the level at which the ocean from " + sources_text(plan->water.sources) +
                      " reaches each cell";
   return write_field(&plan->place, std::vector<double>(spill.begin(), spill.end()), 0,
                      "joins at", "m", what.c_str(), error);
}

/* The path of the table beside OUTPUT: its extension made .csv. */
static std::string table_path(const char *output)
{
   std::string path = output;
   size_t dot = path.rfind('.'), slash = path.rfind('/');
   // A dot counts only after the last slash, so a dot in a folder's name is left alone:
   // out/mars.tif gives out/mars.csv, and run.1/mars gives run.1/mars.csv.
   if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
      path.erase(dot);
   return path + ".csv";
}

static int export_basins(EXPORT_PLAN *plan, const LOADED_GRID *grid, std::string *error)
{
   const float *g = grid->values.data();
   std::vector<BASIN> basins;
   std::vector<int> lowest(GRID_CELLS);
   // lowest[i] receives the index of the lowest cell of cell i's basin. That index is the key into
   // rank and holds below, so it must lie within the grid.
   find_basins_with_cells(g, plan->water.radius, &basins, lowest.data());
   /* Each basin's rank and how high it holds water: its spill level, or
    * for the one that never spills, the least level at which another
    * basin's water meets it. */
   std::vector<int> rank(GRID_CELLS, 0);
   std::vector<float> holds(GRID_CELLS, -INFINITY);
   for (size_t k = 0; k < basins.size(); k++) {
      // Ranks count from 1, which leaves 0 to mean that no listed basin has its lowest cell here.
      rank[basins[k].lowest] = (int)k + 1;
      holds[basins[k].lowest] = basins[k].spill_level;
   }
   // Lowers the first basin's limit to the smallest spill level among those that spill into it:
   // neighbours at 300 and 120 leave 120. The negated comparison also replaces a NaN, which a
   // plain "greater than" would keep. basins[0] is read only inside the loop, so an empty list
   // never touches it.
   for (const BASIN &b : basins)
      if (b.spills && b.into == basins[0].lowest && !(holds[b.into] < b.spill_level))
         holds[b.into] = b.spill_level;
   std::vector<double> label(GRID_CELLS, NAN);
   // The comparison is strict, as for water: in a basin of rank 2 that spills at 500, a cell at
   // 499 is labelled 2 and one at 500 stays NaN.
   for (int i = 0; i < GRID_CELLS; i++)
      if (rank[lowest[i]] && g[i] < holds[lowest[i]])
         label[i] = rank[lowest[i]];
   // The raster goes first, so if it fails no table is written; if the table fails, the raster is
   // already there.
   if (write_field(&plan->place, label, 1, "basin", "", "each cell's basin: its rank in the table",
                   error) < 0)
      return -1;
   std::string path = table_path(plan->place.output);
   FILE *out = fopen(path.c_str(), "w");
   if (!out) {
      *error = path + ": " + strerror(errno);
      return -1;
   }
   print_basins(out, basins, g, basins.size(), 1);
   // Buffered rows may reach the disk only at the close, so a full disk can show up here and not
   // while printing.
   if (fclose(out) != 0) {
      *error = path + ": " + strerror(errno);
      return -1;
   }
   return 0;
}

/* Writes what PLAN asks of GRID; returns 0, or 1 after printing why not. */
static int export_from(EXPORT_PLAN *plan, const LOADED_GRID *grid)
{
   std::string error;
   GRID_FACTS facts;
   // The result is not checked: a grid without a layer name in its facts gets one from its path
   // below. The temporary string behind that c_str() lives until the write_field call ends.
   read_grid_facts(plan->place.grid, &facts);
   WATER_CELLS water;
   int failed = 0;
   switch (plan->what) {
   case EXPORT_GRID:
      failed = write_field(&plan->place, grid_values(grid), 0,
                           facts.layer.empty() ? layer_of_path(plan->place.grid).c_str()
                                               : facts.layer.c_str(),
                           facts.units.c_str(), "the grid's values", &error);
      break;
   case EXPORT_DEPTH:
   case EXPORT_OUTLINES:
      // Returns at once because water_cells has printed the reason; going on would add a "cannot
      // write" line with an empty error.
      if (water_cells(plan, grid, &water) != 0)
         return 1;
      failed = plan->what == EXPORT_OUTLINES
                  ? write_outline(&plan->place, &water, &error)
                  : write_field(&plan->place, water.depth, 0, "water depth", "m",
                                water_words(plan, water.level).c_str(), &error);
      break;
   case EXPORT_SPILL_LEVELS:
      failed = export_spill(plan, grid, &error);
      break;
   default:
      failed = export_basins(plan, grid, &error);
   }
   // The writers signal failure with any nonzero value, -1 included; it becomes exit status 1
   // here.
   if (failed) {
      fprintf(stderr, "korvi-grid export: cannot write %s: %s\n", plan->place.output,
              error.c_str());
      return 1;
   }
   return 0;
}

int cmd_export(int argc, char **argv)
{
   std::vector<ARGUMENT> given;
   int status;
   if (parse_command_line(argc, argv, &EXPORT_LINE, &given, &status) < 0)
      return status;
   // Value-initialised, so pointers start NULL and flags 0 before the arguments are read.
   EXPORT_PLAN plan = EXPORT_PLAN();
   if ((status = read_export_arguments(given, &plan)) != 0)
      return status;
   LOADED_GRID grid;
   if (load_for_command("export", plan.place.grid, &grid) < 0)
      return 1;
   warn_if_not_whole("export", plan.place.grid, &grid);
   std::string said;
   // Must come before export_from, since the water table and the basins are computed with this
   // radius. The sentence returned in said, which flood prints, is not shown by export.
   plan.water.radius = radius_for("export", plan.place.grid, plan.water.radius_text,
                                  plan.water.radius, &said);
   // The writers get the same radius, so an outline's areas and volumes agree with the level
   // solved for a target.
   plan.place.radius_km = plan.water.radius;
   return export_from(&plan, &grid);
}
