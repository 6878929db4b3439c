/* terrain_view.cpp: the terrain view's controls, drawing and frame.
 *
 * Input is read in one place (terrain_tick) and handed to the pure step, and
 * the drawing issues only the ranges terrain_row computes, so everything but
 * the GL calls themselves is testable without a window.  When the mesh could
 * not be built the view still draws its water plane, pointer and text.  In
 * ocean mode the water covers the ocean's squares instead of the window.
 *
 * The mesh's x is the grid column, and columns count westward; drawn as it
 * stands, the terrain would be the planet's mirror image (west on the
 * right when facing north).  So the scene is drawn mirrored in x: the
 * camera places the mesh under a reflection, east comes out on the right,
 * and the flight moves along what the mirrored picture shows ahead.  A
 * reflection turns every face over, so the mirrored scene is drawn with
 * clockwise front faces.
 */
#include "terrain.h"
#include "terrain_colour.h"

#include <allegro.h>
#include <alleggl.h>
#include <math.h>

#include "overlay.h"
#include "viewer_state.h"
#include "data.h"
#include "readout.h"
#include "surface.h"

#define FLY_STEP 0.1
#define RIGHT_BUTTON 2
#define X_LIMIT 359.0
#define Z_LIMIT 179.0

double terrain_x = 0.0;
double terrain_z = 0.0;
double terrain_pitch = 0.0;
double terrain_yaw = 0.0;

/* Set by init_terrain_mesh once GL's arrays point at a whole mesh. */
static int mesh_bound = 0;

int init_terrain_mesh(void)
{
   if (build_terrain_mesh(&terrain_mesh, GRID_COLS, GRID_ROWS) < 0)
      return -1;
   glVertexPointer(3, GL_FLOAT, 0, terrain_mesh.vertices);
   glNormalPointer(GL_FLOAT, 0, terrain_mesh.normals);
   mesh_bound = 1;
   return 0;
}

/* Past an edge the camera lands on the opposite one; the overshoot is lost. */
static double wrap_coordinate(double v, double limit)
{
   if (v < 0.0)
      return limit;
   if (v > limit)
      return 0.0;
   return v;
}

void terrain_update_step(int mickey_x, int mickey_y, int buttons, int key_up, int key_down)
{
   if (buttons & RIGHT_BUTTON) {
      terrain_pitch += mickey_y;
      terrain_yaw += mickey_x;
      /* Level flight along the yaw as the mirrored picture shows it: at
       * yaw 0 forward is -z (north), at 90 it is -x (east, to smaller
       * columns), the way a right turn from north faces. */
      double theta = terrain_yaw * DEGREES_TO_RADIANS;
      if (key_up) {
         terrain_x -= sin(theta) * FLY_STEP;
         terrain_z -= cos(theta) * FLY_STEP;
      }
      if (key_down) {
         terrain_x += sin(theta) * FLY_STEP;
         terrain_z += cos(theta) * FLY_STEP;
      }
      terrain_x = wrap_coordinate(terrain_x, X_LIMIT);
      terrain_z = wrap_coordinate(terrain_z, Z_LIMIT);
   }
   step_water_level();
}

/* One tick: the mouse motion since the last tick and the keys as held now. */
static void terrain_tick(void)
{
   int mx, my;
   get_mouse_mickeys(&mx, &my);
   terrain_update_step(mx, my, mouse_b, key[KEY_UP], key[KEY_DOWN]);
   /* After the water step; here the ocean always rises from the lowest cell. */
   if (fresh_ocean_press(key[KEY_C]))
      toggle_ocean_mode(ocean_mode ? -1 : lowest_grid_cell(topo_grid));
   /* The terrain is the elevation: K cycles its colours. */
   if (fresh_key_press(PRESS_K, key[KEY_K]))
      cycle_colour(1);
   if (fresh_key_press(PRESS_H, key[KEY_H]))
      toggle_relief();
}

static void update_terrain_view(void)
{
   run_pending_ticks(&terrain_logic_ticks, terrain_tick);
}

/* Moves the modelview by (X, 0, Z) unless that is no move at all. */
static void shift_model(float x, float z)
{
   if (x != 0.0f || z != 0.0f)
      glTranslatef(x, 0.0f, z);
}

/* The window's rows, each under its z translation, each run under its x
 * translation; every translation is undone right after what it moved. */
static void draw_terrain_cells(const TERRAIN_WINDOW *window)
{
   for (int r = window->z0; r <= window->z1 - 2; r++) {
      TERRAIN_ROW row = terrain_row(window, r);
      shift_model(0.0f, row.shift_z);
      for (int n = 0; n < row.run_count; n++) {
         const TERRAIN_RUN *run = &row.runs[n];
         shift_model(run->shift_x, 0.0f);
         glDrawElements(GL_TRIANGLES, run->index_count, GL_UNSIGNED_INT,
                        terrain_mesh.indices + run->first_index);
         shift_model(-run->shift_x, 0.0f);
      }
      shift_model(0.0f, -row.shift_z);
   }
}

/* Translucent blue over the whole window, unwrapped, at the water level;
 * depth-tested, so terrain above the level hides it. */
static void draw_water_plane(const TERRAIN_WINDOW *w)
{
   float h = (float)(water_level * HEIGHT_SCALE);
   glColor4f(0.0f, 0.0f, 1.0f, 0.3f);
   glBegin(GL_QUADS);
   glVertex3f((float)w->x0, h, (float)w->z0);
   glVertex3f((float)w->x0, h, (float)w->z1);
   glVertex3f((float)w->x1, h, (float)w->z1);
   glVertex3f((float)w->x1, h, (float)w->z0);
   glEnd();
}

/* In ocean mode: the same blue at the water level over the squares of the
 * window with a corner in the ocean, joined into rectangles. */
static void draw_ocean_water(const TERRAIN_WINDOW *w)
{
   static WATER_RECT rects[MAX_WATER_RECTS];
   float h = (float)(water_level * HEIGHT_SCALE);
   int count = terrain_water_rects(w, ocean_spill, water_level, rects);
   glColor4f(0.0f, 0.0f, 1.0f, 0.3f);
   glBegin(GL_QUADS);
   for (int k = 0; k < count; k++) {
      const WATER_RECT *q = &rects[k];
      glVertex3f(q->x0, h, q->z0);
      glVertex3f(q->x0, h, q->z1);
      glVertex3f(q->x1, h, q->z1);
      glVertex3f(q->x1, h, q->z0);
   }
   glEnd();
}

void place_terrain_camera(void)
{
   glMatrixMode(GL_MODELVIEW);
   glLoadIdentity();
   glRotatef((float)terrain_pitch, 1.0f, 0.0f, 0.0f);
   glRotatef((float)terrain_yaw, 0.0f, 1.0f, 0.0f);
   /* The camera at mesh x = terrain_x, with the mesh reflected in x. */
   glTranslatef((float)terrain_x, (float)-terrain_y, (float)-terrain_z);
   glScalef(-1.0f, 1.0f, 1.0f);
   glFrontFace(GL_CW);

   glDisable(GL_TEXTURE_2D);
   glDisable(GL_BLEND);
   glEnable(GL_LIGHTING);
   /* After the camera: a light from (5, 50, 120) in mesh space. */
   glLightfv(GL_LIGHT0, GL_POSITION, TERRAIN_LIGHT_POSITION);
}

/* Expects the frame's bracket open and the buffers cleared.  Leaves the
 * modelview at the camera, lighting off, texturing on and blending off (the
 * text's state), which the next frame's terrain state undoes. */
static void draw_terrain_view(void)
{
   allegro_gl_begin();
   place_terrain_camera();
   TERRAIN_WINDOW window = terrain_window(terrain_x, terrain_z);
   int coloured = mesh_bound && use_terrain_colours();
   if (mesh_bound)
      draw_terrain_cells(&window);
   if (coloured)
      stop_terrain_colours();

   glDisable(GL_FOG);
   glDisable(GL_LIGHTING);
   glEnable(GL_BLEND);
   if (ocean_mode)
      draw_ocean_water(&window);
   else
      draw_water_plane(&window);
   glFrontFace(GL_CCW); /* the mirrored scene ends here */
   draw_colour_legend(1, 1);
   draw_mouse_pointer();
   draw_text_overlay(overlay_font, -64.0f, 40.0f, -64.0f, 255, "Water level: %d", water_level);
   allegro_gl_end();
   frame_count++;
}

/* The readout of the cell under the camera, before the frame is shown; the
 * terrain always draws its water. */
static void read_out_camera_cell(void)
{
   int row, column;
   terrain_camera_cell(terrain_x, terrain_z, &row, &column);
   readout_frame(1, row, column, 1, 1);
}

void terrain_view_frame(void)
{
   update_terrain_view();
   allegro_gl_begin();
   glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
   draw_terrain_view();
   glFlush();
   read_out_camera_cell();
   allegro_gl_flip();
   allegro_gl_end();
}
