/* paint_cells.cpp: the colour of every cell of a layer: its grey or its
 * table's colour, the water over it, its relief.
 *
 * The design decision: a master table is read through its samples
 * (TABLE_SAMPLES a side, made once), so that a stretch that moves with the
 * water level costs a multiply and a table read a cell; a table of
 * absolute heights, which never moves, is looked up exactly.
 */
#include "colour.h"

#include <float.h>
#include <math.h>
#include <stdint.h>
#include <string.h>

#include "surface.h"

void sample_master_table(const COLOUR_TABLE *master, TABLE_SAMPLES_RGB *out)
{
   double first = master->slices.front().z0, last = master->slices.back().z1;
   for (int k = 0; k < TABLE_SAMPLES; k++) {
      double f = (k + 0.5) / TABLE_SAMPLES;
      table_colour(master, first + f * (last - first), out->whole[k]);
      table_colour(master, -1.0 + f, out->below[k]);
      table_colour(master, f, out->above[k]);
   }
   table_colour(master, -HUGE_VAL, out->background);
   table_colour(master, HUGE_VAL, out->foreground);
}

/* The index in a side of the sample of F (0 ... 1): F's share of the
 * samples, truncated, held to the side (NaN the first). */
static int sample_of(double f)
{
   double k = f * TABLE_SAMPLES;
   if (!(k >= 0.0))
      return 0;
   return k >= TABLE_SAMPLES ? TABLE_SAMPLES - 1 : (int)k;
}

/* A side of a stretched master from ORIGIN over SPAN, with the factor that
 * turns an offset into samples. */
typedef struct SAMPLE_SCALE {
   double origin, span, to_samples;
} SAMPLE_SCALE;

static SAMPLE_SCALE sample_scale(double origin, double span)
{
   SAMPLE_SCALE s = {origin, span, TABLE_SAMPLES / span};
   return s;
}

/* Exactly sample_of((z - origin) / span), without the division where it
 * cannot matter: the product lies within 2e-12 of the quotient's samples
 * (below 4097), so where its truncations 1e-9 either side agree they are
 * the quotient's; elsewhere the division decides. */
static inline int sample_index(const SAMPLE_SCALE *s, double z)
{
   double g = (z - s->origin) * s->to_samples;
   if (g >= 0.0 && g < TABLE_SAMPLES + 0.5) {
      int below = (int)(g - 1e-9), above = (int)(g + 1e-9);
      if (below == above)
         return below < TABLE_SAMPLES ? below : TABLE_SAMPLES - 1;
   }
   return sample_of((z - s->origin) / s->span);
}

/* How a master table lies over a layer's range for one painting. */
typedef struct MASTER_STRETCH {
   const TABLE_SAMPLES_RGB *s;
   double lo, hi;
   int hinged;   /* two sides about HINGE, inside the range */
   double hinge;
   int side;     /* one side over the whole range: 0 whole table, -1 below, +1 above */
   SAMPLE_SCALE whole, below, above; /* the range; below and above the hinge */
} MASTER_STRETCH;

static MASTER_STRETCH master_stretch(const PAINT_PLAN *p, const TABLE_SAMPLES_RGB *s)
{
   MASTER_STRETCH m = {s, p->lo < p->hi ? p->lo : p->hi, p->lo < p->hi ? p->hi : p->lo, 0, 0.0, 0,
                       {}, {}, {}};
   m.whole = sample_scale(m.lo, m.hi - m.lo);
   const COLOUR_TABLE *t = p->table;
   int hinge_on = has_hinge(t) && t->slices.front().z0 < 0.0 &&
                  (t->hinge == HINGE_HARD || (p->water != WATER_NONE && p->layer_is_elevation));
   if (!hinge_on)
      return m;
   m.hinge = p->water != WATER_NONE && p->layer_is_elevation ? (double)p->level : 0.0;
   if (m.hinge <= m.lo)
      m.side = 1;
   else if (m.hinge >= m.hi)
      m.side = -1;
   else
      m.hinged = 1;
   m.below = sample_scale(m.lo, m.hinge - m.lo);
   m.above = sample_scale(m.hinge, m.hi - m.hinge);
   return m;
}

/* The colour of Z in the stretched master; ON_LAND keeps a cell below the
 * hinge (a dry basin beside an ocean) on the land side, at its first
 * colour. */
static const unsigned char *master_colour(const MASTER_STRETCH *m, double z, int on_land)
{
   if (z < m->lo)
      return m->s->background;
   if (z > m->hi)
      return m->s->foreground;
   if (!(m->hi - m->lo > 0.0))
      return m->s->whole[sample_of(0.5)];
   if (m->hinged) {
      if (z < m->hinge)
         return on_land ? m->s->above[0] : m->s->below[sample_index(&m->below, z)];
      return m->s->above[sample_index(&m->above, z)];
   }
   const unsigned char(*side)[3] = m->side < 0 ? m->s->below : m->side > 0 ? m->s->above
                                                                          : m->s->whole;
   return side[sample_index(&m->whole, z)];
}

/* The described grey of cell I. */
static int grey_of(const PAINT_PLAN *p, int i)
{
   if (p->grey_range_in_float)
      return layer_channel(p->grid[i], p->lo, p->hi - p->lo);
   return grey_channel(p->grid[i], p->lo, p->hi);
}

/* What paint_cells_rgb reads of P for every cell, read once: the bytes it
 * writes could alias P's fields, so read through P they would be read
 * again for each cell. */
typedef struct CELL_WATER {
   const float *keys; /* the heights or spill levels compared with LEVEL; NULL: no water */
   double level;
} CELL_WATER;

static CELL_WATER cell_water(const PAINT_PLAN *p)
{
   CELL_WATER w = {NULL, (double)p->level};
   if (p->water != WATER_NONE && p->layer_is_elevation)
      w.keys = p->water == WATER_OCEAN ? p->spill : p->grid;
   return w;
}

/* ---- A master's cells, four at a time ---- */

typedef float FLOATS __attribute__((vector_size(16)));
typedef int32_t INTS __attribute__((vector_size(16)));

/* How far a sample position in floats must lie from a whole number to be
 * taken: its three roundings move a position below 4097 by under 8e-4. */
static const float SAMPLE_SLACK = 2e-3f;

/* A master's two sides as the lanes read them: [0] below the hinge, [1] at
 * or above it (the only one without a hinge), each with its origin, its
 * factor into samples and the offset of its first sample from the
 * samples' start; the bounds and the hinge as floats. */
typedef struct MASTER_LANES {
   float lo, hi, hinge;
   float origin[2], to_samples[2];
   int32_t offset[2];
} MASTER_LANES;

static bool is_float(double v)
{
   return fabs(v) <= FLT_MAX && (double)(float)v == v;
}

static int32_t offset_of(const MASTER_STRETCH *m, const unsigned char *colour)
{
   return (int32_t)(colour - (const unsigned char *)m->s);
}

/* L for M; false where floats do not hold M's bounds, hinge and origins
 * exactly, or its factors at all, and every cell goes by master_colour. */
static bool master_lanes(const MASTER_STRETCH *m, MASTER_LANES *l)
{
   const SAMPLE_SCALE *side[2] = {m->hinged ? &m->below : &m->whole,
                                  m->hinged ? &m->above : &m->whole};
   const unsigned char(*high)[3] = m->hinged ? m->s->above
                                   : m->side < 0 ? m->s->below
                                   : m->side > 0 ? m->s->above
                                                 : m->s->whole;
   if (!(m->hi - m->lo > 0.0) || !is_float(m->lo) || !is_float(m->hi) ||
       (m->hinged && !is_float(m->hinge)))
      return false;
   for (int k = 0; k < 2; k++) {
      double to = side[k]->to_samples;
      if (!is_float(side[k]->origin) || !(to >= 1e-30 && to <= 1e30))
         return false;
      l->origin[k] = (float)side[k]->origin;
      l->to_samples[k] = (float)to;
   }
   l->lo = (float)m->lo;
   l->hi = (float)m->hi;
   l->hinge = m->hinged ? (float)m->hinge : -INFINITY;
   l->offset[0] = offset_of(m, m->s->below[0]);
   l->offset[1] = offset_of(m, high[0]);
   return true;
}

/* The offsets of the colours of four heights Z in M, each
 * master_colour's (a dry cell's, ON_LAND off): in floats where the
 * position lies inside the bounds and clear of a sample's edge, else by
 * master_colour itself. */
static inline INTS four_offsets(const MASTER_STRETCH *m, const MASTER_LANES *l, FLOATS z)
{
   const FLOATS none = {0, 0, 0, 0};
   INTS low = z < l->hinge;
   FLOATS origin = (FLOATS)((low & (INTS)(none + l->origin[0])) |
                            (~low & (INTS)(none + l->origin[1])));
   FLOATS to = (FLOATS)((low & (INTS)(none + l->to_samples[0])) |
                        (~low & (INTS)(none + l->to_samples[1])));
   FLOATS g = (z - origin) * to;
   g = g > 0.5f ? g : 0.5f;
   g = g < TABLE_SAMPLES - 0.5f ? g : TABLE_SAMPLES - 0.5f;
   INTS k = __builtin_convertvector(g, INTS);
   FLOATS part = g - __builtin_convertvector(k, FLOATS);
   INTS offset = ((low & l->offset[0]) | (~low & l->offset[1])) + 3 * k;
   INTS bad = (part <= SAMPLE_SLACK) | (part >= 1.f - SAMPLE_SLACK) | ~((z >= l->lo) & (z <= l->hi));
   uint64_t halves[2];
   memcpy(halves, &bad, sizeof halves);
   if (halves[0] | halves[1])
      for (int i = 0; i < 4; i++)
         if (bad[i])
            offset[i] = offset_of(m, master_colour(m, z[i], 0));
   return offset;
}

/* The offsets of the colours of the COUNT heights from Z, as four_offsets
 * gives them. */
static void master_offsets(const MASTER_STRETCH *m, const float *z, int count, int32_t *offsets)
{
   MASTER_LANES l;
   int i = 0;
   if (master_lanes(m, &l)) {
      for (; i + 4 <= count; i += 4) {
         FLOATS four;
         memcpy(&four, z + i, sizeof four);
         INTS o = four_offsets(m, &l, four);
         memcpy(offsets + i, &o, sizeof o);
      }
   }
   for (; i < count; i++)
      offsets[i] = offset_of(m, master_colour(m, z[i], 0));
}

/* Where a master's painting puts each cell's colour: as R, G, B bytes, or
 * shaded by its relief and packed by PACKING. */
typedef struct CELL_OUT {
   unsigned char *at;            /* the first cell's */
   const PIXEL_PACKING *packing; /* NULL: R, G, B bytes */
   const signed char *relief;    /* packed: the first cell's shade, or NULL */
   const unsigned char *shaded;  /* packed: shade_row(-127) */
} CELL_OUT;

/* Cell J's colour C put where O says, BYTES a cell (3 for R, G, B). */
template <int BYTES>
static inline void put_cell(const CELL_OUT *o, int j, const unsigned char *c)
{
   if (BYTES == 3) {
      memcpy(o->at + 3 * j, c, 3);
      return;
   }
   unsigned char r = c[0], g = c[1], b = c[2];
   if (o->relief) {
      int s = o->relief[j];
      const unsigned char *by = o->shaded + 256 * ((s < -127 ? -127 : s) + 127);
      r = by[r], g = by[g], b = by[b];
   }
   uint32_t pixel = o->packing->of[0][r] | o->packing->of[1][g] | o->packing->of[2][b];
   if (BYTES == 2) {
      uint16_t half = (uint16_t)pixel;
      memcpy(o->at + 2 * j, &half, 2);
   } else {
      memcpy(o->at + 4 * j, &pixel, 4);
   }
}

/* A master's cells FIRST ... FIRST + COUNT - 1 put where OUT says, a
 * row's worth at a time: the colours' offsets four at a time, the blues'
 * shades a row at once, then each cell its blue or its colour (an ocean's
 * dry cell below the hinge the land's first). */
template <int BYTES>
static void paint_master_cells(const PAINT_PLAN *p, const MASTER_STRETCH *m, const CELL_OUT *out,
                               int first, int count)
{
   const float *heights = p->heights ? p->heights : p->grid;
   const CELL_WATER w = cell_water(p);
   const bool blues = !m->hinged, dry_basins = m->hinged && p->water == WATER_OCEAN;
   const SHADE_SCALE blue = shade_scale(p->heights_lo, (double)p->level - (double)p->heights_lo);
   const unsigned char *colours = (const unsigned char *)m->s;
   const int32_t below = offset_of(m, m->s->below[0]), above = offset_of(m, m->s->above[0]);
   int32_t offsets[GRID_COLS];
   unsigned char shades[GRID_COLS];
   for (int i = first; i < first + count; i += GRID_COLS) {
      int n = first + count - i < GRID_COLS ? first + count - i : GRID_COLS, at = i - first;
      master_offsets(m, p->grid + i, n, offsets);
      if (w.keys && blues)
         scale_shades(&blue, heights + i, n, shades);
      if (!w.keys || !(blues || dry_basins)) { /* no cell's colour hangs on its water */
         for (int j = 0; j < n; j++)
            put_cell<BYTES>(out, at + j, colours + offsets[j]);
         continue;
      }
      for (int j = 0; j < n; j++) {
         bool wet = (double)w.keys[i + j] < w.level;
         int32_t o = offsets[j];
         if (wet && blues) {
            const unsigned char flood_blue[3] = {0, 0, shades[j]}; /* flood_channel's */
            put_cell<BYTES>(out, at + j, flood_blue);
            continue;
         }
         if (dry_basins && !wet && o >= below && o < above)
            o = above;
         put_cell<BYTES>(out, at + j, colours + o);
      }
   }
}

void paint_cells_rgb(const PAINT_PLAN *p, unsigned char *rgb)
{
   paint_cell_range(p, rgb, 0, GRID_CELLS);
}

static bool paints_a_master(const PAINT_PLAN *p)
{
   return p->table && p->samples && is_master_table(p->table);
}

void paint_cell_range(const PAINT_PLAN *p, unsigned char *rgb, int first, int count)
{
   const float *heights = p->heights ? p->heights : p->grid, *grid = p->grid;
   const CELL_WATER w = cell_water(p);
   const SHADE_SCALE blue = shade_scale(p->heights_lo, (double)p->level - (double)p->heights_lo);
   const COLOUR_TABLE *table = p->table;
   if (paints_a_master(p)) {
      MASTER_STRETCH m = master_stretch(p, p->samples);
      CELL_OUT out = {rgb, NULL, NULL, NULL};
      paint_master_cells<3>(p, &m, &out, first, count);
   } else {
      for (int i = first; i < first + count; i++) {
         unsigned char *out = rgb + 3 * (i - first);
         if (w.keys && (double)w.keys[i] < w.level) {
            out[0] = out[1] = 0;
            out[2] = (unsigned char)scale_shade(&blue, heights[i]); /* flood_channel's blue */
         } else if (table) {
            table_colour(table, grid[i], out);
         } else {
            int g = grey_of(p, i);
            out[0] = out[1] = out[2] = (unsigned char)g;
         }
      }
   }
   if (p->relief)
      shade_cells(rgb, p->relief + first, count);
}

void paint_cell_pixels(const PAINT_PLAN *p, const PIXEL_PACKING *packing, void *pixels, int first,
                       int count)
{
   CELL_OUT out = {(unsigned char *)pixels, packing, NULL, shade_row(-127)};
   if (paints_a_master(p)) {
      MASTER_STRETCH m = master_stretch(p, p->samples);
      out.relief = p->relief ? p->relief + first : NULL;
      if (packing->bytes == 2)
         paint_master_cells<2>(p, &m, &out, first, count);
      else
         paint_master_cells<4>(p, &m, &out, first, count);
      return;
   }
   unsigned char rgb[3 * GRID_COLS];
   for (int i = first; i < first + count; i += GRID_COLS, out.at += packing->bytes * GRID_COLS) {
      int n = first + count - i < GRID_COLS ? first + count - i : GRID_COLS;
      paint_cell_range(p, rgb, i, n);
      for (int j = 0; j < n; j++)
         packing->bytes == 2 ? put_cell<2>(&out, j, rgb + 3 * j) : put_cell<4>(&out, j, rgb + 3 * j);
   }
}
