/* terrain_water.cpp: where the terrain view draws water in ocean mode.
 *
 * The design decision: water squares come from the very runs of cells that
 * terrain_row gives the mesh, so the water repeats across the seam and the
 * latitude edges exactly as the land does; consecutive squares of a run
 * are joined into one strip, and strips of consecutive rows with the same
 * extent into one rectangle, so open water is a few large quads (llvmpipe
 * fills a thin quad at about twice the cost of its area).  Only computes:
 * the view issues the rectangles.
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

/* The rectangle among OPEN (COUNT indices into RECTS; -1 once taken) that
 * STRIP continues: the same x extent, ending where the strip begins.
 * Searched from *FROM on, round, since the strips of consecutive rows come
 * in the same order; returns its index in RECTS and takes it, or -1. */
static int take_continued(WATER_RECT *rects, int *open, int count, const WATER_STRIP *strip,
                          int *from)
{
   for (int n = 0; n < count; n++) {
      int k = (*from + n) % count, i = open[k];
      if (i >= 0 && rects[i].x0 == strip->x0 && rects[i].x1 == strip->x1 &&
          rects[i].z1 == strip->z) {
         open[k] = -1;
         *from = k + 1;
         return i;
      }
   }
   return -1;
}

int terrain_water_rects(const TERRAIN_WINDOW *w, const float *spill, int level, WATER_RECT *out)
{
   static WATER_STRIP strips[MAX_WATER_STRIPS];
   static int open[2][MAX_WATER_STRIPS]; /* the rectangles each row left open */
   int count = 0, open_count = 0, side = 0;
   for (int r = w->z0; r <= w->z1 - 2; r++) {
      int n = terrain_water_strips(w, r, spill, level, strips), from = 0;
      int *before = open[side], *now = open[side ^ 1];
      for (int k = 0; k < n; k++) {
         int i = open_count ? take_continued(out, before, open_count, &strips[k], &from) : -1;
         if (i < 0) {
            i = count++;
            out[i] = {strips[k].x0, strips[k].x1, strips[k].z, strips[k].z};
         }
         out[i].z1 = strips[k].z + 1.0f;
         now[k] = i;
      }
      open_count = n;
      side ^= 1;
   }
   return count;
}
