/* globe_view.cpp: the globe view's frame. */
#include "globe.h"

#include <allegro.h>
#include <alleggl.h>

#include "app.h"

static void globe_tick(void)
{
   step_water_level();
}

int make_map_texture(void)
{
   return 0;
}

void globe_view_frame(void)
{
   run_pending_ticks(&globe_logic_ticks, globe_tick);
   allegro_gl_begin();
   glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
   frame_count++;
   glFlush();
   allegro_gl_flip();
   allegro_gl_end();
}
