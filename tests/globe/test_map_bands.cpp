/* The map picture painted and stretched in bands on several threads
 * against the same picture painted whole and stretched once: every kind
 * of repaint, every depth, the map's rows either way up in memory.  Memory
 * bitmaps only: no window. */
#include <gtest/gtest.h>

#include <allegro.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "viewer_state.h"
#include "data.h"
#include "globe.h"
#include "map_paint.h"
#include "resample.h"
#include "surface.h"
#include "workers.h"

namespace {

/* Rough random grids, bounds from the grids, and the ocean of the lowest
 * cell. */
void fill_grids(unsigned seed)
{
   srand(seed);
   float *grids[3] = {topo_grid, inertia_grid, albedo_grid};
   float *lo[3] = {&topo_min, &inertia_min, &albedo_min}, *hi[3] = {&topo_max, &inertia_max,
                                                                    &albedo_max};
   for (int k = 0; k < 3; k++) {
      for (int i = 0; i < GRID_CELLS; i++)
         grids[k][i] = (float)(rand() % 20000 - 8000) / (k + 1);
      *lo[k] = *hi[k] = grids[k][0];
      for (int i = 0; i < GRID_CELLS; i++) {
         *lo[k] = MIN(*lo[k], grids[k][i]);
         *hi[k] = MAX(*hi[k], grids[k][i]);
      }
   }
   spill_levels(topo_grid, lowest_grid_cell(topo_grid), ocean_spill);
}

/* A map bitmap with its rows bottom first in memory when BOTTOM_UP, as the
 * globe's own. */
BITMAP *map_like(int depth, bool bottom_up)
{
   BITMAP *map = create_bitmap_ex(depth, MAP_WIDTH, MAP_HEIGHT);
   for (int y = 0; bottom_up && y < MAP_HEIGHT / 2; y++) {
      unsigned char *top = map->line[y];
      map->line[y] = map->line[MAP_HEIGHT - 1 - y];
      map->line[MAP_HEIGHT - 1 - y] = top;
   }
   clear_to_color(map, makecol(1, 2, 3));
   return map;
}

int first_differing_row(BITMAP *a, BITMAP *b)
{
   size_t bytes = (size_t)MAP_WIDTH * ((bitmap_color_depth(a) + 7) / 8);
   for (int y = 0; y < MAP_HEIGHT; y++)
      if (memcmp(a->line[y], b->line[y], bytes) != 0)
         return y;
   return -1;
}

/* One kind of repaint: its plan, and the cell image painted whole. */
typedef struct REPAINT_KIND {
   const char *name;
   bool relief;
   void (*plan)(CELL_PAINT *p, int depth);
   void (*paint)(BITMAP *cells);
} REPAINT_KIND;

void plan_flood(CELL_PAINT *p, int depth) { plan_flood_cells(p, depth, 1200); }
void paint_flood(BITMAP *cells) { paint_flood_cells(cells, 1200); }
void plan_ocean(CELL_PAINT *p, int depth) { plan_ocean_cells(p, depth, 1200, ocean_spill); }
void paint_ocean(BITMAP *cells) { paint_ocean_cells(cells, 1200, ocean_spill); }
void plan_albedo(CELL_PAINT *p, int depth) { plan_layer_cells(p, depth, LAYER_ALBEDO); }
void paint_albedo(BITMAP *cells) { paint_layer_cells(cells, LAYER_ALBEDO); }

const REPAINT_KIND KINDS[] = {
   {"the elevation's grey", false, plan_elevation_cells, paint_elevation_cells},
   {"the flood", false, plan_flood, paint_flood},
   {"the ocean", false, plan_ocean, paint_ocean},
   {"the albedo's grey", false, plan_albedo, paint_albedo},
   {"the flood under relief shading", true, plan_flood, paint_flood},
   {"the albedo under relief shading", true, plan_albedo, paint_albedo},
};

TEST(MapBands, EveryRepaintInBandsIsTheWholeStretch)
{
   install_allegro(SYSTEM_NONE, &errno, atexit);
   set_palette(default_palette);
   fill_grids(11);
   const int depths[] = {8, 15, 16, 24, 32}, slots[] = {1, 3, WORKER_SLOTS_MAX};
   for (const REPAINT_KIND &kind : KINDS) {
      if ((relief_on != 0) != kind.relief)
         toggle_relief();
      for (int depth : depths) {
         set_color_depth(depth);
         BITMAP *cells = create_bitmap(GRID_COLS, GRID_ROWS);
         BITMAP *expected = map_like(depth, false);
         kind.paint(cells);
         area_stretch_blit(cells, expected, 0, 0, GRID_COLS, GRID_ROWS, 0, 0, MAP_WIDTH,
                           MAP_HEIGHT);
         for (int n : slots) {
            bool bottom_up = n != 3;
            set_worker_slots(n);
            BITMAP *map = map_like(depth, bottom_up);
            CELL_PAINT p;
            kind.plan(&p, depth);
            ASSERT_EQ(0, paint_map_in_bands(&p, map));
            EXPECT_EQ(-1, first_differing_row(map, expected))
               << kind.name << " at " << depth << " bits on " << n << " threads, rows "
               << (bottom_up ? "bottom up" : "top down");
            destroy_bitmap(map);
         }
         destroy_bitmap(expected);
         destroy_bitmap(cells);
      }
   }
   if (relief_on)
      toggle_relief();
   set_worker_slots(0);
}

} // namespace
