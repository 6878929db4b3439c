/* import_open.cpp: opening a source for import, and the import itself
 * (import_cell_averages), which opens it, has its pixels located and hands
 * it to the direct average or to GDAL's warper.
 *
 * The design decision: GDAL's errors are silenced for the whole import and
 * its last message becomes the reason given, so the only thing printed is
 * the command's one line.
 */
#include "import_gdal.h"

#include <errno.h>
#include <math.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

#include <cpl_error.h>
#include <cpl_string.h>
#include <gdal.h>

void default_import_plan(IMPORT_PLAN *plan)
{
   *plan = IMPORT_PLAN();
   plan->band = 1;
}

std::string last_gdal_message(const char *fallback)
{
   const char *m = CPLGetLastErrorMsg();
   return m && *m ? std::string(m) : std::string(fallback);
}

void band_scaling(GDALRasterBandH band, double *scale, double *offset)
{
   int has_scale = 0, has_offset = 0;
   *scale = GDALGetRasterScale(band, &has_scale);
   *offset = GDALGetRasterOffset(band, &has_offset);
   if (!has_scale)
      *scale = 1.0;
   if (!has_offset)
      *offset = 0.0;
}

void source_scaling(SOURCE *src)
{
   band_scaling(src->band, &src->scale, &src->offset);
   const LABEL_FACTS *l = &src->label;
   src->offset_is_radius = 0;
   if (!l->has_offset || l->offset == 0.0 || src->offset != l->offset)
      return;
   /* The label gives its radii in km (PDS3 says <KM>), the offset in the
    * values' unit, metres. */
   for (double radius : {l->equatorial_radius, l->polar_radius, l->equatorial_radius * 1000.0,
                         l->polar_radius * 1000.0})
      if (radius > 0.0 && fabs(radius - l->offset) <= 1e-9 * radius) {
         src->offset_is_radius = 1;
         src->offset = 0.0;
         return;
      }
}

/* A name that GDAL might resolve although no such file exists: a virtual
 * file system path or a driver's prefix (NETCDF:"file":variable). */
static int is_gdal_name(const char *source)
{
   return strncmp(source, "/vsi", 4) == 0 || strchr(source, ':') != NULL;
}

/* Whether OUTPUT is one of the files the dataset is made of (the label, the
 * image beside it, ...). */
static int output_is_source(GDALDatasetH ds, const char *output)
{
   struct stat out;
   if (!output || stat(output, &out) != 0)
      return 0;
   char **files = GDALGetFileList(ds);
   int same = 0;
   for (int i = 0; files && files[i] && !same; i++) {
      struct stat st;
      same = stat(files[i], &st) == 0 && st.st_dev == out.st_dev && st.st_ino == out.st_ino;
   }
   CSLDestroy(files);
   return same;
}

/* Whether DS has band BAND: returns 0, or -1 with a message (for a file
 * of several rasters, their names). */
static int check_band(GDALDatasetH ds, int band, std::string *error)
{
   int bands = GDALGetRasterCount(ds);
   char **subs = GDALGetMetadata(ds, "SUBDATASETS");
   if (bands == 0 && subs && subs[0]) {
      *error = "holds several rasters; name one of them as the source, e.g.";
      for (int i = 0; subs[i]; i++)
         if (strstr(subs[i], "_NAME="))
            *error += std::string("\n  ") + (strchr(subs[i], '=') + 1);
      return -1;
   }
   if (band < 1 || band > bands) {
      *error = "has " + std::to_string(bands) + " band(s); there is no band " + std::to_string(band);
      return -1;
   }
   return 0;
}

/* Opens the source and its band; returns -1 with a message if it cannot
 * be imported as a raster at all. */
static int open_source(const char *source, const IMPORT_PLAN *plan, SOURCE *src,
                       std::string *error)
{
   struct stat st;
   if (stat(source, &st) != 0 && !is_gdal_name(source)) {
      *error = std::string("cannot be read: ") + strerror(errno);
      return -1;
   }
   src->ds = GDALOpenEx(source, GDAL_OF_RASTER | GDAL_OF_READONLY, NULL, NULL, NULL);
   if (!src->ds) {
      *error = "cannot be read: " + last_gdal_message("GDAL does not recognise it");
      return -1;
   }
   if (check_band(src->ds, plan->band, error) < 0)
      return -1;
   if (output_is_source(src->ds, plan->output)) {
      *error = std::string("is the output itself (") + plan->output +
               "); nothing written: name another output";
      return -1;
   }
   src->band = GDALGetRasterBand(src->ds, plan->band);
   src->width = GDALGetRasterXSize(src->ds);
   src->height = GDALGetRasterYSize(src->ds);
   char **pds3 = GDALGetMetadata(src->ds, "json:PDS");
   char **isis3 = GDALGetMetadata(src->ds, "json:ISIS3");
   label_facts_from_json(pds3 ? pds3[0] : NULL, isis3 ? isis3[0] : NULL, &src->label);
   source_scaling(src);
   return 0;
}

int import_cell_averages(const char *source, const IMPORT_PLAN *plan, double *cells,
                         IMPORT_INFO *info, std::string *error)
{
   GDALAllRegister();
   CPLPushErrorHandler(CPLQuietErrorHandler);
   CPLErrorReset();
   *info = IMPORT_INFO();
   SOURCE src = SOURCE();
   int failed = open_source(source, plan, &src, error);
   if (!failed) {
      info->width = src.width;
      info->height = src.height;
      const char *unit = GDALGetRasterUnitType(src.band);
      info->units = unit && *unit ? unit : src.label.unit;
      info->data_set = src.label.data_set;
      info->product = src.label.product;
      choose_direction(plan, &src, info);
      failed = locate_pixels(&src, plan, info, error);
      if (src.offset_is_radius) {
         char note[200];
         snprintf(note, sizeof note,
                  "; the label's OFFSET (%.10g), its reference radius, turns a height into a "
                  "planetary radius: left out, the values are heights above that sphere",
                  src.label.offset);
         info->convention += note;
      }
   }
   if (!failed && (src.rotated || plan->use_warper)) {
      if (src.projected) {
         *error = "is a map, which GDAL's warper is not used for";
         failed = -1;
      } else if (src.planetographic) {
         *error = "is a rotated grid in planetographic latitudes, which the import cannot turn "
                  "planetocentric; warp it to a north-up grid first";
         failed = -1;
      } else {
         failed = average_by_warper(&src, plan, cells, info, error);
      }
   } else if (!failed) {
      failed = settle_extent(&src, info, error);
      if (!failed)
         failed = average_directly(&src, plan, cells, info, error);
   }
   if (src.ds)
      GDALClose(src.ds);
   CPLPopErrorHandler();
   return failed;
}
