/* terrain_runs.cpp: which cells of the mesh a frame draws, and where.
 *
 * The view draws a window of cells around the camera and repeats the mesh
 * across the longitude seam every 358 columns (the copied cell 0 takes the
 * place of cell 358, which is never drawn) and across the latitude edges
 * every 179 rows.  This file only computes; the drawing issues exactly the
 * translations and glDrawElements ranges it returns.
 */
#include "terrain.h"

#include <math.h>

#include "data.h"

#define CELL_COLUMNS (GRID_COLS - 1) /* cells per mesh row: 359 */
#define X_PERIOD (GRID_COLS - 2)     /* the seam's repeat: 358 columns */
#define Z_PERIOD (GRID_ROWS - 1)     /* the edges' repeat: 179 rows */
#define INDICES_PER_CELL 6

TERRAIN_WINDOW terrain_window(double camera_x, double camera_z)
{
   TERRAIN_WINDOW w;
   /* Conversion to int truncates toward zero: x 10.5 gives x0 = -49. */
   w.x0 = (int)(camera_x - VIEW_RANGE);
   w.x1 = (int)(camera_x + VIEW_RANGE);
   w.z0 = (int)(camera_z - VIEW_RANGE);
   w.z1 = (int)(camera_z + VIEW_RANGE);
   return w;
}

/* Appends cells FIRST ... LAST of CELL_ROW under SHIFT_X, unless empty. */
static void add_run(TERRAIN_ROW *row, int first, int last, float shift_x)
{
   if (last < first)
      return;
   TERRAIN_RUN *run = &row->runs[row->run_count++];
   run->first_cell = first;
   run->cell_count = last - first + 1;
   run->first_index = INDICES_PER_CELL * (CELL_COLUMNS * row->cell_row + first);
   run->index_count = INDICES_PER_CELL * run->cell_count;
   run->shift_x = shift_x;
}

TERRAIN_ROW terrain_row(const TERRAIN_WINDOW *w, int r)
{
   TERRAIN_ROW row;
   row.run_count = 0;
   if (r < 0) {
      row.cell_row = r + Z_PERIOD;
      row.shift_z = (float)-Z_PERIOD;
   }
   else if (r >= Z_PERIOD) {
      row.cell_row = r - Z_PERIOD;
      row.shift_z = (float)Z_PERIOD;
   }
   else {
      row.cell_row = r;
      row.shift_z = 0.0f;
   }

   if (w->x0 < 0) {
      add_run(&row, X_PERIOD + 1 + w->x0, X_PERIOD - 1, (float)-X_PERIOD);
      add_run(&row, 0, w->x1 - 2, 0.0f);
   }
   else if (w->x1 > X_PERIOD) {
      add_run(&row, 0, w->x1 - X_PERIOD - 3, (float)X_PERIOD);
      add_run(&row, w->x0, X_PERIOD - 1, 0.0f);
   }
   else
      add_run(&row, w->x0, w->x1 - 2, 0.0f);
   return row;
}

/* floor(V) held to 0 ... LAST. */
static int cell_index(double v, int last)
{
   double f = floor(v);
   return f < 0.0 ? 0 : f > (double)last ? last : (int)f;
}

void terrain_camera_cell(double camera_x, double camera_z, int *row, int *column)
{
   *row = cell_index(camera_z, GRID_ROWS - 1);
   *column = cell_index(camera_x, GRID_COLS - 1);
}
