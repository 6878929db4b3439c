/* ocean.cpp: water that fills only what it reaches from a source: which
 * cells touch, every cell's spill level from the source, the ocean's table
 * and the whole-number level that reaches a share, volume or GEL.
 *
 * The spill levels come from one priority flood (Dijkstra on the minimax
 * path): cells leave a binary heap of (level, node) in ascending level, and
 * a neighbour no higher than the level just taken shares that level, which
 * is final, so it goes to a plain first-in first-out queue instead.  The
 * heap then holds only the shore of the water found so far, and the floors
 * of basins, most of a real grid, never enter it.
 */
#include "surface.h"

#include <math.h>
#include <stdint.h>
#include <string.h>

#include <algorithm>
#include <functional>
#include <vector>

/* Whole numbers a double holds exactly, with room for one more step. */
static const double WHOLE_LIMIT = 4503599627370496.0; /* 2^52 */

int water_neighbours(int node, int *out)
{
   if (!out || node < 0 || node >= WATER_NODES)
      return 0;
   if (node >= GRID_CELLS) {
      int first = node == NORTH_POLE_NODE ? 0 : GRID_CELLS - GRID_COLS;
      for (int c = 0; c < GRID_COLS; c++)
         out[c] = first + c;
      return GRID_COLS;
   }
   int row = node / GRID_COLS, col = node % GRID_COLS;
   out[0] = row > 0 ? node - GRID_COLS : NORTH_POLE_NODE;
   out[1] = row < GRID_ROWS - 1 ? node + GRID_COLS : SOUTH_POLE_NODE;
   out[2] = col > 0 ? node - 1 : node + GRID_COLS - 1;
   out[3] = col < GRID_COLS - 1 ? node + 1 : node - GRID_COLS + 1;
   return 4;
}

/* The bits of F as an unsigned number in the order of the floats. */
static uint32_t float_order(float f)
{
   uint32_t u;
   memcpy(&u, &f, sizeof u);
   return (u & 0x80000000u) ? ~u : u | 0x80000000u;
}

/* One heap entry: the level in the high half, so that entries order by
 * level; the node in the low half. */
static uint64_t heap_entry(float level, int node)
{
   return (uint64_t)float_order(level) << 32 | (uint32_t)node;
}

/* The working state of one priority flood. */
typedef struct PRIORITY_FLOOD {
   const float *grid;
   std::vector<float> level;         /* best level found, per node */
   std::vector<unsigned char> done;  /* level final and neighbours seen */
   std::vector<uint64_t> heap;       /* min-heap of heap_entry */
   std::vector<int> flat;            /* nodes at the level being taken */
   size_t flat_next;
} PRIORITY_FLOOD;

/* The next node to take, or -1 when none is left. */
static int take_node(PRIORITY_FLOOD *f)
{
   if (f->flat_next < f->flat.size())
      return f->flat[f->flat_next++];
   f->flat.clear();
   f->flat_next = 0;
   while (!f->heap.empty()) {
      std::pop_heap(f->heap.begin(), f->heap.end(), std::greater<uint64_t>());
      int node = (int)(uint32_t)f->heap.back();
      f->heap.pop_back();
      if (!f->done[node])
         return node; /* else a stale entry: the node left at a lower level */
   }
   return -1;
}

/* Offers the neighbours of NODE, taken at its final level, their levels
 * through it. */
static void spread_from(PRIORITY_FLOOD *f, int node)
{
   int next[MAX_WATER_NEIGHBOURS];
   int count = water_neighbours(node, next);
   float here = f->level[node];
   for (int k = 0; k < count; k++) {
      int n = next[k];
      if (f->done[n])
         continue;
      float through = n < GRID_CELLS && f->grid[n] > here ? f->grid[n] : here;
      if (!(through < f->level[n]))
         continue;
      f->level[n] = through;
      if (through == here) {
         f->flat.push_back(n);
      } else {
         f->heap.push_back(heap_entry(through, n));
         std::push_heap(f->heap.begin(), f->heap.end(), std::greater<uint64_t>());
      }
   }
}

int spill_levels(const float *grid, int source, float *spill)
{
   return spill_levels_from(grid, &source, 1, spill);
}

int spill_levels_from(const float *grid, const int *sources, int count, float *spill)
{
   if (!grid || !spill || !sources || count < 1)
      return -1;
   for (int k = 0; k < count; k++)
      if (sources[k] < 0 || sources[k] >= GRID_CELLS)
         return -1;
   PRIORITY_FLOOD f;
   f.grid = grid;
   f.level.assign(WATER_NODES, INFINITY);
   f.done.assign(WATER_NODES, 0);
   f.heap.reserve(4096);
   f.flat.reserve(GRID_CELLS);
   f.flat_next = 0;
   /* Every source at its own height, the lowest taken first. */
   for (int k = 0; k < count; k++) {
      int s = sources[k];
      if (grid[s] < f.level[s]) {
         f.level[s] = grid[s];
         f.heap.push_back(heap_entry(grid[s], s));
         std::push_heap(f.heap.begin(), f.heap.end(), std::greater<uint64_t>());
      }
   }
   for (int node = take_node(&f); node >= 0; node = take_node(&f)) {
      if (f.done[node])
         continue;
      f.done[node] = 1;
      spread_from(&f, node);
   }
   std::copy(f.level.begin(), f.level.begin() + GRID_CELLS, spill);
   return 0;
}

/* The target's quantity in stats S. */
static double target_quantity(int kind, const FLOOD_STATS *s)
{
   if (kind == TARGET_SHARE)
      return s->fraction;
   return kind == TARGET_VOLUME ? s->volume : s->gel;
}

/* Whether the water of TABLE at LEVEL reaches VALUE of KIND, its rounding
 * forgiven: the sums behind a quantity are rounded a little, so exactly
 * the target (50 % of a sphere whose areas sum to a few ulps short of
 * 4 pi R^2) would otherwise fall short of it. */
static bool reaches(const FLOOD_TABLE *table, int kind, double value, double level)
{
   FLOOD_STATS s;
   flood_table_stats(table, level, &s);
   double scale = 1.0; /* a share: the whole sphere */
   if (kind != TARGET_SHARE) {
      double depth_scale = (fabs(level) + table->height_bound) * s.area;
      scale = kind == TARGET_VOLUME ? depth_scale / 1000.0
                                    : depth_scale / sphere_area(table->radius);
   }
   return target_quantity(kind, &s) >= value - FLOOD_SUM_ROUNDING * scale;
}

/* Raises *HI (above every key, *LO below it not reaching VALUE) by doubling
 * steps until it reaches VALUE, *LO following to the last level that does
 * not.  Returns 0; -1 when no whole number below WHOLE_LIMIT reaches it. */
static int bracket_upwards(const FLOOD_TABLE *table, int kind, double value, double *lo,
                           double *hi)
{
   for (double step = 2.0; !reaches(table, kind, value, *hi); step *= 2.0) {
      if (kind == TARGET_SHARE)
         return -1; /* every cell is under water already */
      *lo = *hi;
      *hi = *lo + step;
      if (*hi >= WHOLE_LIMIT)
         return -1;
   }
   return 0;
}

int flood_table_level(const FLOOD_TABLE *table, const WATER_TARGET *target, double *level)
{
   if (!table || !target || !level || !(target->value > 0.0) || isinf(target->value))
      return -1;
   int kind = target->kind;
   double value = target->value;
   if (kind != TARGET_SHARE && kind != TARGET_VOLUME && kind != TARGET_GEL)
      return -1;
   if (kind == TARGET_SHARE && value > 1.0)
      return -1;
   if (kind == TARGET_SHARE) /* the share of all cells, as flood_table_stats gives it */
      value = std::min(value, table->area_below[GRID_CELLS] / sphere_area(table->radius));
   /* Nothing is under water at or below the lowest key. */
   double lo = floor((double)table->keys[0]);
   double hi = floor((double)table->keys[GRID_CELLS - 1]) + 1.0;
   if (!(fabs(lo) < WHOLE_LIMIT && fabs(hi) < WHOLE_LIMIT))
      return -1;
   if (bracket_upwards(table, kind, value, &lo, &hi) < 0)
      return -1;
   /* LO does not reach the value, HI does. */
   while (hi - lo > 1.0) {
      double mid = lo + floor((hi - lo) / 2.0);
      if (reaches(table, kind, value, mid))
         hi = mid;
      else
         lo = mid;
   }
   *level = hi;
   return 0;
}
