/* viewer_state.cpp: the shared viewer state, the tick, the catch-up rule, the
 * water-level rule and the view switch.
 *
 * The catch-up rule lives in one function that both views call with their
 * own counter, so the two views cannot drift apart in how they count ticks.
 */
#include "viewer_state.h"

#include <allegro.h>
#include <GL/gl.h>

#include "data.h"
#include "files.h"

int view_mode = VIEW_GLOBE;
int water_level = 0;
std::atomic<int> tick_count(0);
int frame_count = 0;
int globe_logic_ticks = 0;
int terrain_logic_ticks = 0;
double terrain_y = 0.0;
const float TERRAIN_LIGHT_POSITION[4] = {5.0f, 50.0f, 120.0f, 0.0f};

void timer_tick(void)
{
   tick_count.fetch_add(1);
}

/* tick_count - logic as a signed 32-bit difference, without signed overflow. */
static int ticks_behind(int logic)
{
   return (int)((unsigned)tick_count.load() - (unsigned)logic);
}

int run_pending_ticks(int *logic, void (*tick_work)(void))
{
   int ran = 0;
   /* A stop signal ends a backlog between two ticks: working it off can take
    * minutes when each tick repaints the map. */
   while (!stop_signal && ticks_behind(*logic) > 0) {
      *logic = (int)((unsigned)*logic + 1u);
      tick_work();
      ran++;
   }
   return ran;
}

void step_water_level(void)
{
   /* The level converts to float exactly for every reachable value; the
    * comparison is the float one the bounds were read in. */
   if (key[KEY_P] && (double)water_level < (double)topo_max)
      water_level += WATER_LEVEL_STEP;
   if (key[KEY_O] && (double)water_level > (double)topo_min)
      water_level -= WATER_LEVEL_STEP;
}

void set_view_mode(int mode)
{
   if (mode == view_mode)
      return;
   if (mode == VIEW_GLOBE) {
      view_mode = VIEW_GLOBE;
      glDisable(GL_LIGHTING);
   }
   else if (mode == VIEW_TERRAIN) {
      view_mode = VIEW_TERRAIN;
      terrain_y = TERRAIN_ENTRY_HEIGHT;
      glEnable(GL_LIGHT0);
      glLightfv(GL_LIGHT0, GL_POSITION, TERRAIN_LIGHT_POSITION);
      glEnable(GL_LIGHTING);
   }
}

void handle_mode_keys(void)
{
   if (key[KEY_HOME])
      set_view_mode(VIEW_TERRAIN);
   if (key[KEY_END])
      set_view_mode(VIEW_GLOBE);
}
