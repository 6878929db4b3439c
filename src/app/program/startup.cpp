/* startup.cpp: start-up in its fixed order, from the settings file to the
 * built terrain mesh.
 *
 * The order matters beyond taste: the tick is installed before the grids are
 * loaded, so the first frame catches up on the loading time, and the
 * settings are read before anything can fail, so every way out but a lost
 * display can write korvi.ini back complete.
 */
#include "program.h"

#include <allegro.h>
#include <alleggl.h>
#include <GL/glx.h>
#include <X11/XKBlib.h>
#include <stdio.h>
#include <stdlib.h>

#include "globe.h"
#include "terrain.h"
#include "readout.h"
#include "overlay.h"
#include "viewer_state.h"
#include "data.h"
#include "files.h"

/* The largest window or screen side any OpenGL driver here draws into. */
#define MAX_SCREEN_SIZE 16384

/* The five settings; written by read_settings only. */
static int color_depth;
static int fullscreen;
static int screen_width;
static int screen_height;
static int use_hardware;

/* X repeats a held key as a release and a press at once.  Allegro drops
 * such a release only when it finds the press queued right behind it, and
 * on a loaded machine the two can be read apart: the key then reads up for
 * a moment, long enough for a frame to see it, and a held F12 saves a
 * second picture.  Asked for it, X repeats a key by presses alone, which
 * leave key[] as it is.  The display is the one the window's keys come
 * to, made current with the GL context by set_gfx_mode. */
static void repeat_keys_by_presses_alone(void)
{
   Display *display = glXGetCurrentDisplay();
   if (display)
      XkbSetDetectableAutoRepeat(display, True, NULL);
}

/* Reads the five keys (before the first section), which save_settings
 * writes back at the end of the run, so the file then holds all five: main
 * calls it, and so does exit on every other way out from here on (a missing
 * grid file); a lost display ends the process without it. */
static void read_settings(void)
{
   int values[SETTING_COUNT];
   load_settings(SETTINGS_FILE, values);
   atexit(save_settings);
   color_depth = values[SETTING_COLOR_DEPTH];
   fullscreen = values[SETTING_FULLSCREEN];
   screen_width = values[SETTING_WIDTH];
   screen_height = values[SETTING_HEIGHT];
   use_hardware = values[SETTING_USE_HARDWARE];
}

/* Settings that no graphics driver here can honour safely: a colour depth
 * without bitmap routines, or a size beyond what OpenGL can draw into (X and
 * the GL drivers crash on those instead of failing).  Returns 0 when the
 * settings may be tried; otherwise fills allegro_error and returns -1. */
static int check_settings(void)
{
   if (color_depth != 8 && color_depth != 15 && color_depth != 16 &&
       color_depth != 24 && color_depth != 32) {
      uszprintf(allegro_error, ALLEGRO_ERROR_SIZE,
                "Unsupported colour depth %d (use 8, 15, 16, 24 or 32)", color_depth);
      return -1;
   }
   if (screen_width < 1 || screen_width > MAX_SCREEN_SIZE || screen_height < 1 ||
       screen_height > MAX_SCREEN_SIZE) {
      uszprintf(allegro_error, ALLEGRO_ERROR_SIZE,
                "Unsupported size %d x %d (width and height from 1 to %d)",
                screen_width, screen_height, MAX_SCREEN_SIZE);
      return -1;
   }
   return 0;
}

/* All suggestions, none required: AllegroGL picks the nearest it can get. */
static void suggest_gl_settings(void)
{
   install_allegro_gl();
   allegro_gl_clear_settings();
   allegro_gl_set(AGL_COLOR_DEPTH, color_depth);
   allegro_gl_set(AGL_Z_DEPTH, 16);
   allegro_gl_set(AGL_DOUBLEBUFFER, 1);
   allegro_gl_set(AGL_STENCIL_DEPTH, 0);
   allegro_gl_set(AGL_RENDERMETHOD, use_hardware);
   allegro_gl_set(AGL_SUGGEST, AGL_COLOR_DEPTH | AGL_Z_DEPTH | AGL_DOUBLEBUFFER |
                                  AGL_STENCIL_DEPTH | AGL_RENDERMETHOD);
}

/* The GL state both views rely on.  Expects the context current inside an
 * allegro_gl_begin bracket; leaves the matrix mode at GL_PROJECTION. */
static void set_initial_gl_state(void)
{
   static const GLfloat fog_colour[4] = {0.0f, 0.0f, 0.0f, 0.0f};
   static const GLfloat light_diffuse[4] = {1.0f, 0.8f, 0.8f, 0.0f};

   glMatrixMode(GL_PROJECTION);
   glLoadIdentity();
   glFrustum(-PROJECTION_RIGHT, PROJECTION_RIGHT, -PROJECTION_TOP, PROJECTION_TOP, PROJECTION_NEAR,
             PROJECTION_FAR);
   glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
   glPolygonMode(GL_FRONT, GL_FILL);
   glShadeModel(GL_SMOOTH);
   glEnable(GL_DEPTH_TEST);
   glEnable(GL_CULL_FACE);
   glCullFace(GL_BACK);
   glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
   glHint(GL_POLYGON_SMOOTH_HINT, GL_DONT_CARE);
   glEnableClientState(GL_VERTEX_ARRAY);
   glEnableClientState(GL_NORMAL_ARRAY);
   globe_rotate_step = GLOBE_ROTATE_STEP;
   globe_zoom_step = GLOBE_ZOOM_STEP;
   glFogi(GL_FOG_MODE, GL_LINEAR);
   glFogf(GL_FOG_DENSITY, 0.15f);
   glFogi(GL_FOG_START, 35);
   glFogi(GL_FOG_END, 60);
   glHint(GL_FOG_HINT, GL_NICEST);
   glFogfv(GL_FOG_COLOR, fog_colour);
   glLightfv(GL_LIGHT0, GL_DIFFUSE, light_diffuse);
}

int init_viewer(void)
{
   int started = allegro_init();
   /* allegro_init has just put in Allegro's own signal handlers. */
   catch_stop_signals();
   catch_display_loss();
   /* Without a system driver (no X display to talk to) set_gfx_mode would
    * dereference a null driver, so this one failure stops start-up. */
   if (started != 0) {
      allegro_message("Error setting graphics mode:\n%s\n",
                      allegro_error[0] ? allegro_error : "Cannot connect to the display");
      return -1;
   }
   read_settings();
   suggest_gl_settings();
   set_color_depth(color_depth);
   if (check_settings() < 0 ||
       set_gfx_mode(fullscreen ? GFX_OPENGL_FULLSCREEN : GFX_OPENGL_WINDOWED,
                    screen_width, screen_height, 0, 0) < 0) {
      allegro_message("Error setting graphics mode:\n%s\n", allegro_error);
      return -1;
   }
   install_keyboard();
   install_timer();
   install_mouse();
   /* Key repeat means nothing to a program that polls key[]. */
   set_keyboard_rate(0, 0);
   repeat_keys_by_presses_alone();
   install_int(timer_tick, TICK_MS);

   allegro_gl_begin();
   set_initial_gl_state();
   /* The built-in font is 8 pixels high and AllegroGL divides glyph sizes by
    * the scale: at 1 a glyph is 8 eye units, too large for the text's place
    * at z = -64, so 4 makes it 2 units (about 10 pixels at 640 x 480). */
   overlay_font = allegro_gl_convert_allegro_font(font, AGL_FONT_TYPE_TEXTURED, 4.0f);
   if (!overlay_font) {
      allegro_message("Failed to load font!");
      return -1;
   }
   allegro_gl_end();

   /* A grid file that cannot be opened ends the process here, by exit:
    * save_settings, registered above, still runs. */
   if (load_grids() < 0)
      return 0;
   read_layer_facts();
   load_colour_choices(GMT_CPT_FOLDER);
   make_map_texture();
   init_terrain_mesh();
   prepare_readout();
   return 0;
}

void run_main_loop(void)
{
   while (!key[KEY_ESC] && !stop_signal) {
      if (view_mode == VIEW_GLOBE)
         globe_view_frame();
      else if (view_mode == VIEW_TERRAIN)
         terrain_view_frame();
      handle_mode_keys();
   }
}

void format_exit_report(char *buf, int size, int frames, int ticks)
{
   /* The 0.02 is a float on purpose: the product is then formed in double,
    * which is why 1000 frames over 500 ticks print 100.000002. */
   const float tick_seconds = 0.02f;
   double fps = (double)frames / ((double)ticks * (double)tick_seconds);
   snprintf(buf, (size_t)size, "Frames: %i, Seconds: %i, FPS: %f", frames,
            ticks / TICKS_PER_SECOND, fps);
}

void show_exit_report(void)
{
   char report[128];

   format_exit_report(report, (int)sizeof report, frame_count, tick_count.load());
   allegro_message("%s", report);
}
