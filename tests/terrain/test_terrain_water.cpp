/* Tests of where the terrain view draws water in ocean mode: the squares
 * with a corner in the ocean, over exactly the squares the mesh draws, with
 * the seam's and the edges' repeats, against a naive rule applied square by
 * square over the window. */
#include <gtest/gtest.h>

#include <stdlib.h>

#include <set>
#include <utility>
#include <vector>

#include "terrain.h"

namespace {

/* Spill levels that make water squares of every shape: random, in 0 ...
 * 999, with whole rows and columns (the seam's, the edges') low or high. */
std::vector<float> random_spill(unsigned seed)
{
   srand(seed);
   std::vector<float> spill(GRID_CELLS);
   for (int i = 0; i < GRID_CELLS; i++)
      spill[i] = (float)(rand() % 1000);
   for (int r = 0; r < GRID_ROWS; r++) {
      spill[r * GRID_COLS] = 0.0f;                  /* column 0: wet */
      spill[r * GRID_COLS + GRID_COLS - 1] = 999.0f; /* column 359: dry */
   }
   for (int c = 0; c < GRID_COLS; c++)
      spill[(GRID_ROWS - 1) * GRID_COLS + c] = 999.0f;
   return spill;
}

bool naive_corner_wet(const std::vector<float> &spill, int level, int row, int column)
{
   return spill[row * GRID_COLS + column] < (float)level;
}

typedef std::set<std::pair<int, int>> SQUARES; /* (x, z) of a unit square */

/* The naive rule: every square the mesh draws in row R (from its runs),
 * where it is drawn, kept when any of its four corners is in the ocean. */
SQUARES naive_water(const TERRAIN_WINDOW *w, int r, const std::vector<float> &spill, int level)
{
   SQUARES wet;
   TERRAIN_ROW row = terrain_row(w, r);
   for (int n = 0; n < row.run_count; n++)
      for (int k = 0; k < row.runs[n].cell_count; k++) {
         int c = row.runs[n].first_cell + k, m = row.cell_row;
         if (naive_corner_wet(spill, level, m, c) || naive_corner_wet(spill, level, m, c + 1) ||
             naive_corner_wet(spill, level, m + 1, c) ||
             naive_corner_wet(spill, level, m + 1, c + 1))
            wet.insert({c + (int)row.runs[n].shift_x, m + (int)row.shift_z});
      }
   return wet;
}

/* The unit squares the strips cover; fails on a strip that is not whole
 * squares, overlaps another or is empty. */
SQUARES strip_squares(const WATER_STRIP *strips, int count)
{
   SQUARES covered;
   for (int k = 0; k < count; k++) {
      const WATER_STRIP &s = strips[k];
      EXPECT_EQ(s.x0, (float)(int)s.x0);
      EXPECT_EQ(s.x1, (float)(int)s.x1);
      EXPECT_EQ(s.z, (float)(int)s.z);
      EXPECT_LT(s.x0, s.x1);
      for (int x = (int)s.x0; x < (int)s.x1; x++)
         EXPECT_TRUE(covered.insert({x, (int)s.z}).second) << "square " << x << " twice";
   }
   return covered;
}

TEST(TerrainWater, StripsCoverTheSquaresWithACornerInTheOcean)
{
   std::vector<float> spill = random_spill(3);
   /* Cameras in the middle, across the seam both ways, across both edges
    * and in the corners where both repeat at once. */
   const double cameras[][2] = {{180.0, 90.0}, {10.5, 90.0}, {350.2, 90.0}, {180.0, 5.0},
                                {180.0, 175.5}, {0.0, 0.0}, {359.0, 179.0}, {300.0, 150.0}};
   for (int level : {0, 1, 40, 500, 990, 1000}) {
      for (const auto &cam : cameras) {
         TERRAIN_WINDOW w = terrain_window(cam[0], cam[1]);
         for (int r = w.z0; r <= w.z1 - 2; r++) {
            WATER_STRIP strips[MAX_WATER_STRIPS];
            int count = terrain_water_strips(&w, r, spill.data(), level, strips);
            ASSERT_GE(count, 0);
            ASSERT_LE(count, MAX_WATER_STRIPS);
            ASSERT_EQ(naive_water(&w, r, spill, level), strip_squares(strips, count))
               << "level " << level << " camera " << cam[0] << ", " << cam[1] << " row " << r;
         }
      }
   }
}

/* The rectangles cover the naive rule's squares of the whole window, each
 * once; random water breaks them up, but open water (every corner wet, or
 * a wet band across the window) joins into one per repeat of the mesh. */
TEST(TerrainWater, RectanglesCoverTheSameSquaresEachOnce)
{
   static WATER_RECT rects[MAX_WATER_RECTS];
   std::vector<float> random = random_spill(5), open(GRID_CELLS, 0.0f), band(GRID_CELLS, 999.0f);
   for (int c = 0; c < GRID_COLS; c++)
      for (int r = 80; r < 100; r++)
         band[r * GRID_COLS + c] = 0.0f;
   const struct {
      const char *name;
      const std::vector<float> *spill;
      int most; /* rectangles at the most; 0: no bound */
   } fields[] = {{"random", &random, 0}, {"all ocean", &open, 4}, {"a wet band", &band, 4}};
   const double cameras[][2] = {{180.0, 90.0}, {10.5, 90.0}, {350.2, 90.0},
                                {180.0, 5.0},  {0.0, 0.0},   {359.0, 179.0}};
   for (const auto &f : fields)
      for (int level : {1, 500})
         for (const auto &cam : cameras) {
            TERRAIN_WINDOW w = terrain_window(cam[0], cam[1]);
            SQUARES want, got;
            for (int r = w.z0; r <= w.z1 - 2; r++) {
               SQUARES row = naive_water(&w, r, *f.spill, level);
               want.insert(row.begin(), row.end());
            }
            int count = terrain_water_rects(&w, f.spill->data(), level, rects);
            ASSERT_LE(count, MAX_WATER_RECTS);
            for (int k = 0; k < count; k++) {
               const WATER_RECT &q = rects[k];
               ASSERT_TRUE(q.x0 < q.x1 && q.z0 < q.z1) << f.name;
               for (int z = (int)q.z0; z < (int)q.z1; z++)
                  for (int x = (int)q.x0; x < (int)q.x1; x++)
                     EXPECT_TRUE(got.insert({x, z}).second) << f.name << ": square twice";
            }
            EXPECT_EQ(want, got) << f.name << " level " << level << " camera " << cam[0] << ", "
                                 << cam[1];
            if (f.most) {
               EXPECT_LE(count, f.most) << f.name << " camera " << cam[0] << ", " << cam[1];
            }
         }
}

TEST(TerrainWater, OneCornerIsEnoughAndTheLevelIsStrict)
{
   std::vector<float> spill(GRID_CELLS, 100.0f);
   /* Each corner of mesh cell (20, 30) in turn, alone below the level. */
   const int corners[4][2] = {{20, 30}, {20, 31}, {21, 30}, {21, 31}};
   for (const auto &corner : corners) {
      spill[corner[0] * GRID_COLS + corner[1]] = 50.0f;
      EXPECT_TRUE(water_square(spill.data(), 51, 20, 30)) << corner[0] << "," << corner[1];
      EXPECT_FALSE(water_square(spill.data(), 50, 20, 30)) << "at the water line: dry";
      EXPECT_FALSE(water_square(spill.data(), 51, 20, 32)) << "the cell beyond";
      spill[corner[0] * GRID_COLS + corner[1]] = 100.0f;
   }
   /* A strip ends at a dry square and starts again after it. */
   for (int c = 100; c <= 110; c++)
      spill[60 * GRID_COLS + c] = 0.0f;
   spill[60 * GRID_COLS + 105] = 100.0f;
   TERRAIN_WINDOW w = terrain_window(105.0, 60.0);
   WATER_STRIP strips[MAX_WATER_STRIPS];
   /* Window row 59 draws mesh row 59, whose south corners are row 60. */
   int count = terrain_water_strips(&w, 59, spill.data(), 1, strips);
   ASSERT_EQ(count, 1) << "corners 100 ... 110 and 104/106 around the dry 105: one strip";
   EXPECT_EQ(strips[0].x0, 99.0f);
   EXPECT_EQ(strips[0].x1, 111.0f);
   EXPECT_EQ(strips[0].z, 59.0f);
   EXPECT_EQ(terrain_water_strips(&w, 58, spill.data(), 1, strips), 0);
}

} // namespace
