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
 *
 * Where a basin spills to is read the same way: the cells of one height
 * are taken together, and a pass leads into the lowest of the groups below
 * that height that its plateau (the connected cells of the pass's height
 * taken up to it) touches, outside the spilling water.  Two passes of one
 * height joining three basins in a row then send each into its neighbour,
 * however the cells are numbered.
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
   int *cell_lowest;                   /* NULL, or each cell's basin at its turn */
   /* The cells of the height being taken, by their place in it: the
    * lowest cells of the groups below it that each touches, and the
    * plateaus they form as they are taken (a union-find over the places;
    * a root's list holds the groups its plateau touches). */
   std::vector<int> place;             /* a cell's place in the height; -1 */
   std::vector<std::vector<int>> below;
   std::vector<int> plateau;
   int polar_place[2];                 /* the first polar cell taken of each row; -1 */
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

/* The lowest of the cells CANDIDATES (lowest cells of groups below the
 * pass) outside the water of root FROM; -1 if all lie in it. */
static int lowest_outside(MERGE_TREE *t, const std::vector<int> &candidates, int from)
{
   int best = -1;
   for (int c : candidates)
      if (find_root(t, c) != from && (best < 0 || lower_cell(t->grid, c, best)))
         best = c;
   return best;
}

/* The COUNT components of ROOTS meet at cell X, whose plateau touches the
 * groups below it whose lowest cells are CANDIDATES: all spill into the one
 * whose lowest cell is the lowest, each recorded as leading into the lowest
 * candidate outside its own water, and are joined to it; returns the
 * union's root. */
static int meet_at(MERGE_TREE *t, int x, const int *roots, int count,
                   const std::vector<int> &candidates)
{
   int low = 0;
   for (int k = 1; k < count; k++)
      if (lower_cell(t->grid, t->component[roots[k]].lowest, t->component[roots[low]].lowest))
         low = k;
   int into[4];
   for (int k = 0; k < count; k++) {
      into[k] = lowest_outside(t, candidates, roots[k]);
      if (into[k] < 0)
         into[k] = t->component[roots[low]].lowest;
   }
   int root = roots[low];
   for (int k = 0; k < count; k++) {
      if (k == low)
         continue;
      record_spill(t, roots[k], into[k], x);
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

static int plateau_root(MERGE_TREE *t, int place)
{
   while (t->plateau[place] != place) {
      t->plateau[place] = t->plateau[t->plateau[place]];
      place = t->plateau[place];
   }
   return place;
}

/* Joins the plateaus of places A and B, their lists of groups together. */
static void join_plateaus(MERGE_TREE *t, int a, int b)
{
   a = plateau_root(t, a);
   b = plateau_root(t, b);
   if (a == b)
      return;
   if (t->below[a].size() < t->below[b].size())
      std::swap(a, b);
   std::vector<int> &to = t->below[a];
   for (int c : t->below[b])
      if (std::find(to.begin(), to.end(), c) == to.end())
         to.push_back(c);
   t->below[b].clear();
   t->plateau[b] = a;
}

/* Puts cell X, of place PLACE in its height, on the plateau of the cells
 * of its height taken before it that it touches (across an edge, or in the
 * same polar row, whose cells all touch through the pole); returns the
 * groups below that the plateau touches. */
static const std::vector<int> &grow_plateau(MERGE_TREE *t, int x, int place)
{
   int next[MAX_WATER_NEIGHBOURS];
   int count = water_neighbours(x, next);
   for (int k = 0; k < count; k++)
      if (next[k] < GRID_CELLS && t->place[next[k]] >= 0 && t->taken[next[k]])
         join_plateaus(t, place, t->place[next[k]]);
   int polar = x < GRID_COLS ? 0 : x >= GRID_CELLS - GRID_COLS ? 1 : -1;
   if (polar >= 0) {
      if (t->polar_place[polar] >= 0)
         join_plateaus(t, place, t->polar_place[polar]);
      else
         t->polar_place[polar] = place;
   }
   return t->below[plateau_root(t, place)];
}

/* Cell X's turn, of place PLACE in its height: it joins the water it
 * touches, or starts water of its own; a pole node joins with the first
 * cell of its row. */
static void take_cell(MERGE_TREE *t, int x, int place)
{
   int roots[4];
   int count = touching_roots(t, x, roots);
   const std::vector<int> &candidates = grow_plateau(t, x, place);
   int root = count > 0 ? meet_at(t, x, roots, count, candidates) : start_component(t, x);
   add_node(t, root, x);
   int pole = x < GRID_COLS ? NORTH_POLE_NODE : x >= GRID_CELLS - GRID_COLS ? SOUTH_POLE_NODE : -1;
   if (pole >= 0 && !t->taken[pole])
      add_node(t, root, pole);
}

/* The lowest cells of the groups that the taken nodes beside cell X belong
 * to, before any cell of X's height is taken. */
static std::vector<int> groups_beside(MERGE_TREE *t, int x)
{
   int next[MAX_WATER_NEIGHBOURS];
   int count = water_neighbours(x, next);
   std::vector<int> found;
   for (int k = 0; k < count; k++) {
      if (!t->taken[next[k]])
         continue;
      int lowest = t->component[find_root(t, next[k])].lowest;
      if (std::find(found.begin(), found.end(), lowest) == found.end())
         found.push_back(lowest);
   }
   return found;
}

/* Takes the COUNT cells CELLS of one height, in order: first what each
 * touches below that height, then each in its turn. */
static void take_height(MERGE_TREE *t, const int *cells, int count)
{
   t->below.assign(count, std::vector<int>());
   t->plateau.resize(count);
   t->polar_place[0] = t->polar_place[1] = -1;
   for (int k = 0; k < count; k++) {
      t->place[cells[k]] = k;
      t->plateau[k] = k;
      t->below[k] = groups_beside(t, cells[k]);
   }
   for (int k = 0; k < count; k++)
      take_cell(t, cells[k], k);
   for (int k = 0; k < count; k++) {
      t->place[cells[k]] = -1;
      /* Once its whole height is taken: a flat floor joins its basin. */
      if (t->cell_lowest)
         t->cell_lowest[cells[k]] = t->component[find_root(t, cells[k])].lowest;
   }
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
   find_basins_with_cells(grid, radius, out, NULL);
}

void find_basins_with_cells(const float *grid, double radius, std::vector<BASIN> *out,
                            int *cell_lowest)
{
   if (!grid || !out)
      return;
   MERGE_TREE t;
   t.cell_lowest = cell_lowest;
   t.grid = grid;
   t.radius = radius;
   for (int r = 0; r < GRID_ROWS; r++)
      t.row_area[r] = cell_area(r, radius);
   t.parent.resize(WATER_NODES);
   t.component.resize(WATER_NODES);
   t.taken.assign(WATER_NODES, 0);
   t.place.assign(GRID_CELLS, -1);
   t.basins = out;
   out->clear();
   std::vector<int> order(GRID_CELLS);
   for (int i = 0; i < GRID_CELLS; i++)
      order[i] = i;
   std::sort(order.begin(), order.end(), [grid](int a, int b) { return lower_cell(grid, a, b); });
   for (int k = 0, end; k < GRID_CELLS; k = end) {
      for (end = k + 1; end < GRID_CELLS && grid[order[end]] == grid[order[k]]; end++)
         ;
      take_height(&t, &order[k], end - k);
   }
   BASIN lowest = BASIN();
   lowest.lowest = order[0];
   lowest.spill_level = INFINITY;
   lowest.pass = lowest.into = -1;
   out->push_back(lowest);
   order_basins(grid, out);
}
