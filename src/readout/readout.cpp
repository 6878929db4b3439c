/* readout.cpp: the title and F12, once per frame.
 *
 * The title goes through a connection to the display of its own: Allegro's
 * set_window_title names a hidden window of Allegro's, not the one that
 * AllegroGL shows (which keeps the program's name), and Allegro's own
 * connection is shared with its input thread.  A second connection may name
 * the shown window at any time without locking anything of Allegro's.
 */
#include "readout.h"

#include <allegro.h>
#include <alleggl.h>
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <chrono>
#include <string>

#include "viewer_state.h"
#include "data.h"
#include "surface.h"

/* All of these are owned by this file: the table and the connection by
 * prepare_readout, the rest by readout_frame. */
static FLOOD_TABLE flood_table;
static Display *title_display;
static unsigned long gl_drawable;
static Window title_window;
static double window_searched_at = -1e9;
static char title_shown[READOUT_TITLE_SIZE];
static double title_checked_at = -1e9;
static char message[READOUT_TITLE_SIZE];
static double message_until = -1e9;
static int f12_was_down;
static int next_picture_number = 1;
/* The X error handler before prepare_readout's: gets every error but the
 * title connection's. */
static XErrorHandler other_error_handler;

static double seconds_now(void)
{
   using namespace std::chrono;
   return duration<double>(steady_clock::now().time_since_epoch()).count();
}

/* A window closing under the search, or the title's window gone at exit:
 * a title is not worth ending the program for (Xlib's default handler
 * would). */
static int title_error_handler(Display *display, XErrorEvent *error)
{
   if (display == title_display || !other_error_handler)
      return 0;
   return other_error_handler(display, error);
}

/* Whether W is a shown top-level window of Allegro's class. */
static int is_shown_allegro_window(Display *display, Window w)
{
   XWindowAttributes attributes;
   XClassHint hint = {NULL, NULL};
   if (!XGetWindowAttributes(display, w, &attributes) || attributes.map_state != IsViewable ||
       !XGetClassHint(display, w, &hint))
      return 0;
   int allegro = hint.res_class && strcmp(hint.res_class, "Allegro") == 0;
   XFree(hint.res_name);
   XFree(hint.res_class);
   return allegro;
}

/* The shown Allegro window below W (W included) with the nearest id below
 * DRAWABLE's, if it beats *BEST: the whole tree is searched, since a window
 * manager puts a frame of its own between the root and a program's
 * window. */
static void search_gl_window(Display *display, Window w, unsigned long drawable, Window *best)
{
   if (w < drawable && w > *best && is_shown_allegro_window(display, w))
      *best = w;
   Window root, parent, *children = NULL;
   unsigned int count = 0;
   if (!XQueryTree(display, w, &root, &parent, &children, &count))
      return;
   for (unsigned int i = 0; i < count; i++)
      search_gl_window(display, children[i], drawable, best);
   XFree(children);
}

/* The window AllegroGL shows, which no interface of Allegro's names.  The
 * GL drawable is not a window but is made right after it on the same
 * connection, and a connection's ids grow: the window is the shown
 * Allegro window with the nearest id below the drawable's (another
 * program's windows have ids of another range), wherever it stands in the
 * tree.  None when not found. */
static Window find_gl_window(Display *display, unsigned long drawable)
{
   Window best = None;
   search_gl_window(display, DefaultRootWindow(display), drawable, &best);
   return best;
}

void prepare_readout(void)
{
   build_flood_table(topo_grid, 1.0, &flood_table);
   Display *gl_display = glXGetCurrentDisplay();
   unsigned long drawable = glXGetCurrentDrawable();
   if (!gl_display || !drawable || !(title_display = XOpenDisplay(DisplayString(gl_display))))
      return;
   other_error_handler = XSetErrorHandler(title_error_handler);
   gl_drawable = drawable;
}

/* What a picture shows, as text: the view, the layer and its colours, the
 * water, the cell; filled by picture_text. */
typedef struct PICTURE_TEXT {
   std::string values[8];
   const char *pairs[8][2];
   int count;
} PICTURE_TEXT;

static void add_text(PICTURE_TEXT *t, const char *key, const std::string &value)
{
   t->values[t->count] = value;
   t->pairs[t->count][0] = key;
   t->pairs[t->count][1] = t->values[t->count].c_str();
   t->count++;
}

static void picture_text(PICTURE_TEXT *t, int has_cell, int row, int column, int water_shown,
                         int layer, const char *title)
{
   static const char *const LAYERS[3] = {"elevation", "thermal inertia", "albedo"};
   layer = layer >= 1 && layer <= 3 ? layer : 1;
   const COLOUR_TABLE *table = choice_table(layer_colour[layer - 1]);
   t->count = 0;
   add_text(t, "Software", "korvi");
   add_text(t, "View", view_mode == VIEW_TERRAIN ? "terrain" : "globe");
   add_text(t, "Layer", LAYERS[layer - 1]);
   add_text(t, "Colour table", std::string(table ? table->name : "grey") +
                                  (relief_on ? ", relief shading" : ""));
   std::string water = std::to_string(water_level) + (!water_shown ? ", not shown" : "");
   char name[CELL_NAME_SIZE];
   for (int k = 0; ocean_mode && k < ocean_source_count; k++) {
      format_cell_name(ocean_sources[k], name, sizeof name);
      water += std::string(k ? ", " : ", the ocean from ") + name;
   }
   if (!ocean_mode && water_shown)
      water += ", every cell below it";
   add_text(t, "Water level", water);
   if (has_cell)
      format_cell_name(row * GRID_COLS + column, name, sizeof name);
   add_text(t, "Cell", has_cell ? name : "none");
   if (!layer_facts[0].body.empty())
      add_text(t, "Body", layer_facts[0].body);
   add_text(t, "Title", title);
}

/* The frame about to be shown, read from the back buffer and saved, with
 * TEXT; the outcome goes to the title for MESSAGE_SECONDS. */
static void save_picture(const PICTURE_TEXT *text)
{
   char name[32];
   int width = SCREEN_W, height = SCREEN_H;
   unsigned char *rgba = (unsigned char *)malloc((size_t)width * height * 4);
   int result = -1;
   picture_name(next_picture_number, name, sizeof name);
   errno = ENOMEM;
   if (rgba) {
      glReadBuffer(GL_BACK);
      glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
      result = save_frame_picture(rgba, width, height, &next_picture_number, name, sizeof name,
                                  text->count, text->pairs);
   }
   char said[READOUT_TITLE_SIZE];
   if (result == 0)
      snprintf(said, sizeof said, "korvi: saved %s", name);
   else
      snprintf(said, sizeof said, "korvi: could not save %s: %s", name, strerror(errno));
   free(rgba);
   readout_say(said);
}

void readout_say(const char *text)
{
   snprintf(message, sizeof message, "%s", text);
   message_until = seconds_now() + MESSAGE_SECONDS;
}

/* Whether the shown window is known, searched for at most once a second
 * until it is: a window manager may still be busy framing it at start-up. */
static int title_window_known(double now)
{
   if (title_window != None)
      return 1;
   if (!title_display || now - window_searched_at < WINDOW_SEARCH_PERIOD)
      return 0;
   window_searched_at = now;
   title_window = find_gl_window(title_display, gl_drawable);
   return title_window != None;
}

/* Names the shown window TEXT; returns 0, or -1 while it is not known. */
static int set_title(const char *text, double now)
{
   if (!title_window_known(now))
      return -1;
   XStoreName(title_display, title_window, text);
   XFlush(title_display);
   return 0;
}

/* The text the title should show now. */
static void wanted_title(int has_cell, int row, int column, int water_shown, double now,
                         char *out)
{
   if (now < message_until) {
      snprintf(out, READOUT_TITLE_SIZE, "%s", message);
      return;
   }
   READOUT_FACTS facts = READOUT_FACTS();
   FLOOD_STATS flooded;
   facts.has_cell = has_cell;
   if (has_cell) {
      int i = row * GRID_COLS + column;
      facts.row = row;
      facts.column = column;
      facts.elevation = topo_grid[i];
      facts.inertia = inertia_grid[i];
      facts.albedo = albedo_grid[i];
   }
   facts.water_level = water_level;
   facts.water_shown = water_shown;
   facts.body = layer_facts[0].body.c_str();
   for (int k = 0; k < 3; k++)
      facts.units[k] = layer_facts[k].short_units.c_str();
   facts.ocean = ocean_mode;
   if (ocean_mode) {
      facts.source_row = ocean_source / GRID_COLS;
      facts.source_column = ocean_source % GRID_COLS;
      facts.source_count = ocean_source_count;
      facts.joins_at = has_cell ? ocean_spill[row * GRID_COLS + column] : 0.0f;
   }
   flood_table_stats(ocean_mode ? &ocean_table : &flood_table, water_level, &flooded);
   facts.flooded_share = flooded.fraction;
   facts.gel = flooded.gel;
   format_readout_title(&facts, out, READOUT_TITLE_SIZE);
}

void readout_frame(int has_cell, int row, int column, int water_shown, int layer)
{
   int f12 = key[KEY_F12] != 0;
   if (f12 && !f12_was_down) {
      char title[READOUT_TITLE_SIZE];
      wanted_title(has_cell, row, column, water_shown, 1e300, title); /* never a message */
      PICTURE_TEXT text;
      picture_text(&text, has_cell, row, column, water_shown, layer, title);
      save_picture(&text);
   }
   f12_was_down = f12;

   double now = seconds_now();
   if (now - title_checked_at < TITLE_PERIOD)
      return;
   title_checked_at = now;
   char text[READOUT_TITLE_SIZE];
   wanted_title(has_cell, row, column, water_shown, now, text);
   if (strcmp(text, title_shown) != 0 && set_title(text, now) == 0)
      memcpy(title_shown, text, sizeof title_shown);
}
