/* export_raster.cpp: a field of the grid's cells as a raster file, through
 * GDAL.
 *
 * The design decision: the field is laid into a raster in memory in east
 * longitudes, north up (the grid's westward columns put where their
 * longitudes lie), and GDAL's CreateCopy writes it in any format it
 * writes; so the body's coordinate system, the units and the metadata
 * travel the same way into every format.
 */
#include "export.h"

#include <math.h>
#include <string.h>
#include <strings.h>

#include <cpl_conv.h>
#include <cpl_string.h>
#include <gdal.h>
#include <ogr_srs_api.h>

#include <string>
#include <vector>

int grid_column_at(int j, int lon360)
{
   /* Column c covers east longitudes -(c + 1) ... -c. */
   int east = lon360 ? j : j - GRID_COLS / 2;
   // C++'s remainder keeps the dividend's sign, so GRID_COLS is added and the remainder taken
   // again to land in 0 ... 359. With LON360 0, J = 0 gives east -180 and column 179, J = 180
   // gives east 0, where -1 wraps to column 359.
   return ((-east - 1) % GRID_COLS + GRID_COLS) % GRID_COLS;
}

void *export_spatial_reference(const EXPORT_PLACE *place)
{
   GDALAllRegister();
   std::string sidecar = sidecar_path(place->grid);
   GDALDatasetH ds = GDALOpenEx(sidecar.c_str(), GDAL_OF_RASTER | GDAL_OF_READONLY, NULL, NULL, NULL);
   OGRSpatialReferenceH srs = NULL;
   // The reference returned belongs to the dataset, so it is cloned before the dataset is closed.
   if (ds && GDALGetSpatialRef(ds))
      srs = OSRClone(GDALGetSpatialRef(ds));
   if (ds)
      GDALClose(ds);
   // Reached when the sidecar does not open, and also when it opens but carries no coordinate
   // system.
   if (!srs) {
      srs = OSRNewSpatialReference(NULL);
      char name[96];
      snprintf(name, sizeof name, "an unknown body (sphere of %.10g km)", place->radius_km);
      // The radius goes in as metres, and an inverse flattening of 0 means a sphere.
      OSRSetGeogCS(srs, name, name, name, place->radius_km * 1000.0, 0.0, "Reference Meridian",
                   0.0, SRS_UA_DEGREE, CPLAtof(SRS_UA_DEGREE_CONV));
   }
   // Set on both the sidecar's system and the made one: the geotransforms and outlines give
   // longitude as x, and a system defined latitude first would otherwise have them swapped.
   OSRSetAxisMappingStrategy(srs, OAMS_TRADITIONAL_GIS_ORDER);
   return srs;
}

/* The sidecar's metadata, for the exported file. */
static void copy_facts(const char *grid, GDALDatasetH out)
{
   GRID_FACTS f;
   // Facts that cannot be read do not fail the export; the raster just goes without them.
   if (read_grid_facts(grid, &f) < 0)
      return;
   // These pointers reach into F's strings, so the table is built only after F is filled.
   const char *const items[][2] = {{"KORVI_BODY", f.body.c_str()}, {"KORVI_SOURCE", f.source.c_str()},
                                   {"KORVI_CITATION", f.citation.c_str()}};
   for (const auto &item : items)
      if (*item[1])
         GDALSetMetadataItem(out, item[0], item[1], NULL);
}

/* The field in memory, laid out in east longitudes. */
static GDALDatasetH field_in_memory(const EXPORT_PLACE *place, const std::vector<double> &field,
                                    int whole)
{
   GDALDatasetH mem = GDALCreate(GDALGetDriverByName("MEM"), "", GRID_COLS, GRID_ROWS, 1,
                                 whole ? GDT_Int32 : GDT_Float32, NULL);
   std::vector<double> row(GRID_COLS);
   GDALRasterBandH band = GDALGetRasterBand(mem, 1);
   for (int r = 0; r < GRID_ROWS; r++) {
      for (int j = 0; j < GRID_COLS; j++) {
         double v = field[r * GRID_COLS + grid_column_at(j, place->lon360)];
         // V != V holds only for NaN, which an Int32 band cannot store; 0 takes its place and is
         // declared below as the no-data value.
         row[j] = whole && v != v ? 0.0 : v;
      }
      // The row is handed over as doubles and GDAL converts it to the band's own type.
      if (GDALRasterIO(band, GF_Write, 0, r, GRID_COLS, 1, row.data(), GRID_COLS, 1, GDT_Float64, 0,
                       0) != CE_None)
         return mem;
   }
   // The west edge must agree with the LON360 given to grid_column_at above, or the values would
   // lie 180 degrees off. Rows run south from 90 N, so the step in y is -1.
   double gt[6] = {place->lon360 ? 0.0 : -180.0, 1.0, 0.0, 90.0, 0.0, -1.0};
   GDALSetGeoTransform(mem, gt);
   OGRSpatialReferenceH srs = (OGRSpatialReferenceH)export_spatial_reference(place);
   GDALSetSpatialRef(mem, srs);
   OSRDestroySpatialReference(srs);
   GDALSetRasterNoDataValue(band, whole ? 0.0 : NAN);
   return mem;
}

int is_geotiff_name(const char *path)
{
   // Only the last extension counts, in either case: "a.TIF" passes, "a.tif.png" and a name
   // without a dot do not.
   const char *dot = strrchr(path, '.');
   return dot && (strcasecmp(dot, ".tif") == 0 || strcasecmp(dot, ".tiff") == 0);
}

/* A picture's place: 360 pixels from 0 E, 180 from 90 N, a degree each. */
static const double PICTURE_TRANSFORM[6] = {0.0, 1.0, 0.0, 90.0, 0.0, -1.0};

int place_picture_on_map(const EXPORT_PLACE *place, std::string *error)
{
   GDALAllRegister();
   // A world file holds the transform alone, so the coordinate system needs the second step below.
   if (!GDALWriteWorldFile(place->output, "pgw", (double *)PICTURE_TRANSFORM)) {
      *error = std::string("its world file: ") + CPLGetLastErrorMsg();
      return -1;
   }
   /* GDAL keeps what a PNG cannot hold in the .aux.xml beside it. */
   GDALDatasetH ds = GDALOpen(place->output, GA_ReadOnly);
   if (!ds) {
      *error = CPLGetLastErrorMsg();
      return -1;
   }
   OGRSpatialReferenceH srs = (OGRSpatialReferenceH)export_spatial_reference(place);
   // Clears errors left by earlier calls, so that the test after closing sees only those of
   // setting and saving the system.
   CPLErrorReset();
   GDALSetSpatialRef(ds, srs);
   OSRDestroySpatialReference(srs);
   // GDAL writes the .aux.xml on closing, so errors can be judged only after this.
   GDALClose(ds);
   if (CPLGetLastErrorType() >= CE_Failure) {
      *error = CPLGetLastErrorMsg();
      return -1;
   }
   return 0;
}

int write_picture_geotiff(const EXPORT_PLACE *place, const std::vector<unsigned char> &rgb,
                          std::string *error)
{
   GDALAllRegister();
   GDALDatasetH mem = GDALCreate(GDALGetDriverByName("MEM"), "", GRID_COLS, GRID_ROWS, 3,
                                 GDT_Byte, NULL);
   // RGB is interleaved: 3 bytes from pixel to pixel, 1080 from row to row, 1 from band to band,
   // so band k (from 0) of pixel (r, j) is at 1080 r + 3 j + k. It must hold 194400 bytes. The
   // cast drops const only for GDAL's signature; a write to the raster just reads the buffer.
   CPLErr io = GDALDatasetRasterIO(mem, GF_Write, 0, 0, GRID_COLS, GRID_ROWS,
                                   (void *)rgb.data(), GRID_COLS, GRID_ROWS, GDT_Byte, 3, NULL,
                                   3, 3 * GRID_COLS, 1);
   // The picture starts at 0 E whatever PLACE->lon360 says.
   GDALSetGeoTransform(mem, (double *)PICTURE_TRANSFORM);
   OGRSpatialReferenceH srs = (OGRSpatialReferenceH)export_spatial_reference(place);
   GDALSetSpatialRef(mem, srs);
   OSRDestroySpatialReference(srs);
   // GDAL numbers bands from 1, and its red, green and blue constants follow one another.
   for (int k = 0; k < 3; k++)
      GDALSetRasterColorInterpretation(GDALGetRasterBand(mem, k + 1),
                                       (GDALColorInterp)(GCI_RedBand + k));
   char **options = CSLSetNameValue(NULL, "COMPRESS", "DEFLATE");
   CPLErrorReset();
   GDALDatasetH out = io == CE_None ? GDALCreateCopy(GDALGetDriverByName("GTiff"), place->output,
                                                     mem, FALSE, options, NULL, NULL)
                                    : NULL;
   CSLDestroy(options);
   int failed = !out;
   // Closing flushes what is still buffered, so a full disk may show only here; the error state is
   // therefore read afterwards, even when the copy succeeded.
   if (out)
      GDALClose(out);
   GDALClose(mem);
   failed |= CPLGetLastErrorType() >= CE_Failure;
   if (failed)
      *error = CPLGetLastErrorMsg()[0] ? CPLGetLastErrorMsg() : "GDAL could not write it";
   return failed ? -1 : 0;
}

int write_field(const EXPORT_PLACE *place, const std::vector<double> &field, int whole,
                const char *description, const char *units, const char *what, std::string *error)
{
   GDALAllRegister();
   const char *format = place->format ? place->format : "GTiff";
   GDALDriverH driver = GDALGetDriverByName(format);
   // A driver that exists but handles only vectors is refused too.
   if (!driver || !GDALGetMetadataItem(driver, GDAL_DCAP_RASTER, NULL)) {
      *error = std::string("GDAL has no raster format named ") + format;
      return -1;
   }
   // Description, units and metadata are all set on the raster in memory before the copy, since
   // CreateCopy takes them from there.
   GDALDatasetH mem = field_in_memory(place, field, whole);
   GDALRasterBandH band = GDALGetRasterBand(mem, 1);
   GDALSetDescription(band, description);
   GDALSetRasterUnitType(band, units);
   copy_facts(place->grid, mem);
   GDALSetMetadataItem(mem, "KORVI_WHAT", what, NULL);
   char **options = NULL;
   if (strcmp(format, "GTiff") == 0) {
      options = CSLSetNameValue(options, "COMPRESS", "DEFLATE");
      // Predictor 2 takes differences between neighbouring integers, 3 is the one for floating
      // point; the choice must follow the band type picked from WHOLE.
      options = CSLSetNameValue(options, "PREDICTOR", whole ? "2" : "3");
   }
   CPLErrorReset();
   // FALSE lets a driver approximate what its format cannot hold exactly instead of refusing the
   // copy.
   GDALDatasetH out = GDALCreateCopy(driver, place->output, mem, FALSE, options, NULL, NULL);
   CSLDestroy(options);
   int failed = !out;
   if (out)
      GDALClose(out);
   failed |= CPLGetLastErrorType() >= CE_Failure;
   GDALClose(mem);
   if (failed)
      *error = CPLGetLastErrorMsg()[0] ? CPLGetLastErrorMsg() : "GDAL could not write it";
   return failed ? -1 : 0;
}
