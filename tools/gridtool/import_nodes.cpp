/* import_nodes.cpp: a longitude/latitude grid of nodes, as NOAA's ETOPO5
 * is: rows of nodes from pole to pole with both poles included, and a
 * longitude axis that says it wraps (netCDF's COARDS "modulo") with a
 * spacing the file rounds off a whole turn.
 *
 * The design decision: each node is the area half a step around it, which
 * is what the geotransform GDAL reports already says; only the spacing of
 * a wrapping axis is mended, to a whole turn exactly, so that the last
 * column meets the first instead of overlapping it.
 */
#include "import_gdal.h"

#include <math.h>
#include <string.h>

#include <string>
#include <vector>

/* Whether the source's longitude axis says it wraps: a netCDF variable in
 * degrees east with a "modulo" attribute (COARDS), as NOAA's ETOPO5 has. */
static int longitude_wraps(GDALDatasetH ds)
{
   char **md = GDALGetMetadata(ds, NULL);
   for (int i = 0; md && md[i]; i++) {
      const char *mark = strstr(md[i], "#modulo=");
      if (!mark)
         continue;
      std::string units = std::string(md[i], (size_t)(mark - md[i])) + "#units=degrees_east";
      for (int j = 0; md[j]; j++)
         if (units == md[j])
            return 1;
   }
   return 0;
}

/* A grid of nodes that wraps (its axis's modulo) and whose spacing only
 * rounding keeps from a whole turn (ETOPO5: 4320 nodes 0.0833341 degrees
 * apart, 1e-6 off 5'): its nodes a full turn apart exactly, each the
 * middle of its pixel. */
static void settle_wrap(SOURCE *src, IMPORT_INFO *info)
{
   double span = src->gt[1] * src->width;
   if (!longitude_wraps(src->ds) || span == 360.0 || fabs(span - 360.0) > 1e-3 * 360.0)
      return;
   double step = 360.0 / src->width, first_node = src->gt[0] + src->gt[1] / 2.0;
   src->lon.resize((size_t)src->width + 1);
   for (int k = 0; k <= src->width; k++)
      src->lon[k] = first_node - step / 2.0 + step * k;
   info->convention += "; longitudes wrap (the axis's modulo): " + std::to_string(src->width) +
                       " nodes a full turn, " + number_text(step) + " degrees apart (the file's " +
                       number_text(src->gt[1]) + ")";
}

/* Rows of nodes from pole to pole, the poles included (ETOPO5's 2161):
 * each row the area around its node, half a step each way, the poles'
 * rows half as tall once the half beyond each pole is cut. */
static void note_polar_nodes(const SOURCE *src, IMPORT_INFO *info)
{
   double half = fabs(src->gt[5]) / 2.0, top = src->gt[3], bottom = top + src->gt[5] * src->height;
   if (fabs(fabs(top) - 90.0 - half) < 1e-6 && fabs(fabs(bottom) - 90.0 - half) < 1e-6)
      info->convention += "; rows are nodes from pole to pole, the poles included: each the area "
                          "around its node, the poles' rows half as tall";
}

void settle_nodes(SOURCE *src, IMPORT_INFO *info)
{
   settle_wrap(src, info);
   note_polar_nodes(src, info);
}
