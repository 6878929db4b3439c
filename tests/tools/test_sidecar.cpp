/* The sidecar held against GDAL itself: a grid whose every cell names its
 * row and column, with its sidecar, read back through GDAL at each cell's
 * true east longitude and latitude (the seam, both poles and the corners
 * included): the value, its scale and units, the body's coordinate system
 * and radius, korvi's own facts; and the radius a command takes from it,
 * or the Earth's without one. */
#include <gtest/gtest.h>

#include <math.h>
#include <sys/stat.h>

#include <gdal.h>
#include <ogr_srs_api.h>

#include <string>
#include <vector>

#include "data.h"
#include "scratch_fixture.h"
#include "sidecar.h"

namespace {

class Sidecar : public ScratchFolder {
 protected:
   Sidecar() : ScratchFolder("sidecar") {}

   /* topo.dat whose cell (r, c) holds r * 1000 + c thousandths. */
   std::string write_numbered_grid(void)
   {
      std::vector<int32_t> stored(GRID_CELLS);
      for (int i = 0; i < GRID_CELLS; i++)
         stored[i] = (i / GRID_COLS) * 1000 + i % GRID_COLS;
      std::string topo = path("topo.dat");
      EXPECT_EQ(write_grid_atomic(topo.c_str(), stored.data()), 0);
      return topo;
   }
};

GRID_ORIGIN mars_origin(void)
{
   GRID_ORIGIN o = GRID_ORIGIN();
   o.facts.layer = "elevation";
   o.facts.body = "Mars";
   o.facts.radius_km = 3396.0;
   o.equatorial_km = o.polar_km = 3396.0;
   default_units(&o.facts);
   o.facts.source = "a test";
   o.facts.citation = "Someone, \"A <title> & more\", 2027.";
   return o;
}

} // namespace

TEST_F(Sidecar, GdalFindsEveryCellAtItsTrueLongitudeAndLatitude)
{
   std::string topo = write_numbered_grid();
   GRID_ORIGIN origin = mars_origin();
   std::string error;
   ASSERT_EQ(write_grid_sidecar(topo.c_str(), &origin, &error), 0) << error;
   GDALAllRegister();
   GDALDatasetH ds = GDALOpen(path("topo.vrt").c_str(), GA_ReadOnly);
   ASSERT_TRUE(ds);
   double gt[6], inv[6];
   GDALGetGeoTransform(ds, gt);
   ASSERT_TRUE(GDALInvGeoTransform(gt, inv));
   GDALRasterBandH band = GDALGetRasterBand(ds, 1);
   EXPECT_DOUBLE_EQ(GDALGetRasterScale(band, NULL), 0.001);
   EXPECT_STREQ(GDALGetRasterUnitType(band), "m");
   EXPECT_STREQ(GDALGetDescription(band), "elevation");
   const int rows[] = {0, 1, 89, 90, 178, 179};
   const int columns[] = {0, 1, 90, 178, 179, 180, 181, 270, 358, 359};
   for (int r : rows)
      for (int c : columns) {
         /* Column c covers west longitudes c ... c + 1: its centre lies at
          * east longitude -(c + 0.5), taken into -180 ... 180. */
         double east = -(c + 0.5);
         if (east < -180.0)
            east += 360.0;
         double lat = 89.5 - r;
         double px = inv[0] + inv[1] * east + inv[2] * lat, py = inv[3] + inv[4] * east + inv[5] * lat;
         int32_t v = 0;
         ASSERT_EQ(GDALRasterIO(band, GF_Read, (int)floor(px), (int)floor(py), 1, 1, &v, 1, 1,
                                GDT_Int32, 0, 0),
                   CE_None);
         EXPECT_EQ(v, r * 1000 + c) << "cell " << r << ", " << c << " at " << east << ", " << lat;
      }
   OGRSpatialReferenceH srs = GDALGetSpatialRef(ds);
   ASSERT_TRUE(srs);
   EXPECT_STREQ(OSRGetAuthorityName(srs, NULL), "IAU"); /* ID["IAU",49900,2015] */
   EXPECT_STREQ(OSRGetAuthorityCode(srs, NULL), "49900");
   EXPECT_NEAR(OSRGetSemiMajor(srs, NULL), 3396190.0, 1.0);
   GDALClose(ds);

   GRID_FACTS facts;
   ASSERT_EQ(read_grid_facts(topo.c_str(), &facts), 0);
   EXPECT_EQ(facts.body, "Mars");
   EXPECT_EQ(facts.radius_km, 3396.0);
   EXPECT_EQ(facts.short_units, "m");
   EXPECT_EQ(facts.citation, origin.facts.citation);
   /* GDAL opens the grid file itself, as raw integers, through the .hdr. */
   ds = GDALOpen(topo.c_str(), GA_ReadOnly);
   ASSERT_TRUE(ds);
   EXPECT_EQ(GDALGetRasterXSize(ds), GRID_COLS);
   GDALClose(ds);
}

TEST_F(Sidecar, AnUnknownBodyGetsASphereOfItsRadiusNamed)
{
   std::string topo = write_numbered_grid();
   GRID_ORIGIN origin;
   synthetic_origin("elevation", 1u, &origin);
   std::string error;
   ASSERT_EQ(write_grid_sidecar(topo.c_str(), &origin, &error), 0) << error;
   GDALAllRegister();
   GDALDatasetH ds = GDALOpen(path("topo.vrt").c_str(), GA_ReadOnly);
   ASSERT_TRUE(ds);
   OGRSpatialReferenceH srs = GDALGetSpatialRef(ds);
   ASSERT_TRUE(srs);
   EXPECT_NEAR(OSRGetSemiMajor(srs, NULL), 6371000.0, 1.0);
   EXPECT_NEAR(OSRGetInvFlattening(srs, NULL), 0.0, 1e-9);
   EXPECT_NE(std::string(OSRGetAttrValue(srs, "GEOGCS", 0)).find("synthetic planet"),
             std::string::npos);
   GDALClose(ds);
}

TEST_F(Sidecar, ACommandsRadiusFromTheSidecarElseTheEarths)
{
   std::string topo = write_numbered_grid();
   std::string said;
   testing::internal::CaptureStderr();
   EXPECT_EQ(radius_for("flood", topo.c_str(), NULL, 0.0, &said), 6371.0);
   std::string err = testing::internal::GetCapturedStderr();
   EXPECT_NE(err.find("has no sidecar"), std::string::npos) << err;
   GRID_ORIGIN origin = mars_origin();
   std::string error;
   ASSERT_EQ(write_grid_sidecar(topo.c_str(), &origin, &error), 0) << error;
   testing::internal::CaptureStderr();
   EXPECT_EQ(radius_for("flood", topo.c_str(), NULL, 0.0, &said), 3396.0);
   EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
   EXPECT_NE(said.find("3396 km (Mars, from "), std::string::npos) << said;
   EXPECT_EQ(radius_for("flood", topo.c_str(), "1000", 1000.0, &said), 1000.0);
   EXPECT_EQ(said, "radius: 1000 km (as given)");
}
