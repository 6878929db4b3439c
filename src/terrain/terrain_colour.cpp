/* terrain_colour.cpp: the terrain mesh in colour: each vertex (a grid
 * value) in the elevation's colour table, relief shading over it, lit as
 * the described terrain is.
 *
 * The design decision: the colours are the globe's own (the shared colour
 * library paints them), recomputed only when what they show changes: the
 * table, the shading, or, for a hinged table whose sea follows the water,
 * the level and the ocean.  The water itself is the view's plane, so a
 * table without a hinge paints no blues under it.
 */
#include "terrain.h"
#include "terrain_colour.h"

#include <allegro.h>
#include <alleggl.h>

#include "viewer_state.h"
#include "colour.h"
#include "data.h"

/* The vertex colours and what they were made for; owned by the two below. */
static unsigned char colours[3 * GRID_CELLS];
typedef struct TERRAIN_COLOURS_MADE {
   int valid, changes, level, ocean, ocean_changes;
} TERRAIN_COLOURS_MADE;
static TERRAIN_COLOURS_MADE made;

static void paint_terrain_colours(int hinged)
{
   PAINT_PLAN p;
   plan_layer_paint(1, !hinged ? WATER_NONE : ocean_mode ? WATER_OCEAN : WATER_BELOW,
                    water_level, ocean_spill, &p);
   paint_cells_rgb(&p, colours);
}

int use_terrain_colours(void)
{
   if (!layer_in_colour(1))
      return 0;
   const COLOUR_TABLE *t = choice_table(layer_colour[0]);
   int hinged = t && has_hinge(t);
   TERRAIN_COLOURS_MADE now = {1, colour_changes, hinged ? water_level : 0,
                               hinged && ocean_mode, hinged ? ocean_changes : 0};
   if (!made.valid || made.changes != now.changes || made.level != now.level ||
       made.ocean != now.ocean || made.ocean_changes != now.ocean_changes) {
      paint_terrain_colours(hinged);
      made = now;
   }
   glColorPointer(3, GL_UNSIGNED_BYTE, 0, colours);
   glEnableClientState(GL_COLOR_ARRAY);
   glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
   glEnable(GL_COLOR_MATERIAL);
   return 1;
}

void stop_terrain_colours(void)
{
   /* The material tracked the colours; GL's default comes back for the
    * described terrain. */
   static const GLfloat AMBIENT[4] = {0.2f, 0.2f, 0.2f, 1.0f}, DIFFUSE[4] = {0.8f, 0.8f, 0.8f, 1.0f};
   glDisable(GL_COLOR_MATERIAL);
   glDisableClientState(GL_COLOR_ARRAY);
   glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, AMBIENT);
   glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, DIFFUSE);
}
