/* Tests of the grid's basins: a hand-made landscape (two craters in a
 * plain, one of them a flat floor of several cells; a large basin with a
 * crater in its floor; the deepest hole) worked out by hand, and random
 * grids against the naive reference: a basin is a cell from which water
 * must rise above the cell's own height to reach any lower cell; it spills
 * at the least level that does, through the first cell in (height, index)
 * order that joins it to lower water, into the lowest group below that
 * level which the pass's plateau touches outside its own water; full, it
 * is the breadth-first flood from its lowest cell at its spill level. */
#include <gtest/gtest.h>

#include <math.h>

#include <algorithm>
#include <map>
#include <memory>
#include <random>
#include <vector>

#include "reference_water.h"
#include "surface.h"

namespace {

int cell(int row, int col)
{
   return row * GRID_COLS + col;
}

void fill(std::vector<float> *g, int r0, int r1, int c0, int c1, float height)
{
   for (int r = r0; r <= r1; r++)
      for (int c = c0; c <= c1; c++)
         (*g)[cell(r, c)] = height;
}

/* A plain at 0 with:
 *  - the deepest hole, one cell at -5000 (row 170, column 300);
 *  - a large basin, rows 100-109 x columns 200-209, floor -1000, its lowest
 *    cell (108, 208) at -2000, a rim at 300 with a notch at 150 (99, 205);
 *  - in its floor a crater, rows 102-105 x columns 202-205: a rim at -800
 *    with a notch at -900 (102, 203), a flat floor of four cells at -1500;
 *  - in the plain a one-cell crater at -300 (40, 50), its rim at 100 with a
 *    notch at 60 (40, 51);
 *  - and a crater whose floor is five cells at -50 in a U around a bump at
 *    100 (60, 81), its rim at 100 with a notch at 40 (62, 81). */
std::vector<float> landscape(void)
{
   std::vector<float> g(GRID_CELLS, 0.0f);
   g[cell(170, 300)] = -5000.0f;
   fill(&g, 99, 110, 199, 210, 300.0f);
   fill(&g, 100, 109, 200, 209, -1000.0f);
   g[cell(99, 205)] = 150.0f;
   g[cell(108, 208)] = -2000.0f;
   fill(&g, 102, 105, 202, 205, -800.0f);
   fill(&g, 103, 104, 203, 204, -1500.0f);
   g[cell(102, 203)] = -900.0f;
   g[cell(40, 50)] = -300.0f;
   for (int rim : {cell(39, 50), cell(41, 50), cell(40, 49)})
      g[rim] = 100.0f;
   g[cell(40, 51)] = 60.0f;
   for (int rim : {cell(59, 80), cell(59, 82), cell(60, 79), cell(60, 81), cell(60, 83),
                   cell(61, 79), cell(61, 83), cell(62, 80), cell(62, 82)})
      g[rim] = 100.0f;
   for (int floor : {cell(60, 80), cell(60, 82), cell(61, 80), cell(61, 81), cell(61, 82)})
      g[floor] = -50.0f;
   g[cell(62, 81)] = 40.0f;
   return g;
}

bool lower_cell(const std::vector<float> &g, int a, int b)
{
   return g[a] < g[b] || (g[a] == g[b] && a < b);
}

/* The cells through which water at the turn of cell Y in (height, index)
 * order passes: Y and every cell before it. */
std::vector<char> reach_by_turn(const std::vector<float> &g, int from, int y)
{
   return naive_reach(from, [&](int c) { return c == y || lower_cell(g, c, y); });
}

/* Whether REACHED holds a cell lower than B; all such cells are in
 * REGION. */
bool reaches_lower(const std::vector<float> &g, const std::vector<int> &region,
                   const std::vector<char> &reached, int b)
{
   for (int c : region)
      if (reached[c] && lower_cell(g, c, b))
         return true;
   return false;
}

/* The least level of the grid's heights at which water from B reaches a
 * cell lower than B; INFINITY where none is lower. */
float naive_spill_level(const std::vector<float> &g, const std::vector<int> &region,
                        const std::vector<float> &heights, int b)
{
   for (float v : heights) {
      if (v < g[b])
         continue;
      if (reaches_lower(g, region, naive_reach(b, [&](int c) { return g[c] <= v; }), b))
         return v;
   }
   return INFINITY;
}

/* The cells that touch cell C: across its edges (columns wrap), and every
 * other cell of its row when that is a polar one (through the pole). */
std::vector<int> touching(int c)
{
   int r = c / GRID_COLS, col = c % GRID_COLS;
   std::vector<int> out = {r * GRID_COLS + (col + 1) % GRID_COLS,
                           r * GRID_COLS + (col + GRID_COLS - 1) % GRID_COLS};
   if (r > 0)
      out.push_back(c - GRID_COLS);
   if (r < GRID_ROWS - 1)
      out.push_back(c + GRID_COLS);
   if (r == 0 || r == GRID_ROWS - 1)
      for (int k = 0; k < GRID_COLS; k++)
         out.push_back(r * GRID_COLS + k);
   return out;
}

/* Where the pass Y of the basin of cell B leads: the lowest cell of the
 * groups of cells below Y's height that Y's plateau touches (the cells of
 * Y's height joined to it through cells of that height up to its turn),
 * outside B's water just before Y's turn. */
int naive_into(const std::vector<float> &g, const std::vector<int> &region, int b, int y)
{
   float h = g[y];
   std::vector<char> own = naive_reach(b, [&](int c) { return lower_cell(g, c, y); });
   std::vector<char> plateau =
      naive_reach(y, [&](int c) { return g[c] == h && (c == y || lower_cell(g, c, y)); });
   std::vector<char> group(GRID_CELLS, 0);
   for (int q : region) {
      if (!plateau[q])
         continue;
      for (int n : touching(q)) {
         if (!(g[n] < h) || group[n])
            continue;
         std::vector<char> more = naive_reach(n, [&](int c) { return g[c] < h; });
         for (int c = 0; c < GRID_CELLS; c++)
            group[c] |= more[c];
      }
   }
   int into = -1;
   for (int c : region)
      if (group[c] && !own[c] && (into < 0 || lower_cell(g, c, into)))
         into = c;
   return into;
}

/* The basin with lowest cell B spilling at LEVEL, from the definitions;
 * REGION holds every cell as low as LEVEL. */
BASIN naive_basin(const std::vector<float> &g, const std::vector<int> &region, int b, float level,
                  double radius)
{
   BASIN basin = BASIN();
   basin.lowest = b;
   basin.spill_level = level;
   basin.pass = basin.into = -1;
   if (isinf(level))
      return basin;
   basin.spills = 1;
   for (int y : region) {
      if (g[y] != level)
         continue;
      std::vector<char> reached = reach_by_turn(g, b, y);
      if (!reaches_lower(g, region, reached, b))
         continue;
      basin.pass = y;
      basin.into = naive_into(g, region, b, y);
      break;
   }
   basin.full = naive_water(g, naive_ocean(g, b, level), level, radius);
   return basin;
}

/* The basins of G whose lowest cells lie in REGION, in index order, below
 * every other cell (which is then no basin: lower cells are reached at its
 * own height), keyed by lowest cell. */
std::map<int, BASIN> naive_basins(const std::vector<float> &g, const std::vector<int> &region,
                                  double radius)
{
   std::vector<float> heights(g);
   std::sort(heights.begin(), heights.end());
   heights.erase(std::unique(heights.begin(), heights.end()), heights.end());
   std::map<int, BASIN> basins;
   for (int b : region) {
      float level = naive_spill_level(g, region, heights, b);
      if (level > g[b])
         basins[b] = naive_basin(g, region, b, level, radius);
   }
   return basins;
}

void expect_same_basin(const BASIN &a, const BASIN &b)
{
   SCOPED_TRACE(testing::Message() << "basin of cell " << b.lowest);
   EXPECT_EQ(a.lowest, b.lowest);
   EXPECT_EQ(a.spills, b.spills);
   EXPECT_EQ(a.spill_level, b.spill_level);
   EXPECT_EQ(a.pass, b.pass);
   EXPECT_EQ(a.into, b.into);
   if (b.spills)
      expect_same_stats(a.full, b.full);
   else
      EXPECT_EQ(a.full.cells, 0);
}

/* The grid's lowest basin first, then by volume when full, larger first,
 * then by lowest cell. */
void expect_listed_in_order(const std::vector<float> &g, const std::vector<BASIN> &basins)
{
   ASSERT_FALSE(basins.empty());
   EXPECT_EQ(basins[0].lowest, (int)(std::min_element(g.begin(), g.end()) - g.begin()));
   EXPECT_EQ(basins[0].spills, 0);
   for (size_t k = 1; k < basins.size(); k++) {
      EXPECT_EQ(basins[k].spills, 1);
      if (k < 2)
         continue;
      const BASIN &a = basins[k - 1], &b = basins[k];
      EXPECT_TRUE(a.full.volume > b.full.volume ||
                  (a.full.volume == b.full.volume && lower_cell(g, a.lowest, b.lowest)))
         << "at " << k;
   }
}

} // namespace

TEST(Basins, HandMadeLandscape)
{
   std::vector<float> g = landscape();
   auto area = [](int row) { return cell_area(row, R_EARTH); };
   double rows_100_109 = 0.0;
   for (int r = 100; r <= 109; r++)
      rows_100_109 += 10 * area(r);
   /* The large basin's 100 cells full at 150: its floor 1150 deep, its
    * lowest cell 1000 deeper, the crater's rim 200 (the notch 100) less, the
    * crater's floor 500 more. */
   double large = (1150 * rows_100_109 + 1000 * area(108) - 700 * area(102) + 600 * area(103) +
                   600 * area(104) - 800 * area(105)) / 1000;
   struct EXPECTED {
      const char *name;
      int lowest, spills;
      float spill_level;
      int pass, into;
      long cells;
      double volume;
   } expected[] = {
      {"the deepest hole", cell(170, 300), 0, INFINITY, -1, -1, 0, 0.0},
      {"the large basin", cell(108, 208), 1, 150.0f, cell(99, 205), cell(170, 300), 100, large},
      {"the crater in its floor", cell(103, 203), 1, -900.0f, cell(102, 203), cell(108, 208), 4,
       600.0 * (2 * area(103) + 2 * area(104)) / 1000},
      {"the crater of five cells", cell(60, 80), 1, 40.0f, cell(62, 81), cell(170, 300), 5,
       90.0 * (2 * area(60) + 3 * area(61)) / 1000},
      {"the crater of one cell", cell(40, 50), 1, 60.0f, cell(40, 51), cell(170, 300), 1,
       360.0 * area(40) / 1000},
   };
   std::vector<BASIN> basins;
   find_basins(g.data(), R_EARTH, &basins);
   ASSERT_EQ(basins.size(), sizeof expected / sizeof expected[0]);
   for (size_t k = 0; k < basins.size(); k++) {
      const EXPECTED &e = expected[k];
      const BASIN &b = basins[k];
      SCOPED_TRACE(e.name);
      EXPECT_EQ(b.lowest, e.lowest);
      EXPECT_EQ(b.spills, e.spills);
      EXPECT_EQ(b.spill_level, e.spill_level);
      EXPECT_EQ(b.pass, e.pass);
      EXPECT_EQ(b.into, e.into);
      EXPECT_EQ(b.full.cells, e.cells);
      EXPECT_NEAR(b.full.volume, e.volume, 1e-9 * e.volume);
      EXPECT_NEAR(b.full.gel, e.volume * 1000 / sphere_area(R_EARTH), 1e-9);
      EXPECT_EQ(b.full.level, e.spills ? (double)e.spill_level : 0.0);
   }
}

TEST(Basins, MatchTheNaiveReferenceOnRandomRegions)
{
   /* Small regions of six heights inside a wall, so that the naive search
    * stays quick: one over the north pole's rows, one across the seam. */
   struct CASE {
      const char *name;
      int first_row, last_row, first_col, cols;
   } cases[] = {
      {"around the north pole", 0, 2, 0, GRID_COLS},
      {"across the seam", 80, 109, 345, 30},
      {"around the south pole", 177, 179, 0, GRID_COLS},
   };
   for (const CASE &c : cases) {
      SCOPED_TRACE(c.name);
      std::vector<float> g =
         walled_region_grid(41u, c.first_row, c.last_row, c.first_col, c.cols, 6, 9000.0f);
      std::vector<int> region;
      for (int i = 0; i < GRID_CELLS; i++)
         if (g[i] < 9000.0f)
            region.push_back(i);
      std::map<int, BASIN> naive = naive_basins(g, region, R_EARTH);
      std::vector<BASIN> basins;
      find_basins(g.data(), R_EARTH, &basins);
      EXPECT_GT(basins.size(), 20u);
      ASSERT_EQ(basins.size(), naive.size());
      for (const BASIN &b : basins) {
         auto it = naive.find(b.lowest);
         ASSERT_NE(it, naive.end()) << "no basin at " << b.lowest;
         expect_same_basin(b, it->second);
      }
      expect_listed_in_order(g, basins);
   }
}

namespace {

/* Rolling land over the whole sphere: a few long waves and many short
 * ones, whole metres, so that basins nest in basins of every size. */
std::vector<float> rolling_grid(unsigned seed)
{
   std::mt19937 rng(seed);
   std::uniform_real_distribution<double> u(0.0, 1.0);
   std::vector<float> g(GRID_CELLS, 0.0f);
   for (int wave = 0; wave < 24; wave++) {
      double amplitude = 2000.0 / (1 + wave), kr = 1 + (int)(u(rng) * (2 + wave)),
             kc = 1 + (int)(u(rng) * (2 + wave)), phase_r = u(rng) * 6.28, phase_c = u(rng) * 6.28;
      for (int i = 0; i < GRID_CELLS; i++)
         g[i] += (float)(amplitude * sin(kr * (i / GRID_COLS) * M_PI / 180 + phase_r) *
                         cos(kc * (i % GRID_COLS) * M_PI / 180 + phase_c));
   }
   for (float &v : g)
      v = floorf(v);
   return g;
}

} // namespace

TEST(Basins, AreTheOceansOfTheirLowestCellsOnRollingLand)
{
   /* On land of many heights over the whole sphere, every basin checked
    * with the spill levels (themselves checked against the naive ones):
    * its spill level is the least at which water from its lowest cell
    * reaches a lower cell, it spills into a lower cell that water reaches
    * there, and full it is the ocean from its lowest cell at that level. */
   std::vector<float> g = rolling_grid(51u);
   std::vector<BASIN> basins;
   find_basins(g.data(), R_EARTH, &basins);
   EXPECT_GT(basins.size(), 30u);
   expect_listed_in_order(g, basins);
   std::unique_ptr<FLOOD_TABLE> table(new FLOOD_TABLE);
   std::vector<float> spill(GRID_CELLS);
   for (const BASIN &b : basins) {
      SCOPED_TRACE(testing::Message() << "basin of cell " << b.lowest);
      ASSERT_EQ(spill_levels(g.data(), b.lowest, spill.data()), 0);
      float least = INFINITY;
      for (int x = 0; x < GRID_CELLS; x++)
         if (lower_cell(g, x, b.lowest))
            least = std::min(least, spill[x]);
      EXPECT_EQ(b.spill_level, least);
      if (!b.spills)
         continue;
      EXPECT_TRUE(lower_cell(g, b.into, b.lowest));
      EXPECT_LE(spill[b.into], b.spill_level);
      EXPECT_EQ(g[b.pass], b.spill_level);
      build_ocean_table(g.data(), spill.data(), R_EARTH, table.get());
      FLOOD_STATS full;
      flood_table_stats(table.get(), b.spill_level, &full);
      expect_same_stats(b.full, full);
   }
}

TEST(Basins, AFlatGridHasOnlyTheBasinOfItsFirstCell)
{
   std::vector<float> g(GRID_CELLS, 5.0f);
   std::vector<BASIN> basins(3);
   find_basins(g.data(), 1.0, &basins);
   ASSERT_EQ(basins.size(), 1u);
   EXPECT_EQ(basins[0].lowest, 0);
   EXPECT_EQ(basins[0].spills, 0);
   find_basins(NULL, 1.0, &basins);
   EXPECT_EQ(basins.size(), 1u);
}

TEST(Basins, WhereAPassLeadsDoesNotDependOnHowTheCellsAreNumbered)
{
   /* In row 90 inside walls of 1000: A -300, a pass at 0, B -200, a pass
    * at 0, C -100; and its mirror image.  Both passes open at 0: C spills
    * into B, the basin its pass touches, and B into A. */
   for (bool mirrored : {false, true}) {
      SCOPED_TRACE(mirrored ? "mirrored" : "as drawn");
      std::vector<float> g(GRID_CELLS, 1000.0f);
      const float row[5] = {-300.0f, 0.0f, -200.0f, 0.0f, -100.0f};
      int at[5];
      for (int k = 0; k < 5; k++) {
         at[k] = cell(90, mirrored ? 104 - k : 100 + k);
         g[at[k]] = row[k];
      }
      std::vector<BASIN> basins;
      find_basins(g.data(), R_EARTH, &basins);
      ASSERT_EQ(basins.size(), 3u);
      std::map<int, BASIN> by_lowest;
      for (const BASIN &b : basins)
         by_lowest[b.lowest] = b;
      EXPECT_EQ(by_lowest[at[0]].spills, 0);
      EXPECT_EQ(by_lowest[at[2]].into, at[0]) << "B into A";
      EXPECT_EQ(by_lowest[at[2]].pass, at[1]);
      EXPECT_EQ(by_lowest[at[4]].into, at[2]) << "C into B";
      EXPECT_EQ(by_lowest[at[4]].pass, at[3]);
      EXPECT_EQ(by_lowest[at[4]].spill_level, 0.0f);
   }
}
