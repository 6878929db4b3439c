/* bench_map_paint: the cell images of a repaint, on memory bitmaps (no
 * window), beside a plain copy of the same pixels as the floor; the ocean's
 * (one step of P in ocean mode) beside the flood's of every cell below the
 * level; the flood's in colour, with and without relief shading. */
#include <benchmark/benchmark.h>

#include <allegro.h>
#include <string.h>

#include "viewer_state.h"
#include "data.h"
#include "globe.h"
#include "surface.h"
#include "map_paint.h"
#include "resample.h"
#include "workers.h"

static void set_up(int depth)
{
   static int ready = 0;
   if (!ready) {
      install_allegro(SYSTEM_NONE, &errno, atexit);
      for (int i = 0; i < GRID_CELLS; i++)
         topo_grid[i] = (float)((i * 7919) % 28000 - 8000);
      topo_min = -8000.f;
      topo_max = 20000.f;
      ready = 1;
   }
   set_color_depth(depth);
}

static void flood_cells(benchmark::State &state)
{
   set_up((int)state.range(0));
   BITMAP *cells = create_bitmap(GRID_COLS, GRID_ROWS);
   for (auto _ : state)
      paint_flood_cells(cells, 3000);
   destroy_bitmap(cells);
}

/* The ocean from the grid's lowest cell, its spill levels built once, as
 * turning ocean mode on builds them: each step repaints only. */
static void ocean_cells(benchmark::State &state)
{
   set_up((int)state.range(0));
   static float spill[GRID_CELLS];
   spill_levels(topo_grid, lowest_grid_cell(topo_grid), spill);
   BITMAP *cells = create_bitmap(GRID_COLS, GRID_ROWS);
   for (auto _ : state)
      paint_ocean_cells(cells, 3000, spill);
   destroy_bitmap(cells);
}

static void layer_cells(benchmark::State &state)
{
   set_up((int)state.range(0));
   BITMAP *cells = create_bitmap(GRID_COLS, GRID_ROWS);
   for (auto _ : state)
      paint_layer_cells(cells, LAYER_ELEVATION);
   destroy_bitmap(cells);
}

/* The flood's cell image in the first table K offers, with relief
 * shading when the second argument says so. */
static void colour_cells(benchmark::State &state)
{
   set_up((int)state.range(0));
   if (colour_choice_count == 1)
      load_colour_choices(GMT_CPT_FOLDER);
   if (!layer_in_colour(LAYER_ELEVATION) && !cycle_colour(LAYER_ELEVATION)) {
      state.SkipWithError("no colour table to offer (gmt-common missing?)");
      return;
   }
   if (relief_on != (state.range(1) != 0))
      toggle_relief();
   BITMAP *cells = create_bitmap(GRID_COLS, GRID_ROWS);
   for (auto _ : state)
      paint_flood_cells(cells, 3000);
   destroy_bitmap(cells);
}

/* The floor: the same bytes copied into the bitmap. */
static void copy_cells(benchmark::State &state)
{
   set_up((int)state.range(0));
   BITMAP *cells = create_bitmap(GRID_COLS, GRID_ROWS);
   BITMAP *other = create_bitmap(GRID_COLS, GRID_ROWS);
   for (auto _ : state)
      blit(other, cells, 0, 0, 0, 0, GRID_COLS, GRID_ROWS);
   destroy_bitmap(other);
   destroy_bitmap(cells);
}

/* The flood's map picture, painted and stretched in bands on the second
 * argument's threads, beside the same on this thread in one piece. */
static void flood_map_in_bands(benchmark::State &state)
{
   set_up((int)state.range(0));
   set_worker_slots((int)state.range(1));
   BITMAP *map = create_bitmap(MAP_WIDTH, MAP_HEIGHT);
   CELL_PAINT p;
   for (auto _ : state) {
      plan_flood_cells(&p, bitmap_color_depth(map), 3000);
      paint_map_in_bands(&p, map);
   }
   destroy_bitmap(map);
   set_worker_slots(0);
}

static void flood_map_whole(benchmark::State &state)
{
   set_up((int)state.range(0));
   BITMAP *cells = create_bitmap(GRID_COLS, GRID_ROWS);
   BITMAP *map = create_bitmap(MAP_WIDTH, MAP_HEIGHT);
   for (auto _ : state) {
      paint_flood_cells(cells, 3000);
      area_stretch_blit(cells, map, 0, 0, GRID_COLS, GRID_ROWS, 0, 0, MAP_WIDTH, MAP_HEIGHT);
   }
   destroy_bitmap(map);
   destroy_bitmap(cells);
}

BENCHMARK(flood_map_whole)->Arg(16)->Arg(32)->UseRealTime();
BENCHMARK(flood_map_in_bands)->ArgsProduct({{16, 32}, {1, 2, 4, 8}})->UseRealTime();
BENCHMARK(flood_cells)->Arg(16)->Arg(32);
BENCHMARK(ocean_cells)->Arg(16)->Arg(32);
BENCHMARK(layer_cells)->Arg(16)->Arg(32);
BENCHMARK(copy_cells)->Arg(16)->Arg(32);
BENCHMARK(colour_cells)->Args({16, 0})->Args({16, 1})->Args({32, 0})->Args({32, 1});
BENCHMARK_MAIN();
