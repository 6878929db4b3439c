/* sidecar.cpp: the sidecar beside every grid file korvi-grid writes, and
 * the radius a command measures a grid with.
 *
 * The design decision: GDAL itself writes the sidecar, a VRT whose one
 * band reads the grid file through a raw description (an ESRI .hdr, which
 * also lets GDAL open the grid file by its own name), each grid column
 * placed where its east longitude lies in -180 ... 180, so that GDAL, QGIS
 * and everything built on them find each cell at its true longitude and
 * latitude on the body's own coordinate system.
 */
#include "sidecar.h"

#include <errno.h>
#include <math.h>
#include <stdio.h>
#include <string.h>
#include <strings.h>
#include <unistd.h>

#include <cpl_conv.h>
#include <gdal.h>
#include <gdal_vrt.h>
#include <ogr_srs_api.h>

#include <string>

#include "files.h"

/* How to cite the products korvi knows, by their data set (PDS3's
 * DATA_SET_ID, or the name korvi-grid example gives one). */
static const struct {
   // data_set is compared exactly, case included, with the import's data set.
   const char *data_set, *citation;
} CITATIONS[] = {
   {"MGS-M-MOLA-5-MEGDR-L3-V1.0",
    "Smith, D., G. Neumann, R. E. Arvidson, E. A. Guinness, S. Slavney, \"Mars Global Surveyor "
    "Laser Altimeter Mission Experiment Gridded Data Record\", NASA Planetary Data System, "
    "MGS-M-MOLA-5-MEGDR-L3-V1.0, 2003."},
   {"LRO-L-LOLA-4-GDR-V1.0",
    "Smith, D. E., et al., \"Lunar Reconnaissance Orbiter Lunar Orbiter Laser Altimeter Gridded "
    "Data Record\", NASA Planetary Data System, LRO-L-LOLA-4-GDR-V1.0."},
   {"ETOPO5",
    "National Geophysical Data Center, \"Data Announcement 88-MGG-02, Digital relief of the "
    "Surface of the Earth\", NOAA, Boulder, Colorado, 1988."},
};

/* The coordinate systems PROJ knows for a body, by name and radius. */
static const struct {
   // code is resolved by OSRSetFromUserInput; radius_km guards against a body that shares the name
   // but not the size.
   const char *body, *code;
   double radius_km;
} KNOWN_SYSTEMS[] = {
   {"Mars", "IAU_2015:49900", 3396.19},
   {"Moon", "IAU_2015:30100", 1737.4},
   {"Earth", "EPSG:4326", 6371.0},
};

std::string layer_of_path(const char *path)
{
   // Only the last path component counts, so "topo/mars" gives "values" and "mars/topo1" gives
   // "elevation". The prefixes are case-sensitive.
   const char *base = strrchr(path, '/') ? strrchr(path, '/') + 1 : path;
   if (strncmp(base, "topo", 4) == 0)
      return "elevation";
   if (strncmp(base, "inertia", 7) == 0)
      return "thermal inertia";
   if (strncmp(base, "albedo", 6) == 0)
      return "albedo";
   return "values";
}

void default_units(GRID_FACTS *f)
{
   // Any other layer leaves both unit strings as they were, which is empty for a freshly reset
   // origin.
   if (f->layer == "elevation")
      f->units = f->short_units = "m";
   else if (f->layer == "thermal inertia") {
      f->units = "J m-2 K-1 s-1/2";
      f->short_units = "tiu";
   }
}

/* The title's short form of units a product names. */
static std::string short_units_of(const std::string &units)
{
   static const char *const METRES[] = {"m", "meter", "meters", "metre", "metres"};
   // The whole string must match, ignoring case, so "Meters" becomes "m" but "km" does not.
   for (const char *m : METRES)
      if (strcasecmp(units.c_str(), m) == 0)
         return "m";
   // The written-out inertia unit is found anywhere in the text, while "tiu" must be the entire
   // string.
   if (units.find("J m-2 K-1 s-1/2") != std::string::npos || strcasecmp(units.c_str(), "tiu") == 0)
      return "tiu";
   return units;
}

void origin_from_import(const char *source, const IMPORT_INFO *info, const char *layer,
                        GRID_ORIGIN *origin)
{
   *origin = GRID_ORIGIN();
   // The reset above empties every field first, so a reused origin carries nothing over from an
   // earlier grid.
   GRID_FACTS *f = &origin->facts;
   f->layer = layer;
   f->body = info->body;
   f->radius_km = info->mean_radius;
   origin->equatorial_km = info->equatorial_km;
   origin->polar_km = info->polar_km;
   if (info->units.empty())
      default_units(f);
   else {
      // Only "METER" is shortened in the full units; "meters" stays as the product wrote it, while
      // its short form becomes "m".
      f->units = strcasecmp(info->units.c_str(), "METER") == 0 ? "m" : info->units;
      f->short_units = short_units_of(info->units);
   }
   const char *base = strrchr(source, '/') ? strrchr(source, '/') + 1 : source;
   f->source = base;
   // The file name is followed by the data set and, if there is one, the product, as in "a.lbl
   // (SET, PRODUCT)". A product without a data set is not shown.
   if (!info->data_set.empty())
      f->source += " (" + info->data_set + (info->product.empty() ? "" : ", " + info->product) + ")";
   // A data set that is not in the table leaves the citation empty.
   for (const auto &c : CITATIONS)
      if (info->data_set == c.data_set)
         f->citation = c.citation;
}

void synthetic_origin(const char *layer, unsigned seed, GRID_ORIGIN *origin)
{
   *origin = GRID_ORIGIN();
   GRID_FACTS *f = &origin->facts;
   f->layer = layer;
   f->body = "synthetic planet";
   f->radius_km = 6371.0;
   // Equal radii make body_system describe a sphere.
   origin->equatorial_km = origin->polar_km = 6371.0;
   default_units(f);
   f->source = "korvi-grid synth, seed " + std::to_string(seed);
}

/* The raw description of the grid file: 180 rows of 360 little-endian
 * 32-bit integers after its 8-byte header. */
static int write_raw_header(const char *grid_path, std::string *error)
{
   std::string path = grid_path;
   // A dot counts as an extension only after the last slash: "a.b/topo" becomes "a.b/topo.hdr",
   // not "a.hdr".
   size_t dot = path.rfind('.'), slash = path.rfind('/');
   if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
      path.erase(dot);
   path += ".hdr";
   char text[256];
   snprintf(text, sizeof text,
            "BYTEORDER I\nLAYOUT BIL\nNROWS %d\nNCOLS %d\nNBANDS 1\nNBITS 32\n"
            "PIXELTYPE SIGNEDINT\nSKIPBYTES %d\n",
            GRID_ROWS, GRID_COLS, GRID_HEADER_BYTES);
   if (safe_write_file(path.c_str(), text, strlen(text)) < 0) {
      *error = path + ": " + strerror(errno);
      return -1;
   }
   return 0;
}

/* The body's coordinate system, longitude first. */
static OGRSpatialReferenceH body_system(const GRID_ORIGIN *o)
{
   OGRSpatialReferenceH srs = OSRNewSpatialReference(NULL);
   const GRID_FACTS *f = &o->facts;
   // Stays 0 when no name and radius match, or when the code cannot be resolved; both cases fall
   // back to a system built from the radii. Mars with a mean radius of 3389.5 km matches, being
   // 6.69 km off where 33.96 km is allowed.
   int known = 0;
   for (const auto &k : KNOWN_SYSTEMS)
      if (strcasecmp(f->body.c_str(), k.body) == 0 && fabs(f->radius_km - k.radius_km) < 0.01 * k.radius_km)
         known = OSRSetFromUserInput(srs, k.code) == OGRERR_NONE;
   if (!known) {
      // Kilometres become metres here. Without an equatorial radius the mean one serves, and
      // without a polar radius b equals a, giving a sphere.
      double a = (o->equatorial_km > 0.0 ? o->equatorial_km : f->radius_km) * 1000.0;
      double b = (o->polar_km > 0.0 ? o->polar_km : a / 1000.0) * 1000.0;
      std::string body = f->body.empty() ? "an unnamed body" : f->body;
      // The argument after a is the inverse flattening, where 0 stands for a sphere; the test also
      // avoids dividing by zero when a equals b. Radii of 3396.19 and 3376.2 km give about 169.9.
      OSRSetGeogCS(srs, (body + " (korvi)").c_str(), body.c_str(), (body + " ellipsoid").c_str(), a,
                   a > b ? a / (a - b) : 0.0, "Reference Meridian", 0.0, SRS_UA_DEGREE,
                   CPLAtof(SRS_UA_DEGREE_CONV));
   }
   // EPSG:4326 officially puts latitude first; this keeps x as longitude, as the geotransform in
   // write_vrt assumes.
   OSRSetAxisMappingStrategy(srs, OAMS_TRADITIONAL_GIS_ORDER);
   return srs;
}

static void set_items(GDALDatasetH ds, const GRID_FACTS *f)
{
   char radius[32];
   snprintf(radius, sizeof radius, "%.10g", f->radius_km);
   // The table borrows pointers into the facts' strings and the local radius text, which outlive
   // the calls below.
   const char *const items[][2] = {{"KORVI_LAYER", f->layer.c_str()},
                                   {"KORVI_BODY", f->body.c_str()},
                                   {"KORVI_RADIUS_KM", radius},
                                   {"KORVI_UNITS", f->units.c_str()},
                                   {"KORVI_SHORT_UNITS", f->short_units.c_str()},
                                   {"KORVI_SOURCE", f->source.c_str()},
                                   {"KORVI_CITATION", f->citation.c_str()}};
   for (const auto &item : items)
      GDALSetMetadataItem(ds, item[0], item[1], NULL);
}

/* The VRT at PATH over the grid GRID: each grid column c (west longitude c
 * ... c + 1) in the band's column of its east longitude. */
static int write_vrt(const char *path, GDALDatasetH grid, const GRID_ORIGIN *o)
{
   // Created with no bands; the single one is added below once the georeferencing is set.
   GDALDatasetH vrt = GDALCreate(GDALGetDriverByName("VRT"), path, GRID_COLS, GRID_ROWS, 0,
                                 GDT_Int32, NULL);
   if (!vrt)
      return -1;
   // The origin is the outer corner at 180 W, 90 N; the negative last term makes rows run
   // southward.
   double gt[6] = {-180.0, 1.0, 0.0, 90.0, 0.0, -1.0};
   GDALSetGeoTransform(vrt, gt);
   OGRSpatialReferenceH srs = body_system(o);
   GDALSetSpatialRef(vrt, srs);
   OSRDestroySpatialReference(srs);
   GDALAddBand(vrt, GDT_Int32, NULL);
   GDALRasterBandH band = GDALGetRasterBand(vrt, 1);
   GDALSetDescription(band, o->facts.layer.c_str());
   GDALSetRasterUnitType(band, o->facts.units.c_str());
   // The band keeps the stored integers, and readers apply this scale to get values in the units
   // named above.
   GDALSetRasterScale(band, GRID_UNITS_PER_STORED);
   GDALSetRasterOffset(band, 0.0);
   GDALRasterBandH source = GDALGetRasterBand(grid, 1);
   for (int c = 0; c < GRID_COLS; c++) {
      // With 360 columns, c = 0 goes to 179 (1 W to 0) and c = 179 to 0; then c = 180 goes to 359
      // (179 E to 180 E) and c = 359 to 180. Each half is mirrored separately.
      int east_column = c < GRID_COLS / 2 ? GRID_COLS / 2 - 1 - c : 3 * GRID_COLS / 2 - 1 - c;
      // One source per column, full height, because the column order is reversed and a single
      // copied window would keep it.
      VRTAddSimpleSource(band, source, c, 0, 1, GRID_ROWS, east_column, 0, 1, GRID_ROWS, NULL,
                         VRT_NODATA_UNSET);
   }
   set_items(vrt, &o->facts);
   // The VRT file is written when the dataset closes, so a failure there is read from GDAL's error
   // state; clearing it first keeps earlier errors out of that test.
   CPLErrorReset();
   GDALClose(vrt);
   return CPLGetLastErrorType() >= CE_Failure ? -1 : 0;
}

int write_grid_sidecar(const char *grid_path, const GRID_ORIGIN *origin, std::string *error)
{
   GDALAllRegister();
   // The raw description must exist before the open below, since the EHdr driver takes the grid's
   // layout from it.
   if (write_raw_header(grid_path, error) < 0)
      return -1;
   // Limits the open to this one driver, so no other format can claim the file.
   const char *ehdr[] = {"EHdr", NULL};
   GDALDatasetH grid = GDALOpenEx(grid_path, GDAL_OF_RASTER | GDAL_OF_READONLY, ehdr, NULL, NULL);
   std::string path = sidecar_path(grid_path), temporary = path + ".new";
   // The steps stop at the first failure, so the rename happens only after the VRT was written and
   // closed. An existing sidecar stays untouched until then.
   int failed = !grid || write_vrt(temporary.c_str(), grid, origin) < 0 ||
                rename(temporary.c_str(), path.c_str()) != 0;
   // Closed only after write_vrt has finished, because the VRT's sources refer to this dataset's
   // band.
   if (grid)
      GDALClose(grid);
   if (failed) {
      *error = path + ": " + (grid ? CPLGetLastErrorMsg() : "GDAL cannot read the grid file");
      // Harmless when no temporary was created, as the result of unlink is ignored.
      unlink(temporary.c_str());
   }
   return failed ? -1 : 0;
}

int place_sidecar(const char *command, const char *grid_path, const GRID_ORIGIN *origin)
{
   std::string error;
   if (write_grid_sidecar(grid_path, origin, &error) == 0)
      return 0;
   fprintf(stderr, "korvi-grid %s: cannot write the sidecar of %s: %s\n", command, grid_path,
           error.c_str());
   return 1;
}

double radius_for(const char *command, const char *grid_path, const char *radius_text,
                  double given, std::string *said)
{
   char line[256];
   // The text only tells whether the option was present; the number used is the one already parsed
   // into given.
   if (radius_text) {
      snprintf(line, sizeof line, "radius: %.10g km (as given)", given);
      *said = line;
      return given;
   }
   GRID_FACTS facts;
   // A sidecar with a zero radius counts as naming no body and falls through to the Earth's
   // radius.
   if (read_grid_facts(grid_path, &facts) == 0 && facts.radius_km > 0.0) {
      snprintf(line, sizeof line, "radius: %.10g km (%s, from %s)", facts.radius_km,
               facts.body.empty() ? "its body" : facts.body.c_str(), facts.path.c_str());
      *said = line;
      return facts.radius_km;
   }
   fprintf(stderr,
           "korvi-grid %s: %s has no sidecar (%s) naming its body: measured on a sphere of "
           "6371 km, the Earth's mean radius; give --radius KM for another body\n",
           command, grid_path, sidecar_path(grid_path).c_str());
   *said = "radius: 6371 km (the Earth's, for want of a sidecar)";
   return 6371.0;
}
