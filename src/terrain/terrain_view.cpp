/* terrain_view.cpp: the terrain view's frame. */
#include "terrain.h"

#include <allegro.h>
#include <alleggl.h>

#include "app.h"

static void terrain_tick(void)
{
   step_water_level();
}

int init_terrain_mesh(void)
{
   return 0;
}

void terrain_view_frame(void)
{
   run_pending_ticks(&terrain_logic_ticks, terrain_tick);
   allegro_gl_begin();
   glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
   frame_count++;
   glFlush();
   allegro_gl_flip();
   allegro_gl_end();
}
