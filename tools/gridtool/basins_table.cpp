/* basins_table.cpp: the basins as korvi-grid prints them: a table for
 * people, or CSV for programs (basins --csv, and export's table beside its
 * label raster).
 *
 * The design decision: the basin that never spills has no spill level and
 * is never full, so its fields say so ("never spills", or empty in CSV)
 * rather than zeros that would read as an empty basin.
 */
#include "measure.h"

#include <math.h>
#include <stdio.h>

#include <string>
#include <vector>

#include "surface.h"

/* CELL's position as the title writes it, or EMPTY for no cell (-1). */
static std::string place(int cell, const char *empty)
{
   if (cell < 0)
      return empty;
   char name[CELL_NAME_SIZE];
   format_cell_name(cell, name, sizeof name);
   return name;
}

/* A spill level, or EMPTY where the basin never spills. */
static std::string spill_text(const BASIN *b, const char *empty)
{
   if (!b->spills || isinf(b->spill_level))
      return empty;
   char text[32];
   snprintf(text, sizeof text, "%.3f", (double)b->spill_level);
   return text;
}

/* The cells, area and volume of basin B when full, in FORMATS (or EMPTY
 * for each where it never fills). */
static std::string full_text(const BASIN *b, const char *formats, const char *empty)
{
   char text[96];
   if (!b->spills)
      snprintf(text, sizeof text, formats[0] == ',' ? "%s,%s,%s" : "%6s  %12s  %12s", empty, empty,
               empty);
   else if (formats[0] == ',')
      snprintf(text, sizeof text, "%ld,%.9e,%.9e", b->full.cells, b->full.area, b->full.volume);
   else
      snprintf(text, sizeof text, "%6ld  %12.6g  %12.6g", b->full.cells, b->full.area,
               b->full.volume);
   return text;
}

static void print_csv(FILE *out, const std::vector<BASIN> &basins, const float *grid, size_t count)
{
   fprintf(out, "rank,lowest,height,spill_level,pass,into,cells,area_km2,volume_km3\n");
   for (size_t k = 0; k < count; k++) {
      const BASIN *b = &basins[k];
      fprintf(out, "%zu,%s,%.3f,%s,%s,%s,%s\n", k + 1, place(b->lowest, "").c_str(),
             (double)grid[b->lowest], spill_text(b, "never").c_str(), place(b->pass, "").c_str(),
             place(b->into, "").c_str(), full_text(b, ",", "").c_str());
   }
}

static void print_table(FILE *out, const std::vector<BASIN> &basins, const float *grid,
                        size_t count)
{
   fprintf(out, "%4s  %-13s  %12s  %12s  %-13s  %-13s  %6s  %12s  %12s\n", "rank", "lowest cell",
          "height", "spill level", "pass", "spills into", "cells", "area km^2", "volume km^3");
   for (size_t k = 0; k < count; k++) {
      const BASIN *b = &basins[k];
      fprintf(out, "%4zu  %-13s  %12.3f  %12s  %-13s  %-13s  %s\n", k + 1,
             place(b->lowest, "-").c_str(), (double)grid[b->lowest],
             spill_text(b, "never spills").c_str(), place(b->pass, "-").c_str(),
             place(b->into, "-").c_str(), full_text(b, " ", "-").c_str());
   }
}

void print_basins(FILE *out, const std::vector<BASIN> &basins, const float *grid, size_t count,
                  int csv)
{
   if (csv)
      print_csv(out, basins, grid, count);
   else
      print_table(out, basins, grid, count);
}
