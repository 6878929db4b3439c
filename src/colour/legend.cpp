/* legend.cpp: the legend of a coloured map: what is painted, in which
 * table, and a colour bar with round numbers under it.
 *
 * The design decision: the legend is drawn here into plain RGBA pixels, so
 * that the viewer (which shows them as one textured quad) and korvi-grid's
 * pictures carry the very same legend.
 */
#include "colour.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <string>

/* The layout, in pixels of the legend. */
static const int MARGIN = 8;
static const int BAR_X = 16, BAR_Y = 18, BAR_W = LEGEND_WIDTH - 32, BAR_H = 14;
static const int TICK_Y = BAR_Y + BAR_H, TICK_H = 4, NUMBER_Y = TICK_Y + TICK_H + 3;

/* How many multiples of STEP lie in LO ... HI. */
static long multiples(double lo, double hi, double step)
{
   return (long)(floor(hi / step + 1e-9) - ceil(lo / step - 1e-9)) + 1;
}

int legend_ticks(double lo, double hi, double *ticks, int room)
{
   if (lo > hi)
      std::swap(lo, hi);
   if (!(hi > lo) || !isfinite(hi - lo)) {
      if (room > 0 && isfinite(lo))
         ticks[0] = lo;
      return room > 0 && isfinite(lo) ? 1 : 0;
   }
   /* Of the steps 1, 2 and 5 times a power of ten with 3 ... 6 multiples
    * in the range, the one whose count is nearest 5, the fewer on a tie. */
   double best = 0.0;
   long best_count = 0;
   int top = (int)floor(log10(hi - lo)) + 1;
   for (int e = top; e >= top - 4; e--)
      for (double m : {5.0, 2.0, 1.0}) {
         double step = m * pow(10.0, e);
         long n = multiples(lo, hi, step);
         if (n >= 3 && n <= 6 && (!best_count || labs(n - 5) < labs(best_count - 5)))
            best = step, best_count = n;
      }
   if (!best_count)
      return 0;
   int count = 0;
   for (double v = ceil(lo / best - 1e-9); count < room && v * best <= hi + 1e-9 * best; v += 1.0)
      ticks[count++] = v * best == 0.0 ? 0.0 : v * best;
   return count;
}

std::string tick_text(double value, double step)
{
   char text[32];
   if (fabs(value) >= 1e6 || (value != 0.0 && fabs(value) < 1e-4))
      snprintf(text, sizeof text, "%g", value);
   else {
      int decimals = step > 0.0 && step < 1.0 ? (int)ceil(-log10(step) - 1e-9) : 0;
      snprintf(text, sizeof text, "%.*f", decimals, value);
   }
   /* Never a minus before nothing but zeros. */
   return text[0] == '-' && strspn(text + 1, "0.") == strlen(text + 1) ? text + 1 : text;
}

/* Pixels of the legend. */
typedef struct CANVAS {
   unsigned char *rgba;
} CANVAS;

static void set_pixel(CANVAS *c, int x, int y, const unsigned char rgb[3], int alpha)
{
   if (x < 0 || y < 0 || x >= LEGEND_WIDTH || y >= LEGEND_HEIGHT)
      return;
   unsigned char *p = c->rgba + 4 * (y * LEGEND_WIDTH + x);
   p[0] = rgb[0], p[1] = rgb[1], p[2] = rgb[2], p[3] = (unsigned char)alpha;
}

static void fill(CANVAS *c, int x, int y, int w, int h, const unsigned char rgb[3], int alpha)
{
   for (int j = y; j < y + h; j++)
      for (int i = x; i < x + w; i++)
         set_pixel(c, i, j, rgb, alpha);
}

static int text_width(const std::string &text)
{
   return 8 * (int)text.size();
}

/* TEXT in white from (X, Y), its top-left corner. */
static void print(CANVAS *c, int x, int y, const std::string &text)
{
   static const unsigned char WHITE[3] = {255, 255, 255};
   for (size_t k = 0; k < text.size(); k++) {
      const unsigned char *glyph = legend_glyph((unsigned char)text[k]);
      for (int row = 0; row < 8; row++)
         for (int col = 0; col < 8; col++)
            if (glyph[row] & (0x80 >> col))
               set_pixel(c, x + 8 * (int)k + col, y + row, WHITE, 255);
   }
}

/* The bar's pixel column of Z. */
static int bar_x(const LEGEND_FACTS *f, double z)
{
   double lo = std::min(f->lo, f->hi), hi = std::max(f->lo, f->hi);
   double t = hi > lo ? (z - lo) / (hi - lo) : 0.5;
   return BAR_X + (int)lround(t * (BAR_W - 1));
}

static void draw_bar(CANVAS *c, const LEGEND_FACTS *f)
{
   double lo = std::min(f->lo, f->hi), hi = std::max(f->lo, f->hi);
   for (int x = 0; x < BAR_W; x++) {
      unsigned char rgb[3];
      table_colour(f->colours, lo + (x + 0.5) / BAR_W * (hi - lo), rgb);
      fill(c, BAR_X + x, BAR_Y, 1, BAR_H, rgb, 255);
   }
}

static void draw_ticks(CANVAS *c, const LEGEND_FACTS *f)
{
   static const unsigned char WHITE[3] = {255, 255, 255};
   double ticks[8];
   int n = legend_ticks(f->lo, f->hi, ticks, 8);
   double step = n > 1 ? ticks[1] - ticks[0] : 1.0;
   for (int k = 0; k < n; k++) {
      int x = bar_x(f, ticks[k]);
      fill(c, x, TICK_Y, 1, TICK_H, WHITE, 255);
      std::string label = tick_text(ticks[k], step);
      int left = x - text_width(label) / 2;
      left = std::max(0, std::min(LEGEND_WIDTH - text_width(label), left));
      print(c, left, NUMBER_Y, label);
   }
}

/* The water level: a white line through the bar with a black core. */
static void draw_water(CANVAS *c, const LEGEND_FACTS *f)
{
   static const unsigned char WHITE[3] = {255, 255, 255}, BLACK[3] = {0, 0, 0};
   double lo = std::min(f->lo, f->hi), hi = std::max(f->lo, f->hi);
   if (!f->has_water || !(f->level >= lo && f->level <= hi))
      return;
   int x = bar_x(f, f->level);
   fill(c, x - 1, BAR_Y - 3, 3, BAR_H + 6, WHITE, 255);
   fill(c, x, BAR_Y - 2, 1, BAR_H + 4, BLACK, 255);
}

void draw_legend(const LEGEND_FACTS *f, unsigned char *rgba)
{
   static const unsigned char GROUND[3] = {0, 0, 0};
   CANVAS c = {rgba};
   fill(&c, 0, 0, LEGEND_WIDTH, LEGEND_HEIGHT, GROUND, 176);
   std::string what = f->layer + (f->units.empty() ? "" : " (" + f->units + ")");
   print(&c, MARGIN, 4, what);
   std::string table = f->table;
   int room = LEGEND_WIDTH - 2 * MARGIN - text_width(what) - 8;
   if (text_width(table) > room)
      table = room > 16 ? "..." + table.substr(table.size() - (size_t)(room / 8 - 3)) : "";
   print(&c, LEGEND_WIDTH - MARGIN - text_width(table), 4, table);
   if (f->colours && !f->colours->slices.empty())
      draw_bar(&c, f);
   draw_ticks(&c, f);
   draw_water(&c, f);
}
