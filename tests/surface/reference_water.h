/* reference_water.h: slow, obviously correct references for the flood,
 * ocean and basin tests, and the grids they run on.
 *
 * The references are written from the rules and nothing else: a cell
 * touches its four neighbours with the columns wrapping and every other
 * cell of its polar row; water reaches what a breadth-first walk through
 * the open cells reaches; a spill level is the first of the grid's heights,
 * tried in ascending order, at which the walk through cells no higher gets
 * there; stats are summed cell by cell from the exact sphere areas.
 */
#ifndef KORVI_REFERENCE_WATER_H
#define KORVI_REFERENCE_WATER_H

#include <functional>
#include <vector>

#include "surface.h"

const double R_EARTH = 6371.0;

/* Uniform heights in LO ... HI, every seventh cell rounded down to a
 * multiple of 100 so that some are equal. */
std::vector<float> random_grid(unsigned seed, float lo, float hi);

/* Each cell one of COUNT heights 0, STEP, 2 STEP, ...: ties everywhere. */
std::vector<float> few_heights_grid(unsigned seed, int count, float step);

/* Every cell WALL except those of rows FIRST_ROW ... LAST_ROW and of the
 * columns from FIRST_COL on, COLS of them, wrapping past column 359, which
 * take one of COUNT heights 0, 100, 200, ...: a small random region that
 * holds all the water below the wall. */
std::vector<float> walled_region_grid(unsigned seed, int first_row, int last_row, int first_col,
                                      int cols, int count, float wall);

/* Cells 0 ... GRID_CELLS - 1 from SOURCE through cells for which OPEN
 * holds (the source too, or nothing is reached), as 0 / 1. */
std::vector<char> naive_reach(int source, const std::function<bool(int)> &open);

/* The cells water at LEVEL standing at SOURCE reaches: through h < LEVEL. */
std::vector<char> naive_ocean(const std::vector<float> &g, int source, double level);

/* Every cell's spill level from SOURCE, one walk per height of the grid. */
std::vector<float> naive_spill_levels(const std::vector<float> &g, int source);

/* The stats of the cells marked WET under water at LEVEL, summed cell by
 * cell. */
FLOOD_STATS naive_water(const std::vector<float> &g, const std::vector<char> &wet, double level,
                        double radius);

/* The bathtub: every cell below LEVEL under water. */
FLOOD_STATS naive_flood(const std::vector<float> &g, double level, double radius);

/* Equal cells and level, the rest equal up to rounding (areas on the scale
 * of the Earth's). */
void expect_same_stats(const FLOOD_STATS &a, const FLOOD_STATS &b);

#endif
