/* Tests of connected water: which cells touch, spill levels (against a
 * naive minimax by one breadth-first walk per height), the ocean at a level
 * (against a breadth-first flood from the source) on random grids and
 * hand-made ones (a ridge, the seam, the poles, equal heights), and the
 * whole-number level that reaches a share, volume or GEL. */
#include <gtest/gtest.h>

#include <math.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

#include "reference_water.h"
#include "surface.h"

namespace {

// Row-major index with no range check: cell(90, 100) is 90 * 360 + 100 = 32500. A column of 360
// would silently name column 0 of the next row, so callers wrap columns themselves.
int cell(int row, int col)
{
   return row * GRID_COLS + col;
}

// Chains the two steps an ocean needs: spill levels from SOURCE first, then a table built from the
// heights and those levels together. The spill vector dies on return while callers go on reading
// the table, so the table must not depend on it.
std::unique_ptr<FLOOD_TABLE> ocean_table(const std::vector<float> &g, int source, double radius)
{
   std::vector<float> spill(GRID_CELLS);
   // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and compile
   // only in void functions.
   EXPECT_EQ(spill_levels(g.data(), source, spill.data()), 0);
   std::unique_ptr<FLOOD_TABLE> table(new FLOOD_TABLE);
   build_ocean_table(g.data(), spill.data(), radius, table.get());
   return table;
}

// The table without connectivity: whatever lies below a level counts as water, wherever it is. It
// must outlive its grid, since one caller passes a temporary.
std::unique_ptr<FLOOD_TABLE> bathtub_table(const std::vector<float> &g, double radius)
{
   std::unique_ptr<FLOOD_TABLE> table(new FLOOD_TABLE);
   build_flood_table(g.data(), radius, table.get());
   return table;
}

// Cell counts do not depend on the radius, so 1.0 serves. Each call computes the spill levels and
// the table afresh; use one table directly when asking about many levels.
long ocean_cells(const std::vector<float> &g, int source, double level)
{
   FLOOD_STATS s;
   // The temporary unique_ptr lives until the end of this full expression, so the raw pointer
   // stays valid throughout the call.
   flood_table_stats(ocean_table(g, source, 1.0).get(), level, &s);
   return s.cells;
}

/* The spill levels of G from SOURCE against the naive ones, cell for cell. */
void expect_naive_spill_levels(const std::vector<float> &g, int source)
{
   std::vector<float> spill(GRID_CELLS);
   // A failed ASSERT leaves only this helper; the calling test carries on with its next source.
   ASSERT_EQ(spill_levels(g.data(), source, spill.data()), 0);
   std::vector<float> naive = naive_spill_levels(g, source);
   // Mismatches are counted and only the first is reported, instead of up to 64,800 separate
   // failures. The counter is raised only when the values differ, because && skips it otherwise.
   long wrong = 0;
   int first = -1;
   for (int i = 0; i < GRID_CELLS; i++)
      if (spill[i] != naive[i] && wrong++ == 0)
         first = i;
   // When nothing differs, FIRST is still -1. That is harmless here, since gtest evaluates the
   // streamed message only on failure.
   EXPECT_EQ(wrong, 0) << "first at cell " << first << ": " << spill[first] << " for "
                       << naive[first];
}

/* A plain at 1000 with a box of FLOOR cells, rows R0 ... R1, columns
 * C0 ... C1. */
void dig(std::vector<float> *g, int r0, int r1, int c0, int c1, float floor)
{
   // Both bounds are inclusive and columns do not wrap, so a box across the seam takes two calls.
   // Cells outside the box keep their height, and a later box overwrites an earlier one.
   for (int r = r0; r <= r1; r++)
      for (int c = c0; c <= c1; c++)
         (*g)[cell(r, c)] = floor;
}

} // namespace

TEST(WaterNeighbours, CellsTouchAcrossTheSeamAndThroughThePoles)
{
   // The lists are compared as vectors, so their order is fixed too: north, south, west, east,
   // with a pole node standing in for the row beyond the grid. Numbers outside the nodes give a
   // count of 0.
   struct CASE {
      const char *name;
      int node;
      std::vector<int> touching;
   } cases[] = {
      {"inside", cell(90, 100), {cell(89, 100), cell(91, 100), cell(90, 99), cell(90, 101)}},
      {"column 0 touches column 359", cell(90, 0), {cell(89, 0), cell(91, 0), cell(90, 359),
                                                    cell(90, 1)}},
      {"column 359 touches column 0", cell(90, 359), {cell(89, 359), cell(91, 359), cell(90, 358),
                                                      cell(90, 0)}},
      {"top row: the north pole", cell(0, 5), {NORTH_POLE_NODE, cell(1, 5), cell(0, 4),
                                               cell(0, 6)}},
      {"bottom row: the south pole", cell(179, 359), {cell(178, 359), SOUTH_POLE_NODE,
                                                      cell(179, 358), cell(179, 0)}},
      {"below the nodes", -1, {}},
      {"past the nodes", WATER_NODES, {}},
   };
   for (const CASE &c : cases) {
      SCOPED_TRACE(c.name);
      int out[MAX_WATER_NEIGHBOURS];
      int count = water_neighbours(c.node, out);
      EXPECT_EQ(std::vector<int>(out, out + count), c.touching);
   }
   // A pole touches all 360 cells of its row, in column order, which is why the buffer must hold
   // far more than a cell's four neighbours.
   int out[MAX_WATER_NEIGHBOURS];
   ASSERT_EQ(water_neighbours(NORTH_POLE_NODE, out), GRID_COLS);
   for (int k = 0; k < GRID_COLS; k++)
      EXPECT_EQ(out[k], cell(0, k));
   ASSERT_EQ(water_neighbours(SOUTH_POLE_NODE, out), GRID_COLS);
   for (int k = 0; k < GRID_COLS; k++)
      EXPECT_EQ(out[k], cell(GRID_ROWS - 1, k));
}

TEST(WaterNeighbours, TouchingGoesBothWays)
{
   // Spill levels found from either end of a path agree only if touching is symmetric. For
   // example, cell(0, 5) lists the north pole, so the pole must list cell(0, 5).
   long one_way = 0;
   for (int node = 0; node < WATER_NODES; node++) {
      int out[MAX_WATER_NEIGHBOURS], back[MAX_WATER_NEIGHBOURS];
      int count = water_neighbours(node, out);
      for (int k = 0; k < count; k++) {
         int n = water_neighbours(out[k], back);
         // Adds 1 when NODE is missing from its neighbour's own list; an empty list counts as
         // missing as well.
         one_way += std::find(back, back + n, node) == back + n;
      }
   }
   EXPECT_EQ(one_way, 0);
}

TEST(SpillLevels, MatchTheNaiveMinimaxOnRandomGrids)
{
   /* Few heights, so that ties are everywhere, over the whole sphere; and
    * a small region of many heights inside a wall, across the seam. */
   for (unsigned seed : {1u, 2u, 3u}) {
      // The naive reference walks the grid once per height, so whole-sphere grids stay affordable
      // only with few heights.
      std::vector<float> g = few_heights_grid(seed, 5, 100.0f);
      std::mt19937 rng(seed);
      // Besides a random cell, the sources sit at the edges of the indexing: the top row, the very
      // last cell, and column 0 on the seam.
      for (int source : {(int)(rng() % GRID_CELLS), cell(0, 17), cell(179, 359), cell(45, 0)}) {
         SCOPED_TRACE(testing::Message() << "seed " << seed << " source " << source);
         expect_naive_spill_levels(g, source);
      }
   }
   std::vector<float> region = walled_region_grid(4u, 80, 99, 350, 20, 40, 9000.0f);
   // The first two sources lie on opposite sides of the seam; the third is far to the north, in
   // row 10.
   for (int source : {cell(90, 355), cell(85, 3), cell(10, 10)}) {
      SCOPED_TRACE(testing::Message() << "walled source " << source);
      expect_naive_spill_levels(region, source);
   }
}

TEST(SpillLevels, RefuseBadArguments)
{
   // The output is filled with 7 beforehand, so the final count shows that a refused call wrote
   // nothing.
   std::vector<float> g(GRID_CELLS, 0.0f), spill(GRID_CELLS, 7.0f);
   EXPECT_EQ(spill_levels(g.data(), -1, spill.data()), -1);
   EXPECT_EQ(spill_levels(g.data(), GRID_CELLS, spill.data()), -1);
   EXPECT_EQ(spill_levels(NULL, 0, spill.data()), -1);
   EXPECT_EQ(spill_levels(g.data(), 0, NULL), -1);
   EXPECT_EQ(std::count(spill.begin(), spill.end(), 7.0f), GRID_CELLS);
}

TEST(Ocean, EqualsABreadthFirstFloodFromTheSourceAtManyLevels)
{
   struct CASE {
      const char *name;
      std::vector<float> grid;
      std::vector<double> levels;
   } cases[] = {
      {"six heights", few_heights_grid(5u, 6, 100.0f),
       {-1.0, 0.0, 50.0, 100.0, 100.5, 200.0, 250.0, 300.0, 400.0, 499.0, 500.0, 501.0}},
      {"any heights", random_grid(6u, -8000.0f, 9000.0f),
       {-8000.0, -6500.0, -4000.0, -1000.0, 0.0, 2000.0, 4500.0, 7000.0, 8999.0, 9001.0}},
   };
   for (const CASE &c : cases) {
      // Reseeded for each grid, so both are flooded from the same three sources.
      std::mt19937 rng(99u);
      for (int trial = 0; trial < 3; trial++) {
         int source = (int)(rng() % GRID_CELLS);
         std::vector<float> spill(GRID_CELLS);
         ASSERT_EQ(spill_levels(c.grid.data(), source, spill.data()), 0);
         // Spill levels do not depend on the water level, so one table per source answers all the
         // levels below.
         std::unique_ptr<FLOOD_TABLE> table(new FLOOD_TABLE);
         build_ocean_table(c.grid.data(), spill.data(), R_EARTH, table.get());
         for (double level : c.levels) {
            SCOPED_TRACE(testing::Message() << c.name << ", source " << source << ", level "
                                            << level);
            // Two checks per level: first the set of wet cells, taken as spill strictly below the
            // level, then the table's sums over that set. A source at or above the level leaves
            // all cells dry, because no path can spill lower than its own start.
            std::vector<char> naive = naive_ocean(c.grid, source, level), wet(GRID_CELLS);
            for (int i = 0; i < GRID_CELLS; i++)
               wet[i] = (double)spill[i] < level;
            EXPECT_TRUE(wet == naive);
            FLOOD_STATS s;
            flood_table_stats(table.get(), level, &s);
            expect_same_stats(s, naive_water(c.grid, naive, level, R_EARTH));
         }
      }
   }
}

TEST(Ocean, TwoBasinsBehindARidgeJoinExactlyAtTheRidgeHeight)
{
   /* Two 10 x 10 basins side by side, a ridge column at 200 between them. */
   std::vector<float> g(GRID_CELLS, 1000.0f);
   // Columns 100 to 109 are the left basin, 110 the ridge, 111 to 120 the right basin: 100, 10 and
   // 100 cells. At 200 the ridge is not strictly below the level, so 100 cells are wet; at 201 all
   // 210 are.
   dig(&g, 80, 89, 100, 109, -500.0f);
   dig(&g, 80, 89, 110, 110, 200.0f);
   dig(&g, 80, 89, 111, 120, -300.0f);
   int left = cell(85, 100), right = cell(85, 120);
   for (int source : {left, right}) {
      SCOPED_TRACE(source == left ? "from the left" : "from the right");
      EXPECT_EQ(ocean_cells(g, source, 200.0), 100);
      EXPECT_EQ(ocean_cells(g, source, 201.0), 210);
   }
   std::vector<float> spill(GRID_CELLS);
   ASSERT_EQ(spill_levels(g.data(), left, spill.data()), 0);
   // A spill level is the highest point on the lowest route: from the left the route passes -500,
   // 200, -300, so the right basin gets 200 although its floor is at -300.
   EXPECT_EQ(spill[right], 200.0f);
   EXPECT_EQ(spill[cell(80, 110)], 200.0f);
   EXPECT_EQ(spill[cell(84, 104)], -500.0f);
   EXPECT_EQ(spill[cell(0, 0)], 1000.0f);

   /* At 201 the left basin is 701 deep, the ridge 1, the right 501. */
   double volume = 0.0;
   // Depth is measured from the cell's height, not its spill level: the right basin is 201 + 300 =
   // 501 deep, not 1. Areas shrink towards the poles, hence the sum row by row; dividing by 1000
   // turns metres into kilometres.
   for (int r = 80; r <= 89; r++)
      volume += cell_area(r, R_EARTH) * (10 * 701.0 + 1.0 + 10 * 501.0) / 1000.0;
   FLOOD_STATS s;
   flood_table_stats(ocean_table(g, left, R_EARTH).get(), 201.0, &s);
   EXPECT_NEAR(s.volume, volume, 1e-9 * volume);
}

TEST(Ocean, CrossesTheSeamBetweenColumn359AndColumn0)
{
   /* The only way from column 355 to column 5 is along row 90 across the
    * seam. */
   std::vector<float> g(GRID_CELLS, 1000.0f);
   dig(&g, 90, 90, 350, 359, -100.0f);
   dig(&g, 90, 90, 0, 9, -100.0f);
   for (int source : {cell(90, 355), cell(90, 5)}) {
      // Without the seam, either half could reach the other only over ground at 1000: the far
      // spill level would be 1000 and the count 10 instead of 20.
      std::vector<float> spill(GRID_CELLS);
      ASSERT_EQ(spill_levels(g.data(), source, spill.data()), 0);
      EXPECT_EQ(spill[cell(90, 355)], -100.0f);
      EXPECT_EQ(spill[cell(90, 5)], -100.0f);
      EXPECT_EQ(ocean_cells(g, source, 0.0), 20);
   }
}

TEST(Ocean, CrossesThePoleWithinItsRow)
{
   /* Two cells of each polar row, half the world apart, and nothing else
    * below 1000: each pair is one sea, and the two seas never meet. */
   std::vector<float> g(GRID_CELLS, 1000.0f);
   // The paired cells are 180 columns apart, so the pole is their only link below 1000.
   g[cell(0, 10)] = g[cell(0, 190)] = -100.0f;
   g[cell(179, 0)] = g[cell(179, 180)] = -200.0f;
   struct CASE {
      const char *name;
      int source, far_side, other_pole;
   } cases[] = {
      {"north", cell(0, 10), cell(0, 190), cell(179, 0)},
      {"south", cell(179, 180), cell(179, 0), cell(0, 10)},
   };
   for (const CASE &c : cases) {
      SCOPED_TRACE(c.name);
      std::vector<float> spill(GRID_CELLS);
      ASSERT_EQ(spill_levels(g.data(), c.source, spill.data()), 0);
      // Equal to the source's own height, so passing through the pole adds no height of its own.
      // The count of 2 below also shows that the pole is not counted as a cell.
      EXPECT_EQ(spill[c.far_side], g[c.source]);
      EXPECT_EQ(spill[c.other_pole], 1000.0f);
      EXPECT_EQ(ocean_cells(g, c.source, 0.0), 2);
   }
}

TEST(Ocean, EqualHeightsFollowTheStrictRule)
{
   /* A plain at 0; a crater of four cells at -200 ringed by eight rim cells
    * at 100. */
   std::vector<float> g(GRID_CELLS, 0.0f);
   // The order matters: a 4 x 4 block at 100, then its inner 2 x 2 at -200, then the corners back
   // to the plain. That leaves 16 - 4 - 4 = 8 rim cells, which hold the water because cells do not
   // touch diagonally.
   dig(&g, 49, 52, 49, 52, 100.0f);
   dig(&g, 50, 51, 50, 51, -200.0f);
   for (int corner : {cell(49, 49), cell(49, 52), cell(52, 49), cell(52, 52)})
      g[corner] = 0.0f;
   int floor = cell(50, 50), rim = cell(49, 50), plain = cell(10, 10);
   // From the rim every route starts at 100, so at level 50 even the floor at -200 stays dry. From
   // the plain at 0.5, the 4 floor and 8 rim cells are left out: 64,800 - 12.
   struct CASE {
      const char *name;
      int source;
      double level;
      long cells;
   } cases[] = {
      {"a source exactly at the level floods nothing", floor, -200.0, 0},
      {"just above it the floor", floor, -199.5, 4},
      {"a rim exactly at the level holds", floor, 100.0, 4},
      {"just above the rim, the whole sphere", floor, 100.5, GRID_CELLS},
      {"a source on the rim above the level floods nothing, not the floor", rim, 50.0, 0},
      {"a plain exactly at the level floods nothing", plain, 0.0, 0},
      {"just above the plain, the plain but not the crater", plain, 0.5, GRID_CELLS - 12},
   };
   for (const CASE &c : cases) {
      SCOPED_TRACE(c.name);
      EXPECT_EQ(ocean_cells(g, c.source, c.level), c.cells);
   }
}

TEST(Ocean, WholeSphere250BelowTheLevelHasAGelOf250)
{
   std::vector<float> g(GRID_CELLS, -250.0f);
   // Volume and sphere area both grow with the radius squared, so the GEL is the same for either
   // radius.
   for (double radius : {1.0, 3389.5}) {
      FLOOD_STATS s;
      flood_table_stats(ocean_table(g, cell(100, 200), radius).get(), 0.0, &s);
      EXPECT_EQ(s.cells, GRID_CELLS);
      EXPECT_NEAR(s.gel, 250.0, 1e-9);
      EXPECT_NEAR(s.gel, s.volume * 1000.0 / sphere_area(radius), 1e-9);
   }
}

namespace {

double quantity(const FLOOD_STATS &s, int kind)
{
   // Any kind other than share or volume is read as GEL, so pass known kinds only.
   return kind == TARGET_SHARE ? s.fraction : kind == TARGET_VOLUME ? s.volume : s.gel;
}

/* The level solved for TARGET reaches it; one lower does not.  A share of
 * 1 is reached when every cell is under water. */
void expect_least_level(const FLOOD_TABLE *table, WATER_TARGET target)
{
   SCOPED_TRACE(testing::Message() << "kind " << target.kind << " value " << target.value);
   // If the solver left this unset, the whole-number check would fail, as NAN never equals itself.
   double level = NAN;
   ASSERT_EQ(flood_table_level(table, &target, &level), 0);
   EXPECT_EQ(level, floor(level));
   FLOOD_STATS at, below;
   flood_table_stats(table, level, &at);
   // Water never shrinks as the level rises, so failing one whole number lower rules out all lower
   // ones too.
   flood_table_stats(table, level - 1.0, &below);
   // Cells are counted here because the summed areas can fall a few ulps short of the sphere,
   // leaving the fraction just under 1.
   if (target.kind == TARGET_SHARE && target.value == 1.0) {
      EXPECT_EQ(at.cells, GRID_CELLS);
      EXPECT_LT(below.cells, GRID_CELLS);
      return;
   }
   EXPECT_GE(quantity(at, target.kind), target.value);
   EXPECT_LT(quantity(below, target.kind), target.value);
}

} // namespace

TEST(WaterLevel, HandComputedTargets)
{
   /* All 250 below 0; then the northern half at -10, the southern at 10;
    * the northern half at 0, the southern at 1000; and all at 0.  The last
    * two hold targets met exactly, which the sums (a few ulps short of the
    * sphere's area) would miss by a rounding. */
   std::vector<float> deep(GRID_CELLS, -250.0f), halves(GRID_CELLS, 10.0f);
   std::fill(halves.begin(), halves.begin() + GRID_CELLS / 2, -10.0f);
   std::vector<float> steps(GRID_CELLS, 1000.0f), flat(GRID_CELLS, 0.0f);
   std::fill(steps.begin(), steps.begin() + GRID_CELLS / 2, 0.0f);
   double sphere = sphere_area(R_EARTH);
   // The answer is the target's exact level rounded up to a whole number. A GEL of 2.9 over half
   // the sphere needs 5.8 of depth: -10 + 5.8 = -4.2, so -4, which gives 3.0 where -5 gives only
   // 2.5.
   struct CASE {
      const char *name;
      const std::vector<float> &grid;
      WATER_TARGET target;
      double level;
   } cases[] = {
      {"GEL just below 250 at 0", deep, {TARGET_GEL, 249.5}, 0.0},
      {"a volume 99.9 deep over the sphere at -150", deep,
       {TARGET_VOLUME, 0.0999 * sphere}, -150.0},
      {"any share just above the floor", deep, {TARGET_SHARE, 0.3}, -249.0},
      {"every cell just above the floor", deep, {TARGET_SHARE, 1.0}, -249.0},
      {"the northern half just above -10", halves, {TARGET_SHARE, 0.4}, -9.0},
      {"more than half just above 10", halves, {TARGET_SHARE, 0.6}, 11.0},
      {"half the sphere 5.8 deep: a GEL of 2.9", halves, {TARGET_GEL, 2.9}, -4.0},
      {"exactly half at 1, the northern half just covered", steps, {TARGET_SHARE, 0.5}, 1.0},
      {"exactly a GEL of 100 at 100 over a flat grid", flat, {TARGET_GEL, 100.0}, 100.0},
      {"exactly 100 m over the sphere at 100", flat, {TARGET_VOLUME, 0.1 * sphere}, 100.0},
      {"exactly a GEL of 500 at 1000 over the steps", steps, {TARGET_GEL, 500.0}, 1000.0},
   };
   for (const CASE &c : cases) {
      SCOPED_TRACE(c.name);
      // Both tables must give the same level: the ocean starts at cell 0, in the northern half,
      // which is never higher than the southern and is connected throughout.
      for (bool ocean : {false, true}) {
         std::unique_ptr<FLOOD_TABLE> table =
            ocean ? ocean_table(c.grid, 0, R_EARTH) : bathtub_table(c.grid, R_EARTH);
         double level = NAN;
         ASSERT_EQ(flood_table_level(table.get(), &c.target, &level), 0);
         EXPECT_EQ(level, c.level);
      }
   }
}

TEST(WaterLevel, IsTheLeastThatReachesItsTargetOnRandomGrids)
{
   for (unsigned seed : {21u, 22u}) {
      std::vector<float> g = random_grid(seed, -8000.0f, 9000.0f);
      std::unique_ptr<FLOOD_TABLE> tables[] = {bathtub_table(g, 3389.5),
                                               ocean_table(g, (int)(seed * 7919u % GRID_CELLS), 3389.5)};
      for (const std::unique_ptr<FLOOD_TABLE> &table : tables) {
         /* The water at the highest key, and targets from a sliver of it
          * to far beyond, where the search must double its way up. */
         FLOOD_STATS top;
         // The highest cell is itself at this level and so still dry. The share here is therefore
         // below 1, and the share of 1.0 tried next needs a higher level.
         flood_table_stats(table.get(), table->keys[GRID_CELLS - 1], &top);
         for (double share : {1e-6, 0.01, 0.3, 0.71, 0.999, top.fraction, 1.0})
            expect_least_level(table.get(), {TARGET_SHARE, share});
         for (double times : {1e-9, 0.01, 0.5, 1.0, 3.0, 1e4}) {
            expect_least_level(table.get(), {TARGET_VOLUME, times * top.volume});
            expect_least_level(table.get(), {TARGET_GEL, times * top.gel});
         }
      }
   }
}

TEST(WaterLevel, TargetsThatCannotBeReachedAreErrors)
{
   std::unique_ptr<FLOOD_TABLE> table = bathtub_table(random_grid(31u, -100.0f, 100.0f), 1.0);
   struct CASE {
      const char *name;
      WATER_TARGET target;
   } cases[] = {
      {"a share above 1", {TARGET_SHARE, 1.0000001}},
      {"a share of 0", {TARGET_SHARE, 0.0}},
      {"a negative volume", {TARGET_VOLUME, -5.0}},
      {"a GEL that is not a number", {TARGET_GEL, NAN}},
      {"an infinite volume", {TARGET_VOLUME, INFINITY}},
      {"a volume beyond every whole number a double holds", {TARGET_VOLUME, 1e300}},
      {"an unknown kind", {7, 1.0}},
   };
   for (const CASE &c : cases) {
      SCOPED_TRACE(c.name);
      // A recognisable value, to show that a refused target leaves the caller's level untouched.
      double level = 12345.0;
      EXPECT_EQ(flood_table_level(table.get(), &c.target, &level), -1);
      EXPECT_EQ(level, 12345.0);
   }
   double level = 0.0;
   // A valid target, so that in each call below the null pointer is the only thing wrong.
   WATER_TARGET gel = {TARGET_GEL, 1.0};
   EXPECT_EQ(flood_table_level(NULL, &gel, &level), -1);
   EXPECT_EQ(flood_table_level(table.get(), NULL, &level), -1);
}

TEST(Ocean, FromSeveralSourcesIsTheLeastOverThem)
{
   std::vector<float> g = random_grid(61u, -5000.0f, 5000.0f);
   const int sources[3] = {1234, 40000, 64799};
   std::vector<float> together(GRID_CELLS), one(GRID_CELLS);
   ASSERT_EQ(spill_levels_from(g.data(), sources, 3, together.data()), 0);
   // Infinity is the neutral start for a minimum: the first source's levels replace it everywhere.
   std::vector<float> least(GRID_CELLS, INFINITY);
   for (int s : sources) {
      ASSERT_EQ(spill_levels(g.data(), s, one.data()), 0);
      for (int i = 0; i < GRID_CELLS; i++)
         least[i] = std::min(least[i], one[i]);
   }
   // Exact comparison is right here: spill levels are heights picked by minimum and maximum, with
   // no arithmetic to round them.
   EXPECT_EQ(together, least);
   /* A source given twice changes nothing; a bad one is refused. */
   const int twice[2] = {1234, 1234};
   ASSERT_EQ(spill_levels_from(g.data(), twice, 2, together.data()), 0);
   ASSERT_EQ(spill_levels(g.data(), 1234, one.data()), 0);
   EXPECT_EQ(together, one);
   // The bad source comes second, so checking only the first would not catch it. An empty list of
   // sources is refused as well.
   const int bad[2] = {1234, GRID_CELLS};
   EXPECT_EQ(spill_levels_from(g.data(), bad, 2, together.data()), -1);
   EXPECT_EQ(spill_levels_from(g.data(), sources, 0, together.data()), -1);
}
