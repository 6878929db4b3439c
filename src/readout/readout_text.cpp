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

void format_latitude(int row, char *out, size_t size)
{
   double lat = 89.5 - row;
   snprintf(out, size, "%.1f%c", lat < 0.0 ? -lat : lat, lat < 0.0 ? 'S' : 'N');
}

void format_longitude(int column, char *out, size_t size)
{
   double west = column + 0.5;
   if (west < 180.0)
      snprintf(out, size, "%.1fW", west);
   else
      snprintf(out, size, "%.1fE", 360.0 - west);
}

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

void format_readout_title(const READOUT_FACTS *facts, char *out, size_t size)
{
   char place[192] = "";
   if (facts->has_cell) {
      char lat[16], lon[16], elevation[32], inertia[32], albedo[32];
      format_latitude(facts->row, lat, sizeof lat);
      format_longitude(facts->column, lon, sizeof lon);
      format_grid_value(facts->elevation, elevation, sizeof elevation);
      format_grid_value(facts->inertia, inertia, sizeof inertia);
      format_grid_value(facts->albedo, albedo, sizeof albedo);
      snprintf(place, sizeof place, " %s %s  elevation %s  inertia %s  albedo %s  | ", lat, lon,
               elevation, inertia, albedo);
   }
   snprintf(out, size, "korvi:%s water %d  %.1f%% flooded", place, facts->water_level,
            100.0 * facts->flooded_share);
}

void picture_name(int number, char *out, size_t size)
{
   snprintf(out, size, "korvi-%04d.png", number);
}
