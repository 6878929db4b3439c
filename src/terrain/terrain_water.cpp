/* terrain_water.cpp: where the terrain view draws water in ocean mode.
 *
 * The design decision: water squares come from the very runs of cells that
 * terrain_row gives the mesh, so the water repeats across the seam and the
 * latitude edges exactly as the land does; consecutive squares of a run
 * are joined into one strip, so a frame issues a few hundred quads, not
 * thousands.  Only computes: the view issues the strips.
 */
#include "terrain.h"

int water_square(const float *spill, int level, int cell_row, int cell)
{
   const float *north = spill + cell_row * GRID_COLS + cell;
   const float *south = north + GRID_COLS;
   double l = (double)level;
   return (double)north[0] < l || (double)north[1] < l || (double)south[0] < l ||
          (double)south[1] < l;
}

/* Appends the strips of RUN in mesh row CELL_ROW drawn under SHIFT_Z to
 * OUT from entry COUNT; returns the new count. */
static int add_run_strips(const TERRAIN_RUN *run, int cell_row, float shift_z, const float *spill,
                          int level, WATER_STRIP *out, int count)
{
   int end = run->first_cell + run->cell_count;
   float z = (float)cell_row + shift_z;
   for (int c = run->first_cell; c < end; c++) {
      if (!water_square(spill, level, cell_row, c))
         continue;
      int first = c;
      while (c + 1 < end && water_square(spill, level, cell_row, c + 1))
         c++;
      WATER_STRIP strip = {(float)first + run->shift_x, (float)(c + 1) + run->shift_x, z};
      out[count++] = strip;
   }
   return count;
}

int terrain_water_strips(const TERRAIN_WINDOW *w, int r, const float *spill, int level,
                         WATER_STRIP *out)
{
   TERRAIN_ROW row = terrain_row(w, r);
   int count = 0;
   for (int n = 0; n < row.run_count; n++)
      count = add_run_strips(&row.runs[n], row.cell_row, row.shift_z, spill, level, out, count);
   return count;
}
