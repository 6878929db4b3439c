/* import_label.cpp: what a planetary product's label says that GDAL's
 * coordinate system for it leaves out.
 *
 * GDAL reads PDS3 labels and ISIS3 cubes into an equirectangular system on
 * a sphere, but takes every longitude as positive east, drops the latitude
 * type, derives the pixel size from metres rounded in the label, and places
 * a PDS3 product by its projection offsets alone, even where they miss the
 * label's own bounds (as in NASA's MOLA grids, by one pixel).  The
 * labels themselves come from GDAL too (its json:PDS and json:ISIS3
 * metadata), so no label text is parsed here.
 */
#include "import.h"

#include <math.h>
#include <string.h>

#include <cpl_json.h>

/* A label number, bare or as {"value": ..., "unit": ...}; NaN if absent or
 * not a number ("N/A"). */
static double label_number(const CPLJSONObject &parent, const char *key)
{
   CPLJSONObject value = parent.GetObj(key);
   if (!value.IsValid())
      return NAN;
   if (value.GetType() == CPLJSONObject::Type::Object)
      value = value.GetObj("value");
   switch (value.GetType()) {
   case CPLJSONObject::Type::Integer:
   case CPLJSONObject::Type::Long:
   case CPLJSONObject::Type::Double:
      return value.ToDouble(NAN);
   case CPLJSONObject::Type::String: {
      std::string text = value.ToString();
      char *end;
      double v = strtod(text.c_str(), &end);
      return end != text.c_str() && *end == '\0' ? v : NAN;
   }
   default:
      return NAN;
   }
}

static int same_text(const std::string &a, const char *b)
{
   return strcasecmp(a.c_str(), b) == 0;
}

/* LONGITUDE_WEST or LONGITUDE_EAST as TEXT names one, else 0. */
static int direction_named(const std::string &text, const char *west, const char *east)
{
   return same_text(text, west) ? LONGITUDE_WEST : same_text(text, east) ? LONGITUDE_EAST : 0;
}

/* Radii in any one unit, kept only when both are there. */
static void set_radii(LABEL_FACTS *facts, double equatorial, double polar)
{
   if (equatorial > 0.0 && polar > 0.0) {
      facts->equatorial_radius = equatorial;
      facts->polar_radius = polar;
   }
}

/* The pair of numbers KEY_A and KEY_B of the label into A and B; returns
 * whether both are there. */
static int read_pair(const CPLJSONObject &map, const char *key_a, const char *key_b, double *a,
                     double *b)
{
   double x = label_number(map, key_a), y = label_number(map, key_b);
   if (!isfinite(x) || !isfinite(y))
      return 0;
   *a = x;
   *b = y;
   return 1;
}

/* What the label's IMAGE object says of the values: their unit, and the
 * OFFSET and SCALING_FACTOR that turn a sample into a value. */
static void read_image(const CPLJSONObject &root, LABEL_FACTS *facts)
{
   CPLJSONObject image = root.GetObj("IMAGE");
   if (!image.IsValid())
      image = root.GetObj("UNCOMPRESSED_FILE/IMAGE");
   if (!image.IsValid())
      return;
   facts->unit = image.GetString("UNIT");
   double offset = label_number(image, "OFFSET"), scaling = label_number(image, "SCALING_FACTOR");
   if (isfinite(offset)) {
      facts->has_offset = 1;
      facts->offset = offset;
      facts->scaling = isfinite(scaling) ? scaling : 1.0;
   }
}

static void read_pds3(const CPLJSONObject &root, LABEL_FACTS *facts)
{
   facts->target = root.GetString("TARGET_NAME");
   facts->data_set = root.GetString("DATA_SET_ID");
   facts->product = root.GetString("PRODUCT_ID");
   read_image(root, facts);
   CPLJSONObject map = root.GetObj("IMAGE_MAP_PROJECTION");
   if (!map.IsValid())
      map = root.GetObj("UNCOMPRESSED_FILE/IMAGE_MAP_PROJECTION");
   if (!map.IsValid())
      return;
   facts->kind = "PDS3 label";
   facts->longitude = direction_named(map.GetString("POSITIVE_LONGITUDE_DIRECTION"), "WEST", "EAST");
   double resolution = label_number(map, "MAP_RESOLUTION");
   if (resolution > 0.0)
      facts->pixels_per_degree = resolution;
   facts->planetographic = same_text(map.GetString("COORDINATE_SYSTEM_NAME"), "PLANETOGRAPHIC");
   set_radii(facts, label_number(map, "A_AXIS_RADIUS"), label_number(map, "C_AXIS_RADIUS"));
   facts->has_latitude_bounds = read_pair(map, "MAXIMUM_LATITUDE", "MINIMUM_LATITUDE",
                                          &facts->north, &facts->south);
   facts->has_longitude_bounds = read_pair(map, "WESTERNMOST_LONGITUDE", "EASTERNMOST_LONGITUDE",
                                           &facts->westernmost, &facts->easternmost);
}

static void read_isis3(const CPLJSONObject &root, LABEL_FACTS *facts)
{
   facts->kind = "ISIS3 label";
   facts->isis_specials = 1;
   facts->target = root.GetString("IsisCube/Instrument/TargetName");
   CPLJSONObject map = root.GetObj("IsisCube/Mapping");
   if (!map.IsValid())
      return;
   if (facts->target.empty())
      facts->target = map.GetString("TargetName");
   facts->longitude = direction_named(map.GetString("LongitudeDirection"), "PositiveWest",
                                      "PositiveEast");
   double domain = label_number(map, "LongitudeDomain");
   if (domain == 180.0 || domain == 360.0)
      facts->domain = (int)domain;
   double scale = label_number(map, "Scale");
   if (scale > 0.0)
      facts->pixels_per_degree = scale;
   facts->planetographic = same_text(map.GetString("LatitudeType"), "Planetographic");
   set_radii(facts, label_number(map, "EquatorialRadius"), label_number(map, "PolarRadius"));
}

void label_facts_from_json(const char *pds3, const char *isis3, LABEL_FACTS *facts)
{
   *facts = LABEL_FACTS();
   CPLJSONDocument doc;
   if (pds3 && doc.LoadMemory(std::string(pds3)))
      read_pds3(doc.GetRoot(), facts);
   else if (isis3 && doc.LoadMemory(std::string(isis3)))
      read_isis3(doc.GetRoot(), facts);
}
