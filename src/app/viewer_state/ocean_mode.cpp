/* ocean_mode.cpp: ocean mode's state, shared by both views and the
 * readout: on or off, the sources, the spill levels and the ocean's table.
 *
 * The design decision: the spill levels and the table are built when the
 * mode is turned on and when a source is added (one priority flood from
 * all sources at once, one sort); a level change afterwards is a lookup in
 * the table and a comparison per cell, never another flood fill.
 */
#include "viewer_state.h"

int ocean_mode = 0;
int ocean_source = -1;
int ocean_sources[OCEAN_SOURCES_MAX];
int ocean_source_count = 0;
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

/* The ocean from the COUNT cells SOURCES of topo_grid: its spill levels,
 * its table and its sources set, ocean mode on.  Returns 0; -1 (nothing
 * changed) for a source out of range, no source or too many. */
static int fill_ocean_from(const int *sources, int count)
{
   if (count < 1 || count > OCEAN_SOURCES_MAX)
      return -1;
   if (spill_levels_from(topo_grid, sources, count, ocean_spill) < 0)
      return -1;
   build_ocean_table(topo_grid, ocean_spill, 1.0, &ocean_table);
   for (int k = 0; k < count; k++)
      ocean_sources[k] = sources[k];
   ocean_source_count = count;
   ocean_source = sources[0];
   ocean_mode = 1;
   ocean_changes++;
   return 0;
}

int toggle_ocean_mode(int source)
{
   if (ocean_mode) {
      ocean_mode = 0;
      ocean_changes++;
      return ocean_mode;
   }
   fill_ocean_from(&source, 1);
   return ocean_mode;
}

int add_ocean_source(int source)
{
   if (source < 0 || source >= GRID_CELLS)
      return OCEAN_SOURCE_REFUSED;
   if (!ocean_mode)
      return toggle_ocean_mode(source) ? OCEAN_SOURCE_STARTED : OCEAN_SOURCE_REFUSED;
   for (int k = 0; k < ocean_source_count; k++)
      if (ocean_sources[k] == source)
         return OCEAN_SOURCE_TWICE;
   if (ocean_spill[source] < (float)water_level)
      return OCEAN_SOURCE_INSIDE;
   if (ocean_source_count == OCEAN_SOURCES_MAX)
      return OCEAN_SOURCE_FULL;
   int sources[OCEAN_SOURCES_MAX];
   for (int k = 0; k < ocean_source_count; k++)
      sources[k] = ocean_sources[k];
   sources[ocean_source_count] = source;
   return fill_ocean_from(sources, ocean_source_count + 1) == 0 ? OCEAN_SOURCE_ADDED
                                                                : OCEAN_SOURCE_REFUSED;
}
