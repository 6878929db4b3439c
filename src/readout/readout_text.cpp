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
   char name[CELL_NAME_SIZE], elevation[32], inertia[32], albedo[32], joins[48] = "";
   if (!facts->has_cell) {
      snprintf(out, size, "%s", "");
      return;
   }
   format_cell_name(facts->row * GRID_COLS + facts->column, name, sizeof name);
   format_grid_value(facts->elevation, elevation, sizeof elevation);
   format_grid_value(facts->inertia, inertia, sizeof inertia);
   format_grid_value(facts->albedo, albedo, sizeof albedo);
   if (facts->ocean) {
      char at[32];
      format_grid_value(facts->joins_at, at, sizeof at);
      snprintf(joins, sizeof joins, "  joins at %s", at);
   }
   snprintf(out, size, " %s  elevation %s  inertia %s  albedo %s%s  | ", name, elevation, inertia,
            albedo, joins);
}

/* The water's part: which water and how much. */
static void format_water_part(const READOUT_FACTS *facts, char *out, size_t size)
{
   char which[64], figures[64];
   if (!facts->ocean)
      snprintf(which, sizeof which, "water %d", facts->water_level);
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
   char place[192], water[160];
   format_cell_part(facts, place, sizeof place);
   format_water_part(facts, water, sizeof water);
   snprintf(out, size, "korvi:%s %s", place, water);
}

void picture_name(int number, char *out, size_t size)
{
   snprintf(out, size, "korvi-%04d.png", number);
}
