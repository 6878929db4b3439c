/* cell_names.cpp: a cell's position in words and a position's cell, as the
 * viewer's title and korvi-grid write and read them.
 *
 * The design decision: a cell is named by its centre, never by the point
 * asked about, so a name read back always gives the cell it came from.
 */
#include "surface.h"

#include <math.h>
#include <stdio.h>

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

void format_cell_name(int cell, char *out, size_t size)
{
   char lat[16], lon[16];
   format_latitude(cell / GRID_COLS, lat, sizeof lat);
   format_longitude(cell % GRID_COLS, lon, sizeof lon);
   snprintf(out, size, "%s %s", lat, lon);
}

int cell_at(double lat, double east)
{
   if (!(lat >= -90.0 && lat <= 90.0) || !isfinite(east))
      return -1;
   int row = (int)floor(90.0 - lat);
   row = row > GRID_ROWS - 1 ? GRID_ROWS - 1 : row;
   double west = -east - 360.0 * floor(-east / 360.0); /* 0 ... 360 */
   int column = (int)floor(west) % GRID_COLS;
   return row * GRID_COLS + column;
}

int lowest_grid_cell(const float *grid)
{
   if (!grid)
      return -1;
   int lowest = -1;
   for (int i = 0; i < GRID_CELLS; i++)
      if (grid[i] == grid[i] && (lowest < 0 || grid[i] < grid[lowest]))
         lowest = i;
   return lowest;
}
