/* Tests of korvi-grid's import on planetary products made here: ISIS3
 * cubes and GeoTIFFs written by GDAL, on Mars' sphere and on an ellipsoid,
 * planetographic latitudes, the direct average against GDAL's warper, an
 * extent given by hand, and the files it refuses.  Each lands cell for
 * cell where its own longitude and latitude say. */
#include <gtest/gtest.h>

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "synth.h"
#include "naive_average.h"
#include "planetary_products.h"

namespace {

TEST_F(Planetary, IsisCubeLeavesOutItsSpecialPixels)
{
   /* -180 ... 180, the cube's base and multiplier applied.  Null, low and
    * high saturation samples (and a value in the reserved range) are left
    * out: one cell holds nothing but specials, others some. */
   PRODUCT p = ramp_product(1440, 720, -180.0, 90.0, -32768);
   const int16_t specials[] = {-32767, -32766, -32765, -32764, -32760};
   for (size_t k = 0; k < p.raw.size(); k += 7)
      p.raw[k] = specials[(k / 7) % 5];
   for (int i = 0; i < 4; i++)
      for (int j = 0; j < 4; j++)
         p.raw[(size_t)(300 + i) * 1440 + 800 + j] = specials[(i + j) % 5];
   std::vector<double> want = expected_cells(p, -32752, -32768);
   EXPECT_TRUE(isnan(want[75 * GRID_COLS + east_lon_column(20)]));
   std::string cube = write_map(p, "ISIS3", path("specials.cub"), MARS_KM, MARS_KM, NULL, false);
   ASSERT_FALSE(cube.empty());
   std::vector<double> cells;
   IMPORT_INFO info;
   std::string error;
   ASSERT_EQ(import(cube, &cells, &info, &error), 0) << error;
   EXPECT_EQ(count_differences(cells, want), 0);
   EXPECT_NEAR(info.west, -180.0, 1e-6);
   EXPECT_NEAR(info.east, 180.0, 1e-6);
}

TEST_F(Planetary, GeoTiffMapWithHoles)
{
   /* An equirectangular GeoTIFF on Mars' sphere, -180 ... 180, no-data
    * holes scattered and one whole cell of them. */
   PRODUCT p = ramp_product(1440, 720, -180.0, 90.0, -32768);
   for (size_t k = 3; k < p.raw.size(); k += 11)
      p.raw[k] = -32768;
   std::string tif = write_map(p, "GTiff", path("holes.tif"), MARS_KM, MARS_KM, NULL, true);
   ASSERT_FALSE(tif.empty());
   std::vector<double> cells;
   IMPORT_INFO info;
   std::string error;
   ASSERT_EQ(import(tif, &cells, &info, &error), 0) << error;
   EXPECT_EQ(count_differences(cells, expected_cells(p, -32767, -32768)), 0);
   EXPECT_NEAR(cells[69 * GRID_COLS + 349], 5000 * 0.5 - 100.0, 1e-9);
   EXPECT_TRUE(isnan(cells[49 * GRID_COLS + 329]));
}

TEST_F(Planetary, PlanetographicLatitudesBecomePlanetocentric)
{
   /* On an ellipsoid with (b / a)^2 = tan 30, planetographic 45 N is
    * planetocentric 30 N.  The product holds 1 north of 45 N
    * (planetographic) and 0 south of it: the grid must hold 1 north of
    * 30 N and 0 south of it. */
   PRODUCT p = step_product();
   double polar = MARS_KM * FLAT_RATIO;
   std::string pds3 = write_pds3(p, {false, false, true, polar, 0, BOUNDS_NONE}, dir, "graphic");
   const char *isis_options[] = {"LATITUDE_TYPE=Planetographic", NULL};
   std::string cube = write_map(p, "ISIS3", path("graphic.cub"), MARS_KM, polar, isis_options, false);
   const char *sources[] = {pds3.c_str(), cube.c_str()};
   for (const char *source : sources) {
      SCOPED_TRACE(source);
      std::vector<double> cells;
      IMPORT_INFO info;
      std::string error;
      ASSERT_EQ(import(source, &cells, &info, &error), 0) << error;
      for (int row = 0; row < GRID_ROWS; row++)
         ASSERT_NEAR(cells[row * GRID_COLS + 123], row < 60 ? 1.0 : 0.0, 1e-9) << "row " << row;
      EXPECT_NE(info.convention.find("planetographic, converted to planetocentric"),
                std::string::npos)
         << info.convention;
      EXPECT_EQ(info.north, 90.0);
   }
}

TEST_F(Planetary, LatitudesOnAnEllipsoidLandInTheSameRowsFromAGridAsFromAMap)
{
   /* A step at latitude 45 N of the ellipsoid's own (geodetic) latitude:
    * 1 north of it, 0 south, quarter-degree rows, as a longitude/latitude
    * grid and as the equirectangular map of the same ellipsoid.  Mars'
    * latitudes become planetocentric, so the step lands at 44.66 N in both;
    * the Earth's stay geodetic, as every Earth product gives them, so it
    * stays at 45 N in both.  A rotated grid, which goes through GDAL's
    * warper, cannot be turned planetocentric and is refused on Mars. */
   PRODUCT p = step_product();
   struct CASE {
      const char *name;
      double equatorial_km, polar_km;
      bool centric;
      const char *says;
   } cases[] = {
      {"Mars (IAU 2000)", 3396.19, 3376.2, true,
       "latitude planetographic, converted to planetocentric"},
      {"the Earth (WGS 84)", 6378.137, 6356.752314245, false,
       "latitude geodetic, kept: the Earth's (told by the ellipsoid's radii)"},
   };
   for (const CASE &c : cases) {
      SCOPED_TRACE(c.name);
      double ratio = c.polar_km / c.equatorial_km;
      std::vector<double> lat = edges_from(90.0, -0.25, p.height);
      for (double &v : lat)
         if (c.centric && fabs(v) < 90.0)
            v = atan(ratio * ratio * tan(v * PI / 180.0)) * 180.0 / PI;
      SAMPLE_RULE all = {0, 0.0, -HUGE_VAL, HUGE_VAL};
      std::vector<double> values(p.raw.begin(), p.raw.end());
      std::vector<double> want = naive_average(edges_from(0.0, 0.25, p.width), lat, values, all,
                                               0.0, 360.0, 1.0, 0.0, WEIGHT_TRUE_AREA);
      /* By hand, the cell 45 ... 44 N: the part north of the step. */
      double step = c.centric ? atan(ratio * ratio) : PI / 4.0;
      EXPECT_NEAR(want[45 * GRID_COLS],
                  (sin(PI / 4.0) - sin(step)) / (sin(PI / 4.0) - sin(44.0 * PI / 180.0)), 1e-12);
      char longlat[128];
      snprintf(longlat, sizeof longlat, "+proj=longlat +a=%.17g +b=%.17g +no_defs",
               c.equatorial_km * 1000.0, c.polar_km * 1000.0);
      double degrees[6] = {0.0, 0.25, 0.0, 90.0, 0.0, -0.25};
      std::string sources[2] = {
         write_raster(p, "GTiff", path("grid.tif"), longlat, degrees, NULL, false),
         write_map(p, "GTiff", path("map.tif"), c.equatorial_km, c.polar_km, NULL, false)};
      for (const std::string &source : sources) {
         SCOPED_TRACE(source);
         IMPORT_INFO info;
         std::string error;
         EXPECT_EQ(import_differences(source, want, &info, &error), 0) << error;
         EXPECT_NE(info.convention.find(c.says), std::string::npos) << info.convention;
      }
      double turned[6] = {0.0, 0.25, 0.001, 90.0, 0.0, -0.25};
      std::string rotated =
         write_raster(p, "GTiff", path("rotated.tif"), longlat, turned, NULL, false);
      std::vector<double> cells;
      IMPORT_INFO info;
      std::string error;
      EXPECT_EQ(import(rotated, &cells, &info, &error), c.centric ? -1 : 0) << error;
      if (c.centric) {
         EXPECT_NE(error.find("rotated grid in planetographic latitudes"), std::string::npos)
            << error;
      }
   }
}

TEST_F(Planetary, DirectAverageAndGdalsWarperEachGiveTheirDefinition)
{
   /* Longitude/latitude grids of Mars in degrees: one that nests in the
    * cells, one that does not (0.3 degree pixels from an odd corner).  The
    * direct average weights each pixel's part in a cell by its true area;
    * GDAL's average warper, which rotated grids go through, by its part in
    * degrees.  Each is held to the naive reference of its own weights, in
    * the cells that the source's edges do not cut: there GDAL 3.6's warper
    * gives the outermost pixel also the part of the cell beyond the source
    * (a weight of 4/3 for a pixel wholly inside). */
   struct CASE {
      const char *name;
      int width, height;
      double west, north, step;
   } cases[] = {{"nesting", 720, 300, -180.0, 80.0, 0.5}, {"not nesting", 500, 300, 13.1, 67.3, 0.3}};
   for (const CASE &c : cases) {
      SCOPED_TRACE(c.name);
      std::string file = path(std::string(c.name) + ".tif");
      GDALDatasetH ds = GDALCreate(GDALGetDriverByName("GTiff"), file.c_str(), c.width, c.height, 1,
                                   GDT_Float32, NULL);
      ASSERT_TRUE(ds);
      double gt[6] = {c.west, c.step, 0.0, c.north, 0.0, -c.step};
      GDALSetGeoTransform(ds, gt);
      OGRSpatialReferenceH srs = OSRNewSpatialReference(NULL);
      OSRImportFromProj4(srs, "+proj=longlat +R=3396190 +no_defs");
      GDALSetSpatialRef(ds, srs);
      OSRDestroySpatialReference(srs);
      std::vector<float> samples((size_t)c.width * c.height);
      for (size_t k = 0; k < samples.size(); k++)
         samples[k] = (float)(synth_hash((int)k, 3, 0, 7u) % 10000) - 2000.0f;
      ASSERT_EQ(GDALRasterIO(GDALGetRasterBand(ds, 1), GF_Write, 0, 0, c.width, c.height,
                             samples.data(), c.width, c.height, GDT_Float32, 0, 0),
                CE_None);
      GDALClose(ds);
      IMPORT_PLAN plan;
      default_import_plan(&plan);
      std::vector<double> direct, warped;
      IMPORT_INFO info;
      std::string error;
      ASSERT_EQ(import(file, &direct, &info, &error, &plan), 0) << error;
      plan.use_warper = 1;
      ASSERT_EQ(import(file, &warped, &info, &error, &plan), 0) << error;
      EXPECT_EQ(info.method, "GDAL's average warper (each pixel's part weighted by its degrees, "
                             "not its true area)");
      std::vector<double> lon = edges_from(c.west, c.step, c.width);
      std::vector<double> lat = edges_from(c.north, -c.step, c.height);
      std::vector<double> values(samples.begin(), samples.end());
      SAMPLE_RULE all = {0, 0.0, -HUGE_VAL, HUGE_VAL};
      double east = c.west + c.width * c.step, south = c.north - c.height * c.step;
      struct PATH {
         const char *name;
         const std::vector<double> &cells;
         LATITUDE_WEIGHT weight;
      } paths[] = {{"direct", direct, WEIGHT_TRUE_AREA}, {"warper", warped, WEIGHT_DEGREES}};
      for (const PATH &p : paths) {
         SCOPED_TRACE(p.name);
         std::vector<double> want =
            naive_average(lon, lat, values, all, c.west, east, 1.0, 0.0, p.weight);
         EXPECT_EQ(count_differences(p.cells, want, c.west, east, south, c.north), 0);
      }
      int empty;
      EXPECT_LT(count_empty_cells(direct.data(), &empty), GRID_CELLS);
   }
}

TEST_F(Planetary, AnExtentGivenByHandPlacesARasterWithoutGeoreferencing)
{
   /* East 250 ... 290, 10 S ... 10 N, in a GeoTIFF that says nothing of
    * where it lies; the extent is given in east and in west longitudes. */
   PRODUCT p = ramp_product(160, 80, 250.0, 10.0, -32768);
   std::string file = path("bare.tif");
   GDALDatasetH ds = GDALCreate(GDALGetDriverByName("GTiff"), file.c_str(), p.width, p.height, 1,
                                GDT_Int16, NULL);
   ASSERT_TRUE(ds);
   GDALRasterBandH band = GDALGetRasterBand(ds, 1);
   GDALSetRasterScale(band, p.scale);
   GDALSetRasterOffset(band, p.offset);
   ASSERT_EQ(GDALRasterIO(band, GF_Write, 0, 0, p.width, p.height, p.raw.data(), p.width, p.height,
                          GDT_Int16, 0, 0),
             CE_None);
   GDALClose(ds);
   std::vector<double> cells;
   IMPORT_INFO info;
   std::string error;
   EXPECT_EQ(import(file, &cells, &info, &error), -1);
   EXPECT_NE(error.find("--extent"), std::string::npos) << error;
   struct CASE {
      const char *name;
      int longitude;
      double extent[4];
   } cases[] = {{"east", LONGITUDE_FROM_SOURCE, {250.0, 10.0, 290.0, -10.0}},
                {"west", LONGITUDE_WEST, {110.0, 10.0, 70.0, -10.0}}};
   for (const CASE &c : cases) {
      SCOPED_TRACE(c.name);
      IMPORT_PLAN plan;
      default_import_plan(&plan);
      plan.has_extent = 1;
      memcpy(plan.extent, c.extent, sizeof plan.extent);
      plan.longitude = c.longitude;
      ASSERT_EQ(import(file, &cells, &info, &error, &plan), 0) << error;
      EXPECT_EQ(count_differences(cells, expected_cells(p, -32768, -32768)), 0);
      EXPECT_NE(info.convention.find("extent from --extent"), std::string::npos);
   }
}

TEST_F(Planetary, RefusesToReadItsOwnOutputAndMissingFiles)
{
   PRODUCT p = ramp_product(1440, 720, 0.0, 90.0, -32768);
   std::string label = write_pds3(p, {false, false, false, MARS_KM, 0, BOUNDS_NONE}, dir, "self");
   IMPORT_PLAN plan;
   default_import_plan(&plan);
   std::string image = path("self.img");
   plan.output = image.c_str(); /* the image beside the label */
   std::vector<double> cells;
   IMPORT_INFO info;
   std::string error;
   EXPECT_EQ(import(label, &cells, &info, &error, &plan), -1);
   EXPECT_NE(error.find("is the output itself"), std::string::npos) << error;
   EXPECT_EQ(import(path("nothing.lbl"), &cells, &info, &error), -1);
   EXPECT_NE(error.find("No such file"), std::string::npos) << error;
}

} // namespace
