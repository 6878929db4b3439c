/* Tests of the shared viewer state: the water-level rule, the catch-up of
 * ticks, the view switch and ocean mode.  Keys are set in Allegro's
 * key[] directly; no keyboard driver or window is needed (the GL calls of the
 * view switch go to no context and do nothing). */
#include <gtest/gtest.h>

#include <allegro.h>
#include <limits.h>
#include <string.h>

#include "viewer_state.h"
#include "data.h"
#include "files.h"

namespace {

// Allegro's key[] is global and outlives a test, so a key left at 1 would still count as held in
// the next row or test. The tests that set keys therefore call this both before and after their
// work.
void release_all_keys(void)
{
   for (int k = 0; k < KEY_MAX; k++)
      key[k] = 0;
}

struct WATER_CASE {
   const char *name;
   float lo, hi;
   int start;
   bool p, o;
   int ticks;
   int expected;
};

TEST(StepWaterLevel, FollowsTheBoundsOneStepPerTick)
{
   // A step is 100, and the bound is compared with the level before the step, so the level may end
   // past it: with the top at 250.5, 200 still rises to 300 and then stays. The rows with both
   // keys also fix the order, P before O. From 300 P is refused and O gives 200; after that each
   // tick goes up to 300 and back to 200. With O first, one tick would end at 300.
   static const WATER_CASE cases[] = {
      {"P raises below the top", -1000, 250.5f, 200, true, false, 1, 300},
      {"P stops past the top", -1000, 250.5f, 200, true, false, 5, 300},
      {"P at exactly the top stays", -1000, 300, 300, true, false, 3, 300},
      {"P just below the top passes it", -1000, 299.5f, 200, true, false, 4, 300},
      {"O lowers above the bottom", -250.5f, 1000, -100, false, true, 1, -200},
      {"O stops past the bottom", -250.5f, 1000, -100, false, true, 5, -300},
      {"P and O together stay", -1000, 1000, 0, true, true, 7, 0},
      {"P and O above the top fall back once", -1000, 250.5f, 300, true, true, 1, 200},
      {"P and O above the top then stay", -1000, 250.5f, 300, true, true, 9, 200},
      {"no key no change", -1000, 1000, 500, false, false, 3, 500},
   };
   for (const WATER_CASE &c : cases) {
      release_all_keys();
      topo_min = c.lo;
      topo_max = c.hi;
      water_level = c.start;
      key[KEY_P] = c.p ? 1 : 0;
      key[KEY_O] = c.o ? 1 : 0;
      for (int i = 0; i < c.ticks; i++)
         step_water_level();
      EXPECT_EQ(c.expected, water_level) << c.name;
   }
   release_all_keys();
}

// Must be zeroed before each run: the expected counts start from 0, and the other work functions
// act when it reaches 1 or 2.
int work_done;
void count_work(void) { work_done++; }
/* Work that takes a tick of its own: the timer fires during it. */
void slow_work(void)
{
   work_done++;
   // Only the first run adds a tick. If every run did, the backlog would grow as fast as it is
   // worked off and the loop would not end.
   if (work_done == 1)
      timer_tick();
}

TEST(RunPendingTicks, OneUnitOfWorkPerPendingTick)
{
   // The slow row starts 2 behind and gains a tick during the first run, so 3 runs show that the
   // counter is read again between runs. In the wrap row the logic count goes from INT_MAX to
   // INT_MIN to INT_MIN + 1, 2 runs, where a plain "less than" would find nothing pending.
   struct {
      const char *name;
      int ticks, logic;
      void (*work)(void);
      int expected_runs;
   } cases[] = {
      {"three behind", 5, 2, count_work, 3},
      {"caught up", 5, 5, count_work, 0},
      {"ahead after a write-back", 5, 8, count_work, 0},
      {"a tick arrives during the work", 5, 3, slow_work, 3},
      {"across the wrap of the counter", INT_MIN + 1, INT_MAX, count_work, 2},
   };
   for (auto &c : cases) {
      tick_count = c.ticks;
      int logic = c.logic;
      work_done = 0;
      int ran = run_pending_ticks(&logic, c.work);
      EXPECT_EQ(c.expected_runs, ran) << c.name;
      EXPECT_EQ(c.expected_runs, work_done) << c.name;
      // After some work the count must have met the live counter, 6 in the slow row and not the 5
      // it began with. With nothing to do it must stay as it was, even when ahead: 8 is not pulled
      // back to 5.
      if (c.expected_runs > 0)
         EXPECT_EQ(tick_count.load(), logic) << c.name;
      else
         EXPECT_EQ(c.logic, logic) << c.name;
   }
}

/* Work during which a stop signal arrives. */
void work_then_stop(void)
{
   work_done++;
   if (work_done == 2)
      stop_signal = SIGTERM;
}

TEST(RunPendingTicks, AStopSignalEndsTheBacklogBetweenTicks)
{
   struct {
      const char *name;
      int stop_before;
      void (*work)(void);
      int expected_runs;
   } cases[] = {
      {"stopped before the frame", SIGINT, count_work, 0},
      {"stopped during the second tick", 0, work_then_stop, 2},
   };
   for (auto &c : cases) {
      tick_count = 3000;
      int logic = 0;
      work_done = 0;
      stop_signal = c.stop_before;
      EXPECT_EQ(c.expected_runs, run_pending_ticks(&logic, c.work)) << c.name;
      // The count started at 0, so it equals the number of ticks really worked off.
      EXPECT_EQ(c.expected_runs, logic) << c.name << ": the rest stays pending";
   }
   // A signal left set would make the next test's runs stop before their first tick.
   stop_signal = 0;
}

TEST(RunPendingTicks, TheHiddenViewsCounterStandsStill)
{
   tick_count = 0;
   globe_logic_ticks = 0;
   terrain_logic_ticks = 0;
   for (int i = 0; i < 10; i++)
      timer_tick();
   work_done = 0;
   run_pending_ticks(&globe_logic_ticks, count_work);
   EXPECT_EQ(10, globe_logic_ticks);
   EXPECT_EQ(0, terrain_logic_ticks);
   /* The first frame of the other view works off the whole backlog. */
   work_done = 0;
   EXPECT_EQ(10, run_pending_ticks(&terrain_logic_ticks, count_work));
}

TEST(ViewMode, SwitchesAndEntryActions)
{
   release_all_keys();
   view_mode = VIEW_GLOBE;
   // Differs from the entry height of 10, so that a reset on entry can be seen.
   terrain_y = 0.0;

   set_view_mode(7);
   EXPECT_EQ(VIEW_GLOBE, view_mode) << "unknown mode ignored";

   key[KEY_HOME] = 1;
   handle_mode_keys();
   EXPECT_EQ(VIEW_TERRAIN, view_mode);
   EXPECT_EQ(10.0, terrain_y);

   terrain_y = 3.0; /* Home in the terrain view resets nothing */
   handle_mode_keys();
   EXPECT_EQ(VIEW_TERRAIN, view_mode);
   EXPECT_EQ(3.0, terrain_y);

   key[KEY_END] = 1; /* both held: through the terrain entry to the globe */
   handle_mode_keys();
   EXPECT_EQ(VIEW_GLOBE, view_mode);
   EXPECT_EQ(3.0, terrain_y) << "already in the terrain view: no entry";
   // From the globe, Home enters the terrain view and sets the height to 10, then End, handled
   // after it in the same pass, leads back.
   handle_mode_keys();
   EXPECT_EQ(VIEW_GLOBE, view_mode);
   EXPECT_EQ(10.0, terrain_y) << "the pass entered the terrain view first";

   key[KEY_HOME] = 0;
   handle_mode_keys();
   EXPECT_EQ(VIEW_GLOBE, view_mode);
   release_all_keys();
}

/* Ocean mode over a grid with two lows behind a wall: the west half's
 * floor at -1000, the east's at -3000, a wall of 500 along columns 0 and
 * 180 and over the polar rows. */
void fill_two_lows(void)
{
   for (int i = 0; i < GRID_CELLS; i++) {
      int r = i / GRID_COLS, c = i % GRID_COLS;
      bool wall = c == 0 || c == 180 || r == 0 || r == GRID_ROWS - 1;
      topo_grid[i] = wall ? 500.0f : c < 180 ? -1000.0f : -3000.0f;
   }
}

TEST(OceanMode, TogglesBuildTheOceanFromTheSource)
{
   fill_two_lows();
   // Row 90, columns 90 and 270: one cell well inside each low.
   const int west = 90 * GRID_COLS + 90, east = 90 * GRID_COLS + 270;
   ASSERT_EQ(ocean_mode, 0);
   // Counted from here, since the counter is not reset between tests.
   int changes = ocean_changes;
   EXPECT_EQ(toggle_ocean_mode(GRID_CELLS), 0) << "a source out of range";
   EXPECT_EQ(toggle_ocean_mode(-1), 0);
   EXPECT_EQ(ocean_changes, changes) << "nothing changed";

   EXPECT_EQ(toggle_ocean_mode(west), 1);
   EXPECT_EQ(ocean_source, west);
   EXPECT_EQ(ocean_changes, changes + 1);
   EXPECT_EQ(ocean_spill[west + 1], -1000.0f) << "the west's floor joins at its own height";
   EXPECT_EQ(ocean_spill[east], 500.0f) << "the east joins over the wall";
   FLOOD_STATS s;
   flood_table_stats(&ocean_table, 0.0, &s);
   // Columns 1 to 179 of the 178 rows between the polar walls. The wall in column 0 matters as
   // much as the one in column 180, as it parts the lows where the grid's edges meet.
   EXPECT_EQ(s.cells, 178L * 179L) << "at 0 the west's floor alone";
   flood_table_stats(&ocean_table, 501.0, &s);
   EXPECT_EQ(s.cells, (long)GRID_CELLS);

   EXPECT_EQ(toggle_ocean_mode(east), 0) << "off, whatever the source";
   EXPECT_EQ(ocean_source, west) << "kept while off";
   EXPECT_EQ(toggle_ocean_mode(east), 1);
   flood_table_stats(&ocean_table, 0.0, &s);
   EXPECT_EQ(s.cells, 178L * 179L) << "the east's floor alone";
   EXPECT_EQ(ocean_spill[west], 500.0f);
   EXPECT_EQ(toggle_ocean_mode(0), 0);
   // On, off, on and off again make four; the two refused calls add none. The mode ends off, as
   // the assertion at the top expects to find it.
   EXPECT_EQ(ocean_changes, changes + 4);
}

/* Two lows behind a wall: the east added as a second source floods both
 * floors at 0, each cell joining at the least over the sources; a source
 * given twice, or one under the ocean already, changes nothing; with the
 * mode off, adding starts it from that cell alone. */
TEST(OceanMode, AddedSourcesFillTogether)
{
   fill_two_lows();
   const int west = 90 * GRID_COLS + 90, east = 90 * GRID_COLS + 270;
   water_level = 0;
   ASSERT_EQ(ocean_mode, 0);
   int changes = ocean_changes;
   struct STEP {
      const char *name;
      int source, result, count;
      long cells_at_0;
   } steps[] = {
      {"off: starts from the west", west, OCEAN_SOURCE_STARTED, 1, 178L * 179L},
      {"the west again", west, OCEAN_SOURCE_TWICE, 1, 178L * 179L},
      {"the west's floor, under water", west + 1, OCEAN_SOURCE_INSIDE, 1, 178L * 179L},
      {"out of range", GRID_CELLS, OCEAN_SOURCE_REFUSED, 1, 178L * 179L},
      {"the east: both floors", east, OCEAN_SOURCE_ADDED, 2, 2L * 178L * 179L},
      {"the wall, dry at 0", 0, OCEAN_SOURCE_ADDED, 3, 2L * 178L * 179L},
   };
   for (const STEP &t : steps) {
      EXPECT_EQ(add_ocean_source(t.source), t.result) << t.name;
      EXPECT_EQ(ocean_source_count, t.count) << t.name;
      FLOOD_STATS s;
      flood_table_stats(&ocean_table, 0.0, &s);
      EXPECT_EQ(s.cells, t.cells_at_0) << t.name;
   }
   EXPECT_EQ(ocean_changes, changes + 3) << "one change per source that counted";
   EXPECT_EQ(ocean_sources[0], west);
   EXPECT_EQ(ocean_sources[1], east);
   EXPECT_EQ(ocean_spill[west + 1], -1000.0f);
   EXPECT_EQ(ocean_spill[east + 1], -3000.0f);
   EXPECT_EQ(ocean_spill[0], 500.0f) << "the wall joins at its own height";
   /* Off, then on again: from one source. */
   EXPECT_EQ(toggle_ocean_mode(-1), 0);
   EXPECT_EQ(toggle_ocean_mode(east), 1);
   EXPECT_EQ(ocean_source_count, 1);
   EXPECT_EQ(ocean_spill[west + 1], 500.0f) << "the west behind the wall again";
   EXPECT_EQ(toggle_ocean_mode(-1), 0);
   /* Never more than OCEAN_SOURCES_MAX: the top row's wall cells, each dry. */
   for (int c = 1; ocean_source_count < OCEAN_SOURCES_MAX; c++)
      ASSERT_LE(add_ocean_source(c), OCEAN_SOURCE_STARTED) << "wall cell " << c;
   EXPECT_EQ(add_ocean_source(GRID_COLS - 1), OCEAN_SOURCE_FULL);
   EXPECT_EQ(ocean_source_count, OCEAN_SOURCES_MAX);
   EXPECT_EQ(toggle_ocean_mode(-1), 0);
}

TEST(OceanMode, FreshPressOnceUntilReleased)
{
   // The function remembers the key's last state between calls, so a release first makes the
   // opening row independent of earlier calls.
   fresh_ocean_press(0);
   const struct {
      int down, fresh;
   } ticks[] = {{0, 0}, {1, 1}, {1, 0}, {1, 0}, {0, 0}, {0, 0}, {1, 1}, {0, 0}, {1, 1}};
   for (const auto &t : ticks)
      EXPECT_EQ(fresh_ocean_press(t.down), t.fresh);
   fresh_ocean_press(0);
}

} // namespace
