/* Tests of cell names: a position read back into its cell (both
 * hemispheres, the poles, the seam, longitudes beyond a turn), every cell's
 * own name read back to itself, and the grid's lowest cell. */
#include <gtest/gtest.h>

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "surface.h"

namespace {

TEST(CellNames, APositionsCell)
{
   const struct {
      const char *name;
      double lat, east;
      int row, column;
   } cases[] = {
      {"a centre in the north west", 64.5, -9.5, 25, 9},
      {"a centre in the south east", -42.5, 70.5, 132, 289},
      {"the north pole", 90.0, 0.0, 0, 0},
      {"the south pole", -90.0, 0.0, 179, 0},
      {"an edge: the cell south of it", 64.0, -9.5, 26, 9},
      {"longitude 0: the cell east of it", 0.5, 0.0, 89, 0},
      {"just east of 0", 0.5, 0.25, 89, 359},
      {"180 from either side", 0.5, 180.0, 89, 180},
      {"-180", 0.5, -180.0, 89, 180},
      {"east longitudes beyond 180", 0.5, 350.5, 89, 9},
      {"more than a turn", 0.5, -729.5, 89, 9},
   };
   for (const auto &c : cases)
      EXPECT_EQ(cell_at(c.lat, c.east), c.row * GRID_COLS + c.column) << c.name;
   EXPECT_EQ(cell_at(90.5, 0.0), -1);
   EXPECT_EQ(cell_at(-91.0, 0.0), -1);
   EXPECT_EQ(cell_at(NAN, 0.0), -1);
   EXPECT_EQ(cell_at(0.0, INFINITY), -1);
}

/* Every cell's written name, read back as signed degrees, is that cell. */
TEST(CellNames, EveryNameReadsBackToItsCell)
{
   for (int cell = 0; cell < GRID_CELLS; cell++) {
      char lat[16], lon[16];
      format_latitude(cell / GRID_COLS, lat, sizeof lat);
      format_longitude(cell % GRID_COLS, lon, sizeof lon);
      double north = atof(lat) * (lat[strlen(lat) - 1] == 'S' ? -1.0 : 1.0);
      double east = atof(lon) * (lon[strlen(lon) - 1] == 'W' ? -1.0 : 1.0);
      ASSERT_EQ(cell_at(north, east), cell) << lat << " " << lon;
   }
}

TEST(CellNames, LowestCellFirstInRowOrder)
{
   std::vector<float> grid(GRID_CELLS);
   srand(5);
   for (float &h : grid)
      h = (float)(rand() % 20000 - 5000);
   /* Naive: the least value, then the first cell holding it. */
   float least = grid[0];
   for (float h : grid)
      least = h < least ? h : least;
   int first = 0;
   while (grid[first] != least)
      first++;
   EXPECT_EQ(lowest_grid_cell(grid.data()), first);
   grid[40000] = -9000.0f;
   grid[30000] = -9000.0f;
   EXPECT_EQ(lowest_grid_cell(grid.data()), 30000) << "a tie: the first in row order";
   grid[0] = NAN;
   grid[1] = -INFINITY;
   EXPECT_EQ(lowest_grid_cell(grid.data()), 1) << "NaN is never lowest";
   std::vector<float> none(GRID_CELLS, NAN);
   EXPECT_EQ(lowest_grid_cell(none.data()), -1);
   EXPECT_EQ(lowest_grid_cell(NULL), -1);
}

} // namespace
