/* import_strips.cpp: the direct average: the source's rows that reach a
 * cell read in strips into the sums of import_cells.cpp, the samples that
 * do not count (no-data, NaN, ISIS3 special pixels) left out.
 *
 * The design decision: the memory of one import is bounded whatever the
 * product's size: a strip of at most STRIP_BYTES, and GDAL's block cache
 * held to what one row of the raster's blocks needs.
 */
#include "import_gdal.h"
#include "import_cells.h"

#include <math.h>
#include <string.h>

#include <gdal.h>

#include <algorithm>
#include <vector>

/* Bounds on the memory of one import, whatever the product's size: GDAL's
 * block cache (more only when one row of the raster's blocks needs it) and
 * the strip of samples read at once. */
static const GIntBig CACHE_BYTES = 32 << 20;
static const GIntBig MOST_CACHE_BYTES = 160 << 20;
static const size_t STRIP_BYTES = 16 << 20;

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
int average_directly(SOURCE *src, const IMPORT_PLAN *plan, double *cells, IMPORT_INFO *info,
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
   finish_cell_average(&avg, src->scale, src->offset, cells);
   return 0;
}
