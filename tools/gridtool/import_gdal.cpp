/* import_gdal.cpp: one-degree cell averages of a raster GDAL reads, in
 * longitude/latitude or as an equirectangular map of any body.
 *
 * The design decision: GDAL only reads the samples and turns the map's
 * metres into the body's own degrees (into the geographic system of the
 * same body, so a Mars product never meets the Earth's ellipsoid); the
 * averaging is ours (import_cells.cpp), over pixel edges worked out once per
 * column and per row, reading the raster once in strips with GDAL's block
 * cache bounded, so a product of gigabytes is read in a few tens of
 * megabytes.  Only a rotated longitude/latitude grid, whose longitude
 * depends on both row and column, goes through GDAL's average warper onto
 * a window of whole degrees; a VRT between the source and the warper turns
 * no-data and NaN samples alike into NaN and applies scale and offset,
 * because the warper leaves out only samples equal to one no-data value.
 */
#include "gridtool.h"

#include <errno.h>
#include <float.h>
#include <math.h>
#include <string.h>
#include <sys/stat.h>

#include <cpl_conv.h>
#include <cpl_error.h>
#include <cpl_string.h>
#include <gdal.h>
#include <gdal_utils.h>
#include <gdal_vrt.h>
#include <ogr_srs_api.h>

#include <algorithm>
#include <vector>

static const double DEGREE_IN_RADIANS = 0.0174532925199433;
static const double PI = 3.14159265358979323846;

/* Bounds on the memory of one import, whatever the product's size: GDAL's
 * block cache (more only when one row of the raster's blocks needs it) and
 * the strip of samples read at once. */
static const GIntBig CACHE_BYTES = 32 << 20;
static const GIntBig MOST_CACHE_BYTES = 160 << 20;
static const size_t STRIP_BYTES = 16 << 20;

/* The source under import; owned by import_cell_averages for one call. */
typedef struct SOURCE {
   GDALDatasetH ds;
   GDALRasterBandH band;
   int width, height;
   double gt[6];
   LABEL_FACTS label;
   int west;                      /* its longitudes count westward */
   int rotated;                   /* its geotransform turns or shears the raster */
   int projected;                 /* an equirectangular map, in metres */
   double centre;                 /* the map's centre meridian, east longitude */
   std::vector<double> lon, lat;  /* pixel edges: east longitude, planetocentric latitude */
   double lon_from, lon_to;       /* the longitudes averaged */
} SOURCE;

void default_import_plan(IMPORT_PLAN *plan)
{
   *plan = IMPORT_PLAN();
   plan->band = 1;
}

static std::string last_gdal_message(const char *fallback)
{
   const char *m = CPLGetLastErrorMsg();
   return m && *m ? std::string(m) : std::string(fallback);
}

static std::string number_text(double v)
{
   char text[32];
   snprintf(text, sizeof text, "%.10g", v);
   return text;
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

/* ---- Opening ---- */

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
   int bands = GDALGetRasterCount(src->ds);
   char **subs = GDALGetMetadata(src->ds, "SUBDATASETS");
   if (bands == 0 && subs && subs[0]) {
      *error = "holds several rasters; name one of them as the source, e.g.";
      for (int i = 0; subs[i]; i++)
         if (strstr(subs[i], "_NAME="))
            *error += std::string("\n  ") + (strchr(subs[i], '=') + 1);
      return -1;
   }
   if (plan->band < 1 || plan->band > bands) {
      *error = "has " + std::to_string(bands) + " band(s); there is no band " +
               std::to_string(plan->band);
      return -1;
   }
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
   return 0;
}

/* ---- Where the pixels lie ---- */

/* Edges of evenly spaced pixels: FIRST, FIRST + STEP, ... (COUNT + 1). */
static void even_edges(double first, double step, int count, std::vector<double> *edges)
{
   edges->resize((size_t)count + 1);
   for (int k = 0; k <= count; k++)
      (*edges)[k] = first + step * k;
}

/* Edges from the extent the user gave. */
static void extent_edges(const IMPORT_PLAN *plan, SOURCE *src)
{
   const double *e = plan->extent; /* left, top, right, bottom */
   even_edges(e[0], (e[2] - e[0]) / src->width, src->width, &src->lon);
   even_edges(e[1], (e[3] - e[1]) / src->height, src->height, &src->lat);
}

/* Makes longitudes continuous: each edge within 180 degrees of the one
 * before, as GDAL returns them folded into -180 ... 180. */
static void unwrap(std::vector<double> *lon)
{
   for (size_t k = 1; k < lon->size(); k++)
      (*lon)[k] += 360.0 * floor(((*lon)[k - 1] - (*lon)[k]) / 360.0 + 0.5);
}

/* Replaces evenly spaced EDGES by those of exactly PER_DEGREE pixels per
 * degree through the same point at pixel position REF, when the two agree
 * to a thousandth: labels round the metres of a pixel, never its
 * resolution, and the point where the projection is anchored (its centre)
 * is exact. */
static int anchor_to_resolution(std::vector<double> *edges, double ref, double per_degree)
{
   size_t n = edges->size() - 1;
   double step = ((*edges)[n] - (*edges)[0]) / (double)n;
   if (!(per_degree > 0.0) || fabs(fabs(step) * per_degree - 1.0) > 1e-3)
      return 0;
   double at_ref = (*edges)[0] + step * ref;
   double exact = step > 0.0 ? 1.0 / per_degree : -1.0 / per_degree;
   for (size_t k = 0; k <= n; k++)
      (*edges)[k] = at_ref + ((double)k - ref) * exact;
   return 1;
}

/* Planetographic latitudes (in place) to planetocentric, on an ellipsoid of
 * polar over equatorial radius RATIO: tan(centric) = ratio^2 tan(graphic). */
static void to_planetocentric(std::vector<double> *lat, double ratio)
{
   for (double &v : *lat)
      if (fabs(v) < 90.0)
         v = atan(ratio * ratio * tan(v * PI / 180.0)) * 180.0 / PI;
}

/* Edges of an equirectangular map: its metres through GDAL into the
 * geographic system of the same body.  Longitudes depend on x only and
 * latitudes on y only, so one transform per column edge and per row edge
 * suffices.  Returns 0, or -1 with a message. */
static int projected_edges(SOURCE *src, OGRSpatialReferenceH srs, std::string *convention,
                           std::string *error)
{
   OGRErr err;
   double easting = OSRGetProjParm(srs, SRS_PP_FALSE_EASTING, 0.0, &err);
   double northing = OSRGetProjParm(srs, SRS_PP_FALSE_NORTHING, 0.0, &err);
   double centre = OSRGetProjParm(srs, SRS_PP_CENTRAL_MERIDIAN, 0.0, &err);
   src->projected = 1;
   src->centre = src->west ? -centre : centre;
   OGRSpatialReferenceH map = OSRClone(srs), geog = OSRCloneGeogCS(srs);
   OSRSetAxisMappingStrategy(map, OAMS_TRADITIONAL_GIS_ORDER);
   OSRSetAxisMappingStrategy(geog, OAMS_TRADITIONAL_GIS_ORDER);
   OGRCoordinateTransformationH ct = OCTNewCoordinateTransformation(map, geog);
   int w = src->width, h = src->height, failed = !ct;
   std::vector<double> xs, ys;
   if (ct) {
      even_edges(src->gt[0], src->gt[1], w, &xs);
      ys.assign((size_t)w + 1, northing);
      failed = !OCTTransform(ct, w + 1, xs.data(), ys.data(), NULL);
      src->lon = xs;
      even_edges(src->gt[3], src->gt[5], h, &ys);
      xs.assign((size_t)h + 1, easting);
      failed = failed || !OCTTransform(ct, h + 1, xs.data(), ys.data(), NULL);
      src->lat = ys;
      OCTDestroyCoordinateTransformation(ct);
   }
   OSRDestroySpatialReference(map);
   OSRDestroySpatialReference(geog);
   if (failed) {
      *error = "cannot be turned into longitude and latitude: " +
               last_gdal_message("GDAL refused the transformation");
      return -1;
   }
   unwrap(&src->lon);
   double per_degree = src->label.pixels_per_degree;
   int lon_anchored = anchor_to_resolution(&src->lon, (easting - src->gt[0]) / src->gt[1], per_degree);
   int lat_anchored = anchor_to_resolution(&src->lat, (northing - src->gt[3]) / src->gt[5], per_degree);
   if (lon_anchored || lat_anchored)
      *convention += "; " + number_text(per_degree) + " pixels per degree from the " +
                     src->label.kind;
   snap_to_whole_degrees(src->lon.data(), w);
   snap_to_whole_degrees(src->lat.data(), h);
   if (src->west) /* the centre meridian was a west longitude */
      for (double &v : src->lon)
         v -= 2.0 * centre;
   /* The latitudes are those of GDAL's system: planetocentric on a sphere,
    * geodetic (planetographic) on an ellipsoid.  GDAL puts a PDS3 or ISIS3
    * map on a sphere whatever its latitude type, so their labels decide. */
   double a = OSRGetSemiMajor(srs, &err), b = OSRGetSemiMinor(srs, &err);
   if (!src->label.kind.empty()) {
      a = src->label.planetographic ? src->label.equatorial_radius : 0.0;
      b = src->label.planetographic ? src->label.polar_radius : 0.0;
   }
   if (a != b && a > 0.0 && b > 0.0) {
      to_planetocentric(&src->lat, b / a);
      *convention += "; latitude planetographic, converted to planetocentric";
   } else {
      *convention += "; latitude planetocentric";
   }
   return 0;
}

/* The whole turns that put the middle of the averaged longitudes into the
 * label's domain, or else into the 360 degrees around a map's centre; none
 * for a longitude/latitude grid without a domain. */
static double report_shift(const SOURCE *src)
{
   if (!src->projected && !src->label.domain)
      return 0.0;
   double middle = (src->lon_from + src->lon_to) / 2.0;
   double low = src->label.domain == 360   ? 0.0
                : src->label.domain == 180 ? -180.0
                                           : src->centre - 180.0;
   return -360.0 * floor((middle - low) / 360.0);
}

/* Checks the coordinate system and works out the pixel edges.  Returns 0,
 * or -1 with a message. */
static int locate_pixels(SOURCE *src, const IMPORT_PLAN *plan, IMPORT_INFO *info,
                         std::string *error)
{
   if (plan->has_extent) {
      extent_edges(plan, src);
      info->crs_name = "none used (extent given)";
      info->convention += "; extent from --extent";
      return 0;
   }
   if (GDALGetGeoTransform(src->ds, src->gt) != CE_None) {
      *error = "has no geotransform (no georeferencing, or only ground control points); give its "
               "extent with --extent, or warp it to a regular longitude/latitude grid first";
      return -1;
   }
   src->rotated = src->gt[2] != 0.0 || src->gt[4] != 0.0;
   OGRSpatialReferenceH srs = GDALGetSpatialRef(src->ds);
   const char *name = srs ? OSRGetName(srs) : NULL;
   info->crs_name = name ? name : "unnamed";
   if (!srs) {
      if (!plan->assume_geographic && !declares_degrees(src->ds)) {
         *error = "names no coordinate system, so its coordinates cannot be known to be "
                  "longitude and latitude; if they are, in degrees, pass --assume-geographic, "
                  "or give its extent with --extent";
         return -1;
      }
      info->assumed_geographic = 1;
      info->crs_name = "none (taken as longitude/latitude in degrees)";
   } else if (OSRIsGeographic(srs)) {
      if (fabs(OSRGetAngularUnits(srs, NULL) - DEGREE_IN_RADIANS) > 1e-12) {
         *error = "measures its longitudes and latitudes in a unit other than degrees";
         return -1;
      }
   } else {
      const char *method = OSRIsProjected(srs) ? OSRGetAttrValue(srs, "PROJECTION", 0) : NULL;
      if (!method || strcmp(method, SRS_PT_EQUIRECTANGULAR) != 0) {
         OGRSpatialReferenceH geog = OSRCloneGeogCS(srs);
         char *proj = NULL;
         if (geog)
            OSRExportToProj4(geog, &proj);
         *error = "is neither in longitude/latitude nor an equirectangular (simple cylindrical) "
                  "map (its coordinate system is '" + info->crs_name +
                  "'); reproject it to longitude/latitude on the same body first, e.g. "
                  "gdalwarp -r average -t_srs '" + std::string(proj ? proj : "+proj=longlat") + "'";
         CPLFree(proj);
         OSRDestroySpatialReference(geog);
         return -1;
      }
      if (src->rotated) {
         *error = "is a rotated equirectangular map; warp it to a north-up grid first";
         return -1;
      }
      return projected_edges(src, srs, &info->convention, error);
   }
   /* Longitude and latitude in degrees, as GDAL gives them. */
   even_edges(src->gt[0], src->gt[1], src->width, &src->lon);
   even_edges(src->gt[3], src->gt[5], src->height, &src->lat);
   OGRErr err;
   if (!srs)
      info->convention += "; latitude as the source gives it";
   else if (OSRGetSemiMajor(srs, &err) == OSRGetSemiMinor(srs, &err))
      info->convention += "; latitude planetocentric (a sphere)";
   else
      info->convention += "; latitude geodetic on its ellipsoid, as the source gives it";
   return 0;
}

/* Turns west longitudes east (not for maps: their centre meridian was
 * turned), snaps both axes onto whole degrees where they nest, checks the
 * ranges and chooses the longitudes averaged.  Returns 0, or -1. */
static int settle_extent(SOURCE *src, IMPORT_INFO *info, std::string *error)
{
   if (src->west && !src->projected)
      for (double &v : src->lon)
         v = -v;
   snap_to_whole_degrees(src->lon.data(), src->width);
   snap_to_whole_degrees(src->lat.data(), src->height);
   auto lon = std::minmax_element(src->lon.begin(), src->lon.end());
   auto lat = std::minmax_element(src->lat.begin(), src->lat.end());
   /* Grids whose sample centres lie on the poles reach half a sample past
    * them; that half is no area and is cut off. */
   double slack = 1e-6;
   for (int i = 0; i < src->height; i++)
      slack = std::max(slack, fabs(src->lat[i + 1] - src->lat[i]) + 1e-6);
   if (!(*lat.first >= -90.0 - slack && *lat.second <= 90.0 + slack &&
         *lon.second - *lon.first <= 720.0)) {
      *error = "has coordinates outside the range of longitude and latitude";
      return -1;
   }
   longitude_window(*lon.first, *lon.second, &src->lon_from, &src->lon_to);
   double shift = report_shift(src);
   info->west = src->lon_from + shift;
   info->east = src->lon_to + shift;
   info->south = std::max(*lat.first, -90.0);
   info->north = std::min(*lat.second, 90.0);
   return 0;
}

/* ---- Which samples count ---- */

/* The valid range of an ISIS3 cube's pixel type: its special pixel values
 * (null, low and high saturation) lie outside it. */
static void isis3_valid_range(GDALDataType type, SAMPLE_RULE *rule)
{
   switch (type) {
   case GDT_Byte:
      rule->lowest = 1.0, rule->highest = 254.0;
      break;
   case GDT_Int16:
      rule->lowest = -32752.0, rule->highest = 32767.0;
      break;
   case GDT_UInt16:
      rule->lowest = 3.0, rule->highest = 65522.0;
      break;
   case GDT_Float32: {
      /* The specials are the five most negative floats. */
      uint32_t bits = 0xFF7FFFFAu;
      float lowest;
      memcpy(&lowest, &bits, sizeof lowest);
      rule->lowest = lowest;
      break;
   }
   default:
      break;
   }
}

static void sample_rule(const SOURCE *src, SAMPLE_RULE *rule)
{
   rule->lowest = -HUGE_VAL;
   rule->highest = HUGE_VAL;
   int has_nodata = 0;
   double nodata = GDALGetRasterNoDataValue(src->band, &has_nodata);
   rule->has_nodata = has_nodata && !isnan(nodata);
   rule->nodata = nodata;
   if (src->label.isis_specials)
      isis3_valid_range(GDALGetRasterDataType(src->band), rule);
}

static void band_scaling(GDALRasterBandH band, double *scale, double *offset)
{
   int has_scale = 0, has_offset = 0;
   *scale = GDALGetRasterScale(band, &has_scale);
   *offset = GDALGetRasterOffset(band, &has_offset);
   if (!has_scale)
      *scale = 1.0;
   if (!has_offset)
      *offset = 0.0;
}

/* ---- Averaging ---- */

static int report_progress(const IMPORT_PLAN *plan, double done)
{
   return !plan->progress || plan->progress(done, NULL, plan->progress_data);
}

/* The rows to read at once: whole rows of the raster's blocks as far as
 * the strip's bytes allow; bounds GDAL's block cache to what one row of
 * blocks needs. */
static int strip_rows(const SOURCE *src)
{
   int block_w, block_h;
   GDALGetBlockSize(src->band, &block_w, &block_h);
   block_h = std::max(block_h, 1);
   int fit = (int)std::max<size_t>(1, STRIP_BYTES / ((size_t)src->width * sizeof(double)));
   GIntBig block_row = (GIntBig)src->width * block_h *
                       GDALGetDataTypeSizeBytes(GDALGetRasterDataType(src->band));
   if (GDALGetCacheMax64() > CACHE_BYTES)
      GDALSetCacheMax64(std::min(std::max(CACHE_BYTES, block_row + (16 << 20)), MOST_CACHE_BYTES));
   return fit >= block_h ? fit / block_h * block_h : fit;
}

/* Reads the rows that reach a cell, in strips, into the sums. */
static int average_directly(SOURCE *src, const IMPORT_PLAN *plan, double *cells, IMPORT_INFO *info,
                            std::string *error)
{
   SAMPLE_RULE rule;
   sample_rule(src, &rule);
   CELL_AVERAGE avg;
   start_cell_average(&avg, src->lon.data(), src->width, src->lon_from, src->lon_to,
                      src->lat.data(), src->height, &rule);
   info->method = spans_nest(avg.columns) && spans_nest(avg.rows)
                     ? "each pixel inside one cell"
                     : "pixels split between cells by the part of each inside";
   int strip = strip_rows(src);
   std::vector<double> buffer((size_t)strip * src->width);
   int first, end;
   rows_to_read(&avg, &first, &end);
   for (int y = first; y < end; y += strip) {
      int n = std::min(strip, end - y);
      if (GDALRasterIO(src->band, GF_Read, 0, y, src->width, n, buffer.data(), src->width, n,
                       GDT_Float64, 0, 0) != CE_None) {
         *error = "cannot be read: " + last_gdal_message("GDAL could not read its samples");
         return -1;
      }
      add_source_rows(&avg, y, n, buffer.data());
      if (!report_progress(plan, (double)(y + n - first) / (end - first))) {
         *error = "was not read to the end: interrupted";
         return -1;
      }
   }
   double scale, offset;
   band_scaling(src->band, &scale, &offset);
   finish_cell_average(&avg, scale, offset, cells);
   return 0;
}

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
   double scale, offset;
   band_scaling(src->band, &scale, &offset);
   VRTAddComplexSource((VRTSourcedRasterBandH)out, src->band, 0, 0, w, h, 0, 0, w, h, offset,
                       scale, has_nodata && !isnan(nodata) ? nodata : VRT_NODATA_UNSET);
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
   int usage_error = 0;
   GDALDatasetH sources[1] = {values};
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
static int average_by_warper(SOURCE *src, const IMPORT_PLAN *plan, double *cells, IMPORT_INFO *info,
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
   info->method = "GDAL's average warper";
   return failed;
}

/* The direction the longitudes count and where that came from. */
static void choose_direction(const IMPORT_PLAN *plan, SOURCE *src, IMPORT_INFO *info)
{
   int direction = plan->longitude ? plan->longitude : src->label.longitude;
   src->west = direction == LONGITUDE_WEST;
   info->convention = src->west ? "longitude positive west" : "longitude positive east";
   if (plan->longitude)
      info->convention += " (--longitude)";
   else if (src->label.longitude)
      info->convention += " (" + src->label.kind + ")";
   if (src->label.domain)
      info->convention += src->label.domain == 360 ? ", domain 0 ... 360" : ", domain -180 ... 180";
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
      choose_direction(plan, &src, info);
      failed = locate_pixels(&src, plan, info, error);
   }
   if (!failed && (src.rotated || plan->use_warper)) {
      if (src.projected) {
         *error = "is a map, which GDAL's warper is not used for";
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
