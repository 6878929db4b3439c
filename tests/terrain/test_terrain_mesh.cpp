/* Tests of the terrain mesh: the index layout and winding, the vertices, the
 * smooth normals against a slow reference written straight from their
 * definition, and the failure when an array cannot be obtained.  No window:
 * the build makes no GL calls, and allegro_message without a system driver
 * prints to standard output. */
#include <gtest/gtest.h>

#include <math.h>
#include <stdlib.h>

#include <random>
#include <string>
#include <vector>

#include "data.h"
#include "synth.h"
#include "surface.h"
#include "terrain.h"

namespace {

// Tests that look at heights share one path: they fill the global topo_grid, build_terrain_mesh
// turns its first rows and columns into vertices, indices and normals in a zeroed local record,
// the results are compared with values worked out here, and release_terrain_mesh frees the arrays.
// The grid outlives a test, so a test that depends on heights has to fill it first. The two
// allocation tests swap the terrain_mesh_alloc pointer for a counting allocator and put malloc
// back before they compare anything.
const int FULL_COLUMNS = 360, FULL_ROWS = 180;

void fill_topo(double (*elevation)(int row, int column))
{
   for (int r = 0; r < GRID_ROWS; r++)
      for (int c = 0; c < GRID_COLS; c++)
         topo_grid[r * GRID_COLS + c] = (float)elevation(r, c);
}

// No two grid points share a height: a row spans at most 359 * 0.5 = 179.5, less than the 1000
// between rows. A vertex that reads the wrong row or column therefore shows up. The values are
// multiples of 0.5 and small enough for a float to hold exactly.
double distinct_elevation(int r, int c) { return r * 1000.0 + c * 0.5 - 7000.0; }

/* The six index entries a cell should hold, from its corner vertices. */
void expected_cell(int columns, int k, int i, uint32_t out[6])
{
   uint32_t c00 = (uint32_t)(i * columns + k), c10 = c00 + 1;
   uint32_t c01 = c00 + (uint32_t)columns, c11 = c01 + 1;
   // Both triangles contain the diagonal from c00 to c11. For cell (0, 0) of a 360-column mesh the
   // corners are 0, 1, 360 and 361, which gives 361, 1, 0 and 360, 361, 0. The order within a
   // triangle matters too, because it sets the winding.
   uint32_t cell[6] = {c11, c10, c00, c01, c11, c00};
   for (int n = 0; n < 6; n++)
      out[n] = cell[n];
}

TEST(TerrainMesh, LayoutOfTheFullMesh)
{
   fill_topo(distinct_elevation);
   TERRAIN_MESH mesh = {};
   ASSERT_EQ(0, build_terrain_mesh(&mesh, FULL_COLUMNS, FULL_ROWS));
   EXPECT_EQ(360, mesh.columns);
   EXPECT_EQ(180, mesh.rows);
   // A mesh has one cell fewer than vertices each way, and two triangles per cell: 2 * 359 * 179 =
   // 128522, so 385566 indices.
   EXPECT_EQ(128522, mesh.triangle_count);

   // Written out by hand, so that a mistake in expected_cell cannot hide one in the mesh. The last
   // cell is k = 358, i = 178, whose first corner is 178 * 360 + 358 = 64438.
   const uint32_t first[6] = {361, 1, 0, 360, 361, 0};
   const uint32_t last[6] = {64799, 64439, 64438, 64798, 64799, 64438};
   for (int n = 0; n < 6; n++) {
      EXPECT_EQ(first[n], mesh.indices[n]) << "entry " << n;
      EXPECT_EQ(last[n], mesh.indices[385566 - 6 + n]) << "entry from the end " << 6 - n;
   }
   /* Every cell at 6 * (359 i + k), holding its own corners. */
   for (int i = 0; i < 179; i++)
      for (int k = 0; k < 359; k++) {
         uint32_t want[6];
         expected_cell(360, k, i, want);
         const uint32_t *got = mesh.indices + 6 * (359 * i + k);
         for (int n = 0; n < 6; n++)
            ASSERT_EQ(want[n], got[n]) << "cell (" << k << ", " << i << ") entry " << n;
      }

   // Vertex (5, 7) has elevation 7000 + 2.5 - 7000 = 2.5, so its y is 0.000625. The product is
   // taken in double and then rounded to float, as the exact comparison requires.
   const float *v = mesh.vertices + 3 * (7 * 360 + 5);
   EXPECT_EQ(5.0f, v[0]);
   EXPECT_EQ((float)(topo_grid[7 * 360 + 5] * 0.00025), v[1]);
   EXPECT_EQ(7.0f, v[2]);
   v = mesh.vertices + 3 * 64799;
   EXPECT_EQ(359.0f, v[0]);
   EXPECT_EQ(179.0f, v[2]);
   release_terrain_mesh(&mesh);
}

TEST(TerrainMesh, EveryTriangleWindsCounterClockwiseFromAbove)
{
   fill_topo(distinct_elevation);
   TERRAIN_MESH mesh = {};
   ASSERT_EQ(0, build_terrain_mesh(&mesh, FULL_COLUMNS, FULL_ROWS));
   long wrong = 0;
   for (int t = 0; t < mesh.triangle_count; t++) {
      const uint32_t *tri = mesh.indices + 3 * t;
      const float *p0 = mesh.vertices + 3 * tri[0];
      const float *p1 = mesh.vertices + 3 * tri[1];
      const float *p2 = mesh.vertices + 3 * tri[2];
      /* y of (p1 - p0) x (p2 - p0): heights play no part. */
      float y = (p1[2] - p0[2]) * (p2[0] - p0[0]) - (p1[0] - p0[0]) * (p2[2] - p0[2]);
      // The value is twice the triangle's area seen from above, positive when the winding is
      // right. For the first triangle p1 - p0 is (0, -1) and p2 - p0 is (-1, -1) in x and z,
      // giving 1 - 0 = 1. The x and z coordinates are whole numbers, so exact comparison is sound.
      wrong += y != 1.0f;
   }
   EXPECT_EQ(0, wrong);
   release_terrain_mesh(&mesh);
}

TEST(TerrainMesh, ASmallerMeshStillReadsRowsOfTheFullGrid)
{
   fill_topo(distinct_elevation);
   TERRAIN_MESH mesh = {};
   ASSERT_EQ(0, build_terrain_mesh(&mesh, 10, 8));
   EXPECT_EQ(18 * 7, mesh.triangle_count);
   const float *v = mesh.vertices + 3 * (7 * 10 + 5);
   EXPECT_EQ(5.0f, v[0]);
   // The mesh is 10 columns wide but the grid keeps its own row length. Using the mesh's width as
   // the stride would read entry 75, elevation -6962.5, in place of 2.5.
   EXPECT_EQ((float)(topo_grid[7 * GRID_COLS + 5] * 0.00025), v[1]);
   EXPECT_EQ(7.0f, v[2]);
   uint32_t want[6];
   expected_cell(10, 8, 6, want);
   for (int n = 0; n < 6; n++)
      EXPECT_EQ(want[n], mesh.indices[6 * (9 * 6 + 8) + n]);
   release_terrain_mesh(&mesh);
}

TEST(TerrainMesh, SharingCountsMatchTheIndexArray)
{
   // The diagonal makes the corners differ: the first and last vertices lie on it and belong to
   // both triangles of their cell, the other two corners to one. A vertex along an edge has 3 and
   // an inner one 6.
   EXPECT_EQ(2, terrain_vertex_share_count(360, 180, 0, 0));
   EXPECT_EQ(1, terrain_vertex_share_count(360, 180, 0, 359));
   EXPECT_EQ(1, terrain_vertex_share_count(360, 180, 179, 0));
   EXPECT_EQ(2, terrain_vertex_share_count(360, 180, 179, 359));
   EXPECT_EQ(3, terrain_vertex_share_count(360, 180, 0, 200));
   EXPECT_EQ(6, terrain_vertex_share_count(360, 180, 90, 200));

   fill_topo(distinct_elevation);
   // The smallest sizes leave out whole kinds of vertex: 2 x 2 is corners only, and 3 x 2 and 2 x
   // 3 have edges but no inside.
   const int sizes[][2] = {{2, 2}, {3, 2}, {2, 3}, {5, 4}, {360, 180}};
   for (const auto &size : sizes) {
      TERRAIN_MESH mesh = {};
      ASSERT_EQ(0, build_terrain_mesh(&mesh, size[0], size[1]));
      std::vector<int> seen(size[0] * size[1], 0);
      for (int n = 0; n < 3 * mesh.triangle_count; n++)
         seen.at(mesh.indices[n])++;
      int wrong = 0;
      for (int j = 0; j < size[1]; j++)
         for (int k = 0; k < size[0]; k++)
            wrong += seen[j * size[0] + k] != terrain_vertex_share_count(size[0], size[1], j, k);
      EXPECT_EQ(0, wrong) << size[0] << " x " << size[1];
      release_terrain_mesh(&mesh);
   }
}

double zero_elevation(int, int) { return 0.0; }
double rising_along_x(int, int c) { return 500.0 * c; }
double rising_along_z(int r, int) { return -1200.0 + 300.0 * r; }

TEST(TerrainMesh, PlanesGiveTheirOwnNormalEverywhere)
{
   struct {
      const char *name;
      double (*elevation)(int, int);
      // For a height y = s * x the upward normal runs along (-s, 1, 0), and likewise for z. The
      // slope is per grid step after scaling, and the constant -1200 in rising_along_z must not
      // matter.
      double x, y, z; /* direction of the expected normal */
   } cases[] = {
      {"all zero", zero_elevation, 0.0, 1.0, 0.0},
      {"rising 500 per column", rising_along_x, -500.0 * HEIGHT_SCALE, 1.0, 0.0},
      {"rising 300 per row", rising_along_z, 0.0, 1.0, -300.0 * HEIGHT_SCALE},
   };
   for (const auto &c : cases) {
      fill_topo(c.elevation);
      TERRAIN_MESH mesh = {};
      ASSERT_EQ(0, build_terrain_mesh(&mesh, FULL_COLUMNS, FULL_ROWS));
      double length = sqrt(c.x * c.x + c.y * c.y + c.z * c.z);
      double want[3] = {c.x / length, c.y / length, c.z / length};
      double worst = 0.0;
      // Edges and corners need no exception: all faces of a plane have the same normal, so the
      // mean is that normal however many triangles meet at a vertex.
      for (int v = 0; v < 64800; v++)
         for (int a = 0; a < 3; a++)
            worst = fmax(worst, fabs(mesh.normals[3 * v + a] - want[a]));
      EXPECT_LT(worst, 1e-6) << c.name;
      release_terrain_mesh(&mesh);
   }
}

/* The normal of vertex V as defined: the mean of the unit normals of the
 * triangles that contain it, found by scanning the whole index array, then
 * made unit length; double precision throughout.  Also returns how many
 * triangles it found. */
void reference_normal(const TERRAIN_MESH *mesh, uint32_t v, double out[3], int *found)
{
   double sum[3] = {0.0, 0.0, 0.0};
   *found = 0;
   for (int t = 0; t < mesh->triangle_count; t++) {
      const uint32_t *tri = mesh->indices + 3 * t;
      if (tri[0] != v && tri[1] != v && tri[2] != v)
         continue;
      const float *p0 = mesh->vertices + 3 * tri[0];
      const float *p1 = mesh->vertices + 3 * tri[1];
      const float *p2 = mesh->vertices + 3 * tri[2];
      double a[3], b[3];
      for (int n = 0; n < 3; n++) {
         // Widened before the subtraction, so that the difference is not rounded to float.
         a[n] = (double)p1[n] - p0[n];
         b[n] = (double)p2[n] - p0[n];
      }
      double f[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2],
                     a[0] * b[1] - a[1] * b[0]};
      double length = sqrt(f[0] * f[0] + f[1] * f[1] + f[2] * f[2]);
      for (int n = 0; n < 3; n++)
         sum[n] += f[n] / length;
      ++*found;
   }
   double length = sqrt(sum[0] * sum[0] + sum[1] * sum[1] + sum[2] * sum[2]);
   for (int n = 0; n < 3; n++)
      out[n] = sum[n] / length;
}

TEST(TerrainMesh, NormalsMatchTheReferenceOnRandomGrids)
{
   // Sizes stay small because the reference scans all triangles for each vertex: 1200 * 2262 steps
   // for 40 x 30, but over eight thousand million for the full mesh. The fixed seeds make a
   // failure repeatable.
   const struct {
      int columns, rows;
      unsigned seed;
   } cases[] = {{2, 2, 1}, {2, 5, 2}, {6, 2, 3}, {17, 11, 4}, {40, 30, 5}};
   for (const auto &c : cases) {
      std::mt19937 random(c.seed);
      std::uniform_real_distribution<float> elevation(-20000.0f, 20000.0f);
      for (float &h : topo_grid)
         h = elevation(random);
      TERRAIN_MESH mesh = {};
      ASSERT_EQ(0, build_terrain_mesh(&mesh, c.columns, c.rows));
      double worst = 0.0;
      for (int v = 0; v < c.columns * c.rows; v++) {
         double want[3];
         int found;
         reference_normal(&mesh, (uint32_t)v, want, &found);
         EXPECT_EQ(terrain_vertex_share_count(c.columns, c.rows, v / c.columns, v % c.columns),
                   found);
         for (int a = 0; a < 3; a++)
            worst = fmax(worst, fabs(mesh.normals[3 * v + a] - want[a]));
      }
      EXPECT_LT(worst, 2e-6) << c.columns << " x " << c.rows << " seed " << c.seed;
      release_terrain_mesh(&mesh);
   }
}

TEST(TerrainMesh, DefaultDataSetHasUnitNormalsPointingUp)
{
   std::vector<int32_t> topo(GRID_CELLS), inertia(GRID_CELLS), albedo(GRID_CELLS);
   synth_planet(SYNTH_DEFAULT_SEED, topo.data(), inertia.data(), albedo.data());
   for (int n = 0; n < GRID_CELLS; n++)
      topo_grid[n] = grid_value_from_stored(topo[n]);
   TERRAIN_MESH mesh = {};
   ASSERT_EQ(0, build_terrain_mesh(&mesh, FULL_COLUMNS, FULL_ROWS));
   double worst = 0.0;
   int downward = 0;
   for (int v = 0; v < 64800; v++) {
      const float *n = mesh.normals + 3 * v;
      worst = fmax(worst, fabs(sqrt((double)n[0] * n[0] + (double)n[1] * n[1] +
                                    (double)n[2] * n[2]) - 1.0));
      // Negated so that a NaN counts as downward; fmax above would pass over it.
      downward += !(n[1] > 0.0f);
   }
   EXPECT_LT(worst, 1e-6);
   EXPECT_EQ(0, downward);
   release_terrain_mesh(&mesh);
}

/* An allocator that refuses its FAIL_AT-th request (counting from 1). */
int allocations, fail_at;
void *failing_alloc(size_t bytes)
{
   // The refused request is counted as well, so after a build that stops at once, allocations
   // equals fail_at.
   return ++allocations == fail_at ? NULL : malloc(bytes);
}

TEST(TerrainMesh, AnArrayThatCannotBeObtained)
{
   fill_topo(distinct_elevation);
   // The empty first name lets which, counted from 1, index the table directly.
   const char *names[] = {"", "indices", "vertices", "face normals", "normals"};
   for (int which = 1; which <= 4; which++) {
      float sentinel;
      TERRAIN_MESH mesh = {};
      // A recognisable address that is only compared, to show whether a failed build writes to
      // normals. Null would not tell an untouched field from a cleared one.
      mesh.normals = &sentinel;
      allocations = 0;
      fail_at = which;
      terrain_mesh_alloc = failing_alloc;
      testing::internal::CaptureStdout();
      int result = build_terrain_mesh(&mesh, 12, 9);
      fflush(stdout);
      std::string printed = testing::internal::GetCapturedStdout();
      terrain_mesh_alloc = malloc;

      EXPECT_EQ(-1, result) << names[which];
      EXPECT_EQ(which, allocations) << names[which] << ": nothing asked after the failure";
      EXPECT_EQ("Failed to create terrain!", printed) << names[which];
      // The sizes and the triangle count are filled in even though the build failed, so they are
      // no sign of a usable mesh.
      EXPECT_EQ(12, mesh.columns);
      EXPECT_EQ(9, mesh.rows);
      EXPECT_EQ(22 * 8, mesh.triangle_count);
      /* What was obtained is released (LeakSanitizer checks it), and the
       * record keeps no pointer to it. */
      EXPECT_EQ(nullptr, mesh.indices) << names[which];
      EXPECT_EQ(nullptr, mesh.vertices) << names[which];
      EXPECT_EQ(&sentinel, mesh.normals) << names[which] << ": normals are set only on success";
   }
}

TEST(TerrainMesh, InitPassesAFailureOnWithOneMessage)
{
   fill_topo(zero_elevation);
   allocations = 0;
   fail_at = 2;
   terrain_mesh_alloc = failing_alloc;
   testing::internal::CaptureStdout();
   int result = init_terrain_mesh();
   fflush(stdout);
   std::string printed = testing::internal::GetCapturedStdout();
   terrain_mesh_alloc = malloc;
   EXPECT_EQ(-1, result);
   // Comparing the whole output also catches a second message from init_terrain_mesh on top of the
   // build's own.
   EXPECT_EQ("Failed to create terrain!", printed);
   // No test in this file builds successfully into the global record, so nothing earlier can have
   // set this pointer.
   EXPECT_EQ(nullptr, terrain_mesh.normals);
}

TEST(TerrainMesh, SizesOutsideTheGridAreRefusedQuietly)
{
   // The limits are 2 to 360 columns and 2 to 180 rows; the first four sizes miss one of them by
   // one. A refusal returns -1 like a failed allocation, but prints nothing and leaves the record
   // as it was.
   const int sizes[][2] = {{1, 180}, {360, 1}, {361, 180}, {360, 181}, {0, 0}, {-4, 10}};
   for (const auto &size : sizes) {
      TERRAIN_MESH mesh = {};
      testing::internal::CaptureStdout();
      EXPECT_EQ(-1, build_terrain_mesh(&mesh, size[0], size[1]));
      fflush(stdout);
      EXPECT_EQ("", testing::internal::GetCapturedStdout());
      EXPECT_EQ(0, mesh.columns);
      EXPECT_EQ(nullptr, mesh.indices);
   }
}

} // namespace
