/* readout_text.cpp: the readout's words and numbers, pure functions of what
 * the viewer holds.
 *
 * Positions are named by the cell, not by the point under the pointer: the
 * title gives the centre of the grid cell whose values it prints, so the
 * two always agree.
 */
#include "readout.h"

#include <stdio.h>
#include <string.h>

#include "data.h"
#include "surface.h"

void format_grid_value(float v, char *out, size_t size)
{
   char text[64];
   snprintf(text, sizeof text, "%.3f", (double)v);
   char *end = text + strlen(text);
   while (end[-1] == '0')
      *--end = '\0';
   if (end[-1] == '.')
      *--end = '\0';
   snprintf(out, size, "%s", strcmp(text, "-0") == 0 ? "0" : text);
}

/* The cell's part, from its latitude to the bar: "" without a cell. */
static void format_cell_part(const READOUT_FACTS *facts, char *out, size_t size)
{
   char name[CELL_NAME_SIZE], values[3][48], joins[48] = "";
   const float v[3] = {facts->elevation, facts->inertia, facts->albedo};
   if (!facts->has_cell) {
      snprintf(out, size, "%s", "");
      return;
   }
   format_cell_name(facts->row * GRID_COLS + facts->column, name, sizeof name);
   for (int k = 0; k < 3; k++) {
      char number[32];
      format_grid_value(v[k], number, sizeof number);
      const char *units = facts->units[k] ? facts->units[k] : "";
      snprintf(values[k], sizeof values[k], "%s%s%s", number, *units ? " " : "", units);
   }
   if (facts->ocean) {
      char at[32];
      format_grid_value(facts->joins_at, at, sizeof at);
      snprintf(joins, sizeof joins, "  joins at %s", at);
   }
   snprintf(out, size, " %s  elevation %s  inertia %s  albedo %s%s  | ", name, values[0], values[1],
            values[2], joins);
}

/* The water's part: which water and how much. */
static void format_water_part(const READOUT_FACTS *facts, char *out, size_t size)
{
   char which[64], figures[64];
   if (!facts->ocean)
      snprintf(which, sizeof which, "water %d", facts->water_level);
   else if (facts->source_count > 1)
      snprintf(which, sizeof which, "ocean %d from %d places", facts->water_level,
               facts->source_count);
   else {
      char source[CELL_NAME_SIZE];
      format_cell_name(facts->source_row * GRID_COLS + facts->source_column, source,
                       sizeof source);
      snprintf(which, sizeof which, "ocean %d from %s", facts->water_level, source);
   }
   /* Never "GEL -0 m"; and no figures for water the picture does not show. */
   double gel = facts->gel > 0.0 ? facts->gel : 0.0;
   if (facts->water_shown)
      snprintf(figures, sizeof figures, "  %.1f%% flooded  GEL %.0f m",
               100.0 * facts->flooded_share, gel);
   else
      snprintf(figures, sizeof figures, " (not shown: P or O)");
   snprintf(out, size, "%s%s", which, figures);
}

void format_readout_title(const READOUT_FACTS *facts, char *out, size_t size)
{
   char place[224], water[160], body[64] = "";
   format_cell_part(facts, place, sizeof place);
   format_water_part(facts, water, sizeof water);
   if (facts->body && *facts->body)
      snprintf(body, sizeof body, " %.40s ", facts->body);
   snprintf(out, size, "korvi:%s%s %s", body, place, water);
}

void picture_name(int number, char *out, size_t size)
{
   snprintf(out, size, "korvi-%04d.png", number);
}
