/* korvi-grid export held against GDAL and OGR: every product read back by
 * them.  A grid of two basins in a plain (the east one across the 180th
 * meridian) on Mars's coordinate system: the grid's values at each cell's
 * true east longitude and latitude (the seam and both poles), the body and
 * its radius; the water's depths; the spill levels against flood --ocean
 * at many levels; the basins' labels and table; the outline's polygons,
 * valid, split at the 180th meridian, their areas those flood prints. */
#include <gtest/gtest.h>

#include <math.h>
#include <stdlib.h>

#include <gdal.h>
#include <ogr_api.h>
#include <ogr_srs_api.h>

#include <string>
#include <vector>

#include "data.h"
#include "gridtool.h"
#include "run_command.h"
#include "scratch_fixture.h"
#include "sidecar.h"

namespace {

// Row 90 has its centre at 89.5 - 90 = 0.5 S. Columns run westwards from longitude 0, so column 90
// is centred on 90.5 W and column 180 on 180.5 W, which is 179.5 E; the tests name these cells so.
const int WEST_LOWEST = 90 * GRID_COLS + 90, EAST_LOWEST = 90 * GRID_COLS + 180;

/* A plain at 1000; a west basin (rows 70 ... 110, columns 70 ... 110) at
 * -1000, its lowest cell -1500; an east basin across west longitude 180
 * (columns 165 ... 195) at -2000, its lowest -3000. */
double two_basins(int r, int c)
{
   int i = r * GRID_COLS + c;
   // The two lowest cells lie inside the basins' rectangles, so they must be tested before them or
   // they would get the floor's height.
   if (i == WEST_LOWEST)
      return -1500.0;
   if (i == EAST_LOWEST)
      return -3000.0;
   // Both ends count: the west basin has 41 x 41 = 1681 cells, the east one 41 x 31 = 1271.
   if (r >= 70 && r <= 110 && c >= 70 && c <= 110)
      return -1000.0;
   if (r >= 70 && r <= 110 && c >= 165 && c <= 195)
      return -2000.0;
   return 1000.0;
}

// Writes the three grids each test starts from, runs export on them and reads rasters back by
// geographic position instead of by pixel order.
class Export : public ScratchFolder {
 protected:
   Export() : ScratchFolder("export") {}

   void SetUp() override
   {
      // The scratch folder must exist before write() puts grids into it, and GDAL's drivers must
      // be registered before a test opens a product.
      ScratchFolder::SetUp();
      GDALAllRegister();
      write("topo.dat", two_basins, true);
      // Each value names its own cell, since a column is always below 1000: row 12, column 345
      // holds 12345. A shifted or mirrored raster thus cannot pass by chance.
      write("numbered.dat", [](int r, int c) { return r * 1000.0 + c; }, true);
      write("bare.dat", two_basins, false);
   }

   // Stores VALUE(row, column) for each cell as the grid NAME; with SIDECAR it also records the
   // layer, the body and its radius.
   void write(const char *name, double (*value)(int, int), bool sidecar)
   {
      std::vector<int32_t> stored(GRID_CELLS);
      // Heights go to thousandths, -1500.0 to -1500000; the largest of the numbered grid,
      // 179359000, still fits 32 bits.
      for (int i = 0; i < GRID_CELLS; i++)
         stored[i] = (int32_t)lround(value(i / GRID_COLS, i % GRID_COLS) * 1000.0);
      ASSERT_EQ(write_grid_atomic(path(name).c_str(), stored.data()), 0);
      if (!sidecar)
         return;
      GRID_ORIGIN o = GRID_ORIGIN();
      o.facts.layer = "elevation";
      o.facts.body = "Mars";
      o.facts.radius_km = o.equatorial_km = o.polar_km = 3396.0;
      default_units(&o.facts);
      std::string error;
      ASSERT_EQ(write_grid_sidecar(path(name).c_str(), &o, &error), 0) << error;
   }

   // Puts the command's name in front as args[0]. ARGS is a copy, so a caller can use its own list
   // again.
   RUN korvi_grid(std::vector<std::string> args)
   {
      args.insert(args.begin(), "export");
      return run_command(cmd_export, args, dir);
   }

   /* The raster at NAME, each cell's value read at its true longitude and
    * latitude into VALUES (as the grid lies). */
   void read_raster(const char *name, std::vector<double> *values, double *nodata)
   {
      GDALDatasetH ds = GDALOpen(path(name).c_str(), GA_ReadOnly);
      ASSERT_TRUE(ds) << name;
      double gt[6], inv[6];
      GDALGetGeoTransform(ds, gt);
      ASSERT_TRUE(GDALInvGeoTransform(gt, inv));
      std::vector<double> all(GRID_CELLS);
      GDALRasterBandH band = GDALGetRasterBand(ds, 1);
      // GDAL converts to double while reading, so the comparison does not depend on the type the
      // file holds.
      ASSERT_EQ(GDALRasterIO(band, GF_Read, 0, 0, GRID_COLS, GRID_ROWS, all.data(), GRID_COLS,
                             GRID_ROWS, GDT_Float64, 0, 0),
                CE_None);
      *nodata = GDALGetRasterNoDataValue(band, NULL);
      values->assign(GRID_CELLS, 0.0);
      for (int i = 0; i < GRID_CELLS; i++) {
         int r = i / GRID_COLS, c = i % GRID_COLS;
         // The grid's columns run westwards: column 0 is centred on -0.5, column 359 on -359.5.
         double east = -(c + 0.5), lat = 89.5 - r;
         // Brings the longitude into the raster's own range. In one that begins at -180, only
         // columns from 180 on need a turn added (-180.5 becomes 179.5); in one that begins at 0
         // they all do (-0.5 becomes 359.5).
         if (gt[0] < -1.0 && east < -180.0)
            east += 360.0;
         else if (gt[0] > -1.0)
            east += 360.0;
         // For a raster from -180, column 0 falls in pixel floor(180 - 0.5) = 179. The rotation
         // terms inv[2] and inv[4] are left out, as the raster is taken to be north up.
         int px = (int)floor(inv[0] + inv[1] * east), py = (int)floor(inv[3] + inv[5] * lat);
         // Checked before the index is used, so that a wrong geotransform fails here instead of
         // reading outside the array.
         ASSERT_TRUE(px >= 0 && px < GRID_COLS && py >= 0 && py < GRID_ROWS) << east << " " << lat;
         (*values)[i] = all[py * GRID_COLS + px];
      }
      GDALClose(ds);
   }
};

/* The number after LABEL in TEXT. */
double after(const std::string &text, const std::string &label)
{
   size_t at = text.find(label);
   // A missing label gives NAN, which equals no number, so the comparison that uses it fails. atof
   // stops at the first character that is no part of the number, such as a unit.
   return at == std::string::npos ? NAN : atof(text.c_str() + at + label.size());
}

} // namespace

TEST_F(Export, TheGridAtEveryCellsTrueLongitudeAndLatitude)
{
   for (bool lon360 : {false, true}) {
      SCOPED_TRACE(lon360 ? "0 ... 360" : "-180 ... 180");
      std::vector<std::string> args = {"@numbered.dat", "@numbered.tif"};
      if (lon360)
         args.insert(args.begin(), "--lon360");
      RUN run = korvi_grid(args);
      ASSERT_EQ(run.status, 0) << run.err;
      std::vector<double> v;
      double nodata;
      read_raster("numbered.tif", &v, &nodata);
      for (int i = 0; i < GRID_CELLS; i++)
         ASSERT_NEAR(v[i], (i / GRID_COLS) * 1000.0 + i % GRID_COLS, 1e-3) << "cell " << i;
      EXPECT_TRUE(isnan(nodata));
      GDALDatasetH ds = GDALOpen(path("numbered.tif").c_str(), GA_ReadOnly);
      double gt[6];
      GDALGetGeoTransform(ds, gt);
      EXPECT_EQ(gt[0], lon360 ? 0.0 : -180.0);
      EXPECT_STREQ(GDALGetMetadataItem(ds, "COMPRESSION", "IMAGE_STRUCTURE"), "DEFLATE");
      EXPECT_STREQ(GDALGetRasterUnitType(GDALGetRasterBand(ds, 1)), "m");
      EXPECT_STREQ(GDALGetDescription(GDALGetRasterBand(ds, 1)), "elevation");
      OGRSpatialReferenceH srs = GDALGetSpatialRef(ds);
      ASSERT_TRUE(srs);
      // The expected radius is 190 m more than the 3396.0 km that write() puts in the sidecar, so
      // the tolerance of 1 m tells the two apart.
      EXPECT_NEAR(OSRGetSemiMajor(srs, NULL), 3396190.0, 1.0);
      /* GeoTIFF keeps the body's sphere, not IAU's code for it. */
      EXPECT_NE(std::string(OSRGetAttrValue(srs, "DATUM", 0)).find("Mars"), std::string::npos);
      EXPECT_STREQ(GDALGetMetadataItem(ds, "KORVI_BODY", NULL), "Mars");
      GDALClose(ds);
   }
}

TEST_F(Export, TheWatersDepthsWhereItIsAndNoDataWhereDry)
{
   // The ocean starts in the west basin. The east one lies below 0 as well, but the plain at 1000
   // parts them, so it must stay dry.
   RUN run = korvi_grid({"--water=0", "--ocean", "0.5S 90.5W", "@topo.dat", "@water.tif"});
   ASSERT_EQ(run.status, 0) << run.err;
   std::vector<double> v;
   double nodata;
   read_raster("water.tif", &v, &nodata);
   long wet = 0;
   for (int i = 0; i < GRID_CELLS; i++) {
      double h = two_basins(i / GRID_COLS, i % GRID_COLS);
      // Column 110 is the west basin's last and the east one begins at 165, so the column alone
      // tells them apart. The depth is 0 - h: 1000 on the floor, 1500 at the lowest cell.
      bool west = h < 0.0 && i % GRID_COLS <= 110;
      if (west) {
         ASSERT_NEAR(v[i], -h, 1e-3) << "cell " << i;
         wet++;
      } else
         ASSERT_TRUE(isnan(v[i])) << "cell " << i << " is dry: " << v[i];
   }
   RUN flood = run_command(cmd_flood, {"flood", "--ocean", "0.5S 90.5W", "@topo.dat", "0"}, dir);
   EXPECT_EQ(after(flood.out, "flooded cells: "), (double)wet);
}

TEST_F(Export, SpillLevelsAgreeWithFloodAtEveryLevel)
{
   RUN run = korvi_grid({"--spill", "--ocean", "lowest", "@topo.dat", "@spill.tif"});
   ASSERT_EQ(run.status, 0) << run.err;
   std::vector<double> spill;
   double nodata;
   read_raster("spill.tif", &spill, &nodata);
   // The levels lie on and around the heights of the grid. With the ocean in the east basin, -2999
   // floods its lowest cell alone and -1999 all 1271 of its cells; 1000 adds none, and 1001 takes
   // the plain and the west basin too.
   for (const char *level : {"-2999", "-1999", "-1000", "0", "999", "1000", "1001", "5000"}) {
      long below = 0;
      for (double s : spill)
         below += s < atof(level);
      // The comparison above is strict, as a cell whose spill level equals the water level is not
      // yet flooded.
      RUN flood = run_command(cmd_flood, {"flood", "--ocean", "lowest", "@topo.dat", level}, dir);
      EXPECT_EQ(after(flood.out, "flooded cells: "), (double)below) << "level " << level;
   }
}

TEST_F(Export, BasinsAsLabelsAndTheirTable)
{
   RUN run = korvi_grid({"--basins", "@topo.dat", "@basins.tif"});
   ASSERT_EQ(run.status, 0) << run.err;
   std::vector<double> label;
   double nodata;
   read_raster("basins.tif", &label, &nodata);
   // 0 is the label of cells in no basin, so it serves as the no-data value.
   EXPECT_EQ(nodata, 0.0);
   // The table is written beside the raster, under the same name with .csv.
   FILE *f = fopen(path("basins.csv").c_str(), "r");
   ASSERT_TRUE(f);
   std::string csv = read_all(f);
   // No grid can have more basins than its 64800 cells, so --top cuts nothing off and the two
   // tables can be compared whole.
   RUN basins = run_command(cmd_basins, {"basins", "--csv", "--top", "64800", "@topo.dat"}, dir);
   EXPECT_EQ(csv, basins.out);
   /* The east basin is the lowest (rank 1), the west one spills into it. */
   EXPECT_NE(csv.find("\n1,0.5S 179.5E,-3000.000,never,"), std::string::npos) << csv;
   // The west basin spills at 1000, the height of the plain around it.
   EXPECT_NE(csv.find("\n2,0.5S 90.5W,-1500.000,1000.000,"), std::string::npos) << csv;
   EXPECT_EQ(label[EAST_LOWEST], 1.0);
   EXPECT_EQ(label[WEST_LOWEST], 2.0);
   EXPECT_EQ(label[80 * GRID_COLS + 100], 2.0) << "the west basin's floor";
   EXPECT_EQ(label[10 * GRID_COLS + 10], 0.0) << "the plain is no basin's";
}

TEST_F(Export, TheOutlineSplitAtThe180thMeridianWithFloodsArea)
{
   for (const char *name : {"water.gpkg", "water.geojson"}) {
      SCOPED_TRACE(name);
      RUN run = korvi_grid({"--outline=0", (std::string("@") + name), "@topo.dat"});
      // With the arguments in the wrong order the command must fail, not take the product for a
      // grid.
      ASSERT_NE(run.status, 0) << "TOPO first";
      run = korvi_grid({"--outline=0", "@topo.dat", std::string("@") + name});
      ASSERT_EQ(run.status, 0) << run.err;
      GDALDatasetH ds = GDALOpenEx(path(name).c_str(), GDAL_OF_VECTOR, NULL, NULL, NULL);
      ASSERT_TRUE(ds);
      // The shoreline may come as a layer of its own or among the polygons with its "kind" field
      // set; both forms are counted below.
      OGRLayerH water = GDALDatasetGetLayerByName(ds, "water");
      if (!water)
         water = GDALDatasetGetLayer(ds, 0);
      double area = 0.0;
      int polygons = 0, lines = 0;
      OGR_L_ResetReading(water);
      // The caller owns each feature. Destroying it in the loop's last clause covers the continue
      // for shorelines too; the geometry belongs to the feature and must not be freed by itself.
      for (OGRFeatureH f; (f = OGR_L_GetNextFeature(water)) != NULL; OGR_F_Destroy(f)) {
         OGRGeometryH g = OGR_F_GetGeometryRef(f);
         // The index is -1 where the layer has no such field; its features then all count as
         // polygons.
         int kind = OGR_F_GetFieldIndex(f, "kind");
         if (kind >= 0 && std::string(OGR_F_GetFieldAsString(f, kind)) == "shoreline") {
            lines++;
            continue;
         }
         polygons++;
         EXPECT_TRUE(OGR_G_IsValid(g));
         EXPECT_EQ(OGR_F_GetFieldAsDouble(f, OGR_F_GetFieldIndex(f, "level")), 0.0);
         area += OGR_F_GetFieldAsDouble(f, OGR_F_GetFieldIndex(f, "area_km2"));
         OGREnvelope e;
         OGR_G_GetEnvelope(g, &e);
         // A body left whole across the meridian would have to reach past 180 on one side or span
         // the map; these bounds and the count of three together show the split.
         EXPECT_GE(e.MinX, -180.0);
         EXPECT_LE(e.MaxX, 180.0);
      }
      /* Three bodies: the west basin, and the east one in two halves. */
      EXPECT_EQ(polygons, 3);
      OGRLayerH shore = GDALDatasetGetLayerByName(ds, "shoreline");
      if (shore)
         lines = (int)OGR_L_GetFeatureCount(shore, TRUE);
      EXPECT_EQ(lines, 3);
      GDALClose(ds);
      RUN flood = run_command(cmd_flood, {"flood", "@topo.dat", "0"}, dir);
      double want = after(flood.out, "flooded area: ");
      // No --ocean is given on either side, so both basins are under water. The tolerance is
      // relative, a millionth of the area.
      EXPECT_NEAR(area, want, 1e-6 * want);
   }
}

TEST_F(Export, AGridWithoutASidecarStillExportsOnTheOldDefault)
{
   RUN run = korvi_grid({"@bare.dat", "@bare.tif"});
   ASSERT_EQ(run.status, 0) << run.err;
   EXPECT_NE(run.err.find("has no sidecar"), std::string::npos) << run.err;
   GDALDatasetH ds = GDALOpen(path("bare.tif").c_str(), GA_ReadOnly);
   ASSERT_TRUE(ds);
   // Without a sidecar no body is known, and the Earth's mean radius takes the place of Mars's.
   EXPECT_NEAR(OSRGetSemiMajor(GDALGetSpatialRef(ds), NULL), 6371000.0, 1.0);
   GDALClose(ds);
}

TEST_F(Export, UsageErrors)
{
   // Each line lacks something its option needs, joins options that exclude each other or names an
   // unknown format; --gel fails both beside a level and without --water or --outline.
   const struct {
      std::vector<std::string> args;
      const char *err;
   } cases[] = {
      {{"--spill", "@topo.dat", "@x.tif"}, "--spill needs the ocean's --ocean PLACE"},
      {{"--water", "@topo.dat", "@x.tif"}, "the water needs a LEVEL"},
      {{"--water=0", "--basins", "@topo.dat", "@x.tif"}, "give one of --water, --spill"},
      {{"--water=0", "--gel", "5", "@topo.dat", "@x.tif"}, "a target replaces the level"},
      {{"--gel", "5", "@topo.dat", "@x.tif"}, "a target goes with --water or --outline"},
      {{"--format", "NoSuchFormat", "@topo.dat", "@x.tif"}, "GDAL has no raster format"},
   };
   for (const auto &c : cases) {
      RUN run = korvi_grid(c.args);
      // Only failure is required, not a particular status; the message may stand anywhere in
      // standard error.
      EXPECT_NE(run.status, 0) << c.err;
      EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
   }
}
