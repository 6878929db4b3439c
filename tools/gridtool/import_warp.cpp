/* import_warp.cpp: GDAL's average warper onto a window of whole degrees,
 * for a rotated longitude/latitude grid (whose longitude depends on both
 * row and column) or when the plan asks for it.
 *
 * The design decision: a VRT between the source and the warper turns
 * no-data and NaN samples alike into NaN and applies scale and offset,
 * because the warper leaves out only samples equal to one no-data value.
 */
#include "import_gdal.h"

#include <math.h>
#include <string.h>

#include <gdal.h>
#include <gdal_utils.h>
#include <gdal_vrt.h>

#include <algorithm>
#include <vector>

/* A virtual copy of one band as Float64 with scale and offset applied and
 * NaN for every sample that is the band's no-data value or not a number. */
static GDALDatasetH physical_values(const SOURCE *src, const double gt[6])
{
   int w = src->width, h = src->height;
   VRTDatasetH vrt = VRTCreate(w, h);
   GDALSetGeoTransform(vrt, (double *)gt);
   VRTAddBand(vrt, GDT_Float64, NULL);
   GDALRasterBandH out = GDALGetRasterBand(vrt, 1);
   GDALSetRasterNoDataValue(out, NAN);
   int has_nodata = 0;
   double nodata = GDALGetRasterNoDataValue(src->band, &has_nodata);
   VRTAddComplexSource((VRTSourcedRasterBandH)out, src->band, 0, 0, w, h, 0, 0, w, h,
                       src->offset, src->scale,
                       has_nodata && !isnan(nodata) ? nodata : VRT_NODATA_UNSET);
   return vrt;
}

/* Warps VALUES onto WINDOW (a Float64 MEM dataset) with average resampling. */
static int warp_average(GDALDatasetH values, GDALDatasetH window, const IMPORT_PLAN *plan,
                        std::string *error)
{
   const char *args[] = {"-r", "average", "-srcnodata", "nan", "-dstnodata", "nan",
                         "-wo", "INIT_DEST=NO_DATA", "-q", NULL};
   GDALWarpAppOptions *options = GDALWarpAppOptionsNew((char **)args, NULL);
   if (!options) {
      *error = last_gdal_message("GDAL refused the warp options");
      return -1;
   }
   if (plan->progress)
      GDALWarpAppOptionsSetProgress(options, plan->progress, plan->progress_data);
   int bad_options = 0; /* GDAL sets it when it finds the options unusable */
   GDALDatasetH sources[1] = {values};
   GDALDatasetH result = GDALWarp(NULL, window, 1, sources, options, &bad_options);
   GDALWarpAppOptionsFree(options);
   if (!result) {
      *error = last_gdal_message("GDAL could not resample the source");
      return -1;
   }
   return 0;
}

/* The window of whole degrees around the source's longitudes, the full
 * latitude range, warped; fills WINDOW with GRID_ROWS x width values. */
static int average_onto_window(GDALDatasetH values, const IMPORT_PLAN *plan, long first_lon,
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
   GDALRasterBandH band = GDALGetRasterBand(dst, 1);
   GDALSetRasterNoDataValue(band, NAN);
   /* The warper skips the parts of the window that no source sample
    * reaches and leaves there what the dataset held: a new MEM band holds
    * zeros, so it is filled with "no data" first. */
   GDALFillRaster(band, NAN, 0.0);
   int failed = warp_average(values, dst, plan, error);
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
   info->west = *std::min_element(xs, xs + 4);
   info->east = *std::max_element(xs, xs + 4);
   info->south = std::max(*std::min_element(ys, ys + 4), -90.0);
   info->north = std::min(*std::max_element(ys, ys + 4), 90.0);
}

/* A longitude/latitude source (rotated, or when the plan asks) through
 * GDAL's warper in degrees. */
int average_by_warper(SOURCE *src, const IMPORT_PLAN *plan, double *cells, IMPORT_INFO *info,
                      std::string *error)
{
   double gt[6];
   memcpy(gt, src->gt, sizeof gt);
   if (plan->has_extent) {
      double e[6] = {plan->extent[0], (plan->extent[2] - plan->extent[0]) / src->width, 0.0,
                     plan->extent[1], 0.0, (plan->extent[3] - plan->extent[1]) / src->height};
      memcpy(gt, e, sizeof gt);
   }
   if (src->west)
      for (int k = 0; k < 3; k++)
         gt[k] = -gt[k];
   raster_extent(gt, src->width, src->height, info);
   GDALDatasetH values = physical_values(src, gt);
   long first_lon = (long)floor(info->west);
   int width = (int)((long)ceil(info->east) - first_lon);
   std::vector<double> window;
   int failed = average_onto_window(values, plan, first_lon, width, &window, error);
   if (!failed)
      fold_east_window(window.data(), width, first_lon, info->west, info->east, info->south,
                       info->north, cells);
   GDALClose(values);
   info->method = "GDAL's average warper (each pixel's part weighted by its degrees, not its "
                  "true area)";
   return failed;
}
