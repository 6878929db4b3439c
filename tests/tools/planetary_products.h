/* planetary_products.h: small planetary products made for the import's
 * tests: a product's samples as they lie on the planet, the grid straight
 * from them, PDS3 labels beside and in front of raw MSB images, and ISIS3
 * cubes and GeoTIFFs written through GDAL, on Mars' sphere or an
 * ellipsoid; and the fixture that imports them.
 *
 * Header only, for the import's test programs; each includes it once.
 */
#ifndef KORVI_TEST_PLANETARY_PRODUCTS_H
#define KORVI_TEST_PLANETARY_PRODUCTS_H

#include <math.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include <gdal.h>
#include <ogr_srs_api.h>

#include "import.h"
#include "import_cells.h"
#include "surface.h"
#include "scratch_fixture.h"

const double MARS_KM = 3396.19;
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
inline PRODUCT ramp_product(int width, int height, double west, double north, int16_t missing)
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
inline PRODUCT step_product(void)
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
inline std::vector<double> expected_cells(const PRODUCT &p, int16_t lowest_valid, int16_t missing)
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
inline int count_differences(const std::vector<double> &a, const std::vector<double> &b,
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
inline std::string bounds_lines(const PRODUCT &p, const PDS3_LABEL &how)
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
inline std::string pds3_label(const PRODUCT &p, const PDS3_LABEL &how, const std::string &image_pointer,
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

inline std::vector<unsigned char> msb_image(const PRODUCT &p)
{
   std::vector<unsigned char> bytes(2 * p.raw.size());
   for (size_t k = 0; k < p.raw.size(); k++) {
      uint16_t u = (uint16_t)p.raw[k];
      bytes[2 * k] = (unsigned char)(u >> 8);
      bytes[2 * k + 1] = (unsigned char)(u & 0xFF);
   }
   return bytes;
}

inline bool write_bytes(const std::string &path, const std::string &head,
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
inline std::string write_pds3(const PRODUCT &p, const PDS3_LABEL &how, const std::string &dir,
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
inline std::string write_raster(const PRODUCT &p, const char *driver, const std::string &file,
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
inline std::string write_map(const PRODUCT &p, const char *driver, const std::string &file,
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

#endif
