/* The stretch of master tables held against GMT itself: `gmt makecpt -C
 * TABLE -T LO/HI` (with +h where a hinge is asked for) writes the stretched
 * table, forced to r/g/b (-Fr), and ours is compared slice by slice: the
 * same slices, each z within GMT's printed precision, each colour within
 * its rounding.  Skipped without Debian's gmt. */
#include <gtest/gtest.h>

#include <math.h>
#include <stdio.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "colour.h"

namespace {

const char *CPT_FOLDER = "/usr/share/gmt/cpt/";

bool have_gmt(void)
{
   return system("gmt --version > /dev/null 2>&1") == 0;
}

std::string gmt_output(const std::string &args)
{
   std::string command = "gmt makecpt " + args + " -Fr 2>/dev/null";
   FILE *p = popen(command.c_str(), "r");
   std::string text;
   char buffer[4096];
   size_t n;
   while (p && (n = fread(buffer, 1, sizeof buffer, p)) > 0)
      text.append(buffer, n);
   if (p)
      pclose(p);
   return text;
}

struct STRETCH_CASE {
   const char *table;
   double lo, hi;
   int hinged;
   double hinge;
};

const STRETCH_CASE CASES[] = {
   {"SCM/batlow", -5000, 3950, 0, 0},         /* no hinge */
   {"SCM/oleron", -5000, 3950, 0, 0},         /* a hard hinge at 0 */
   {"SCM/oleron", -5000, 3950, 1, 1000},      /* ... moved */
   {"SCM/oleron", 100, 3950, 0, 0},           /* the hinge below the range */
   {"SCM/oleron", -7000, -100, 0, 0},         /* ... above it */
   {"gmt/globe", -8200, 21000, 1, -3800},     /* Mars, the water at -3800 */
   {"gmt/topo", -7000, 7000, 0, 0},           /* HSV, hinged */
   {"SCM/vik", -100, 300, 0, 0},              /* a soft hinge, not asked for */
   {"SCM/vik", -100, 300, 1, 0},              /* ... asked for */
   {"cpt-city/dem1", 0, 800, 0, 0},           /* a RANGE key */
};

/* The slices of GMT's table: z0 r g b z1 r g b, a line each. */
std::vector<std::vector<double>> gmt_slices(const std::string &text)
{
   std::vector<std::vector<double>> slices;
   size_t start = 0;
   while (start < text.size()) {
      size_t end = text.find('\n', start);
      std::string line = text.substr(start, end - start);
      start = end == std::string::npos ? text.size() : end + 1;
      std::vector<double> v(8);
      if (sscanf(line.c_str(), "%lf %lf/%lf/%lf %lf %lf/%lf/%lf", &v[0], &v[1], &v[2], &v[3],
                 &v[4], &v[5], &v[6], &v[7]) == 8)
         slices.push_back(v);
   }
   return slices;
}

} // namespace

TEST(StretchAgainstGmt, SliceBySlice)
{
   if (!have_gmt())
      GTEST_SKIP() << "no gmt (Debian's gmt)";
   for (const STRETCH_CASE &c : CASES) {
      char args[256];
      snprintf(args, sizeof args, "-C%s%s -T%.17g/%.17g", c.table,
               c.hinged ? ("+h" + std::to_string(c.hinge)).c_str() : "", c.lo, c.hi);
      SCOPED_TRACE(args);
      COLOUR_TABLE master, ours;
      std::string error;
      ASSERT_EQ(read_colour_table((std::string(CPT_FOLDER) + c.table + ".cpt").c_str(), c.table,
                                  &master, &error),
                0)
         << error;
      stretch_colour_table(&master, c.lo, c.hi, c.hinged, c.hinge, &ours);
      std::vector<std::vector<double>> theirs = gmt_slices(gmt_output(args));
      ASSERT_EQ(ours.slices.size(), theirs.size());
      double tolerance = 1e-4 * (c.hi - c.lo);
      for (size_t k = 0; k < theirs.size(); k++) {
         const CPT_SLICE &s = ours.slices[k];
         ASSERT_NEAR(s.z0, theirs[k][0], tolerance) << "slice " << k;
         ASSERT_NEAR(s.z1, theirs[k][4], tolerance) << "slice " << k;
         double c0[3], c1[3];
         if (ours.model == CPT_HSV) {
            hsv_to_rgb(s.c0, c0);
            hsv_to_rgb(s.c1, c1);
         } else {
            for (int i = 0; i < 3; i++)
               c0[i] = s.c0[i], c1[i] = s.c1[i];
         }
         for (int i = 0; i < 3; i++) {
            ASSERT_NEAR(c0[i], theirs[k][1 + i], 0.51) << "slice " << k;
            ASSERT_NEAR(c1[i], theirs[k][5 + i], 0.51) << "slice " << k;
         }
      }
   }
}
