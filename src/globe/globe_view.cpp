/* globe_view.cpp: the globe view's frame: per-tick controls, then drawing.
 *
 * A repaint of the map is slow beside a tick, so the ticks that elapse
 * during one are dropped (tick_count is set back): holding P never builds
 * up a backlog that the following frames would have to work off.  C, once
 * per press, turns ocean mode on (from the cell under the pointer) or off,
 * and the map follows.
 */
#include "globe.h"

#include <allegro.h>
#include <alleggl.h>

#include "overlay.h"
#include "readout.h"
#include "viewer_state.h"
#include "data.h"
#include "surface.h"

double globe_rotate_step = 0.0;
double globe_zoom_step = 0.0;
double globe_distance = 0.0;
double globe_pitch = 0.0;
double globe_yaw = 0.0;

void apply_globe_input(const GLOBE_INPUT *input)
{
   if (input->buttons & 1) {
      /* The rate grows with the eye's height above the surface. */
      double height = globe_distance - globe_radius;
      globe_pitch += input->mickey_y * height * 0.04;
      globe_yaw += input->mickey_x * height * 0.04;
   }
   else if (input->buttons & 2)
      globe_distance += input->mickey_y * globe_radius * 0.02;

   if (input->left) globe_yaw += globe_rotate_step;
   if (input->right) globe_yaw -= globe_rotate_step;
   if (input->up) globe_pitch += globe_rotate_step;
   if (input->down) globe_pitch -= globe_rotate_step;
   if (input->page_up) globe_distance -= globe_zoom_step;
   if (input->page_down) globe_distance += globe_zoom_step;
}

void run_globe_repaints(const volatile char *keys, const GLOBE_REPAINTS *repaints)
{
   if (keys[KEY_P] || keys[KEY_O])
      repaints->flood();
   if (fresh_ocean_press(keys[KEY_C])) {
      if (keys[KEY_LSHIFT] || keys[KEY_RSHIFT])
         repaints->add_ocean();
      else
         repaints->ocean();
   }
   if (fresh_key_press(PRESS_K, keys[KEY_K]))
      repaints->colour();
   if (fresh_key_press(PRESS_H, keys[KEY_H]))
      repaints->relief();
   int key1 = keys[KEY_1], key2 = keys[KEY_2], key3 = keys[KEY_3];
   int layer = 0;
   if (key1) layer = LAYER_ELEVATION;
   if (key2) layer = LAYER_INERTIA;
   if (key3) layer = LAYER_ALBEDO;
   if (layer)
      repaints->layer(layer);
}

/* The repaints with their ticks dropped. */
static void flood_without_ticks(void)
{
   int saved = tick_count.load();
   step_water_level();
   paint_flood_map();
   tick_count.store(saved);
}

/* The ocean's source when C turns it on: the cell under the pointer for
 * the camera as it stands, else (off the globe) the grid's lowest cell. */
static int pointer_ocean_source(void)
{
   GLOBE_PICK pick;
   if (pick_pointer_cell(&pick))
      return pick.row * GRID_COLS + pick.column;
   return lowest_grid_cell(topo_grid);
}

/* The ocean_changes that the map last followed; owned by the two below. */
static int map_ocean_changes = 0;

/* The flood map repainted for the ocean mode as it now stands. */
static void follow_ocean_without_ticks(void)
{
   int saved = tick_count.load();
   map_ocean_changes = ocean_changes;
   paint_flood_map();
   tick_count.store(saved);
}

static void ocean_without_ticks(void)
{
   toggle_ocean_mode(ocean_mode ? -1 : pointer_ocean_source());
   follow_ocean_without_ticks();
}

/* Shift+C: the cell under the pointer one more source; the title says so
 * when it changes nothing. */
static void add_ocean_without_ticks(void)
{
   int source = pointer_ocean_source();
   int result = add_ocean_source(source);
   char name[CELL_NAME_SIZE], text[READOUT_TITLE_SIZE];
   format_cell_name(source, name, sizeof name);
   if (result == OCEAN_SOURCE_TWICE)
      snprintf(text, sizeof text, "korvi: %s is a source of the ocean already", name);
   else if (result == OCEAN_SOURCE_INSIDE)
      snprintf(text, sizeof text, "korvi: %s is in the ocean already", name);
   else if (result == OCEAN_SOURCE_FULL)
      snprintf(text, sizeof text, "korvi: the ocean has %d sources, the most it takes",
               OCEAN_SOURCES_MAX);
   if (result == OCEAN_SOURCE_TWICE || result == OCEAN_SOURCE_INSIDE || result == OCEAN_SOURCE_FULL)
      readout_say(text);
   else
      follow_ocean_without_ticks();
}

static void layer_without_ticks(int layer)
{
   int saved = tick_count.load();
   paint_layer_map(layer);
   tick_count.store(saved);
}

/* The colour_changes that the map last followed; owned by the three below. */
static int map_colour_changes = 0;

/* The shown map repainted in the colours as they now stand. */
static void follow_colour_without_ticks(void)
{
   int saved = tick_count.load();
   map_colour_changes = colour_changes;
   paint_shown_map();
   tick_count.store(saved);
}

static void colour_without_ticks(void)
{
   cycle_colour(map_layer());
   follow_colour_without_ticks();
}

static void relief_without_ticks(void)
{
   toggle_relief();
   follow_colour_without_ticks();
}

static void globe_tick(void)
{
   GLOBE_INPUT input;

   /* C, K or H pressed in the terrain view: the map follows on the way back. */
   if (map_ocean_changes != ocean_changes)
      follow_ocean_without_ticks();
   if (map_colour_changes != colour_changes)
      follow_colour_without_ticks();

   get_mouse_mickeys(&input.mickey_x, &input.mickey_y);
   input.buttons = mouse_b;
   input.left = key[KEY_LEFT];
   input.right = key[KEY_RIGHT];
   input.up = key[KEY_UP];
   input.down = key[KEY_DOWN];
   input.page_up = key[KEY_PGUP];
   input.page_down = key[KEY_PGDN];
   apply_globe_input(&input);

   static const GLOBE_REPAINTS REPAINTS = {flood_without_ticks,  ocean_without_ticks,
                                           add_ocean_without_ticks, layer_without_ticks,
                                           colour_without_ticks, relief_without_ticks};
   run_globe_repaints(key, &REPAINTS);
}

void update_globe_view(void)
{
   run_pending_ticks(&globe_logic_ticks, globe_tick);
}

void place_globe_camera(void)
{
   glMatrixMode(GL_MODELVIEW);
   glLoadIdentity();
   glTranslatef(0.0f, 0.0f, (float)-globe_distance);
   /* Yaw about the polar axis first, then pitch about X. */
   glRotatef((float)globe_pitch, 1.0f, 0.0f, 0.0f);
   glRotatef((float)globe_yaw, 0.0f, 1.0f, 0.0f);
}

void draw_globe_view(void)
{
   allegro_gl_begin();
   place_globe_camera();
   glCallList(GLOBE_LIST);
   if (!key[KEY_G])
      glCallList(GRID_LIST);
   draw_colour_legend(map_layer(), map_shows_water());
   draw_mouse_pointer();
   allegro_gl_end();
   frame_count++;
}

void globe_view_frame(void)
{
   update_globe_view();
   allegro_gl_begin();
   glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
   draw_globe_view();
   glFlush();
   read_out_globe_pointer();
   allegro_gl_flip();
   allegro_gl_end();
}
