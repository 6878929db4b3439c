/* import_locate.cpp: where a source's pixels lie: its coordinate system or
 * the extent given instead, the way its longitudes count, the resolution
 * its label anchors and the bounds it gives, planetographic latitudes turned
 * planetocentric, and the longitudes averaged.
 *
 * The design decision: longitude depends on the column only and latitude on
 * the row only, so every pixel edge is worked out once, per column and per
 * row, as east longitude and planetocentric latitude in degrees.
 */
#include "import_gdal.h"
#include "import_cells.h"

#include <ctype.h>
#include <math.h>
#include <string.h>

#include <cpl_conv.h>
#include <gdal.h>
#include <ogr_srs_api.h>

#include <algorithm>
#include <vector>

#include "surface.h"


std::string number_text(double v)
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

/* The direction the longitudes count and where that came from. */
void choose_direction(const IMPORT_PLAN *plan, SOURCE *src, IMPORT_INFO *info)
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
         v = atan(ratio * ratio * tan(v * DEGREES_TO_RADIANS)) / DEGREES_TO_RADIANS;
}

/* The map's column edges along the row of false northing NORTHING and its
 * row edges along the column of false easting EASTING, through GDAL from
 * the map's metres into the geographic system of the same body.
 * Longitudes depend on x only and latitudes on y only, so one transform
 * per column edge and per row edge suffices.  Returns 0, or -1. */
static int transform_edges(SOURCE *src, OGRSpatialReferenceH srs, double easting, double northing)
{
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
   return failed ? -1 : 0;
}

/* WGS 84's ellipsoid: semi-major axis in metres, flattening. */
static const double EARTH_A = 6378137.0;
static const double EARTH_F = 1.0 / 298.257223563;

/* Whether an ellipsoid of semi-major axis A (metres) and flattening F is
 * the Earth's: A within 1 % of WGS 84's, and F a sphere's (0) or within a
 * tenth of WGS 84's (every Earth ellipsoid in use, Clarke 1866's to GRS
 * 80).  Told by the radii, not by the names, which products spell as they
 * like ("WGS 84", "D_WGS_1984", "GRS 1980", "unknown", ...). */
static int is_earth(double a, double f)
{
   return fabs(a - EARTH_A) <= 0.01 * EARTH_A && (f == 0.0 || fabs(f - EARTH_F) <= 0.1 * EARTH_F);
}

/* The latitudes are those of GDAL's system: planetocentric on a sphere,
 * geodetic (planetographic) on an ellipsoid.  GDAL puts a PDS3 or ISIS3
 * map on a sphere whatever its latitude type, so their labels decide.  The
 * Earth's geodetic latitudes are kept, as every Earth product gives them;
 * any other body's planetographic latitudes are turned planetocentric
 * (SRC->planetographic set).  Says which in CONVENTION. */
static void settle_latitude_type(SOURCE *src, OGRSpatialReferenceH srs, std::string *convention)
{
   OGRErr err;
   double semi_major = OSRGetSemiMajor(srs, &err);
   double a = semi_major, b = OSRGetSemiMinor(srs, &err);
   if (!src->label.kind.empty()) {
      a = src->label.planetographic ? src->label.equatorial_radius : 0.0;
      b = src->label.planetographic ? src->label.polar_radius : 0.0;
   }
   if (!(a != b && a > 0.0 && b > 0.0)) {
      *convention += src->label.kind.empty() ? "; latitude planetocentric (a sphere)"
                                             : "; latitude planetocentric (" + src->label.kind + ")";
   } else if (is_earth(semi_major, 1.0 - b / a)) {
      *convention += "; latitude geodetic, kept: the Earth's (told by the ellipsoid's radii)";
   } else {
      to_planetocentric(&src->lat, b / a);
      src->planetographic = 1;
      *convention += "; latitude planetographic, converted to planetocentric";
   }
}

/* The shift in degrees that moves evenly spaced EDGES (either order) to
 * span LOW ... LOW + SPAN, taken modulo PERIOD (0: none): 0 when they span
 * it already (to a thousandth of a pixel), NaN when SPAN is not their own
 * extent (bounds that describe a product of another size prove nothing). */
static double shift_onto(const std::vector<double> &edges, double low, double span, double period)
{
   size_t n = edges.size() - 1;
   double lo = std::min(edges[0], edges[n]), hi = std::max(edges[0], edges[n]);
   double tolerance = 1e-3 * (hi - lo) / (double)n;
   if (!(fabs(span - (hi - lo)) <= tolerance))
      return NAN;
   double shift = period > 0.0 ? remainder(low - lo, period) : low - lo;
   return fabs(shift) <= tolerance ? 0.0 : shift;
}

/* The shift that moves the longitude edges (east) onto the label's
 * WESTERNMOST_LONGITUDE ... EASTERNMOST_LONGITUDE, counted the label's way.
 * Labels of westward longitudes give the two either way round, so the
 * order that spans the product is taken; NaN if neither does. */
static double longitude_bounds_shift(const SOURCE *src)
{
   double sign = src->west ? -1.0 : 1.0;
   double ends[2] = {sign * src->label.westernmost, sign * src->label.easternmost};
   for (int k = 0; k < 2; k++) {
      double low = ends[k], span = fmod(ends[1 - k] - low, 360.0);
      double shift = shift_onto(src->lon, low, span > 0.0 ? span : span + 360.0, 360.0);
      if (!isnan(shift))
         return shift;
   }
   return NAN;
}

/* Moves EDGES by SHIFT degrees (not at all when SHIFT is 0 or NaN) and
 * notes in MOVES how far and which way they were off, in pixels: towards
 * POSITIVE (the way degrees increase: north, east) or NEGATIVE. */
static void apply_shift(std::vector<double> *edges, double shift, const char *positive,
                        const char *negative, std::vector<std::string> *moves)
{
   if (isnan(shift) || shift == 0.0)
      return;
   double pixels = shift * (double)(edges->size() - 1) / fabs(edges->back() - edges->front());
   for (double &v : *edges)
      v += shift;
   moves->push_back(number_text(fabs(pixels)) + (fabs(pixels) == 1.0 ? " pixel " : " pixels ") +
                    (pixels > 0.0 ? negative : positive));
}

/* Where a PDS3 label's projection offsets, which GDAL follows, place the
 * pixels elsewhere than the label's own bounds (MAXIMUM_LATITUDE ...
 * EASTERNMOST_LONGITUDE), the bounds win: NASA's MOLA grids carry offsets
 * one pixel off.  Moves the edges (east longitude, the label's latitude
 * type) onto the bounds and says so in CONVENTION. */
static void trust_label_bounds(SOURCE *src, std::string *convention)
{
   const LABEL_FACTS &f = src->label;
   std::vector<std::string> moves;
   if (f.has_latitude_bounds)
      apply_shift(&src->lat, shift_onto(src->lat, f.south, f.north - f.south, 0.0), "north",
                  "south", &moves);
   if (f.has_longitude_bounds)
      apply_shift(&src->lon, longitude_bounds_shift(src), "east", "west", &moves);
   if (moves.empty())
      return;
   snap_to_whole_degrees(src->lon.data(), src->width);
   snap_to_whole_degrees(src->lat.data(), src->height);
   *convention += "; pixels placed by the PDS3 label's bounds, not by its projection offsets, "
                  "which put them " + moves[0] + (moves.size() > 1 ? " and " + moves[1] : "");
}

/* Edges of an equirectangular map in the body's own east longitude and
 * planetocentric latitude, anchored to the resolution its label gives.
 * Returns 0, or -1 with a message. */
static int projected_edges(SOURCE *src, OGRSpatialReferenceH srs, std::string *convention,
                           std::string *error)
{
   OGRErr err;
   double easting = OSRGetProjParm(srs, SRS_PP_FALSE_EASTING, 0.0, &err);
   double northing = OSRGetProjParm(srs, SRS_PP_FALSE_NORTHING, 0.0, &err);
   double centre = OSRGetProjParm(srs, SRS_PP_CENTRAL_MERIDIAN, 0.0, &err);
   src->projected = 1;
   src->centre = src->west ? -centre : centre;
   if (transform_edges(src, srs, easting, northing) < 0) {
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
   snap_to_whole_degrees(src->lon.data(), src->width);
   snap_to_whole_degrees(src->lat.data(), src->height);
   if (src->west) /* the centre meridian was a west longitude */
      for (double &v : src->lon)
         v -= 2.0 * centre;
   trust_label_bounds(src, convention);
   settle_latitude_type(src, srs, convention);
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

/* A source naming no coordinate system: taken as longitude/latitude in
 * degrees if PLAN assumes it or its metadata declares degrees.  Returns 0,
 * or -1 with a message. */
static int take_as_degrees(const SOURCE *src, const IMPORT_PLAN *plan, IMPORT_INFO *info,
                           std::string *error)
{
   if (!plan->assume_geographic && !declares_degrees(src->ds)) {
      *error = "names no coordinate system, so its coordinates cannot be known to be "
               "longitude and latitude; if they are, in degrees, pass --assume-geographic, "
               "or give its extent with --extent";
      return -1;
   }
   info->assumed_geographic = 1;
   info->crs_name = "none (taken as longitude/latitude in degrees)";
   return 0;
}

/* A projected source: only an unrotated equirectangular map is taken, its
 * edges worked out.  Returns 0, or -1 with a message (for another
 * projection, the reprojection to ask of gdalwarp). */
static int locate_map(SOURCE *src, OGRSpatialReferenceH srs, IMPORT_INFO *info,
                      std::string *error)
{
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

/* Edges of a longitude/latitude grid in degrees, as GDAL gives them, and
 * what its latitudes are (SRS NULL: none named). */
static void geographic_edges(SOURCE *src, OGRSpatialReferenceH srs, IMPORT_INFO *info)
{
   even_edges(src->gt[0], src->gt[1], src->width, &src->lon);
   even_edges(src->gt[3], src->gt[5], src->height, &src->lat);
   if (!src->rotated)
      settle_nodes(src, info);
   if (!srs)
      info->convention += "; latitude as the source gives it";
   else
      settle_latitude_type(src, srs, &info->convention);
}

/* Whether a name says nothing: empty, or GDAL's "unknown" in any dress
 * ("unknown_localRadius", "D_unknown"). */
static int says_nothing(const std::string &name)
{
   return name.empty() || strcasestr(name.c_str(), "unknown") != NULL;
}

/* NAME with each word's first letter capital and the others small. */
static std::string title_case(std::string name)
{
   for (size_t k = 0; k < name.size(); k++) {
      int first = k == 0 || name[k - 1] == ' ';
      name[k] = (char)(first ? toupper((unsigned char)name[k]) : tolower((unsigned char)name[k]));
   }
   return name;
}

/* Notes in INFO the body whose ellipsoid the coordinate system SRS names:
 * its mean radius, and its name: the label's target, the Earth when the
 * radii are the Earth's, else the ellipsoid's own name where it has one. */
static void note_body(const SOURCE *src, OGRSpatialReferenceH srs, IMPORT_INFO *info)
{
   OGRErr err;
   double a = OSRGetSemiMajor(srs, &err), b = OSRGetSemiMinor(srs, &err);
   if (!(a > 0.0 && b > 0.0))
      return;
   info->mean_radius = (2.0 * a + b) / 3.0 / 1000.0;
   info->equatorial_km = a / 1000.0;
   info->polar_km = b / 1000.0;
   const char *ellipsoid = OSRGetAttrValue(srs, "SPHEROID", 0);
   if (!says_nothing(src->label.target))
      info->body = title_case(src->label.target);
   else if (is_earth(a, 1.0 - b / a))
      info->body = "Earth";
   else if (ellipsoid && !says_nothing(ellipsoid))
      info->body = ellipsoid;
}

/* Checks the coordinate system and works out the pixel edges.  Returns 0,
 * or -1 with a message. */
int locate_pixels(SOURCE *src, const IMPORT_PLAN *plan, IMPORT_INFO *info, std::string *error)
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
   if (srs)
      note_body(src, srs, info);
   if (!srs) {
      if (take_as_degrees(src, plan, info, error) < 0)
         return -1;
   } else if (OSRIsGeographic(srs)) {
      if (fabs(OSRGetAngularUnits(srs, NULL) - DEGREES_TO_RADIANS) > 1e-12) {
         *error = "measures its longitudes and latitudes in a unit other than degrees";
         return -1;
      }
   } else {
      return locate_map(src, srs, info, error);
   }
   geographic_edges(src, srs, info);
   return 0;
}

/* Turns west longitudes east (not for maps: their centre meridian was
 * turned), snaps both axes onto whole degrees where they nest, checks the
 * ranges and chooses the longitudes averaged.  Returns 0, or -1. */
int settle_extent(SOURCE *src, IMPORT_INFO *info, std::string *error)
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
