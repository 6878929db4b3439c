/* Tests of the window of cells and the runs each row draws: the worked cases
 * of the wrap across the seam and the edges, and a sweep of camera positions
 * over which every window cell is drawn exactly once, from the right mesh
 * cell, without reading outside the index array. */
#include <gtest/gtest.h>

#include <vector>

#include "terrain.h"

namespace {

// Checks which mesh cells are drawn for a camera position. terrain_window turns the position into
// cell bounds, and terrain_row turns one row of that window into a mesh row and runs of index
// entries, with shifts that put them at their world place. Worked cases fix the values first;
// check_window then derives the expected coverage from the bounds alone and is run over a sweep of
// positions. The last test covers terrain_camera_cell by itself.
const int INDEX_ENTRIES = 385566;
// An index row stores 359 cells but the map repeats after 358, so mesh column 358 is never drawn,
// while all 179 cell rows are.
const int X_PERIOD = 358, Z_PERIOD = 179;

TEST(TerrainWindow, BoundsAreTruncatedTowardZero)
{
   // The window reaches 60 to each side before truncation: 10.5 gives -49.5 and 70.5, hence -49
   // and 70, where rounding down would give -50.
   struct {
      double x, z;
      int x0, x1, z0, z1;
   } cases[] = {
      {10.5, 10.0, -49, 70, -50, 70},
      {299.5, 170.0, 239, 359, 110, 230},
      {320.0, 0.0, 260, 380, -60, 60},
      {0.0, 179.0, -60, 60, 119, 239},
      {359.0, 59.5, 299, 419, 0, 119},
   };
   for (const auto &c : cases) {
      TERRAIN_WINDOW w = terrain_window(c.x, c.z);
      EXPECT_EQ(c.x0, w.x0) << c.x;
      EXPECT_EQ(c.x1, w.x1) << c.x;
      EXPECT_EQ(c.z0, w.z0) << c.z;
      EXPECT_EQ(c.z1, w.z1) << c.z;
   }
}

// A run by its first and last mesh cell, both included: {310, 357} is 48 cells. The shift added to
// a mesh column gives the world column.
struct RUN_WANT {
   int first, last;
   float shift;
};

TEST(TerrainRow, RunsAcrossTheSeam)
{
   // Order counts: the shifted run comes first, and an empty one must not be listed. At x 10.5
   // cells 310 ... 357 less 358 land on world columns -48 ... -1, and 0 ... 68 follow in place.
   struct {
      const char *name;
      double x;
      std::vector<RUN_WANT> runs;
   } cases[] = {
      {"x 10.5 wraps left", 10.5, {{310, 357, -358.0f}, {0, 68, 0.0f}}},
      {"x 299.5: the shifted run is empty", 299.5, {{239, 357, 0.0f}}},
      {"x 320 wraps right", 320.0, {{0, 19, 358.0f}, {260, 357, 0.0f}}},
      {"x 59: x0 = -1, the shifted run is empty", 59.0, {{0, 117, 0.0f}}},
      {"x 300: x1 = 360, the shifted run is empty", 300.0, {{240, 357, 0.0f}}},
      {"x 180: no wrap", 180.0, {{120, 238, 0.0f}}},
   };
   for (const auto &c : cases) {
      TERRAIN_WINDOW w = terrain_window(c.x, 90.0);
      // At z 90 the window's rows run from 30 to 148, so row 37 is one that is drawn in place.
      TERRAIN_ROW row = terrain_row(&w, 37);
      ASSERT_EQ((int)c.runs.size(), row.run_count) << c.name;
      for (int n = 0; n < row.run_count; n++) {
         const TERRAIN_RUN &run = row.runs[n];
         const RUN_WANT &want = c.runs[n];
         EXPECT_EQ(want.first, run.first_cell) << c.name << " run " << n;
         EXPECT_EQ(want.last - want.first + 1, run.cell_count) << c.name << " run " << n;
         EXPECT_EQ(want.shift, run.shift_x) << c.name << " run " << n;
         EXPECT_EQ(6 * (359 * 37 + want.first), run.first_index) << c.name << " run " << n;
         EXPECT_EQ(6 * run.cell_count, run.index_count) << c.name << " run " << n;
      }
   }
}

TEST(TerrainRow, RowsAcrossTheEdges)
{
   // The mesh row is r brought into 0 ... 178, and the shift takes it back: -50 becomes 129 with
   // shift -179, and 228 becomes 49 with shift 179.
   struct {
      const char *name;
      double z;
      int r, cell_row;
      float shift;
   } cases[] = {
      {"z 10: first row", 10.0, -50, 129, -179.0f},
      {"z 10: last shifted row", 10.0, -1, 178, -179.0f},
      {"z 10: first row in place", 10.0, 0, 0, 0.0f},
      {"z 10: last row", 10.0, 68, 68, 0.0f},
      {"z 170: first row", 170.0, 110, 110, 0.0f},
      {"z 170: last row in place", 170.0, 178, 178, 0.0f},
      {"z 170: first shifted row", 170.0, 179, 0, 179.0f},
      {"z 170: last row", 170.0, 228, 49, 179.0f},
   };
   for (const auto &c : cases) {
      TERRAIN_WINDOW w = terrain_window(180.0, c.z);
      TERRAIN_ROW row = terrain_row(&w, c.r);
      EXPECT_EQ(c.cell_row, row.cell_row) << c.name;
      EXPECT_EQ(c.shift, row.shift_z) << c.name;
      EXPECT_EQ(6 * (359 * c.cell_row + 120), row.runs[0].first_index) << c.name;
   }
}

// The remainder of a negative number is negative or 0 in C++, so the period is added and the
// remainder taken again: -50 gives -50, then 129; 20 gives 199, then 20.
int mesh_period_cell(int world, int period)
{
   return ((world % period) + period) % period;
}

/* Checks one camera position; returns the number of faults found. */
int check_window(double x, double z)
{
   TERRAIN_WINDOW w = terrain_window(x, z);
   /* The cells a window covers: x0 ... x1 - 2, less the column at x0 when
    * it lies left of 0 and the one at x1 - 2 when it lies at 358 or beyond:
    * the mesh repeats every 358 columns, so one cell is lost at the seam. */
   int lo = w.x0 < 0 ? w.x0 + 1 : w.x0;
   // At x 320, x1 is 380 and 378 lies past the seam, so hi is 377. At x 300 it drops from 358 to
   // 357, which leaves nothing to shift.
   int hi = w.x1 - 2 >= X_PERIOD ? w.x1 - 3 : w.x1 - 2;
   int faults = 0;
   for (int r = w.z0; r <= w.z1 - 2; r++) {
      TERRAIN_ROW row = terrain_row(&w, r);
      faults += row.cell_row < 0 || row.cell_row >= Z_PERIOD;
      faults += row.cell_row + (int)row.shift_z != r;
      faults += row.cell_row != mesh_period_cell(r, Z_PERIOD);
      /* How often each world column from x0 - 1 to x1 is drawn. */
      std::vector<int> drawn(w.x1 - w.x0 + 2, 0);
      for (int n = 0; n < row.run_count; n++) {
         const TERRAIN_RUN &run = row.runs[n];
         faults += run.cell_count <= 0 || run.index_count != 6 * run.cell_count;
         faults += run.first_index != 6 * (359 * row.cell_row + run.first_cell);
         faults += run.first_index < 0 || run.first_index + run.index_count > INDEX_ENTRIES;
         faults += run.first_cell < 0 || run.first_cell + run.cell_count > X_PERIOD;
         faults += run.shift_x != 0.0f && run.shift_x != X_PERIOD && run.shift_x != -X_PERIOD;
         for (int k = 0; k < run.cell_count; k++) {
            int world = run.first_cell + k + (int)run.shift_x;
            faults += mesh_period_cell(world, X_PERIOD) != run.first_cell + k;
            // A column beyond even the spare ones has no counter, so it is a fault at once instead
            // of an index outside the vector.
            if (world < w.x0 - 1 || world > w.x1)
               faults++;
            else
               drawn[world - (w.x0 - 1)]++;
         }
      }
      for (int world = w.x0 - 1; world <= w.x1; world++)
         faults += drawn[world - (w.x0 - 1)] != (world >= lo && world <= hi ? 1 : 0);
   }
   return faults;
}

TEST(TerrainRow, EveryWindowCellOnceOverASweepOfCameras)
{
   // Fixed values sit around the places where the bounds change: 59.75 and 60.0 both give z0 = 0,
   // by truncation. The step of 0.25 is exact in binary, so the sweeps hit whole numbers and the
   // far edge exactly.
   const double fixed_z[] = {0.0, 0.5, 59.75, 60.0, 118.9, 119.0, 119.5, 179.0};
   const double fixed_x[] = {0.0, 0.95, 10.5, 59.0, 179.0, 299.5, 300.0, 358.99, 359.0};
   for (double z : fixed_z)
      for (double x = 0.0; x <= 359.0; x += 0.25)
         ASSERT_EQ(0, check_window(x, z)) << "camera x " << x << " z " << z;
   for (double x : fixed_x)
      for (double z = 0.0; z <= 179.0; z += 0.25)
         ASSERT_EQ(0, check_window(x, z)) << "camera x " << x << " z " << z;
}

TEST(TerrainCameraCell, TheCellWhoseFirstCornerIsUnderTheCamera)
{
   // z gives the row and x the column. Row 179 and column 359 are possible at the far edges, one
   // past the last mesh cell.
   const struct {
      const char *name;
      double x, z;
      int row, column;
   } cases[] = {
      {"start", 0.0, 0.0, 0, 0},
      {"inside a cell", 10.7, 20.2, 20, 10},
      {"the wrap's far edges", 359.0, 179.0, 179, 359},
      {"just below an edge", 358.999, 178.999, 178, 358},
      {"rounding past the edges stays inside", 359.5, -0.0001, 0, 359},
   };
   for (const auto &c : cases) {
      // Starting from -1, which no case expects, shows an output that was not written.
      int row = -1, column = -1;
      terrain_camera_cell(c.x, c.z, &row, &column);
      EXPECT_EQ(row, c.row) << c.name;
      EXPECT_EQ(column, c.column) << c.name;
   }
}

} // namespace
