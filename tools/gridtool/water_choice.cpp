/* water_choice.cpp: the water's options, as flood and export take them,
 * and the table of the water they choose.
 *
 * The design decision: one reading of these options for both commands,
 * so that a place, a target or a radius means the same to each.
 */
#include "water_choice.h"

#include <stdio.h>
#include <string.h>
#include <strings.h>

#include <string>
#include <vector>

/* The water targets, each with its option, its kind and its message. */
static const struct {
   int code, kind;
   const char *name, *problem;
} TARGETS[] = {
   {WATER_SHARE, TARGET_SHARE, "share", "--share needs a percentage above 0, at most 100"},
   {WATER_GEL, TARGET_GEL, "gel", "--gel needs a positive number of metres"},
   {WATER_VOLUME, TARGET_VOLUME, "volume", "--volume needs a positive number of km^3"},
};

// Goes through TARGETS, not the command line, so which error is reported first follows the table's
// order. Without a target only has_target is set, so the other target fields must not be read
// until it has been checked.
static int read_target(const std::vector<ARGUMENT> &given, const COMMAND_LINE *line,
                       WATER_CHOICE *w)
{
   w->has_target = 0;
   for (const auto &t : TARGETS) {
      const char *text = option_value(given, t.code);
      if (!text)
         continue;
      // An earlier row has already matched: --share 5 with --gel 3 stops at the gel row.
      if (w->has_target)
         return usage_error(line, "give one of --share, --gel and --volume", NULL);
      if (option_count(given, t.code) > 1)
         return usage_error(line, "give the target once", t.name);
      // Writing the test as !(v > 0.0) also refuses a NaN, which v <= 0.0 would let through. Only
      // a share has an upper bound: 100 passes, 100.5 does not.
      double v;
      if (parse_double(text, &v) < 0 || !(v > 0.0) || (t.kind == TARGET_SHARE && v > 100.0))
         return usage_error(line, t.problem, text);
      // A share is kept as a fraction, so 25 becomes 0.25; the other kinds stay as typed.
      // target_text is a borrowed pointer that water_level_for prints later, so the argument text
      // must outlive W.
      w->has_target = 1;
      w->target.kind = t.kind;
      w->target.value = t.kind == TARGET_SHARE ? v / 100.0 : v;
      w->target_name = t.name;
      w->target_text = text;
   }
   return 0;
}

/* Every --ocean of GIVEN, in order, into W's sources. */
static int read_places(const std::vector<ARGUMENT> &given, const COMMAND_LINE *line,
                       WATER_CHOICE *w)
{
   w->sources.clear();
   for (const ARGUMENT &a : given) {
      if (a.code != WATER_OCEAN)
         continue;
      // No grid is at hand yet, so 'lowest' is stored as -1 until build_water_table finds the
      // cell.
      double lat, east;
      if (strcasecmp(a.value, "lowest") == 0)
         w->sources.push_back(-1);
      else if (parse_position(a.value, &lat, &east) == 0)
         w->sources.push_back(cell_at(lat, east));
      else
         return usage_error(line,
                            "--ocean needs LAT,LON (64.5N 9.5W, 64.5N,9.5W or 64.5,-9.5) or "
                            "'lowest'",
                            a.value);
   }
   w->ocean = !w->sources.empty();
   return 0;
}

int read_water_choice(const std::vector<ARGUMENT> &given, const COMMAND_LINE *line,
                      WATER_CHOICE *w)
{
   // This default stands when --radius is absent; radius_text is then NULL, which tells the two
   // cases apart.
   w->radius = 6371.0;
   w->radius_text = option_value(given, WATER_RADIUS);
   if (w->radius_text && parse_radius(w->radius_text, &w->radius) < 0)
      return usage_error(line, "--radius needs a number of km from 0.001 to 1e6", w->radius_text);
   int status = read_target(given, line, w);
   return status ? status : read_places(given, line, w);
}

// Run this before anything that indexes the grid by source, such as warn_dry_sources, since it
// replaces each -1 in W itself.
void build_water_table(const float *grid, WATER_CHOICE *w, FLOOD_TABLE *table,
                       std::vector<float> *spill)
{
   // SPILL is left untouched on this path.
   if (!w->ocean) {
      build_flood_table(grid, w->radius, table);
      return;
   }
   for (int &s : w->sources)
      if (s < 0)
         s = lowest_grid_cell(grid);
   // spill_levels_from gets a bare pointer, so the vector needs its full size first.
   spill->resize(GRID_CELLS);
   spill_levels_from(grid, w->sources.data(), (int)w->sources.size(), spill->data());
   build_ocean_table(grid, spill->data(), w->radius, table);
}

int water_level_for(const char *command, const WATER_CHOICE *w, const FLOOD_TABLE *table,
                    double level, double *out)
{
   *out = level;
   // The table is consulted only when there is a target; otherwise LEVEL passes through unchanged.
   if (w->has_target && flood_table_level(table, &w->target, out) < 0) {
      fprintf(stderr, "korvi-grid %s: no level reaches that %s\n", command, w->target_text);
      return 1;
   }
   return 0;
}

std::string sources_text(const std::vector<int> &sources)
{
   std::string text;
   for (int s : sources) {
      char name[CELL_NAME_SIZE];
      format_cell_name(s, name, sizeof name);
      text += (text.empty() ? "" : ", ") + std::string(name);
   }
   return text;
}

void warn_dry_sources(const char *command, const float *grid, const std::vector<int> &sources,
                      double line)
{
   // A source exactly at the line counts as dry: height -3000 with line -3000 warns.
   for (int s : sources)
      if (!((double)grid[s] < line))
         fprintf(stderr,
                 "korvi-grid %s: the source %s stands at %.3f, not below the level: its ocean "
                 "floods nothing\n",
                 command, sources_text({s}).c_str(), (double)grid[s]);
}
