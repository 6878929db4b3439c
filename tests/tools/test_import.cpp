/* Tests of korvi-grid's import on small rasters written here through GDAL:
 * every longitude convention gives the grid of a naive cell average (each
 * sample weighted by its true area), no-data and NaN samples are left out,
 * scale and offset are applied, partly covered cells are combined, and each
 * refusal (not geographic, unreadable, no such band, values too large,
 * cells without data) leaves no output. */
#include <gtest/gtest.h>

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include <gdal.h>
#include <ogr_srs_api.h>

#include "gridtool.h"
#include "synth.h"
#include "import.h"
#include "surface.h"
#include "temp_folder.h"

namespace {

/* A raster to write: samples row-major, north row first unless the
 * geotransform says otherwise. */
struct RASTER {
   int width, height;
   double gt[6];
   int epsg; /* 0: no coordinate system */
   GDALDataType type;
   std::vector<double> samples;
   bool has_nodata;
   double nodata;
   double scale, offset; /* applied by readers: value = sample * scale + offset */
   bool no_geotransform;
};

RASTER make_raster(int width, int height, double west, double north, double step)
{
   RASTER r = RASTER();
   r.width = width;
   r.height = height;
   double gt[6] = {west, step, 0.0, north, 0.0, -step};
   for (int k = 0; k < 6; k++)
      r.gt[k] = gt[k];
   r.epsg = 4326;
   r.type = GDT_Float32;
   r.samples.assign((size_t)width * height, 0.0);
   r.scale = 1.0;
   return r;
}

/* Half-degree samples whose value is the latitude of their centre. */
RASTER latitude_raster(int width, int height, double west, double north)
{
   RASTER r = make_raster(width, height, west, north, 0.5);
   for (int i = 0; i < height; i++)
      for (int j = 0; j < width; j++)
         r.samples[(size_t)i * width + j] = north - 0.25 - 0.5 * i;
   return r;
}

class TempDir {
 public:
   TempDir() : path(make_temp_folder("import")) {}
   ~TempDir() { remove_folder(path); }
   std::string path;
};

std::string write_tiff(const RASTER &r, const std::string &path)
{
   GDALAllRegister();
   GDALDriverH drv = GDALGetDriverByName("GTiff");
   GDALDatasetH ds = GDALCreate(drv, path.c_str(), r.width, r.height, 1, r.type, NULL);
   if (!ds)
      return "";
   if (!r.no_geotransform)
      GDALSetGeoTransform(ds, (double *)r.gt);
   if (r.epsg) {
      OGRSpatialReferenceH srs = OSRNewSpatialReference(NULL);
      OSRImportFromEPSG(srs, r.epsg);
      GDALSetSpatialRef(ds, srs);
      OSRDestroySpatialReference(srs);
   }
   GDALRasterBandH band = GDALGetRasterBand(ds, 1);
   if (r.has_nodata)
      GDALSetRasterNoDataValue(band, r.nodata);
   if (r.scale != 1.0 || r.offset != 0.0) {
      GDALSetRasterScale(band, r.scale);
      GDALSetRasterOffset(band, r.offset);
   }
   CPLErr err = GDALRasterIO(band, GF_Write, 0, 0, r.width, r.height, (void *)r.samples.data(),
                             r.width, r.height, GDT_Float64, 0, 0);
   GDALClose(ds);
   return err == CE_None ? path : "";
}

const double DEG = 3.14159265358979323846 / 180.0;

/* The grid straight from the definition, for samples that nest in the
 * cells: each sample goes to the cell that holds its centre (west
 * longitude = minus east, modulo 360), and a cell is the mean of its valid
 * samples, scaled, each weighted by its true area (sin of its north edge
 * - sin of its south edge); NaN if it has none. */
std::vector<double> naive_cells(const RASTER &r)
{
   std::vector<double> sum(GRID_CELLS, 0.0), n(GRID_CELLS, 0.0);
   for (int i = 0; i < r.height; i++)
      for (int j = 0; j < r.width; j++) {
         double s = r.samples[(size_t)i * r.width + j];
         if (isnan(s) || (r.has_nodata && s == r.nodata))
            continue;
         double x = r.gt[0] + (j + 0.5) * r.gt[1], y = r.gt[3] + (i + 0.5) * r.gt[5];
         double area = fabs(sin((y + r.gt[5] / 2) * DEG) - sin((y - r.gt[5] / 2) * DEG));
         int row = (int)floor(90.0 - y);
         int col = (int)floor(fmod(fmod(-x, 360.0) + 360.0, 360.0));
         sum[row * GRID_COLS + col] += area * (s * r.scale + r.offset);
         n[row * GRID_COLS + col] += area;
      }
   for (int k = 0; k < GRID_CELLS; k++)
      sum[k] = n[k] > 0 ? sum[k] / n[k] : NAN;
   return sum;
}

/* For a north-up raster whose values depend on the row only: what every
 * cell of grid row ROW must hold, the pixel rows' values weighted by the
 * true area of their parts inside the cell. */
double latitude_row_mean(const RASTER &r, int row)
{
   double sum = 0.0, weight = 0.0;
   for (int i = 0; i < r.height; i++) {
      double top = std::min({r.gt[3] + i * r.gt[5], 90.0 - row, 90.0});
      double bottom = std::max({r.gt[3] + (i + 1) * r.gt[5], 89.0 - row, -90.0});
      if (top <= bottom)
         continue;
      double area = sin(top * DEG) - sin(bottom * DEG);
      sum += area * r.samples[(size_t)i * r.width];
      weight += area;
   }
   return sum / weight;
}

/* One field on a half-degree lattice of east longitude 0 ... 360: random
 * values, so that a sample put in the wrong cell shows. */
double field(int lon_index, int lat_index)
{
   uint32_t h = synth_hash(lon_index, lat_index, 0, 99u);
   return (double)(h % 80001u) / 8.0 - 5000.0; /* exact in float */
}

/* The field as a raster in a given longitude convention: WEST (east
 * longitude of the first column), north-up or south-up. */
RASTER field_raster(double west, bool south_up)
{
   RASTER r = make_raster(720, 360, west, south_up ? -90.0 : 90.0, 0.5);
   if (south_up)
      r.gt[5] = 0.5;
   for (int i = 0; i < r.height; i++)
      for (int j = 0; j < r.width; j++) {
         double x = west + (j + 0.5) * 0.5;
         int lon_index = (int)floor(fmod(fmod(x, 360.0) + 360.0, 360.0) / 0.5);
         int lat_index = south_up ? r.height - 1 - i : i;
         r.samples[(size_t)i * r.width + j] = field(lon_index, lat_index);
      }
   return r;
}

int count_differences(const std::vector<double> &a, const std::vector<double> &b, double tol)
{
   int differ = 0;
   for (int k = 0; k < GRID_CELLS; k++) {
      bool both_nan = isnan(a[k]) && isnan(b[k]);
      if (!both_nan && !(fabs(a[k] - b[k]) <= tol))
         differ++;
   }
   return differ;
}

int import_file(const std::string &path, std::vector<double> *cells, std::string *error,
                int assume_geographic = 0, int band = 1)
{
   cells->assign(GRID_CELLS, 0.0);
   IMPORT_INFO info;
   IMPORT_PLAN plan;
   default_import_plan(&plan);
   plan.band = band;
   plan.assume_geographic = assume_geographic;
   return import_cell_averages(path.c_str(), &plan, cells->data(), &info, error);
}

bool file_exists(const std::string &path)
{
   struct stat st;
   return stat(path.c_str(), &st) == 0;
}

/* Runs the import command with ARGS; returns its exit status. */
int run_import(std::vector<std::string> args)
{
   args.insert(args.begin(), "import");
   std::vector<char *> argv;
   for (std::string &a : args)
      argv.push_back(&a[0]);
   return cmd_import((int)argv.size(), argv.data());
}

} // namespace

TEST(Import, EveryLongitudeConventionGivesTheNaiveCellAverages)
{
   TempDir dir;
   std::vector<double> expected = naive_cells(field_raster(0.0, false));
   struct CASE {
      const char *name;
      double west;
      bool south_up;
   } cases[] = {
      {"east 0 ... 360", 0.0, false},
      {"east -180 ... 180", -180.0, false},
      {"east 20 ... 380", 20.0, false},
      {"south-up rows, -180 ... 180", -180.0, true},
   };
   for (const CASE &c : cases) {
      SCOPED_TRACE(c.name);
      RASTER r = field_raster(c.west, c.south_up);
      EXPECT_EQ(count_differences(naive_cells(r), expected, 1e-9), 0); /* same field */
      std::string path = write_tiff(r, dir.path + "/field.tif");
      ASSERT_FALSE(path.empty());
      std::vector<double> cells;
      std::string error;
      ASSERT_EQ(import_file(path, &cells, &error), 0) << error;
      EXPECT_EQ(count_differences(cells, expected, 1e-9), 0);
   }
   /* The orientation by hand: west longitude 0 ... 1, 90 N ... 89 N is
    * grid cell 0, fed by the samples of east longitude 359 ... 360: two of
    * the row 90 ... 89.5 N, two of the row 89.5 ... 89 N, each row by its
    * true area. */
   double north = 1.0 - sin(89.5 * DEG), south = sin(89.5 * DEG) - sin(89.0 * DEG);
   double hand = (north * (field(718, 0) + field(719, 0)) + south * (field(718, 1) + field(719, 1))) /
                 (2.0 * north + 2.0 * south);
   EXPECT_NEAR(expected[0], hand, 1e-9);
}

TEST(Import, NoDataAndNaNSamplesAreLeftOut)
{
   TempDir dir;
   RASTER r = field_raster(-180.0, false);
   r.has_nodata = true;
   r.nodata = -9999.0;
   std::mt19937 rng(5);
   for (size_t k = 0; k < r.samples.size(); k++) {
      unsigned u = rng() % 10;
      if (u == 0)
         r.samples[k] = -9999.0;
      else if (u == 1)
         r.samples[k] = NAN;
   }
   /* One cell (the four samples of row 0 ... 1, east -180 ... -179) with no
    * valid sample at all. */
   r.samples[0] = r.samples[1] = NAN;
   r.samples[720] = r.samples[721] = -9999.0;
   std::vector<double> expected = naive_cells(r);
   std::vector<double> cells;
   std::string error;
   ASSERT_EQ(import_file(write_tiff(r, dir.path + "/holes.tif"), &cells, &error), 0) << error;
   EXPECT_EQ(count_differences(cells, expected, 1e-9), 0);
   EXPECT_TRUE(isnan(cells[179])); /* east -180 ... -179 is column 179 */
   int first;
   EXPECT_EQ(count_empty_cells(cells.data(), &first), count_empty_cells(expected.data(), &first));
}

TEST(Import, ScaleAndOffsetOfTheBandAreApplied)
{
   TempDir dir;
   RASTER r = make_raster(360, 180, 0.0, 90.0, 1.0);
   r.type = GDT_Int16;
   r.scale = 0.5;
   r.offset = 100.0;
   for (size_t k = 0; k < r.samples.size(); k++)
      r.samples[k] = (double)(int)(k % 2001) - 1000.0;
   std::vector<double> cells;
   std::string error;
   ASSERT_EQ(import_file(write_tiff(r, dir.path + "/scaled.tif"), &cells, &error), 0) << error;
   EXPECT_EQ(count_differences(cells, naive_cells(r), 1e-9), 0);
}

TEST(Import, CellsOutsideARegionalSourceHaveNoData)
{
   TempDir dir;
   /* East 10 ... 20, 0 ... 10 N, quarter-degree samples. */
   RASTER r = make_raster(40, 40, 10.0, 10.0, 0.25);
   for (size_t k = 0; k < r.samples.size(); k++)
      r.samples[k] = (double)k;
   std::vector<double> cells;
   std::string error;
   ASSERT_EQ(import_file(write_tiff(r, dir.path + "/region.tif"), &cells, &error), 0) << error;
   int first;
   EXPECT_EQ(count_empty_cells(cells.data(), &first), GRID_CELLS - 100);
   EXPECT_EQ(count_differences(cells, naive_cells(r), 1e-9), 0);
}

TEST(Import, SourceEdgesInsideCellsAreCombinedAcrossTheSeam)
{
   TempDir dir;
   /* East -179.75 ... 180.25: the cell 180 ... 181 W is cut by both ends of
    * the source.  The field depends on latitude only, so every cell of a
    * row must come out the same, the cut one included. */
   RASTER r = latitude_raster(720, 360, -179.75, 90.0);
   std::vector<double> cells;
   std::string error;
   ASSERT_EQ(import_file(write_tiff(r, dir.path + "/cut.tif"), &cells, &error), 0) << error;
   for (int row = 0; row < GRID_ROWS; row += 17)
      for (int c = 0; c < GRID_COLS; c++)
         ASSERT_NEAR(cells[row * GRID_COLS + c], latitude_row_mean(r, row), 1e-9)
            << "row " << row << " column " << c;
}

TEST(Import, GridsCentredOnThePolesReachHalfASamplePastThem)
{
   TempDir dir;
   /* 361 rows of half-degree samples centred from 90 N to 90 S: the raster
    * runs from 90.25 N to 90.25 S; the half past each pole is no area.
    * With the latitude as the value, a polar cell holds a quarter of a
    * sample valued 90 and a half valued 89, the rest between. */
   RASTER r = latitude_raster(720, 361, -180.25, 90.25);
   std::vector<double> cells;
   std::string error;
   ASSERT_EQ(import_file(write_tiff(r, dir.path + "/poles.tif"), &cells, &error), 0) << error;
   for (int row = 0; row < GRID_ROWS; row++)
      ASSERT_NEAR(cells[row * GRID_COLS + 100], latitude_row_mean(r, row), 1e-9) << "row " << row;
   /* By hand: the parts 90 ... 89.75 (valued 90), 89.75 ... 89.25 (89.5)
    * and 89.25 ... 89 (89) of the first cell, each by its true area. */
   double a = 1 - sin(89.75 * DEG), b = sin(89.75 * DEG) - sin(89.25 * DEG),
          c = sin(89.25 * DEG) - sin(89.0 * DEG);
   EXPECT_NEAR(cells[100], (90.0 * a + 89.5 * b + 89.0 * c) / (a + b + c), 1e-9);
   /* A whole sample past a pole is not half a sample. */
   r.gt[3] = 91.0;
   EXPECT_EQ(import_file(write_tiff(r, dir.path + "/past.tif"), &cells, &error), -1);
   EXPECT_NE(error.find("outside the range"), std::string::npos) << error;
}

TEST(Import, RefusalsSayWhy)
{
   TempDir dir;
   RASTER projected = make_raster(100, 100, -1e6, 1e6, 2e4);
   projected.epsg = 3857;
   RASTER bare = make_raster(360, 180, 0.0, 90.0, 1.0);
   bare.epsg = 0;
   RASTER floating = make_raster(360, 180, 0.0, 90.0, 1.0);
   floating.no_geotransform = true;
   floating.epsg = 0;
   std::string text = dir.path + "/not-a-raster.tif";
   FILE *f = fopen(text.c_str(), "w");
   ASSERT_TRUE(f);
   fputs("this is not a raster\n", f);
   fclose(f);

   struct CASE {
      const char *name;
      std::string path;
      int band;
      const char *says;
   } cases[] = {
      {"projected", write_tiff(projected, dir.path + "/projected.tif"), 1, "nor an equirectangular"},
      {"no coordinate system", write_tiff(bare, dir.path + "/bare.tif"), 1, "--assume-geographic"},
      {"no georeferencing", write_tiff(floating, dir.path + "/floating.tif"), 1, "no geotransform"},
      {"unreadable", text, 1, "cannot be read"},
      {"missing file", dir.path + "/nothing.tif", 1, "cannot be read"},
      {"no such band", write_tiff(bare, dir.path + "/bare.tif"), 2, "no band 2"},
   };
   for (const CASE &c : cases) {
      SCOPED_TRACE(c.name);
      std::vector<double> cells;
      std::string error;
      EXPECT_EQ(import_file(c.path, &cells, &error, 0, c.band), -1);
      EXPECT_NE(error.find(c.says), std::string::npos) << error;
   }
   /* Told that the bare raster is longitude/latitude, it imports. */
   std::vector<double> cells;
   std::string error;
   EXPECT_EQ(import_file(dir.path + "/bare.tif", &cells, &error, 1), 0) << error;
}

TEST(ImportCommand, WritesOnlyWhatFitsAndFillsOnlyWhenAsked)
{
   TempDir dir;
   RASTER region = make_raster(40, 40, 10.0, 10.0, 0.25);
   for (size_t k = 0; k < region.samples.size(); k++)
      region.samples[k] = 1.0 + (double)(k % 40);
   std::string region_path = write_tiff(region, dir.path + "/region.tif");
   RASTER huge = make_raster(360, 180, 0.0, 90.0, 1.0);
   huge.type = GDT_Float64;
   huge.samples[12345] = 2147484.0;
   std::string huge_path = write_tiff(huge, dir.path + "/huge.tif");
   std::string out = dir.path + "/out.dat";

   EXPECT_EQ(run_import({region_path, out}), 1); /* empty cells, no --fill */
   EXPECT_FALSE(file_exists(out));
   EXPECT_EQ(run_import({huge_path, out}), 1); /* a value past the format */
   EXPECT_FALSE(file_exists(out));
   EXPECT_EQ(run_import({"--fill", "lots", region_path, out}), 2);
   EXPECT_FALSE(file_exists(out));

   std::vector<float> grid(GRID_CELLS);
   float lo, hi;
   ASSERT_EQ(run_import({"--fill", "-7.5", region_path, out}), 0);
   ASSERT_EQ(load_grid_file(out.c_str(), grid.data(), &lo, &hi), 0);
   EXPECT_EQ(grid[0], -7.5f);
   EXPECT_EQ(lo, -7.5f); /* the header holds the filled values' true bounds */
   EXPECT_EQ(hi, 38.5f); /* largest cell mean: samples 37 ... 40 */

   ASSERT_EQ(run_import({"--fill", "nearest", region_path, out}), 0);
   ASSERT_EQ(load_grid_file(out.c_str(), grid.data(), &lo, &hi), 0);
   /* The cell at 90 N above the region takes a value from the region's
    * northern edge; nothing is left at -0.001 or NaN. */
   for (int k = 0; k < GRID_CELLS; k++)
      ASSERT_TRUE(grid[k] >= 2.5f && grid[k] <= 38.5f) << "cell " << k;
}
