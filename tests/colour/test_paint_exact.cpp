/* Tests that a master table's cells are painted byte for byte as the rule
 * says with every division done: a naive painter here, cell by cell,
 * against paint_cells_rgb on seeded random heights and on every sample's
 * edge and its float neighbours, where a faster arithmetic could tip a
 * cell into the next sample; with and without a hinge, the water below a
 * level or an ocean's, and the hinge beside or beyond the range. */
#include <gtest/gtest.h>

#include <float.h>
#include <math.h>
#include <string.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "colour.h"
#include "surface.h"

namespace {

const char *PLAIN = "0 black 0.25 255/0/0\n0.25 0/255/0 0.5 0/0/255\n0.5 black 1 white\n";
const char *HINGED = "# HARD_HINGE\n-1 0/0/100 0 0/255/255\n0 0/100/0 1 255/255/255\n";

/* A master whose colour changes at nearly every sample: sixteen ramps
 * from black to white, so a cell one sample off shows. */
std::string stepped_master(void)
{
   std::string text;
   for (int i = 0; i < 16; i++)
      text += std::to_string(i / 16.0) + " black " + std::to_string((i + 1) / 16.0) + " white\n";
   return text;
}

/* Sample (z - origin) / span of SIDE, the division done. */
const unsigned char *naive_sample(const unsigned char (*side)[3], double z, double origin,
                                  double span)
{
   double k = (z - origin) / span * TABLE_SAMPLES;
   int i = !(k >= 0.0) ? 0 : k >= TABLE_SAMPLES ? TABLE_SAMPLES - 1 : (int)k;
   return side[i];
}

/* The colour of cell I by the rule, cell by cell. */
void naive_colour(const PAINT_PLAN &p, int i, unsigned char out[3])
{
   const TABLE_SAMPLES_RGB *s = p.samples;
   const float *keys = p.water == WATER_OCEAN ? p.spill : p.grid;
   bool wet = p.water != WATER_NONE && (double)keys[i] < (double)p.level;
   double lo = std::min(p.lo, p.hi), hi = std::max(p.lo, p.hi), z = p.grid[i];
   bool hinge_on = has_hinge(p.table) && (p.table->hinge == HINGE_HARD || p.water != WATER_NONE);
   double hinge = p.water != WATER_NONE ? (double)p.level : 0.0;
   bool hinged = hinge_on && hinge > lo && hinge < hi;
   const unsigned char *c;
   if (wet && !hinged) {
      out[0] = out[1] = 0;
      out[2] = (unsigned char)flood_channel(p.heights[i], p.level, p.heights_lo);
      return;
   }
   if (z < lo)
      c = s->background;
   else if (z > hi)
      c = s->foreground;
   else if (!(hi - lo > 0.0))
      c = s->whole[TABLE_SAMPLES / 2];
   else if (hinged && z < hinge)
      c = p.water == WATER_OCEAN && !wet ? s->above[0] : naive_sample(s->below, z, lo, hinge - lo);
   else if (hinged)
      c = naive_sample(s->above, z, hinge, hi - hinge);
   else
      c = naive_sample(!hinge_on ? s->whole : hinge <= lo ? s->above : s->below, z, lo, hi - lo);
   out[0] = c[0], out[1] = c[1], out[2] = c[2];
}

/* Every sample's edge from ORIGIN over SPAN and its float neighbours, from
 * cell AT on; returns the cell after them. */
int put_edges(std::vector<float> &g, int at, double origin, double span)
{
   for (int k = 0; k <= TABLE_SAMPLES && at + 5 <= GRID_CELLS; k++) {
      float edge = (float)(origin + k * span / TABLE_SAMPLES), below = edge, above = edge;
      g[at++] = edge;
      for (int n = 0; n < 2; n++) {
         g[at++] = below = nextafterf(below, -FLT_MAX);
         g[at++] = above = nextafterf(above, FLT_MAX);
      }
   }
   return at;
}

TEST(PaintExact, AMastersCellsAreTheRulesWithEveryDivisionDone)
{
   const struct {
      const char *name;
      const char *table;
      float lo, hi;
      int water, level;
   } cases[] = {
      {"no hinge, no water", PLAIN, -8000.f, 20000.f, WATER_NONE, 0},
      {"no hinge, a narrow odd range", PLAIN, 1000.25f, 1003.1f, WATER_NONE, 0},
      {"no hinge, the water below 0 in blues", PLAIN, -8000.f, 20000.f, WATER_BELOW, 0},
      {"a hinge at the level", HINGED, -8000.f, 20000.f, WATER_BELOW, 1234},
      {"a hard hinge at 0, no water", HINGED, -6000.f, 7000.f, WATER_NONE, 0},
      {"an ocean's hinge at the level", HINGED, -8000.f, 20000.f, WATER_OCEAN, -2000},
      {"the level below the range: the side above", HINGED, -8000.f, 20000.f, WATER_BELOW, -9000},
      {"the level above the range: the side below", HINGED, -8000.f, 20000.f, WATER_BELOW, 25000},
      {"equal bounds", PLAIN, 5.f, 5.f, WATER_NONE, 0},
      /* Where a float position lands just past a sample's edge that the
       * quotient stays short of (-376.3099 is 1394.99998 samples in). */
      {"a range whose float positions tip", NULL, -8575.f, 15498.f, WATER_NONE, 0},
   };
   const std::string stepped = stepped_master();
   for (const auto &c : cases) {
      SCOPED_TRACE(c.name);
      COLOUR_TABLE table;
      std::string error;
      ASSERT_EQ(parse_colour_table(c.table ? c.table : stepped.c_str(), "t.cpt", "t", &table, &error), 0)
         << error;
      std::unique_ptr<TABLE_SAMPLES_RGB> samples(new TABLE_SAMPLES_RGB);
      sample_master_table(&table, samples.get());

      std::vector<float> g(GRID_CELLS), spill(GRID_CELLS);
      double hinge = c.level > c.lo && c.level < c.hi ? c.level : c.hi;
      int at = put_edges(g, 0, c.lo, c.hi - c.lo);
      at = put_edges(g, at, c.lo, hinge - c.lo);
      at = put_edges(g, at, hinge, c.hi - hinge);
      std::mt19937 rng(41);
      double margin = 0.1 * (c.hi - c.lo) + 1.0;
      std::uniform_real_distribution<double> u(c.lo - margin, c.hi + margin);
      for (; at < GRID_CELLS; at++)
         g[at] = (float)u(rng);
      g[GRID_CELLS - 1] = NAN;
      for (int i = 0; i < GRID_CELLS; i++) /* an ocean that leaves every fifth cell dry */
         spill[i] = i % 5 ? g[i] : c.hi;

      PAINT_PLAN p = PAINT_PLAN();
      p.grid = p.heights = g.data();
      p.lo = c.lo, p.hi = c.hi, p.heights_lo = c.lo;
      p.layer_is_elevation = 1;
      p.table = &table;
      p.samples = samples.get();
      p.water = c.water, p.level = c.level;
      p.spill = spill.data();
      std::vector<unsigned char> rgb(3 * GRID_CELLS);
      paint_cells_rgb(&p, rgb.data());
      for (int i = 0; i < GRID_CELLS; i++) {
         unsigned char want[3];
         naive_colour(p, i, want);
         ASSERT_EQ(std::vector<int>(want, want + 3), std::vector<int>(&rgb[3 * i], &rgb[3 * i + 3]))
            << "cell " << i << " height " << g[i];
      }
   }
}

/* Pixels packed by the library are its colours packed: a master with its
 * hinge at the level, an absolute table and the described grey, each with
 * relief shading, into 5-6-5 and 8-8-8 pixels, from a cell off a row's
 * start. */
TEST(PaintExact, PackedPixelsAreThePaintedColoursPacked)
{
   std::vector<float> g(GRID_CELLS);
   std::mt19937 rng(7);
   std::uniform_real_distribution<float> u(-8000.f, 20000.f);
   for (float &v : g)
      v = u(rng);
   std::vector<signed char> relief(GRID_CELLS);
   for (int i = 0; i < GRID_CELLS; i++)
      relief[i] = (signed char)(i % 255 - 127);
   COLOUR_TABLE hinged, absolute;
   std::string error;
   ASSERT_EQ(parse_colour_table(HINGED, "h.cpt", "h", &hinged, &error), 0) << error;
   ASSERT_EQ(parse_colour_table("-8000 blue 0 cyan\n0 green 20000 white\n", "a.cpt", "a",
                                &absolute, &error), 0) << error;
   std::unique_ptr<TABLE_SAMPLES_RGB> samples(new TABLE_SAMPLES_RGB);
   sample_master_table(&hinged, samples.get());
   const struct {
      const char *name;
      const COLOUR_TABLE *table;
      const TABLE_SAMPLES_RGB *samples;
   } plans[] = {{"a master", &hinged, samples.get()}, {"an absolute table", &absolute, NULL},
                {"the grey", NULL, NULL}};
   const struct {
      int bytes, drop[3], shift[3];
   } packings[] = {{2, {3, 2, 3}, {11, 5, 0}}, {4, {0, 0, 0}, {16, 8, 0}}};
   for (const auto &c : plans) {
      PAINT_PLAN p = PAINT_PLAN();
      p.grid = p.heights = g.data();
      p.lo = -8000.f, p.hi = 20000.f, p.heights_lo = -8000.f;
      p.layer_is_elevation = 1;
      p.table = c.table;
      p.samples = c.samples;
      p.water = WATER_BELOW, p.level = 1500;
      p.relief = relief.data();
      std::vector<unsigned char> rgb(3 * GRID_CELLS);
      paint_cells_rgb(&p, rgb.data());
      for (const auto &k : packings) {
         SCOPED_TRACE(testing::Message() << c.name << ", " << 8 * k.bytes << "-bit pixels");
         PIXEL_PACKING packing;
         packing.bytes = k.bytes;
         for (int ch = 0; ch < 3; ch++)
            for (int v = 0; v < 256; v++)
               packing.of[ch][v] = (uint32_t)((v >> k.drop[ch]) << k.shift[ch]);
         const int first = 100, count = GRID_CELLS - 300;
         std::vector<unsigned char> pixels((size_t)k.bytes * count);
         paint_cell_pixels(&p, &packing, pixels.data(), first, count);
         for (int i = 0; i < count; i++) {
            const unsigned char *c3 = &rgb[3 * (first + i)];
            uint32_t want = packing.of[0][c3[0]] | packing.of[1][c3[1]] | packing.of[2][c3[2]], got = 0;
            memcpy(&got, &pixels[(size_t)k.bytes * i], k.bytes);
            ASSERT_EQ(want, got) << "cell " << first + i;
         }
      }
   }
}

} // namespace
