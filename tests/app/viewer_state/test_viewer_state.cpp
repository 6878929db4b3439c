/* Tests of the shared viewer state: the water-level rule, the catch-up of
 * ticks, the view switch and the exit report.  Keys are set in Allegro's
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

int work_done;
void count_work(void) { work_done++; }
/* Work that takes a tick of its own: the timer fires during it. */
void slow_work(void)
{
   work_done++;
   if (work_done == 1)
      timer_tick();
}

TEST(RunPendingTicks, OneUnitOfWorkPerPendingTick)
{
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
      EXPECT_EQ(c.expected_runs, logic) << c.name << ": the rest stays pending";
   }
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
   handle_mode_keys();
   EXPECT_EQ(VIEW_GLOBE, view_mode);
   EXPECT_EQ(10.0, terrain_y) << "the pass entered the terrain view first";

   key[KEY_HOME] = 0;
   handle_mode_keys();
   EXPECT_EQ(VIEW_GLOBE, view_mode);
   release_all_keys();
}

TEST(ExitReport, FormatAndSinglePrecisionTickLength)
{
   struct {
      int frames, ticks;
      const char *expected;
   } cases[] = {
      {1000, 500, "Frames: 1000, Seconds: 10, FPS: 100.000002"},
      {7, 149, "Frames: 7, Seconds: 2, FPS: 2.348993"},
      {0, 50, "Frames: 0, Seconds: 1, FPS: 0.000000"},
      {3, 0, "Frames: 3, Seconds: 0, FPS: inf"},
   };
   char buf[128];
   for (auto &c : cases) {
      format_exit_report(buf, (int)sizeof buf, c.frames, c.ticks);
      EXPECT_STREQ(c.expected, buf);
   }
   format_exit_report(buf, (int)sizeof buf, 0, 0);
   EXPECT_TRUE(strstr(buf, "Frames: 0, Seconds: 0, FPS: ") == buf);
   EXPECT_TRUE(strstr(buf, "nan") != NULL) << buf;
}

} // namespace
