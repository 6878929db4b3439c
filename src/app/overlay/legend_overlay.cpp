/* legend_overlay.cpp: the colour legend over either view, in the window's
 * bottom-left corner, whenever the painted layer has a colour table.
 *
 * The design decision: the shared colour library draws the legend's pixels
 * (the same as korvi-grid render's); they become a texture only when what
 * the legend says changes, and each frame draws one textured quad, so a
 * frame with a legend costs a frame without it and a quad.
 */
#include "overlay.h"

#include <allegro.h>
#include <alleggl.h>

#include <string>
#include <vector>

#include "viewer_state.h"
#include "colour.h"
#include "data.h"

static const char *const LAYER_NAMES[3] = {"elevation", "thermal inertia", "albedo"};

/* What the legend shows now, and its texture; owned by draw_colour_legend. */
typedef struct LEGEND_SHOWN {
   int layer, choice, water, level, changes;
   GLuint texture;
} LEGEND_SHOWN;
static LEGEND_SHOWN shown = {0, 0, 0, 0, -1, 0};

/* The legend of LAYER painted with CHOICE, its pixels into the texture. */
static void render_legend(int layer, int choice, int water)
{
   static const float *const LO[3] = {&topo_min, &inertia_min, &albedo_min};
   static const float *const HI[3] = {&topo_max, &inertia_max, &albedo_max};
   static std::vector<unsigned char> rgba(4 * LEGEND_WIDTH * LEGEND_HEIGHT);
   const COLOUR_TABLE *master = choice_table(choice);
   float lo = *LO[layer - 1], hi = *HI[layer - 1];
   int hinged = water && layer == 1 && has_hinge(master);
   COLOUR_TABLE stretched;
   stretch_colour_table(master, lo < hi ? lo : hi, lo < hi ? hi : lo, hinged, water_level,
                        &stretched);
   LEGEND_FACTS facts;
   facts.layer = LAYER_NAMES[layer - 1];
   facts.units = layer_facts[layer - 1].short_units;
   facts.table = master->name;
   facts.colours = &stretched;
   facts.lo = lo;
   facts.hi = hi;
   facts.has_water = water && layer == 1;
   facts.level = water_level;
   draw_legend(&facts, rgba.data());
   if (!shown.texture)
      glGenTextures(1, &shown.texture);
   glBindTexture(GL_TEXTURE_2D, shown.texture);
   glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
   glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
   glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
   glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, LEGEND_WIDTH, LEGEND_HEIGHT, 0, GL_RGBA,
                GL_UNSIGNED_BYTE, rgba.data());
}

void draw_colour_legend(int layer, int water)
{
   if (layer < 1 || layer > 3 || layer_colour[layer - 1] == COLOUR_GREY)
      return;
   int choice = layer_colour[layer - 1];
   water = water != 0 && layer == 1;
   GLint texture_mode, bound;
   glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &texture_mode);
   glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
   if (shown.layer != layer || shown.choice != choice || shown.water != water ||
       (water && shown.level != water_level) || shown.changes != colour_changes) {
      render_legend(layer, choice, water);
      shown.layer = layer, shown.choice = choice, shown.water = water;
      shown.level = water_level, shown.changes = colour_changes;
   }
   /* Crisp at any size: whole pixels of the legend a pixel of the window,
    * one more for every 480 rows. */
   int scale = SCREEN_H >= 960 ? SCREEN_H / 480 : 1;
   float x0 = 8.0f, y1 = (float)(SCREEN_H - 8);
   float x1 = x0 + LEGEND_WIDTH * scale, y0 = y1 - LEGEND_HEIGHT * scale;
   allegro_gl_set_allegro_mode();
   glEnable(GL_TEXTURE_2D);
   glBindTexture(GL_TEXTURE_2D, shown.texture);
   glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
   glEnable(GL_BLEND);
   glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
   glBegin(GL_QUADS);
   glTexCoord2f(0.0f, 0.0f), glVertex2f(x0, y0);
   glTexCoord2f(0.0f, 1.0f), glVertex2f(x0, y1);
   glTexCoord2f(1.0f, 1.0f), glVertex2f(x1, y1);
   glTexCoord2f(1.0f, 0.0f), glVertex2f(x1, y0);
   glEnd();
   allegro_gl_unset_allegro_mode();
   glBindTexture(GL_TEXTURE_2D, (GLuint)bound);
   glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, texture_mode);
}
