/* export_outline.cpp: the water as polygons and its shoreline as lines,
 * through GDAL's polygonizer and OGR.
 *
 * The design decision: each body of water is labelled first (cells that
 * share an edge, in east longitudes -180 ... 180, so a sea that crosses
 * the 180th meridian is split there and draws right on a map), its figures
 * summed from the cells' true areas, and GDAL's polygonizer traces each
 * label along the cells' edges; the shoreline is the edges between wet and
 * dry cells, merged into runs along each parallel and meridian.
 */
#include "export.h"

#include <math.h>
#include <string.h>
#include <strings.h>
#include <unistd.h>

#include <cpl_string.h>
#include <gdal.h>
#include <gdal_alg.h>
#include <ogr_api.h>
#include <ogr_srs_api.h>

#include <string>
#include <vector>

#include "surface.h"

/* One body of water's figures. */
typedef struct BODY_SUMS {
   double area, depth_area;
} BODY_SUMS;

/* The water in east longitudes: each pixel's label (0 dry, else the body's
 * number), and each body's sums. */
typedef struct LABELLED {
   std::vector<int> label;        /* GRID_CELLS, row by row, columns east */
   std::vector<BODY_SUMS> bodies; /* body k at k - 1 */
} LABELLED;

/* Labels the wet pixels by flood fill, four neighbours, no wrap. */
static void label_bodies(const WATER_CELLS *w, double radius, LABELLED *out)
{
   out->label.assign(GRID_CELLS, 0);
   std::vector<int> stack;
   for (int start = 0; start < GRID_CELLS; start++) {
      int sr = start / GRID_COLS, sj = start % GRID_COLS;
      if (out->label[start] || !w->wet[sr * GRID_COLS + grid_column_at(sj, 0)])
         continue;
      int id = (int)out->bodies.size() + 1;
      out->bodies.push_back(BODY_SUMS{0.0, 0.0});
      stack.assign(1, start);
      out->label[start] = id;
      while (!stack.empty()) {
         int p = stack.back();
         stack.pop_back();
         int r = p / GRID_COLS, j = p % GRID_COLS, cell = r * GRID_COLS + grid_column_at(j, 0);
         double a = cell_area(r, radius);
         out->bodies[id - 1].area += a;
         out->bodies[id - 1].depth_area += w->depth[cell] * a;
         const int next[4][2] = {{r - 1, j}, {r + 1, j}, {r, j - 1}, {r, j + 1}};
         for (const auto &n : next) {
            if (n[0] < 0 || n[0] >= GRID_ROWS || n[1] < 0 || n[1] >= GRID_COLS)
               continue;
            int q = n[0] * GRID_COLS + n[1];
            if (!out->label[q] && w->wet[n[0] * GRID_COLS + grid_column_at(n[1], 0)]) {
               out->label[q] = id;
               stack.push_back(q);
            }
         }
      }
   }
}

/* The labels as a raster in memory, in degrees east and north. */
static GDALDatasetH label_raster(const LABELLED *l)
{
   GDALDatasetH mem = GDALCreate(GDALGetDriverByName("MEM"), "", GRID_COLS, GRID_ROWS, 1,
                                 GDT_Int32, NULL);
   std::vector<int32_t> row(GRID_COLS);
   GDALRasterBandH band = GDALGetRasterBand(mem, 1);
   for (int r = 0; r < GRID_ROWS; r++) {
      for (int j = 0; j < GRID_COLS; j++)
         row[j] = l->label[r * GRID_COLS + j];
      if (GDALRasterIO(band, GF_Write, 0, r, GRID_COLS, 1, row.data(), GRID_COLS, 1, GDT_Int32, 0,
                       0) != CE_None)
         break; /* a raster in memory: never */
   }
   double gt[6] = {-180.0, 1.0, 0.0, 90.0, 0.0, -1.0};
   GDALSetGeoTransform(mem, gt);
   return mem;
}

/* The vector driver for the output: PLACE's format, else by its name. */
static GDALDriverH vector_driver(const EXPORT_PLACE *place)
{
   const char *format = place->format;
   if (!format) {
      const char *dot = strrchr(place->output, '.');
      format = dot && (strcasecmp(dot, ".geojson") == 0 || strcasecmp(dot, ".json") == 0)
                  ? "GeoJSON"
                  : "GPKG";
   }
   GDALDriverH d = GDALGetDriverByName(format);
   return d && GDALGetMetadataItem(d, GDAL_DCAP_VECTOR, NULL) ? d : NULL;
}

static void add_fields(OGRLayerH layer, int with_kind)
{
   const char *const reals[] = {"level", "area_km2", "volume_km3", "gel_m"};
   if (with_kind) {
      OGRFieldDefnH f = OGR_Fld_Create("kind", OFTString);
      OGR_L_CreateField(layer, f, TRUE);
      OGR_Fld_Destroy(f);
   }
   for (const char *name : reals) {
      OGRFieldDefnH f = OGR_Fld_Create(name, OFTReal);
      OGR_L_CreateField(layer, f, TRUE);
      OGR_Fld_Destroy(f);
   }
}

/* Sets a feature's figures: the level and body K's sums. */
static void set_figures(OGRFeatureH f, const LABELLED *l, int k, double level, double radius,
                        const char *kind)
{
   const BODY_SUMS *b = &l->bodies[k - 1];
   int at = OGR_F_GetFieldIndex(f, "kind");
   if (at >= 0)
      OGR_F_SetFieldString(f, at, kind);
   OGR_F_SetFieldDouble(f, OGR_F_GetFieldIndex(f, "level"), level);
   OGR_F_SetFieldDouble(f, OGR_F_GetFieldIndex(f, "area_km2"), b->area);
   OGR_F_SetFieldDouble(f, OGR_F_GetFieldIndex(f, "volume_km3"), b->depth_area / 1000.0);
   OGR_F_SetFieldDouble(f, OGR_F_GetFieldIndex(f, "gel_m"), b->depth_area / sphere_area(radius));
}

/* The polygons of the labels into LAYER, one feature per body. */
static int write_polygons(OGRLayerH layer, const LABELLED *l, double level, double radius)
{
   GDALDatasetH raster = label_raster(l);
   GDALRasterBandH band = GDALGetRasterBand(raster, 1);
   GDALDatasetH scratch = GDALCreate(GDALGetDriverByName("Memory"), "", 0, 0, 0, GDT_Unknown, NULL);
   OGRLayerH traced = GDALDatasetCreateLayer(scratch, "traced", NULL, wkbPolygon, NULL);
   OGRFieldDefnH id = OGR_Fld_Create("label", OFTInteger);
   OGR_L_CreateField(traced, id, TRUE);
   OGR_Fld_Destroy(id);
   int failed = GDALPolygonize(band, band, traced, 0, NULL, NULL, NULL) != CE_None;
   /* The polygons of one body into one feature. */
   std::vector<OGRGeometryH> parts(l->bodies.size() + 1, (OGRGeometryH)NULL);
   OGR_L_ResetReading(traced);
   for (OGRFeatureH f; !failed && (f = OGR_L_GetNextFeature(traced)) != NULL; OGR_F_Destroy(f)) {
      int k = OGR_F_GetFieldAsInteger(f, 0);
      if (k < 1 || k > (int)l->bodies.size())
         continue;
      if (!parts[k])
         parts[k] = OGR_G_CreateGeometry(wkbMultiPolygon);
      OGR_G_AddGeometry(parts[k], OGR_F_GetGeometryRef(f));
   }
   for (size_t k = 1; k < parts.size(); k++) {
      if (!parts[k])
         continue;
      OGRFeatureH f = OGR_F_Create(OGR_L_GetLayerDefn(layer));
      set_figures(f, l, (int)k, level, radius, "water");
      OGR_F_SetGeometryDirectly(f, parts[k]);
      failed |= OGR_L_CreateFeature(layer, f) != OGRERR_NONE;
      OGR_F_Destroy(f);
   }
   GDALClose(scratch);
   GDALClose(raster);
   return failed ? -1 : 0;
}

/* Adds the segment (X0, Y0) - (X1, Y1) to LINES. */
static void add_segment(OGRGeometryH lines, double x0, double y0, double x1, double y1)
{
   OGRGeometryH s = OGR_G_CreateGeometry(wkbLineString);
   OGR_G_AddPoint_2D(s, x0, y0);
   OGR_G_AddPoint_2D(s, x1, y1);
   OGR_G_AddGeometryDirectly(lines, s);
}

/* Whether pixel (R, J) is wet; outside the poles is dry land never: no
 * shore there.  Across the 180th meridian the pixels meet again. */
static int label_at(const LABELLED *l, int r, int j)
{
   return l->label[r * GRID_COLS + (j + GRID_COLS) % GRID_COLS];
}

/* The shoreline of each body into SHORES: the edges between its pixels
 * and dry ones, runs of them merged along parallels and meridians. */
static void trace_shores(const LABELLED *l, std::vector<OGRGeometryH> *shores)
{
   auto shore = [&](int k) {
      if (!(*shores)[k])
         (*shores)[k] = OGR_G_CreateGeometry(wkbMultiLineString);
      return (*shores)[k];
   };
   /* Along parallels: the edge under row r (between rows r and r + 1). */
   for (int r = 0; r + 1 < GRID_ROWS; r++)
      for (int j = 0; j < GRID_COLS;) {
         int a = label_at(l, r, j), b = label_at(l, r + 1, j), k = a && !b ? a : b && !a ? b : 0;
         int end = j + 1;
         while (k && end < GRID_COLS && label_at(l, r, end) == a && label_at(l, r + 1, end) == b)
            end++;
         if (k)
            add_segment(shore(k), -180.0 + j, 89.0 - r, -180.0 + end, 89.0 - r);
         j = end;
      }
   /* Along meridians: the edge east of pixel column j; the 180th meridian
    * too, where the pixels across it differ. */
   for (int j = 0; j < GRID_COLS; j++)
      for (int r = 0; r < GRID_ROWS;) {
         int a = label_at(l, r, j), b = label_at(l, r, j + 1), k = a && !b ? a : b && !a ? b : 0;
         int end = r + 1;
         while (k && end < GRID_ROWS && label_at(l, end, j) == a && label_at(l, end, j + 1) == b)
            end++;
         double x = -179.0 + j;
         if (k && j == GRID_COLS - 1 && !a)
            x = -180.0; /* the shore of a body at the west edge */
         if (k)
            add_segment(shore(k), x, 90.0 - r, x, 90.0 - end);
         r = end;
      }
}

static int write_shores(OGRLayerH layer, const LABELLED *l, double level, double radius)
{
   std::vector<OGRGeometryH> shores(l->bodies.size() + 1, (OGRGeometryH)NULL);
   trace_shores(l, &shores);
   int failed = 0;
   for (size_t k = 1; k < shores.size(); k++) {
      if (!shores[k])
         continue;
      OGRFeatureH f = OGR_F_Create(OGR_L_GetLayerDefn(layer));
      set_figures(f, l, (int)k, level, radius, "shoreline");
      OGR_F_SetGeometryDirectly(f, shores[k]);
      failed |= OGR_L_CreateFeature(layer, f) != OGRERR_NONE;
      OGR_F_Destroy(f);
   }
   return failed ? -1 : 0;
}

int write_outline(const EXPORT_PLACE *place, const WATER_CELLS *water, std::string *error)
{
   GDALAllRegister();
   GDALDriverH driver = vector_driver(place);
   if (!driver) {
      *error = std::string("OGR has no vector format named ") + (place->format ? place->format : "");
      return -1;
   }
   LABELLED l;
   label_bodies(water, place->radius_km, &l);
   CPLErrorReset();
   unlink(place->output); /* OGR's drivers add to an existing file, or fail */
   GDALDatasetH ds = GDALCreate(driver, place->output, 0, 0, 0, GDT_Unknown, NULL);
   if (!ds) {
      *error = CPLGetLastErrorMsg();
      return -1;
   }
   OGRSpatialReferenceH srs = (OGRSpatialReferenceH)export_spatial_reference(place);
   int one_layer = !GDALDatasetTestCapability(ds, ODsCCreateLayer) ||
                   strcmp(GDALGetDriverShortName(driver), "GeoJSON") == 0;
   OGRLayerH polygons = GDALDatasetCreateLayer(ds, "water", srs, one_layer ? wkbUnknown : wkbMultiPolygon, NULL);
   OGRLayerH lines = one_layer ? polygons
                               : GDALDatasetCreateLayer(ds, "shoreline", srs, wkbMultiLineString, NULL);
   OSRDestroySpatialReference(srs);
   int failed = !polygons || !lines;
   if (!failed) {
      add_fields(polygons, one_layer);
      if (!one_layer)
         add_fields(lines, 0);
      failed = write_polygons(polygons, &l, water->level, place->radius_km) < 0 ||
               write_shores(lines, &l, water->level, place->radius_km) < 0;
   }
   GDALClose(ds);
   failed |= CPLGetLastErrorType() >= CE_Failure;
   if (failed)
      *error = CPLGetLastErrorMsg()[0] ? CPLGetLastErrorMsg() : "OGR could not write it";
   return failed ? -1 : 0;
}
