/* ocean_mode.cpp: ocean mode's state, shared by both views and the
 * readout: on or off, the source, the spill levels and the ocean's table.
 *
 * The design decision: the spill levels and the table are built once, when
 * the mode is turned on; a level change afterwards is a lookup in the table
 * and a comparison per cell, never another flood fill.
 */
#include "viewer_state.h"

int ocean_mode = 0;
int ocean_source = -1;
float ocean_spill[GRID_CELLS];
FLOOD_TABLE ocean_table;
int ocean_changes = 0;

/* Whether C was down at the last fresh_ocean_press; owned by it. */
static int ocean_key_was_down = 0;

int fresh_ocean_press(int c_down)
{
   int fresh = c_down && !ocean_key_was_down;
   ocean_key_was_down = c_down != 0;
   return fresh;
}

int toggle_ocean_mode(int source)
{
   if (ocean_mode) {
      ocean_mode = 0;
      ocean_changes++;
      return ocean_mode;
   }
   if (spill_levels(topo_grid, source, ocean_spill) < 0)
      return ocean_mode;
   build_ocean_table(topo_grid, ocean_spill, 1.0, &ocean_table);
   ocean_source = source;
   ocean_mode = 1;
   ocean_changes++;
   return ocean_mode;
}
