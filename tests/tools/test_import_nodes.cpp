/* The import of a netCDF grid of nodes laid out as NOAA's ETOPO5 is: rows
 * of nodes from the south pole to the north pole, both included, and
 * longitudes from 0 east that wrap (the axis's "modulo") with a spacing a
 * rounding off a whole turn.  Written here, small, through GDAL's
 * multidimensional netCDF writer; each node must count as the area around
 * it (the poles' rows half as tall), on nodes a whole turn apart. */
#include <gtest/gtest.h>

#include <math.h>

#include <string>
#include <vector>

#include <gdal.h>

#include "import.h"
#include "import_cells.h"
#include "naive_average.h"
#include "scratch_fixture.h"

namespace {

const int NODES_X = 72, NODES_Y = 37; /* 5 degrees apart, 90 S ... 90 N */

/* The layout to write: the longitude spacing as the file gives it, and
 * whether the longitude axis says it wraps. */
struct NODE_GRID {
   double lon_step;
   bool modulo;
};

/* A value per node that changes fast in both directions, so that a node
 * placed or weighted wrongly moves its cells' means. */
double node_value(int row, int col)
{
   return 1000.0 * sin(0.7 * col) + 37.0 * row * row - 11.0 * col;
}

/* A one-dimensional double variable VALUES along DIM, with its units and,
 * when MODULO, the COARDS "modulo" attribute ETOPO5 has. */
void write_axis(GDALGroupH group, GDALDimensionH dim, const char *name, const char *units,
                const std::vector<double> &values, bool modulo)
{
   GDALExtendedDataTypeH dt = GDALExtendedDataTypeCreate(GDT_Float64);
   GDALExtendedDataTypeH text = GDALExtendedDataTypeCreateString(0);
   GDALMDArrayH var = GDALGroupCreateMDArray(group, name, 1, &dim, dt, NULL);
   GUInt64 start = 0;
   size_t count = values.size();
   GDALMDArrayWrite(var, &start, &count, NULL, NULL, dt, values.data(), NULL, 0);
   GDALAttributeH a = GDALMDArrayCreateAttribute(var, "units", 0, NULL, text, NULL);
   GDALAttributeWriteString(a, units);
   GDALAttributeRelease(a);
   if (modulo) {
      a = GDALMDArrayCreateAttribute(var, "modulo", 0, NULL, text, NULL);
      GDALAttributeWriteString(a, " ");
      GDALAttributeRelease(a);
   }
   GDALMDArrayRelease(var);
   GDALExtendedDataTypeRelease(text);
   GDALExtendedDataTypeRelease(dt);
}

/* Writes GRID to PATH: ETOPO5's layout at 5 degrees, values node_value;
 * returns whether it was written. */
bool write_node_grid(const NODE_GRID &grid, const std::string &path)
{
   GDALAllRegister();
   GDALDriverH drv = GDALGetDriverByName("netCDF");
   GDALDatasetH ds = drv ? GDALCreateMultiDimensional(drv, path.c_str(), NULL, NULL) : NULL;
   if (!ds)
      return false;
   GDALGroupH root = GDALDatasetGetRootGroup(ds);
   GDALDimensionH dims[2] = {GDALGroupCreateDimension(root, "lat", NULL, NULL, NODES_Y, NULL),
                             GDALGroupCreateDimension(root, "lon", NULL, NULL, NODES_X, NULL)};
   std::vector<double> lat(NODES_Y), lon(NODES_X), z((size_t)NODES_X * NODES_Y);
   for (int i = 0; i < NODES_Y; i++)
      lat[i] = -90.0 + 5.0 * i;
   for (int j = 0; j < NODES_X; j++)
      lon[j] = grid.lon_step * j;
   for (int i = 0; i < NODES_Y; i++)
      for (int j = 0; j < NODES_X; j++)
         z[(size_t)i * NODES_X + j] = node_value(i, j);
   write_axis(root, dims[0], "lat", "degrees_north", lat, false);
   write_axis(root, dims[1], "lon", "degrees_east", lon, grid.modulo);
   GDALExtendedDataTypeH dt = GDALExtendedDataTypeCreate(GDT_Float64);
   GDALMDArrayH var = GDALGroupCreateMDArray(root, "rose", 2, dims, dt, NULL);
   GUInt64 start[2] = {0, 0};
   size_t count[2] = {NODES_Y, NODES_X};
   bool ok = var && GDALMDArrayWrite(var, start, count, NULL, NULL, dt, z.data(), NULL, 0);
   GDALMDArrayRelease(var);
   GDALExtendedDataTypeRelease(dt);
   GDALDimensionRelease(dims[0]);
   GDALDimensionRelease(dims[1]);
   GDALGroupRelease(root);
   GDALReleaseDataset(ds);
   return ok;
}

/* What the cells must be: each node the area half a step around it, on
 * nodes exactly 360 / 72 degrees apart; rows south first, the poles' rows
 * cut at the poles. */
std::vector<double> expected_cells(void)
{
   std::vector<double> lon = edges_from(-2.5, 360.0 / NODES_X, NODES_X);
   std::vector<double> lat = edges_from(-92.5, 5.0, NODES_Y);
   lat.front() = -90.0;
   lat.back() = 90.0;
   std::vector<double> z((size_t)NODES_X * NODES_Y);
   for (int i = 0; i < NODES_Y; i++)
      for (int j = 0; j < NODES_X; j++)
         z[(size_t)i * NODES_X + j] = node_value(i, j);
   SAMPLE_RULE rule = {0, 0.0, -HUGE_VAL, HUGE_VAL};
   return naive_average(lon, lat, z, rule, -2.5, 357.5, 1.0, 0.0, WEIGHT_TRUE_AREA);
}

/* Imports PATH with the default plan into CELLS and INFO; returns the
 * import's status, its error in ERROR. */
int import_nodes(const std::string &path, std::vector<double> *cells, IMPORT_INFO *info,
                 std::string *error)
{
   IMPORT_PLAN plan;
   default_import_plan(&plan);
   cells->assign(GRID_CELLS, 0.0);
   return import_cell_averages(path.c_str(), &plan, cells->data(), info, error);
}

class NodeGrid : public ScratchFolder {
 protected:
   NodeGrid() : ScratchFolder("nodes") {}
};

} // namespace

TEST_F(NodeGrid, EachNodeIsTheAreaAroundItOnAWholeTurn)
{
   struct CASE {
      const char *name;
      NODE_GRID grid;
      bool wraps_noted;
   } cases[] = {
      {"spacing a rounding off 5 degrees, modulo", {5.00005, true}, true},
      {"spacing exactly 5 degrees, modulo", {5.0, true}, false},
   };
   std::vector<double> want = expected_cells();
   for (const CASE &c : cases) {
      std::string file = path(std::string(c.name).substr(0, 12) + ".nc");
      ASSERT_TRUE(write_node_grid(c.grid, file)) << c.name;
      std::vector<double> cells;
      IMPORT_INFO info;
      std::string error;
      ASSERT_EQ(import_nodes(file, &cells, &info, &error), 0) << c.name << ": " << error;
      int differ = 0, first = -1;
      for (int k = 0; k < GRID_CELLS; k++)
         if (!(fabs(cells[k] - want[k]) <= 1e-6)) {
            differ++;
            first = first < 0 ? k : first;
         }
      EXPECT_EQ(differ, 0) << c.name << ": first at cell " << first << ": "
                           << (first < 0 ? 0.0 : cells[first]) << " against "
                           << (first < 0 ? 0.0 : want[first]);
      EXPECT_EQ(info.convention.find("longitudes wrap (the axis's modulo): 72 nodes a full turn") !=
                   std::string::npos,
                c.wraps_noted)
         << c.name << ": " << info.convention;
      EXPECT_NE(info.convention.find("rows are nodes from pole to pole, the poles included"),
                std::string::npos)
         << c.name << ": " << info.convention;
   }
}

/* Without the modulo attribute nothing says the axis wraps: the file's
 * spacing is taken as it stands, and no wrap is claimed. */
TEST_F(NodeGrid, NoModuloNoWrap)
{
   ASSERT_TRUE(write_node_grid({5.00005, false}, path("nodes.nc")));
   std::vector<double> cells;
   IMPORT_INFO info;
   std::string error;
   import_nodes(path("nodes.nc"), &cells, &info, &error);
   EXPECT_EQ(info.convention.find("longitudes wrap"), std::string::npos) << info.convention;
}
