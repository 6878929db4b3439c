/* colour_table.cpp: a colour table's colours: the colour of a value, the
 * stretch of a master table to a range, and HSV to RGB.
 *
 * The design decision: the stretch follows `gmt makecpt -T lo/hi`, each
 * side of a hinge on its own, so that a table read here and one GMT wrote
 * agree slice for slice; the colour of a value is interpolated in the
 * table's model and rounded to 8 bits once, last, as GMT does.
 */
#include "colour.h"

#include <math.h>
#include <string.h>

#include <algorithm>

void hsv_to_rgb(const double hsv[3], double rgb[3])
{
   double v = hsv[2], s = hsv[1];
   rgb[0] = rgb[1] = rgb[2] = v * 255.0;
   if (s == 0.0)
      return;
   double h = fmod(hsv[0], 360.0);
   if (h < 0.0)
      h += 360.0;
   h /= 60.0;
   int i = (int)floor(h);
   double f = h - i, p = v * (1.0 - s), q = v * (1.0 - s * f), t = v * (1.0 - s * (1.0 - f));
   const double by_sector[6][3] = {{v, t, p}, {q, v, p}, {p, v, t}, {p, q, v}, {t, p, v}, {v, p, q}};
   for (int k = 0; k < 3; k++)
      rgb[k] = by_sector[i % 6][k] * 255.0;
}

int is_master_table(const COLOUR_TABLE *table)
{
   if (table->slices.empty())
      return 0;
   double first = table->slices.front().z0, last = table->slices.back().z1;
   return (first == 0.0 || first == -1.0) && last == 1.0;
}

int has_hinge(const COLOUR_TABLE *table)
{
   return table->hinge != HINGE_NONE && is_master_table(table);
}

/* Z of a master, moved onto LO ... HI: linear over the table's span, or
 * about the hinge at H (ZERO the master's hinge, 0) side by side. */
static double stretched_z(double z, double first, double last, double lo, double hi, int hinged,
                          double h)
{
   if (!hinged)
      return lo + (z - first) / (last - first) * (hi - lo);
   if (h <= lo) /* only the side above the hinge, over the whole range */
      return lo + z * (hi - lo);
   if (h >= hi)
      return hi + z * (hi - lo);
   return z < 0.0 ? h + z * (h - lo) : h + z * (hi - h);
}

void stretch_colour_table(const COLOUR_TABLE *master, double lo, double hi, int hinged,
                          double hinge, COLOUR_TABLE *out)
{
   *out = *master;
   if (!is_master_table(master))
      return;
   int apply = master->hinge == HINGE_HARD || (master->hinge == HINGE_SOFT && hinged);
   double h = master->hinge == HINGE_HARD && !hinged ? 0.0 : hinge;
   double first = master->slices.front().z0, last = master->slices.back().z1;
   apply = apply && first < 0.0;
   out->slices.clear();
   for (const CPT_SLICE &s : master->slices) {
      /* With the hinge outside the range, the side beyond it is dropped. */
      if (apply && h <= lo && s.z1 <= 0.0 && !(s.z0 == 0.0 && s.z1 == 0.0))
         continue;
      if (apply && h >= hi && s.z0 >= 0.0)
         continue;
      CPT_SLICE t = s;
      t.z0 = stretched_z(s.z0, first, last, lo, hi, apply, h);
      t.z1 = stretched_z(s.z1, first, last, lo, hi, apply, h);
      out->slices.push_back(t);
   }
   if (out->slices.empty())
      out->slices = master->slices; /* no side left: GMT keeps the table */
}

/* The index of the slice that holds Z, or -1 below the first, or the
 * number of slices above the last. */
static int slice_of(const COLOUR_TABLE *t, double z)
{
   const std::vector<CPT_SLICE> &s = t->slices;
   if (z < s.front().z0)
      return -1;
   if (z > s.back().z1)
      return (int)s.size();
   /* The last slice whose z0 <= z. */
   size_t lo = 0, hi = s.size();
   while (hi - lo > 1) {
      size_t mid = (lo + hi) / 2;
      if (s[mid].z0 <= z)
         lo = mid;
      else
         hi = mid;
   }
   return (int)lo;
}

/* A channel 0 ... 255 as 8 bits: floor(c + 0.5) held to 0 ... 255, NaN to
 * 0; truncation is the floor wherever it is not held. */
static inline unsigned char channel_8(double c)
{
   double v = c + 0.5;
   return !(v >= 0.0) ? 0 : v >= 255.0 ? 255 : (unsigned char)(int)v;
}

/* COLOUR (in the table's model) as 8-bit RGB. */
static inline void to_rgb8(const COLOUR_TABLE *t, const double colour[3], unsigned char rgb[3])
{
   double c[3] = {colour[0], colour[1], colour[2]};
   if (t->model == CPT_HSV)
      hsv_to_rgb(colour, c);
   rgb[0] = channel_8(c[0]);
   rgb[1] = channel_8(c[1]);
   rgb[2] = channel_8(c[2]);
}

void table_colour(const COLOUR_TABLE *t, double z, unsigned char rgb[3])
{
   static const double BLACK[3] = {0.0, 0.0, 0.0};
   if (t->slices.empty() || z != z) {
      to_rgb8(t, t->has_nan && z != z ? t->nan_colour : BLACK, rgb);
      return;
   }
   int k = slice_of(t, z);
   if (k < 0) {
      to_rgb8(t, t->has_background ? t->background : t->slices.front().c0, rgb);
      return;
   }
   if (k >= (int)t->slices.size()) {
      to_rgb8(t, t->has_foreground ? t->foreground : t->slices.back().c1, rgb);
      return;
   }
   const CPT_SLICE &s = t->slices[k];
   double f = s.z1 > s.z0 ? (z - s.z0) / (s.z1 - s.z0) : 0.0;
   f = f < 0.0 ? 0.0 : f > 1.0 ? 1.0 : f; /* a gap after the slice: its end */
   double c[3];
   for (int i = 0; i < 3; i++)
      c[i] = s.c0[i] + (s.c1[i] - s.c0[i]) * f;
   to_rgb8(t, c, rgb);
}
