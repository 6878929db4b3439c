/* basins.cpp: the closed depressions of a grid as a merge tree: one pass
 * over the cells in ascending (height, index) order, union-find joining
 * each cell to the water of the neighbours taken before it; where one cell
 * joins several components, all but the one with the lowest lowest cell
 * spill into it there.
 *
 * A basin full at spill level s holds the cells below s joined to its
 * lowest cell through cells below s: its component as it stood before the
 * first cell of height s was taken, not as it stands at the pass (a cell of
 * height s taken before the pass may have joined other water to it).  So
 * each component keeps, beside its running sums, its sums as they stood
 * before the height being taken, brought up to date when a cell of a
 * greater height first touches it.
 */
#include "surface.h"

#include <math.h>

#include <algorithm>
#include <vector>

/* Cells, area and sum of height x area of a set of cells. */
typedef struct SUMS {
   long cells;
   double area;
   double height_area;
} SUMS;

typedef struct COMPONENT {
   int lowest;     /* its first cell in (height, index) order */
   int size;       /* nodes, for union by size */
   float height;   /* the height BEFORE stands below */
   SUMS before;    /* its cells below HEIGHT */
   SUMS total;     /* all its cells */
} COMPONENT;

/* The state of one pass: a node's parent (itself for a root), a root's
 * component, which nodes are water yet (a pole node from its row's first
 * cell on), the basins found so far. */
typedef struct MERGE_TREE {
   const float *grid;
   double radius;
   double row_area[GRID_ROWS];
   std::vector<int> parent;
   std::vector<COMPONENT> component;
   std::vector<unsigned char> taken;
   std::vector<BASIN> *basins;
} MERGE_TREE;

static bool lower_cell(const float *grid, int a, int b)
{
   return grid[a] < grid[b] || (grid[a] == grid[b] && a < b);
}

static int find_root(MERGE_TREE *t, int node)
{
   while (t->parent[node] != node) {
      t->parent[node] = t->parent[t->parent[node]]; /* path halving */
      node = t->parent[node];
   }
   return node;
}

static void add_sums(SUMS *to, const SUMS *from)
{
   to->cells += from->cells;
   to->area += from->area;
   to->height_area += from->height_area;
}

/* Brings BEFORE up to HEIGHT: none of the component's cells is as high. */
static void catch_up(COMPONENT *c, float height)
{
   if (c->height < height) {
      c->before = c->total;
      c->height = height;
   }
}

/* The distinct roots of the water that cell X touches, caught up to X's
 * height; returns their count. */
static int touching_roots(MERGE_TREE *t, int x, int roots[4])
{
   int next[MAX_WATER_NEIGHBOURS];
   int count = water_neighbours(x, next), found = 0;
   for (int k = 0; k < count; k++) {
      if (!t->taken[next[k]])
         continue;
      int r = find_root(t, next[k]);
      if (std::find(roots, roots + found, r) != roots + found)
         continue;
      catch_up(&t->component[r], t->grid[x]);
      roots[found++] = r;
   }
   return found;
}

/* Records the basin of root FROM, full where it meets at cell PASS the
 * water whose lowest cell is INTO, unless it would spill at its own lowest
 * height. */
static void record_spill(MERGE_TREE *t, int from, int into, int pass)
{
   const COMPONENT *c = &t->component[from];
   float level = t->grid[pass];
   if (!(t->grid[c->lowest] < level))
      return;
   BASIN b;
   b.lowest = c->lowest;
   b.spills = 1;
   b.spill_level = level;
   b.pass = pass;
   b.into = into;
   flood_stats_from_sums(level, c->before.cells, c->before.area, c->before.height_area,
                         t->radius, &b.full);
   t->basins->push_back(b);
}

/* Joins root B to root A, whose lowest cell and sums below the current
 * height the union keeps; returns the union's root. */
static int join(MERGE_TREE *t, int a, int b)
{
   COMPONENT kept = t->component[a];
   kept.size += t->component[b].size;
   add_sums(&kept.total, &t->component[b].total);
   int root = t->component[a].size >= t->component[b].size ? a : b;
   t->parent[a] = t->parent[b] = root;
   t->component[root] = kept;
   return root;
}

/* Water of its own for cell X, which touches none yet; returns its root. */
static int start_component(MERGE_TREE *t, int x)
{
   COMPONENT *c = &t->component[x];
   c->lowest = x;
   c->size = 0;
   c->height = t->grid[x];
   c->before = c->total = SUMS();
   return x;
}

/* The COUNT components of ROOTS meet at cell X: all spill into the one
 * whose lowest cell is the lowest, and are joined to it; returns the
 * union's root. */
static int meet_at(MERGE_TREE *t, int x, const int *roots, int count)
{
   int low = 0;
   for (int k = 1; k < count; k++)
      if (lower_cell(t->grid, t->component[roots[k]].lowest, t->component[roots[low]].lowest))
         low = k;
   int root = roots[low], into = t->component[root].lowest;
   for (int k = 0; k < count; k++) {
      if (k == low)
         continue;
      record_spill(t, roots[k], into, x);
      root = join(t, root, roots[k]);
   }
   return root;
}

/* Makes node X (a cell, or a pole node with no height) part of ROOT. */
static void add_node(MERGE_TREE *t, int root, int x)
{
   t->parent[x] = root;
   t->taken[x] = 1;
   t->component[root].size++;
   if (x >= GRID_CELLS)
      return;
   double a = t->row_area[x / GRID_COLS];
   SUMS cell = {1, a, (double)t->grid[x] * a};
   add_sums(&t->component[root].total, &cell);
}

/* Cell X's turn: it joins the water it touches, or starts water of its
 * own; a pole node joins with the first cell of its row. */
static void take_cell(MERGE_TREE *t, int x)
{
   int roots[4];
   int count = touching_roots(t, x, roots);
   int root = count > 0 ? meet_at(t, x, roots, count) : start_component(t, x);
   add_node(t, root, x);
   int pole = x < GRID_COLS ? NORTH_POLE_NODE : x >= GRID_CELLS - GRID_COLS ? SOUTH_POLE_NODE : -1;
   if (pole >= 0 && !t->taken[pole])
      add_node(t, root, pole);
}

/* The grid's lowest basin first, then the larger volume when full, then
 * the lower lowest cell. */
static void order_basins(const float *grid, std::vector<BASIN> *basins)
{
   std::sort(basins->begin(), basins->end(), [grid](const BASIN &a, const BASIN &b) {
      if (a.spills != b.spills)
         return a.spills < b.spills;
      if (a.full.volume != b.full.volume)
         return a.full.volume > b.full.volume;
      return lower_cell(grid, a.lowest, b.lowest);
   });
}

void find_basins(const float *grid, double radius, std::vector<BASIN> *out)
{
   if (!grid || !out)
      return;
   MERGE_TREE t;
   t.grid = grid;
   t.radius = radius;
   for (int r = 0; r < GRID_ROWS; r++)
      t.row_area[r] = cell_area(r, radius);
   t.parent.resize(WATER_NODES);
   t.component.resize(WATER_NODES);
   t.taken.assign(WATER_NODES, 0);
   t.basins = out;
   out->clear();
   std::vector<int> order(GRID_CELLS);
   for (int i = 0; i < GRID_CELLS; i++)
      order[i] = i;
   std::sort(order.begin(), order.end(), [grid](int a, int b) { return lower_cell(grid, a, b); });
   for (int x : order)
      take_cell(&t, x);
   BASIN lowest = BASIN();
   lowest.lowest = order[0];
   lowest.spill_level = INFINITY;
   lowest.pass = lowest.into = -1;
   out->push_back(lowest);
   order_basins(grid, out);
}
