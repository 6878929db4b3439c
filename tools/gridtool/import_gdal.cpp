/* import_gdal.cpp: one-degree cell averages of any raster GDAL reads, by
 * GDAL's own average resampling.
 *
 * The source is warped, in its own geographic coordinate system, onto a
 * window of one-degree cells aligned to whole degrees that spans the
 * source's own longitudes (0 ... 360, -180 ... 180 or any other range);
 * only then are the window's columns folded onto the grid's westward
 * columns (grid_stats.cpp).  So no longitude wraps inside GDAL, and the
 * warper never sees the grid's mirrored order.  A VRT between the source
 * and the warper turns the band's no-data value and NaN samples alike into
 * NaN and applies the band's scale and offset, because the warper leaves
 * out only samples equal to one no-data value.
 */
#include "gridtool.h"

#include <math.h>
#include <string.h>

#include <cpl_error.h>
#include <cpl_string.h>
#include <gdal.h>
#include <gdal_utils.h>
#include <gdal_vrt.h>
#include <ogr_srs_api.h>

#include <vector>

static const double DEGREE_IN_RADIANS = 0.0174532925199433;

static std::string last_gdal_message(const char *fallback)
{
   const char *m = CPLGetLastErrorMsg();
   return m && *m ? std::string(m) : std::string(fallback);
}

/* Whether a dataset without a coordinate system declares longitude and
 * latitude in degrees the way netCDF's conventions do. */
static int declares_degrees(GDALDatasetH ds)
{
   int east = 0, north = 0;
   char **md = GDALGetMetadata(ds, NULL);
   for (int i = 0; md && md[i]; i++) {
      if (strstr(md[i], "units=degrees_east") || strstr(md[i], "units=degree_east"))
         east = 1;
      if (strstr(md[i], "units=degrees_north") || strstr(md[i], "units=degree_north"))
         north = 1;
   }
   return east && north;
}

/* Checks that the dataset's coordinates are longitude and latitude in
 * degrees.  Returns 0, or -1 with a message. */
static int check_geographic(GDALDatasetH ds, int assume_geographic, IMPORT_INFO *info,
                            std::string *error)
{
   OGRSpatialReferenceH srs = GDALGetSpatialRef(ds);
   if (!srs) {
      if (!assume_geographic && !declares_degrees(ds)) {
         *error = "names no coordinate system, so its coordinates cannot be known to be "
                  "longitude and latitude; if they are, in degrees, pass --assume-geographic";
         return -1;
      }
      info->assumed_geographic = 1;
      info->crs_name = "none (taken as longitude/latitude in degrees)";
      return 0;
   }
   const char *name = OSRGetName(srs);
   info->crs_name = name ? name : "unnamed";
   if (!OSRIsGeographic(srs)) {
      *error = std::string("is not in geographic coordinates (its coordinate system is '") +
               info->crs_name + "'); reproject it to longitude/latitude first, e.g. gdalwarp -t_srs "
                                "EPSG:4326";
      return -1;
   }
   double unit = OSRGetAngularUnits(srs, NULL);
   if (fabs(unit - DEGREE_IN_RADIANS) > 1e-12) {
      *error = "measures its longitudes and latitudes in a unit other than degrees";
      return -1;
   }
   return 0;
}

/* A virtual copy of one band as Float64 with scale and offset applied and
 * NaN for every sample that is the band's no-data value or not a number. */
static GDALDatasetH physical_values(GDALDatasetH ds, GDALRasterBandH band, const double gt[6])
{
   int w = GDALGetRasterXSize(ds), h = GDALGetRasterYSize(ds);
   VRTDatasetH vrt = VRTCreate(w, h);
   GDALSetGeoTransform(vrt, (double *)gt);
   OGRSpatialReferenceH srs = GDALGetSpatialRef(ds);
   if (srs)
      GDALSetSpatialRef(vrt, srs);
   VRTAddBand(vrt, GDT_Float64, NULL);
   GDALRasterBandH out = GDALGetRasterBand(vrt, 1);
   GDALSetRasterNoDataValue(out, NAN);
   int has_nodata = 0, has_scale = 0, has_offset = 0;
   double nodata = GDALGetRasterNoDataValue(band, &has_nodata);
   double scale = GDALGetRasterScale(band, &has_scale);
   double offset = GDALGetRasterOffset(band, &has_offset);
   VRTAddComplexSource((VRTSourcedRasterBandH)out, band, 0, 0, w, h, 0, 0, w, h,
                       has_offset ? offset : 0.0, has_scale ? scale : 1.0,
                       has_nodata && !isnan(nodata) ? nodata : VRT_NODATA_UNSET);
   return vrt;
}

/* Warps SOURCE onto WINDOW (a Float64 MEM dataset) with average resampling. */
static int warp_average(GDALDatasetH source, GDALDatasetH window, std::string *error)
{
   const char *args[] = {"-r", "average", "-srcnodata", "nan", "-dstnodata", "nan",
                         "-wo", "INIT_DEST=NO_DATA", "-q", NULL};
   GDALWarpAppOptions *options = GDALWarpAppOptionsNew((char **)args, NULL);
   if (!options) {
      *error = last_gdal_message("GDAL refused the warp options");
      return -1;
   }
   int usage_error = 0;
   GDALDatasetH sources[1] = {source};
   GDALDatasetH result = GDALWarp(NULL, window, 1, sources, options, &usage_error);
   GDALWarpAppOptionsFree(options);
   if (!result) {
      *error = last_gdal_message("GDAL could not resample the source");
      return -1;
   }
   return 0;
}

/* The window of whole degrees around the source's longitudes, the full
 * latitude range, warped; fills WINDOW with GRID_ROWS x width values. */
static int average_onto_window(GDALDatasetH values, const IMPORT_INFO *info, long first_lon,
                               int width, std::vector<double> *window, std::string *error)
{
   GDALDriverH mem = GDALGetDriverByName("MEM");
   GDALDatasetH dst = mem ? GDALCreate(mem, "", width, GRID_ROWS, 1, GDT_Float64, NULL) : NULL;
   if (!dst) {
      *error = last_gdal_message("cannot make the one-degree window");
      return -1;
   }
   double gt[6] = {(double)first_lon, 1.0, 0.0, 90.0, 0.0, -1.0};
   GDALSetGeoTransform(dst, gt);
   if (!info->assumed_geographic)
      GDALSetSpatialRef(dst, GDALGetSpatialRef(values));
   GDALRasterBandH band = GDALGetRasterBand(dst, 1);
   GDALSetRasterNoDataValue(band, NAN);
   /* The warper skips the parts of the window that no source sample
    * reaches and leaves there what the dataset held: a new MEM band holds
    * zeros, so it is filled with "no data" first. */
   GDALFillRaster(band, NAN, 0.0);
   int failed = warp_average(values, dst, error);
   window->assign((size_t)width * GRID_ROWS, NAN);
   if (!failed && GDALRasterIO(band, GF_Read, 0, 0, width, GRID_ROWS, window->data(), width,
                               GRID_ROWS, GDT_Float64, 0, 0) != CE_None) {
      *error = last_gdal_message("cannot read the resampled window");
      failed = -1;
   }
   GDALClose(dst);
   return failed;
}

/* Extent of the raster from its geotransform (any rotation). */
static void raster_extent(const double gt[6], int w, int h, IMPORT_INFO *info)
{
   double xs[4], ys[4];
   int corner[4][2] = {{0, 0}, {w, 0}, {0, h}, {w, h}};
   for (int k = 0; k < 4; k++) {
      xs[k] = gt[0] + corner[k][0] * gt[1] + corner[k][1] * gt[2];
      ys[k] = gt[3] + corner[k][0] * gt[4] + corner[k][1] * gt[5];
   }
   info->west = info->east = xs[0];
   info->south = info->north = ys[0];
   for (int k = 1; k < 4; k++) {
      info->west = fmin(info->west, xs[k]);
      info->east = fmax(info->east, xs[k]);
      info->south = fmin(info->south, ys[k]);
      info->north = fmax(info->north, ys[k]);
   }
}

/* Opens SOURCE and checks it can be imported; on success returns the
 * dataset and its geotransform. */
static GDALDatasetH open_source(const char *source, int band, int assume_geographic, double gt[6],
                                IMPORT_INFO *info, std::string *error)
{
   GDALDatasetH ds = GDALOpenEx(source, GDAL_OF_RASTER | GDAL_OF_READONLY, NULL, NULL, NULL);
   if (!ds) {
      *error = "cannot be read: " + last_gdal_message("GDAL does not recognise it");
      return NULL;
   }
   int bands = GDALGetRasterCount(ds);
   char **subs = GDALGetMetadata(ds, "SUBDATASETS");
   if (bands == 0 && subs && subs[0]) {
      *error = "holds several rasters; name one of them as the source, e.g.";
      for (int i = 0; subs[i]; i++)
         if (strstr(subs[i], "_NAME="))
            *error += std::string("\n  ") + (strchr(subs[i], '=') + 1);
   } else if (band < 1 || band > bands) {
      *error = "has " + std::to_string(bands) + " band(s); there is no band " + std::to_string(band);
   } else if (GDALGetGeoTransform(ds, gt) != CE_None) {
      *error = "has no geotransform (no georeferencing, or only ground control points); "
               "warp it to a regular longitude/latitude grid first";
   } else if (check_geographic(ds, assume_geographic, info, error) == 0) {
      info->width = GDALGetRasterXSize(ds);
      info->height = GDALGetRasterYSize(ds);
      raster_extent(gt, info->width, info->height, info);
      /* Grids whose sample centres lie on the poles reach half a sample
       * past them; that half is no area and is cut off. */
      double slack = fabs(gt[4]) + fabs(gt[5]) + 1e-6;
      if (info->south < -90.0 - slack || info->north > 90.0 + slack ||
          info->east - info->west > 720.0) {
         *error = "has coordinates outside the range of longitude and latitude";
      } else {
         info->south = fmax(info->south, -90.0);
         info->north = fmin(info->north, 90.0);
         return ds;
      }
   }
   GDALClose(ds);
   return NULL;
}

int import_cell_averages(const char *source, int band, int assume_geographic, double *cells,
                         IMPORT_INFO *info, std::string *error)
{
   GDALAllRegister();
   CPLPushErrorHandler(CPLQuietErrorHandler);
   CPLErrorReset();
   *info = IMPORT_INFO();
   double gt[6];
   GDALDatasetH ds = open_source(source, band, assume_geographic, gt, info, error);
   int failed = -1;
   if (ds) {
      GDALDatasetH values = physical_values(ds, GDALGetRasterBand(ds, band), gt);
      long first_lon = (long)floor(info->west);
      int width = (int)((long)ceil(info->east) - first_lon);
      std::vector<double> window;
      failed = average_onto_window(values, info, first_lon, width, &window, error);
      if (!failed)
         fold_east_window(window.data(), width, first_lon, info->west, info->east, info->south,
                          info->north, cells);
      GDALClose(values);
      GDALClose(ds);
   }
   CPLPopErrorHandler();
   return failed;
}
