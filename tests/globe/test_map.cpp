/* Tests of the map picture: the grey and blue shades, the cell images at
 * every colour depth (against putpixel and makecol, which define them), and
 * the RGB rows handed to OpenGL.  Memory bitmaps only: no window. */
#include <gtest/gtest.h>

#include <allegro.h>
#include <float.h>
#include <math.h>
#include <stdint.h>
#include <stdlib.h>

#include "viewer_state.h"
#include "colour.h"
#include "data.h"
#include "globe.h"
#include "surface.h"

namespace {

const int DEPTHS[] = {8, 15, 16, 24, 32};

class MapTest : public ::testing::Test {
 protected:
   static void SetUpTestSuite()
   {
      install_allegro(SYSTEM_NONE, &errno, atexit);
      set_palette(default_palette);
   }
};

/* The cell image as putpixel and makecol would paint it, cell by cell. */
int reference_colour(int cell, int level, bool flood)
{
   float h = topo_grid[cell];
   if (flood && (double)h < (double)level)
      return makecol(0, 0, flood_channel(h, level, topo_min));
   int g = grey_channel(h, topo_min, topo_max);
   return makecol(g, g, g);
}

/* Random elevations, some outside the bounds, and every grey shade's exact
 * boundary with its float neighbours, and every blue one's at level 500:
 * where rounding could tip a shade. */
void fill_random_topo(unsigned seed)
{
   srand(seed);
   topo_min = -8000.f;
   topo_max = 20000.f;
   for (int i = 0; i < GRID_CELLS; i++)
      topo_grid[i] = (float)(rand() % 30000 - 9000);
   const double ranges[2] = {28000.0, 8500.0};
   for (int r = 0, i = 10; r < 2; r++) {
      for (int k = 0; k <= 255; k++) {
         float step = (float)(-8000.0 + k * ranges[r] / 255.0);
         for (int n = -3; n <= 3; n++, i++) {
            float v = step;
            for (int m = 0; m < abs(n); m++)
               v = nextafterf(v, n < 0 ? -FLT_MAX : FLT_MAX);
            topo_grid[i] = v;
         }
      }
   }
   topo_grid[0] = topo_min;
   topo_grid[1] = topo_max;
   topo_grid[2] = 500.f; /* exactly at the level used below */
}

TEST_F(MapTest, CellImagesMatchPutpixelAtEveryDepth)
{
   fill_random_topo(7);
   for (int depth : DEPTHS) {
      set_color_depth(depth);
      BITMAP *cells = create_bitmap(GRID_COLS, GRID_ROWS);
      ASSERT_TRUE(cells != NULL);
      for (int flood = 0; flood < 2; flood++) {
         clear_to_color(cells, makecol(1, 2, 3));
         if (flood)
            paint_flood_cells(cells, 500);
         else
            paint_elevation_cells(cells);
         for (int i = 0; i < GRID_ROWS; i++)
            for (int j = 0; j < GRID_COLS; j++)
               ASSERT_EQ(reference_colour(i * GRID_COLS + j, 500, flood),
                         getpixel(cells, j, i))
                  << "depth " << depth << " flood " << flood << " at " << j << "," << i;
      }
      destroy_bitmap(cells);
   }
}

/* Heights whose shade at level -7895 (a range of 105 m) the product with
 * the reciprocal puts one below the quotient's: the fast path must leave
 * them to the exact rule. */
TEST_F(MapTest, BlueShadesWhereTheReciprocalFallsShort)
{
   const float heights[] = {-7979.f, -7958.f, -7951.f, -7923.f, -7916.f, -7909.f, -7902.f};
   const int level = -7895;
   fill_random_topo(3);
   for (int i = 0; i < 7; i++)
      topo_grid[10 + i] = heights[i];
   for (int depth : {16, 32}) {
      set_color_depth(depth);
      BITMAP *cells = create_bitmap(GRID_COLS, GRID_ROWS);
      ASSERT_TRUE(cells != NULL);
      paint_flood_cells(cells, level);
      for (int i = 0; i < 7; i++)
         EXPECT_EQ(reference_colour(10 + i, level, true), getpixel(cells, 10 + i, 0))
            << "depth " << depth << " height " << heights[i];
      destroy_bitmap(cells);
   }
}

/* A level no float holds (2^24 + 1): the float just below it is under
 * water, the one just above is dry, at every depth. */
TEST_F(MapTest, ALevelNoFloatHoldsFloodsWhatLiesBelowIt)
{
   const int level = 16777217;
   fill_random_topo(5);
   topo_min = 0.f;
   topo_max = 3e7f;
   topo_grid[0] = 16777216.f;
   topo_grid[1] = 16777218.f;
   for (int depth : DEPTHS) {
      set_color_depth(depth);
      BITMAP *cells = create_bitmap(GRID_COLS, GRID_ROWS);
      ASSERT_TRUE(cells != NULL);
      paint_flood_cells(cells, level);
      EXPECT_EQ(makecol(0, 0, 254), getpixel(cells, 0, 0)) << "depth " << depth << ": below";
      EXPECT_EQ(reference_colour(1, level, true), getpixel(cells, 1, 0))
         << "depth " << depth << ": above";
      destroy_bitmap(cells);
   }
}

TEST_F(MapTest, FloodShowsWaterLineGreyMinimumBlackAndNothingBelowTheMinimum)
{
   fill_random_topo(11);
   set_color_depth(32);
   BITMAP *flooded = create_bitmap(GRID_COLS, GRID_ROWS);
   BITMAP *plain = create_bitmap(GRID_COLS, GRID_ROWS);
   paint_flood_cells(flooded, 500);
   EXPECT_EQ(makecol(0, 0, 0), getpixel(flooded, 0, 0)) << "topo_min under water";
   EXPECT_EQ(makecol(255, 255, 255), getpixel(flooded, 1, 0)) << "topo_max";
   int g = grey_channel(500.f, topo_min, topo_max);
   EXPECT_EQ(makecol(g, g, g), getpixel(flooded, 2, 0)) << "at the water line: grey";

   /* Levels at or below the minimum: only cells under the level flood,
    * every other cell is as on the start-up map.  At the minimum the range
    * is 0 and they are black; below it the formula's fraction is above 1
    * for all of them, full blue. */
   paint_elevation_cells(plain);
   for (int level : {-8000, -8100, -8999}) {
      paint_flood_cells(flooded, level);
      int water = level == -8000 ? makecol(0, 0, 0) : makecol(0, 0, 255);
      for (int i = 0; i < GRID_CELLS; i++) {
         int x = i % GRID_COLS, y = i / GRID_COLS;
         int expected = (double)topo_grid[i] < level ? water : getpixel(plain, x, y);
         ASSERT_EQ(expected, getpixel(flooded, x, y)) << "level " << level << " cell " << i;
      }
   }
   destroy_bitmap(plain);
   destroy_bitmap(flooded);
}

/* Each cell of the flood's cell image at every depth against the shared
 * painter's colour of it, packed as makecol packs it. */
void check_coloured_cells(int relief)
{
   static unsigned char rgb[3 * GRID_CELLS];
   PAINT_PLAN p;
   plan_layer_paint(LAYER_ELEVATION, WATER_BELOW, 500, NULL, &p);
   paint_cells_rgb(&p, rgb);
   for (int depth : DEPTHS) {
      set_color_depth(depth);
      BITMAP *cells = create_bitmap(GRID_COLS, GRID_ROWS);
      ASSERT_TRUE(cells != NULL);
      paint_flood_cells(cells, 500);
      int wrong = -1;
      for (int i = 0; i < GRID_CELLS && wrong < 0; i++) {
         const unsigned char *c = rgb + 3 * i;
         if (makecol(c[0], c[1], c[2]) != getpixel(cells, i % GRID_COLS, i / GRID_COLS))
            wrong = i;
      }
      destroy_bitmap(cells);
      ASSERT_EQ(-1, wrong) << "depth " << depth << " relief " << relief;
   }
}

/* The coloured cell image, with and without relief; the grey comes back at
 * the end, for the tests that expect it. */
TEST_F(MapTest, ColouredCellsArePackedAsMakecolPacksThem)
{
   if (load_colour_choices(GMT_CPT_FOLDER) < 2 || !cycle_colour(LAYER_ELEVATION))
      GTEST_SKIP() << "no colour table (gmt-common missing?)";
   fill_random_topo(11);
   for (int relief = 0; relief < 2; relief++) {
      if (relief_on != relief)
         toggle_relief();
      check_coloured_cells(relief);
   }
   toggle_relief();
   while (layer_in_colour(LAYER_ELEVATION))
      cycle_colour(LAYER_ELEVATION);
}

TEST_F(MapTest, InvertedHeaderPaintsTheInvertedRamp)
{
   /* A header 1000 ... 0 over cells 0 ... 1000 along the columns (and a few
    * beyond): the first bound black, the second white, the ramp between
    * them by the formula, on the start-up map, the layer map and the dry
    * cells of the flood map.  Below level 0 the flood is full blue. */
   set_color_depth(32);
   topo_min = 1000.f;
   topo_max = 0.f;
   for (int i = 0; i < GRID_CELLS; i++)
      topo_grid[i] = (float)(i % GRID_COLS * 4 - 200); /* -200 ... 1236 */
   BITMAP *cells = create_bitmap(GRID_COLS, GRID_ROWS);
   struct {
      const char *name;
      int column, grey;
   } cases[] = {
      {"the first bound is black", 300, 0},      /* v = 1000 */
      {"the second bound is white", 50, 255},    /* v = 0 */
      {"a quarter of the way", 238, 63},         /* v = 752: 0.248 x 255 */
      {"three quarters of the way", 112, 191},   /* v = 248: 0.752 x 255 */
      {"beyond the first bound", 350, 0},        /* v = 1200 */
      {"beyond the second bound", 10, 255},      /* v = -160 */
   };
   for (int paint = 0; paint < 3; paint++) {
      clear_to_color(cells, makecol(9, 9, 9));
      if (paint == 0)
         paint_elevation_cells(cells);
      else if (paint == 1)
         paint_layer_cells(cells, LAYER_ELEVATION);
      else
         paint_flood_cells(cells, 0);
      for (auto &c : cases) {
         int water = paint == 2 && topo_grid[c.column] < 0.f;
         EXPECT_EQ(water ? makecol(0, 0, 255) : makecol(c.grey, c.grey, c.grey),
                   getpixel(cells, c.column, 7))
            << c.name << ", paint " << paint;
      }
   }
   destroy_bitmap(cells);
}

/* Ocean mode: a cell is blue, in the flood's blue of its own height, only
 * where its spill level is below the level; every other cell keeps the
 * elevation grey, even below the level.  Random spill levels at or above
 * the heights (a spill level is never below its own cell), many exactly at
 * the level, checked cell by cell at every depth. */
TEST_F(MapTest, OceanCellsAgainstTheRuleCellByCell)
{
   fill_random_topo(5);
   static float spill[GRID_CELLS];
   srand(17);
   const int level = 500;
   for (int i = 0; i < GRID_CELLS; i++) {
      int pick = rand() % 4;
      spill[i] = pick == 0 ? topo_grid[i]
                 : pick == 1 ? (topo_grid[i] < level ? (float)level : topo_grid[i])
                             : topo_grid[i] + (float)(rand() % 3000);
   }
   long wet = 0, dry_below = 0;
   for (int depth : DEPTHS) {
      set_color_depth(depth);
      BITMAP *cells = create_bitmap(GRID_COLS, GRID_ROWS);
      ASSERT_TRUE(cells != NULL);
      clear_to_color(cells, makecol(1, 2, 3));
      paint_ocean_cells(cells, level, spill);
      for (int i = 0; i < GRID_CELLS; i++) {
         float h = topo_grid[i];
         int g = grey_channel(h, topo_min, topo_max);
         bool in_ocean = (double)spill[i] < (double)level;
         int want = in_ocean ? makecol(0, 0, flood_channel(h, level, topo_min)) : makecol(g, g, g);
         wet += in_ocean;
         dry_below += !in_ocean && (double)h < level;
         ASSERT_EQ(want, getpixel(cells, i % GRID_COLS, i / GRID_COLS))
            << "depth " << depth << " cell " << i << " height " << h << " spill " << spill[i];
      }
      destroy_bitmap(cells);
   }
   EXPECT_GT(wet, 1000);
   EXPECT_GT(dry_below, 1000) << "cells below the level that the ocean does not reach";
}

/* Spill levels equal to the heights are the bathtub: the same picture. */
TEST_F(MapTest, OceanOfEveryCellIsTheFlood)
{
   fill_random_topo(9);
   set_color_depth(32);
   BITMAP *ocean = create_bitmap(GRID_COLS, GRID_ROWS);
   BITMAP *flood = create_bitmap(GRID_COLS, GRID_ROWS);
   for (int level : {-8000, -3700, 500, 19000}) {
      paint_ocean_cells(ocean, level, topo_grid);
      paint_flood_cells(flood, level);
      for (int i = 0; i < GRID_CELLS; i++)
         ASSERT_EQ(getpixel(flood, i % GRID_COLS, i / GRID_COLS),
                   getpixel(ocean, i % GRID_COLS, i / GRID_COLS))
            << "level " << level << " cell " << i;
   }
   destroy_bitmap(flood);
   destroy_bitmap(ocean);
}

TEST_F(MapTest, RepaintsFollowAChangedGridOrBound)
{
   /* Repaints keep the grey shades while grid and bounds stay the same;
    * any change must show. */
   fill_random_topo(3);
   set_color_depth(32);
   BITMAP *cells = create_bitmap(GRID_COLS, GRID_ROWS);
   paint_elevation_cells(cells);
   topo_grid[5 * GRID_COLS + 7] = topo_max;
   paint_elevation_cells(cells);
   EXPECT_EQ(makecol(255, 255, 255), getpixel(cells, 7, 5)) << "a changed cell";
   topo_max = 40000.f;
   paint_flood_cells(cells, topo_min);
   EXPECT_EQ(makecol(148, 148, 148), getpixel(cells, 7, 5)) << "a changed bound: 28000 / 48000";
   destroy_bitmap(cells);
}

TEST_F(MapTest, LayerImagesUseTheirOwnGridAndBounds)
{
   set_color_depth(16);
   for (int i = 0; i < GRID_CELLS; i++) {
      topo_grid[i] = 0.f;
      inertia_grid[i] = (float)(i % 100);
      albedo_grid[i] = 0.5f;
   }
   topo_min = -1.f;
   topo_max = 1.f;
   inertia_min = 0.f;
   inertia_max = 99.f;
   albedo_min = 0.5f;
   albedo_max = 0.5f; /* a flat layer: defined, black */
   BITMAP *cells = create_bitmap(GRID_COLS, GRID_ROWS);
   struct {
      int layer, cell, grey;
   } cases[] = {
      {LAYER_ELEVATION, 5, 127},
      {LAYER_INERTIA, 0, 0},
      {LAYER_INERTIA, 99, 255},
      {LAYER_INERTIA, 150, 128},
      {LAYER_ALBEDO, 1234, 0},
   };
   for (auto &c : cases) {
      clear_to_color(cells, makecol(9, 9, 9));
      paint_layer_cells(cells, c.layer);
      EXPECT_EQ(makecol(c.grey, c.grey, c.grey),
                getpixel(cells, c.cell % GRID_COLS, c.cell / GRID_COLS))
         << "layer " << c.layer << " cell " << c.cell;
   }
   clear_to_color(cells, makecol(9, 9, 9));
   paint_layer_cells(cells, 4);
   EXPECT_EQ(makecol(9, 9, 9), getpixel(cells, 0, 0)) << "no such layer: untouched";
   destroy_bitmap(cells);
}

TEST_F(MapTest, GlRowsAreBottomFirstRgbAtEveryDepthAndLayout)
{
   static unsigned char rows[4 * 7 * 3];
   /* Allegro's default layouts without a window, then AllegroGL's (red in
    * the low bits), which 24 and 32 bits copy as they are. */
   for (int layout = 0; layout < 2; layout++) {
      if (layout == 1) {
         _rgb_r_shift_24 = _rgb_r_shift_32 = 0;
         _rgb_b_shift_24 = _rgb_b_shift_32 = 16;
         _rgb_r_shift_16 = 11;
         _rgb_b_shift_16 = 0;
      }
      for (int depth : DEPTHS) {
         set_color_depth(depth);
         BITMAP *bmp = create_bitmap(7, 3);
         for (int y = 0; y < 3; y++)
            for (int x = 0; x < 7; x++)
               putpixel(bmp, x, y, makecol(40 * x, 100 * y, 255 - 30 * x));
         if (depth == 32) /* alpha bits must not matter */
            for (int y = 0; y < 3; y++)
               for (int x = 0; x < 7; x++)
                  ((uint32_t *)bmp->line[y])[x] |= 0xFFu << _rgb_a_shift_32;
         int bytes = bitmap_to_gl_rows(bmp, rows);
         EXPECT_TRUE(bytes == 3 || bytes == 4);
         for (int y = 0; y < 3; y++)
            for (int x = 0; x < 7; x++) {
               int c = getpixel(bmp, x, y);
               const unsigned char *p = rows + bytes * ((2 - y) * 7 + x);
               SCOPED_TRACE(::testing::Message() << "layout " << layout << " depth " << depth
                                                 << " at " << x << "," << y);
               EXPECT_EQ(getr_depth(depth, c), p[0]);
               EXPECT_EQ(getg_depth(depth, c), p[1]);
               EXPECT_EQ(getb_depth(depth, c), p[2]);
            }
         destroy_bitmap(bmp);
      }
   }
}

} // namespace
