/* Tests of korvi-grid's import on planetary products made here: PDS3 labels
 * beside and in front of raw MSB images (a MEGDR's shape: scaling factor
 * and offset, map scale rounded in the label), ISIS3 cubes and GeoTIFFs
 * written by GDAL, on Mars' sphere and on an ellipsoid.  Each lands cell
 * for cell where its own longitude and latitude say. */
#include <gtest/gtest.h>

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gdal.h>
#include <ogr_srs_api.h>

#include "synth.h"
#include "import.h"
#include "import_cells.h"
#include "surface.h"
#include "naive_average.h"
#include "scratch_fixture.h"

namespace {

const double MARS_KM = 3396.19;
const double PI = 3.14159265358979323846;
/* Polar radius for which planetographic 45 degrees is planetocentric 30:
 * (b / a)^2 = tan 30. */
const double FLAT_RATIO = 0.75983568565159254;

/* A product as it lies on the planet: WIDTH x HEIGHT samples, PPD per
 * degree, the first column's outer edge at east longitude WEST, the first
 * row's top edge at latitude NORTH (of the product's own latitude type). */
struct PRODUCT {
   int width, height, ppd;
   double west, north;
   std::vector<int16_t> raw; /* row-major, the north row first */
   double scale, offset;
};

/* A quarter-degree ramp in longitude (the raw value is the column), a
 * block of 5000 filling east 10 ... 11, 20 ... 21 N when the product covers
 * it, and no-data (MISSING) filling east 30 ... 31, 40 ... 41 N. */
PRODUCT ramp_product(int width, int height, double west, double north, int16_t missing)
{
   PRODUCT p = {width, height, 4, west, north, {}, 0.5, -100.0};
   p.raw.resize((size_t)width * height);
   for (int i = 0; i < height; i++)
      for (int j = 0; j < width; j++) {
         double lon = fmod(west + (j + 0.5) / 4 + 720.0, 360.0), lat = north - (i + 0.5) / 4;
         int16_t v = (int16_t)j;
         if (lon > 10 && lon < 11 && lat > 20 && lat < 21)
            v = 5000;
         if (lon > 30 && lon < 31 && lat > 40 && lat < 41)
            v = missing;
         p.raw[(size_t)i * width + j] = v;
      }
   return p;
}

/* A global quarter-degree product, unscaled: 1 in its first 180 rows
 * (north of 45 N of its own latitude), 0 below. */
PRODUCT step_product(void)
{
   PRODUCT p = ramp_product(1440, 720, 0.0, 90.0, -32768);
   p.scale = 1.0;
   p.offset = 0.0;
   for (int i = 0; i < p.height; i++)
      for (int j = 0; j < p.width; j++)
         p.raw[(size_t)i * p.width + j] = i < 180 ? 1 : 0;
   return p;
}

/* The grid straight from the product (planetocentric): each sample goes to
 * the cell that holds its centre; a cell is the mean of its valid samples,
 * scaled, each weighted by its true area (sin of its north edge - sin of
 * its south edge). */
std::vector<double> expected_cells(const PRODUCT &p, int16_t lowest_valid, int16_t missing)
{
   std::vector<double> sum(GRID_CELLS, 0.0), n(GRID_CELLS, 0.0);
   for (int i = 0; i < p.height; i++)
      for (int j = 0; j < p.width; j++) {
         int16_t v = p.raw[(size_t)i * p.width + j];
         if (v < lowest_valid || v == missing)
            continue;
         long e = (long)floor(p.west + (j + 0.5) / p.ppd);
         double top = p.north - (double)i / p.ppd, bottom = p.north - (i + 1.0) / p.ppd;
         double area = sin(top * PI / 180.0) - sin(bottom * PI / 180.0);
         int row = (int)floor(90.0 - (top + bottom) / 2.0);
         int cell = row * GRID_COLS + east_lon_column(e);
         sum[cell] += area * (v * p.scale + p.offset);
         n[cell] += area;
      }
   for (int k = 0; k < GRID_CELLS; k++)
      sum[k] = n[k] > 0 ? sum[k] / n[k] : NAN;
   return sum;
}

/* Cells where A and B differ by more than 1e-9 (or only one is NaN),
 * among those wholly inside east longitudes WEST ... EAST and latitudes
 * SOUTH ... NORTH. */
int count_differences(const std::vector<double> &a, const std::vector<double> &b,
                      double west = -360.0, double east = 360.0, double south = -90.0,
                      double north = 90.0)
{
   int differ = 0;
   for (int k = 0; k < GRID_CELLS; k++) {
      double top = 90 - k / GRID_COLS, left = -(k % GRID_COLS + 1);
      bool inside = top <= north && top - 1 >= south &&
                    ((left >= west && left + 1 <= east) || (left + 360 >= west && left + 361 <= east));
      if (inside && (isnan(a[k]) != isnan(b[k]) || (!isnan(a[k]) && !(fabs(a[k] - b[k]) <= 1e-9))))
         differ++;
   }
   return differ;
}

class Planetary : public ScratchFolder {
 protected:
   Planetary() : ScratchFolder("planetary") {}
   void SetUp() override
   {
      ScratchFolder::SetUp();
      GDALAllRegister();
   }

   /* How many cells of SOURCE, imported with the defaults, differ from
    * WANT; -1 with a message in ERROR if SOURCE was not written ("") or its
    * import fails. */
   int import_differences(const std::string &source, const std::vector<double> &want,
                          IMPORT_INFO *info, std::string *error)
   {
      std::vector<double> cells;
      if (source.empty())
         *error = "the source was not written";
      else if (import(source, &cells, info, error) == 0)
         return count_differences(cells, want);
      return -1;
   }

   int import(const std::string &source, std::vector<double> *cells, IMPORT_INFO *info,
              std::string *error, const IMPORT_PLAN *plan = NULL)
   {
      IMPORT_PLAN defaults;
      default_import_plan(&defaults);
      cells->assign(GRID_CELLS, 0.0);
      return import_cell_averages(source.c_str(), plan ? plan : &defaults, cells->data(), info,
                                  error);
   }
};

/* How a PDS3 product is labelled. */
struct PDS3_LABEL {
   bool attached;      /* the label in front of the image */
   bool west_positive; /* longitudes in the label count westward */
   bool planetographic;
   double polar_km;
   int offset_error;   /* pixels added to both projection offsets (MOLA's: 1) */
   int bounds;         /* MAXIMUM_LATITUDE ... EASTERNMOST_LONGITUDE: BOUNDS_* */
};

/* What a label says of its bounds. */
enum { BOUNDS_NONE, BOUNDS_TRUE, BOUNDS_A_DEGREE_TOO_TALL };

/* The label's bounds lines, in its own longitude direction. */
std::string bounds_lines(const PRODUCT &p, const PDS3_LABEL &how)
{
   if (how.bounds == BOUNDS_NONE)
      return "";
   double west = p.west, east = p.west + (double)p.width / p.ppd;
   if (how.west_positive) {
      west = fmod(720.0 - west, 360.0);
      east = fmod(720.0 - east, 360.0);
   }
   double south = p.north - (double)p.height / p.ppd - (how.bounds == BOUNDS_TRUE ? 0.0 : 1.0);
   char text[512];
   snprintf(text, sizeof text,
            "  MAXIMUM_LATITUDE = %.6f <DEGREE>\r\n"
            "  MINIMUM_LATITUDE = %.6f <DEGREE>\r\n"
            "  WESTERNMOST_LONGITUDE = %.6f <DEGREE>\r\n"
            "  EASTERNMOST_LONGITUDE = %.6f <DEGREE>\r\n",
            p.north, south, west, east);
   return text;
}

/* The label's text, the image pointer given as IMAGE_POINTER. */
std::string pds3_label(const PRODUCT &p, const PDS3_LABEL &how, const std::string &image_pointer,
                       int label_records)
{
   /* The projection's centre: the middle of the product, in the label's
    * own longitudes; GDAL puts it at pixel SAMPLE_PROJECTION_OFFSET + 0.5. */
   double centre_east = p.west + p.width / 2.0 / p.ppd;
   double centre = how.west_positive ? -centre_east : centre_east;
   double km_per_pixel = 2.0 * PI * MARS_KM / 360.0 / p.ppd;
   char text[4096];
   snprintf(text, sizeof text,
            "PDS_VERSION_ID = PDS3\r\n"
            "RECORD_TYPE = FIXED_LENGTH\r\n"
            "RECORD_BYTES = %d\r\n"
            "FILE_RECORDS = %d\r\n"
            "LABEL_RECORDS = %d\r\n"
            "^IMAGE = %s\r\n"
            "TARGET_NAME = MARS\r\n"
            "OBJECT = IMAGE\r\n"
            "  LINES = %d\r\n"
            "  LINE_SAMPLES = %d\r\n"
            "  SAMPLE_TYPE = MSB_INTEGER\r\n"
            "  SAMPLE_BITS = 16\r\n"
            "  SCALING_FACTOR = %g\r\n"
            "  OFFSET = %g\r\n"
            "  MISSING_CONSTANT = -32768\r\n"
            "END_OBJECT = IMAGE\r\n"
            "OBJECT = IMAGE_MAP_PROJECTION\r\n"
            "  MAP_PROJECTION_TYPE = \"SIMPLE CYLINDRICAL\"\r\n"
            "  A_AXIS_RADIUS = %.12f <KM>\r\n"
            "  B_AXIS_RADIUS = %.12f <KM>\r\n"
            "  C_AXIS_RADIUS = %.12f <KM>\r\n"
            "  POSITIVE_LONGITUDE_DIRECTION = %s\r\n"
            "  CENTER_LATITUDE = 0.0 <DEGREE>\r\n"
            "  CENTER_LONGITUDE = %.6f <DEGREE>\r\n"
            "  MAP_RESOLUTION = %d <PIXEL/DEGREE>\r\n"
            "  MAP_SCALE = %.3f <KM/PIXEL>\r\n"
            "  LINE_PROJECTION_OFFSET = %.1f <PIXEL>\r\n"
            "  SAMPLE_PROJECTION_OFFSET = %.1f <PIXEL>\r\n"
            "%s"
            "  COORDINATE_SYSTEM_NAME = %s\r\n"
            "END_OBJECT = IMAGE_MAP_PROJECTION\r\n"
            "END\r\n",
            2 * p.width, p.height + label_records, label_records, image_pointer.c_str(), p.height,
            p.width, p.scale, p.offset, MARS_KM, MARS_KM, how.polar_km,
            how.west_positive ? "WEST" : "EAST", centre, p.ppd, km_per_pixel,
            p.north * p.ppd - 0.5 + how.offset_error,
            (centre_east - p.west) * p.ppd - 0.5 + how.offset_error, bounds_lines(p, how).c_str(),
            how.planetographic ? "PLANETOGRAPHIC" : "PLANETOCENTRIC");
   return text;
}

std::vector<unsigned char> msb_image(const PRODUCT &p)
{
   std::vector<unsigned char> bytes(2 * p.raw.size());
   for (size_t k = 0; k < p.raw.size(); k++) {
      uint16_t u = (uint16_t)p.raw[k];
      bytes[2 * k] = (unsigned char)(u >> 8);
      bytes[2 * k + 1] = (unsigned char)(u & 0xFF);
   }
   return bytes;
}

bool write_bytes(const std::string &path, const std::string &head,
                 const std::vector<unsigned char> &body)
{
   FILE *f = fopen(path.c_str(), "wb");
   if (!f)
      return false;
   bool ok = fwrite(head.data(), 1, head.size(), f) == head.size() &&
             fwrite(body.data(), 1, body.size(), f) == body.size();
   return fclose(f) == 0 && ok;
}

/* Writes the product as NAME.lbl beside NAME.img, or as NAME.img with the
 * label in front (padded to whole records); returns the file to import. */
std::string write_pds3(const PRODUCT &p, const PDS3_LABEL &how, const std::string &dir,
                       const std::string &name)
{
   std::string image = dir + "/" + name + ".img";
   if (!how.attached) {
      std::string label = pds3_label(p, how, "\"" + name + ".img\"", 0);
      std::string lbl = dir + "/" + name + ".lbl";
      return write_bytes(lbl, label, {}) && write_bytes(image, "", msb_image(p)) ? lbl : "";
   }
   int record = 2 * p.width;
   int records = (int)(pds3_label(p, how, "99", 99).size() / record) + 1;
   std::string label = pds3_label(p, how, std::to_string(records + 1), records);
   label.resize((size_t)records * record, ' ');
   return write_bytes(image, label, msb_image(p)) ? image : "";
}

/* Writes the product through GDAL in the coordinate system PROJ (a PROJ
 * string) with the geotransform GT; DRIVER "ISIS3" or "GTiff". */
std::string write_raster(const PRODUCT &p, const char *driver, const std::string &file,
                         const char *proj, const double gt[6], const char *const *options,
                         bool with_nodata)
{
   GDALDatasetH ds = GDALCreate(GDALGetDriverByName(driver), file.c_str(), p.width, p.height, 1,
                                GDT_Int16, (char **)options);
   if (!ds)
      return "";
   OGRSpatialReferenceH srs = OSRNewSpatialReference(NULL);
   OSRImportFromProj4(srs, proj);
   GDALSetSpatialRef(ds, srs);
   OSRDestroySpatialReference(srs);
   GDALSetGeoTransform(ds, (double *)gt);
   GDALRasterBandH band = GDALGetRasterBand(ds, 1);
   GDALSetRasterScale(band, p.scale);
   GDALSetRasterOffset(band, p.offset);
   if (with_nodata)
      GDALSetRasterNoDataValue(band, -32768.0);
   CPLErr err = GDALRasterIO(band, GF_Write, 0, 0, p.width, p.height, (void *)p.raw.data(),
                             p.width, p.height, GDT_Int16, 0, 0);
   GDALClose(ds);
   return err == CE_None ? file : "";
}

/* Writes the product as an equirectangular map on the sphere or ellipsoid
 * of radii EQUATORIAL_KM and POLAR_KM, centred on its middle, its metres of
 * latitude those of the equatorial radius. */
std::string write_map(const PRODUCT &p, const char *driver, const std::string &file,
                      double equatorial_km, double polar_km, const char *const *options,
                      bool with_nodata)
{
   double metres_per_degree = 2.0 * PI * equatorial_km * 1000.0 / 360.0;
   double centre = p.west + p.width / 2.0 / p.ppd;
   double gt[6] = {-p.width / 2.0 / p.ppd * metres_per_degree, metres_per_degree / p.ppd, 0.0,
                   p.north * metres_per_degree, 0.0, -metres_per_degree / p.ppd};
   char proj[256];
   snprintf(proj, sizeof proj, "+proj=eqc +lon_0=%.17g +a=%.17g +b=%.17g +units=m +no_defs", centre,
            equatorial_km * 1000.0, polar_km * 1000.0);
   return write_raster(p, driver, file, proj, gt, options, with_nodata);
}

TEST_F(Planetary, MegdrShapedPds3LandsCellForCell)
{
   /* Global, east 0 ... 360, four pixels per degree; the label's map scale
    * (14.818 km) misses whole degrees by 0.002 at the edges, so only its
    * resolution places the pixels. */
   PRODUCT p = ramp_product(1440, 720, 0.0, 90.0, -32768);
   std::vector<double> want = expected_cells(p, -32767, -32768);
   /* By hand: the block cell is row 69 (20 ... 21 N), column 349 (west
    * 349 ... 350 is east 10 ... 11); east 200 ... 201 holds the columns
    * 800 ... 803 of the ramp. */
   EXPECT_NEAR(want[69 * GRID_COLS + 349], 5000 * 0.5 - 100.0, 1e-9);
   EXPECT_NEAR(want[100 * GRID_COLS + 159], 801.5 * 0.5 - 100.0, 1e-9);
   EXPECT_TRUE(isnan(want[49 * GRID_COLS + 329]));
   struct CASE {
      const char *name;
      bool attached;
   } cases[] = {{"label beside the image", false}, {"label in front of the image", true}};
   for (const CASE &c : cases) {
      SCOPED_TRACE(c.name);
      std::string source = write_pds3(p, {c.attached, false, false, MARS_KM, 0, BOUNDS_NONE}, dir, "megt");
      ASSERT_FALSE(source.empty());
      std::vector<double> cells;
      IMPORT_INFO info;
      std::string error;
      ASSERT_EQ(import(source, &cells, &info, &error), 0) << error;
      EXPECT_EQ(count_differences(cells, want), 0);
      EXPECT_EQ(info.west, 0.0);
      EXPECT_EQ(info.east, 360.0);
      EXPECT_EQ(info.north, 90.0);
      EXPECT_NE(info.convention.find("positive east (PDS3 label)"), std::string::npos)
         << info.convention;
      EXPECT_NE(info.convention.find("4 pixels per degree from the PDS3 label"), std::string::npos);
      EXPECT_NE(info.convention.find("latitude planetocentric"), std::string::npos);
      EXPECT_EQ(info.method, "each pixel inside one cell");
   }
}

TEST_F(Planetary, WestPositiveLongitudesAreTurnedEast)
{
   /* East 250 ... 290 (west 110 ... 70), 10 S ... 10 N.  GDAL reads the
    * label's centre, 90 W, as 90 E and would put the product at east
    * 70 ... 110. */
   PRODUCT p = ramp_product(160, 80, 250.0, 10.0, -32768);
   std::vector<double> want = expected_cells(p, -32767, -32768);
   std::string pds3 = write_pds3(p, {false, true, false, MARS_KM, 0, BOUNDS_NONE}, dir, "west");
   const char *isis_options[] = {"LONGITUDE_DIRECTION=PositiveWest", NULL};
   std::string cube = write_map(p, "ISIS3", path("west.cub"), MARS_KM, MARS_KM, isis_options, false);
   /* The extent is reported in the cube's domain, and for the PDS3 label,
    * which names none, in the 360 degrees around the map's centre. */
   struct CASE {
      const char *name;
      std::string source;
      const char *says;
      double west, east;
   } cases[] = {{"PDS3", pds3, "positive west (PDS3 label)", 250.0, 290.0},
                {"ISIS3", cube, "positive west (ISIS3 label), domain -180 ... 180", -110.0, -70.0}};
   for (const CASE &c : cases) {
      SCOPED_TRACE(c.name);
      ASSERT_FALSE(c.source.empty());
      std::vector<double> cells;
      IMPORT_INFO info;
      std::string error;
      ASSERT_EQ(import(c.source, &cells, &info, &error), 0) << error;
      EXPECT_EQ(count_differences(cells, want), 0);
      EXPECT_NE(info.convention.find(c.says), std::string::npos) << info.convention;
      EXPECT_NEAR(info.west, c.west, 1e-6);
      EXPECT_NEAR(info.east, c.east, 1e-6);
   }
   /* Told that the longitudes count east, the PDS3 product goes where GDAL
    * alone puts it. */
   IMPORT_PLAN plan;
   default_import_plan(&plan);
   plan.longitude = LONGITUDE_EAST;
   std::vector<double> cells;
   IMPORT_INFO info;
   std::string error;
   ASSERT_EQ(import(pds3, &cells, &info, &error, &plan), 0) << error;
   PRODUCT mirrored = p;
   mirrored.west = 70.0;
   EXPECT_EQ(count_differences(cells, expected_cells(mirrored, -32767, -32768)), 0);
   EXPECT_NE(info.convention.find("positive east (--longitude)"), std::string::npos);
}

TEST_F(Planetary, APds3LabelsBoundsWinOverProjectionOffsetsThatMissThem)
{
   /* East 250 ... 290, 10 S ... 10 N.  Offsets one pixel off (as NASA's
    * MOLA labels give them) put it a pixel north and west of where it lies,
    * which is where the bounds in the same label say.  Each pair of bounds
    * counts only if it spans a product of this size; without bounds the
    * offsets are all there is. */
   PRODUCT p = ramp_product(160, 80, 250.0, 10.0, -32768);
   PRODUCT north = p, both = p;
   north.north += 0.25;
   both.north += 0.25;
   both.west -= 0.25;
   std::vector<double> right = expected_cells(p, -32767, -32768);
   std::vector<double> one_north = expected_cells(north, -32767, -32768);
   std::vector<double> off = expected_cells(both, -32767, -32768);
   ASSERT_GT(count_differences(right, one_north), 0);
   ASSERT_GT(count_differences(one_north, off), 0);
   const char *NOTE = "pixels placed by the PDS3 label's bounds, not by its projection offsets, "
                      "which put them ";
   struct CASE {
      const char *name;
      PDS3_LABEL how;
      const std::vector<double> &want;
      const char *moved; /* what the note says, NULL: no note */
   } cases[] = {
      {"offsets off, east", {false, false, false, MARS_KM, 1, BOUNDS_TRUE}, right,
       "1 pixel north and 1 pixel west"},
      {"offsets off, longitudes west", {false, true, false, MARS_KM, 1, BOUNDS_TRUE}, right,
       "1 pixel north and 1 pixel west"},
      {"offsets off, label in front", {true, false, false, MARS_KM, 1, BOUNDS_TRUE}, right,
       "1 pixel north and 1 pixel west"},
      {"offsets and bounds agree", {false, false, false, MARS_KM, 0, BOUNDS_TRUE}, right, NULL},
      {"latitude bounds a degree too tall",
       {false, false, false, MARS_KM, 1, BOUNDS_A_DEGREE_TOO_TALL}, one_north, "1 pixel west"},
      {"no bounds", {false, false, false, MARS_KM, 1, BOUNDS_NONE}, off, NULL},
   };
   for (const CASE &c : cases) {
      SCOPED_TRACE(c.name);
      IMPORT_INFO info;
      std::string error;
      ASSERT_EQ(import_differences(write_pds3(p, c.how, dir, "bounds"), c.want, &info, &error), 0)
         << error;
      size_t note = info.convention.find(NOTE);
      if (c.moved) {
         ASSERT_NE(note, std::string::npos) << info.convention;
         EXPECT_EQ(info.convention.substr(note + strlen(NOTE)).rfind(c.moved, 0), 0u)
            << info.convention;
      } else {
         EXPECT_EQ(note, std::string::npos) << info.convention;
      }
      EXPECT_EQ(info.method, "each pixel inside one cell");
   }
}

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
