/* Tests of the colours of a layer's cells: the described grey reproduced,
 * an absolute table looked up exactly, a master table stretched over the
 * layer as the stretch says (within the rounding of its samples), the
 * water in the described blues or, with a hinged table, in its sea side
 * with the hinge at the level, an ocean's dry basin in the land's first
 * colour; and relief shading lit from the north-west. */
#include <gtest/gtest.h>

#include <math.h>
#include <stdlib.h>

#include <memory>
#include <random>
#include <vector>

#include "colour.h"
#include "surface.h"

namespace {

std::vector<float> random_heights(unsigned seed, float lo, float hi)
{
   std::mt19937 rng(seed);
   std::uniform_real_distribution<float> u(lo, hi);
   std::vector<float> g(GRID_CELLS);
   for (float &v : g)
      v = u(rng);
   return g;
}

COLOUR_TABLE table_of(const char *text)
{
   COLOUR_TABLE t;
   std::string error;
   EXPECT_EQ(parse_colour_table(text, "t.cpt", "t", &t, &error), 0) << error;
   return t;
}

PAINT_PLAN plan_for(const std::vector<float> &g, float lo, float hi)
{
   PAINT_PLAN p = PAINT_PLAN();
   p.grid = g.data();
   p.lo = lo;
   p.hi = hi;
   p.layer_is_elevation = 1;
   p.heights_lo = lo;
   return p;
}

int largest_difference(const unsigned char *a, const unsigned char *b)
{
   int d = 0;
   for (int k = 0; k < 3; k++)
      d = std::max(d, abs(a[k] - b[k]));
   return d;
}

/* A hinged master: blue to cyan below the hinge, green to white above. */
const char *HINGED = "# HARD_HINGE\n-1 0/0/100 0 0/255/255\n0 0/100/0 1 255/255/255\n";

} // namespace

TEST(PaintCells, TheDescribedGreyAndAnAbsoluteTableExactly)
{
   std::vector<float> g = random_heights(3u, -8000.0f, 20000.0f);
   std::vector<unsigned char> rgb(3 * GRID_CELLS);
   PAINT_PLAN p = plan_for(g, -8000.0f, 20000.0f);
   for (int in_float : {0, 1}) {
      p.grey_range_in_float = in_float;
      paint_cells_rgb(&p, rgb.data());
      for (int i = 0; i < GRID_CELLS; i += 97) {
         int want = in_float ? layer_channel(g[i], p.lo, p.hi - p.lo) : grey_channel(g[i], p.lo, p.hi);
         ASSERT_EQ(rgb[3 * i], want);
         ASSERT_EQ(rgb[3 * i + 2], want);
      }
   }
   COLOUR_TABLE two = table_of("-8000 red 5000 red\n5000 0/0/255 20000 0/0/255\n");
   p.table = &two;
   paint_cells_rgb(&p, rgb.data());
   for (int i = 0; i < GRID_CELLS; i += 13)
      ASSERT_EQ(rgb[3 * i] == 255, g[i] < 5000.0f) << g[i];
}

/* A colour is rounded half up to 8 bits, last: at a table's keys and
 * between them. */
TEST(PaintCells, ATablesChannelsRoundHalfUp)
{
   COLOUR_TABLE t = table_of("0 0/127.5/254.5 10 255/0.4999/255\n");
   const struct {
      double z;
      int rgb[3];
   } cases[] = {{0.0, {0, 128, 255}}, {10.0, {255, 0, 255}}, {5.0, {128, 64, 255}},
                {1.0, {26, 115, 255}}};
   for (const auto &c : cases) {
      unsigned char got[3];
      table_colour(&t, c.z, got);
      EXPECT_EQ(std::vector<int>(c.rgb, c.rgb + 3), std::vector<int>(got, got + 3)) << c.z;
   }
}

TEST(PaintCells, AMasterTableStretchedOverTheLayer)
{
   std::vector<float> g = random_heights(5u, -100.0f, 300.0f);
   COLOUR_TABLE master = table_of("0 black 0.5 255/0/0\n0.5 255/0/0 1 white\n"), stretched;
   std::unique_ptr<TABLE_SAMPLES_RGB> samples(new TABLE_SAMPLES_RGB);
   sample_master_table(&master, samples.get());
   stretch_colour_table(&master, -100.0, 300.0, 0, 0.0, &stretched);
   PAINT_PLAN p = plan_for(g, -100.0f, 300.0f);
   p.table = &master;
   p.samples = samples.get();
   std::vector<unsigned char> rgb(3 * GRID_CELLS);
   paint_cells_rgb(&p, rgb.data());
   for (int i = 0; i < GRID_CELLS; i += 7) {
      unsigned char want[3];
      table_colour(&stretched, g[i], want);
      ASSERT_LE(largest_difference(&rgb[3 * i], want), 1) << g[i];
   }
}

TEST(PaintCells, WaterInBluesOrInAHingedTablesSeaSide)
{
   /* Heights -1000 ... 1000 by column; the water at 0. */
   std::vector<float> g(GRID_CELLS);
   for (int i = 0; i < GRID_CELLS; i++)
      g[i] = -1000.0f + 2000.0f * (i % GRID_COLS) / (GRID_COLS - 1);
   COLOUR_TABLE plain = table_of("0 black 1 white\n"), hinged = table_of(HINGED);
   std::unique_ptr<TABLE_SAMPLES_RGB> plain_s(new TABLE_SAMPLES_RGB), hinged_s(new TABLE_SAMPLES_RGB);
   sample_master_table(&plain, plain_s.get());
   sample_master_table(&hinged, hinged_s.get());
   std::vector<unsigned char> rgb(3 * GRID_CELLS);
   PAINT_PLAN p = plan_for(g, -1000.0f, 1000.0f);
   p.water = WATER_BELOW;
   p.level = 200;

   /* A table without a hinge: the flooded cells in the described blue. */
   p.table = &plain;
   p.samples = plain_s.get();
   paint_cells_rgb(&p, rgb.data());
   for (int c : {0, 100, 215}) {
      const unsigned char *px = &rgb[3 * c];
      EXPECT_EQ(px[0], 0);
      EXPECT_EQ(px[2], flood_channel(g[c], 200, -1000.0f)) << "column " << c;
   }
   EXPECT_GT(rgb[3 * 300], 150); /* dry, in the table's light end */

   /* A hinged table: its hinge at the level, water in its sea side. */
   p.table = &hinged;
   p.samples = hinged_s.get();
   paint_cells_rgb(&p, rgb.data());
   COLOUR_TABLE at_level;
   stretch_colour_table(&hinged, -1000.0, 1000.0, 1, 200.0, &at_level);
   for (int c = 0; c < GRID_COLS; c += 9) {
      unsigned char want[3];
      table_colour(&at_level, g[c], want);
      ASSERT_LE(largest_difference(&rgb[3 * c], want), 1) << "column " << c;
   }
   EXPECT_EQ(rgb[3 * 215 + 1], 255); /* just below the level: cyan */

   /* An ocean that leaves the lowest columns dry: they take the land's
    * first colour, though below the level. */
   std::vector<float> spill(g);
   for (int i = 0; i < GRID_CELLS; i++)
      if (i % GRID_COLS < 50)
         spill[i] = 5000.0f;
   p.water = WATER_OCEAN;
   p.spill = spill.data();
   paint_cells_rgb(&p, rgb.data());
   EXPECT_EQ(std::vector<int>(&rgb[3 * 10], &rgb[3 * 10 + 3]),
             std::vector<int>(&hinged_s->above[0][0], &hinged_s->above[0][3]));
   unsigned char sea[3];
   table_colour(&at_level, g[100], sea);
   EXPECT_LE(largest_difference(&rgb[3 * 100], sea), 1) << "in the ocean: the sea side";

   /* No water shown: a hard hinge stands at 0. */
   p.water = WATER_NONE;
   paint_cells_rgb(&p, rgb.data());
   EXPECT_GT(rgb[3 * 170 + 2], 230); /* -53: just below 0, nearly cyan */
   EXPECT_LT(rgb[3 * 190 + 1], 120); /* +59: just above it, dark green */
   EXPECT_LT(rgb[3 * 190 + 2], 20);
}

TEST(Relief, LitFromTheNorthWest)
{
   /* Planes tilted one way and the other, on a sphere the size of Mars. */
   struct {
      const char *name;
      double east, north; /* metres a cell, upward */
      int sign;           /* 2: as dark as the slope the other way across */
   } cases[] = {
      {"flat", 0, 0, 0},
      {"rising to the south-east: faces the north-west", 2000, -2000, 1},
      {"rising to the north-west: faces the south-east", -2000, 2000, -1},
      {"rising to the north-east: across the light", 2000, 2000, 2},
      {"rising to the south-west: across it the other way", -2000, -2000, 2},
   };
   int across = 0;
   for (const auto &c : cases) {
      SCOPED_TRACE(c.name);
      std::vector<float> g(GRID_CELLS);
      for (int r = 0; r < GRID_ROWS; r++)
         for (int col = 0; col < GRID_COLS; col++)
            /* Columns run westward: going east is a smaller column. */
            g[r * GRID_COLS + col] = (float)(-c.east * col - c.north * r);
      std::vector<signed char> shade(GRID_CELLS);
      relief_shading(g.data(), 3389.5, shade.data());
      int s = shade[90 * GRID_COLS + 180];
      if (c.sign == 1)
         EXPECT_GT(s, 10);
      else if (c.sign == -1)
         EXPECT_LT(s, -10);
      else if (c.sign == 0)
         EXPECT_EQ(s, 0);
      else if (across)
         EXPECT_EQ(s, across);
      else
         across = s;
   }
   /* A rise of one height a cell westward (facing east, away from the
    * light) is steeper near the poles, where cells are narrow, and darker. */
   std::vector<float> g(GRID_CELLS);
   for (int i = 0; i < GRID_CELLS; i++)
      g[i] = (float)(1000.0 * (i % GRID_COLS));
   std::vector<signed char> shade(GRID_CELLS);
   relief_shading(g.data(), 3389.5, shade.data());
   EXPECT_LT(shade[90 * GRID_COLS + 180], -5);
   EXPECT_LT(shade[10 * GRID_COLS + 180], shade[90 * GRID_COLS + 180] - 5);

   unsigned char grey[3] = {100, 100, 100};
   shade_colour(grey, 0);
   EXPECT_EQ(grey[0], 100);
   shade_colour(grey, 127);
   EXPECT_EQ(grey[0], 255);
   unsigned char dark[3] = {100, 100, 100};
   shade_colour(dark, -127);
   EXPECT_EQ(dark[0], 0);
}
