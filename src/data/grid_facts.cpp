/* grid_facts.cpp: what a grid file does not say, read from the sidecar
 * korvi-grid writes beside it: the body, its radius, the layer and its
 * units, the product it came from.
 *
 * The design decision: the grid file format stays as it is; the sidecar is
 * a GDAL VRT (which GDAL and QGIS open in place), and of it only korvi's
 * own metadata items are read here, by name, so the viewer needs no XML
 * library and no GDAL.
 */
#include "data.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

std::string sidecar_path(const char *grid_path)
{
   std::string path = grid_path;
   size_t n = path.size();
   if (n > 4 && path.compare(n - 4, 4, ".dat") == 0)
      return path.substr(0, n - 4) + ".vrt";
   return path + ".vrt";
}

/* TEXT with XML's five escapes undone. */
static std::string unescaped(const std::string &text)
{
   static const struct {
      const char *from, *to;
   } ESCAPES[] = {{"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}};
   std::string out;
   for (size_t k = 0; k < text.size();) {
      size_t before = out.size();
      for (const auto &e : ESCAPES)
         if (text.compare(k, strlen(e.from), e.from) == 0) {
            out += e.to;
            k += strlen(e.from);
            break;
         }
      if (out.size() == before)
         out += text[k++];
   }
   return out;
}

/* The value of the metadata item KEY in the VRT's TEXT, "" if none. */
static std::string item(const std::string &text, const char *key)
{
   std::string open = std::string("<MDI key=\"") + key + "\">";
   size_t at = text.find(open);
   if (at == std::string::npos)
      return "";
   at += open.size();
   size_t end = text.find("</MDI>", at);
   return end == std::string::npos ? "" : unescaped(text.substr(at, end - at));
}

int read_grid_facts(const char *grid_path, GRID_FACTS *facts)
{
   *facts = GRID_FACTS();
   std::string path = sidecar_path(grid_path);
   FILE *f = fopen(path.c_str(), "rb");
   if (!f)
      return -1;
   std::string text;
   char buffer[65536];
   size_t n;
   while ((n = fread(buffer, 1, sizeof buffer, f)) > 0 && text.size() < (4u << 20))
      text.append(buffer, n);
   fclose(f);
   if (text.find("<VRTDataset") == std::string::npos || item(text, "KORVI_LAYER").empty())
      return -1;
   facts->path = path;
   facts->layer = item(text, "KORVI_LAYER");
   facts->body = item(text, "KORVI_BODY");
   facts->radius_km = atof(item(text, "KORVI_RADIUS_KM").c_str());
   facts->units = item(text, "KORVI_UNITS");
   facts->short_units = item(text, "KORVI_SHORT_UNITS");
   facts->source = item(text, "KORVI_SOURCE");
   facts->citation = item(text, "KORVI_CITATION");
   return 0;
}
