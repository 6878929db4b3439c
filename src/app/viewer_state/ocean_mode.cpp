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

/* Whether each key was down at its last fresh_key_press; owned by it. */
static int key_was_down[PRESS_KEYS];

int fresh_key_press(int which, int down)
{
   if (which < 0 || which >= PRESS_KEYS)
      return 0;
   int fresh = down && !key_was_down[which];
   key_was_down[which] = down != 0;
   return fresh;
}

int fresh_ocean_press(int c_down)
{
   return fresh_key_press(PRESS_C, c_down);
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
