/* bench_terrain_fps: frames per second of the terrain view against two peers
 * measured in the same run and the same window: an empty frame (clear and
 * flip only) and a bare loop that draws the same window of cells from the
 * same arrays with nothing else.  Run by hand on a display, e.g.
 *
 *    xvfb-run -a -s "-screen 0 1024x768x24" bench/terrain/bench_terrain_fps [SECONDS]
 *
 * The viewer's own start-up opens the window (640 x 480, korvi.ini's
 * defaults) in a temporary folder holding the default planet, so the GL
 * state and the mesh are exactly the program's.  The loops take turns in
 * short rounds of SECONDS (default 0.15) each.  Everything is measured
 * twice: with glibc's heap thresholds as they are, then with the ones the
 * viewer's main sets, to show what those save.  Then, with the viewer's
 * thresholds, the water of ocean mode (the squares with a corner in the
 * ocean, from the grid's lowest cell) against the one plane, each in a pass
 * of its own beside the same peers, at a level where the ocean covers much
 * of the window.
 */
#include <allegro.h>
#include <alleggl.h>
#include <stdio.h>
#include <stdlib.h>

#include "viewer_state.h"
#include "data.h"
#include "program.h"
#include "surface.h"
#include "terrain.h"
#include "view_bench.h"

static void empty_frame(void)
{
   allegro_gl_begin();
   glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
   glFlush();
   allegro_gl_flip();
   allegro_gl_end();
}

/* The cells of the view's window around a camera that needs no wrap (one
 * run per row, no translation), under the view's camera and light, and
 * nothing else. */
static void bare_cells_frame(void)
{
   TERRAIN_WINDOW w = terrain_window(terrain_x, terrain_z);

   allegro_gl_begin();
   glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
   place_terrain_camera();
   for (int r = w.z0; r <= w.z1 - 2; r++)
      glDrawElements(GL_TRIANGLES, 6 * (w.x1 - 1 - w.x0), GL_UNSIGNED_INT,
                     terrain_mesh.indices + 6 * ((GRID_COLS - 1) * r + w.x0));
   glFlush();
   allegro_gl_flip();
   allegro_gl_end();
}

/* Measures the three loops in turns at one camera pose and prints them;
 * returns a / c, the view's frames over the bare cells'. */
static double measure_pose(const char *pose, double pitch, double seconds)
{
   BENCH_LOOP loops[3] = {{"terrain view (a)", terrain_view_frame, {}},
                          {"empty frame (b)", empty_frame, {}},
                          {"bare cells (c)", bare_cells_frame, {}}};
   terrain_x = 180.0;
   terrain_z = 90.0;
   terrain_pitch = pitch;
   terrain_yaw = 0.0;
   run_rounds(loops, 3, seconds);
   printf("%s (camera x 180, z 90, pitch %.0f), frames:\n", pose, pitch);
   print_loops(loops, 3);
   printf("   a / c = %.3f   a / b = %.3f   c / b = %.3f   (medians of the rounds' ratios)\n",
          median_ratio(&loops[0], &loops[2]), median_ratio(&loops[0], &loops[1]),
          median_ratio(&loops[2], &loops[1]));
   return median_ratio(&loops[0], &loops[2]);
}

/* The ocean's water against the plane at LEVEL, both poses. */
static void compare_ocean_water(int level, double seconds)
{
   water_level = level;
   printf("water level %d, the plane:\n", level);
   double plane_level = measure_pose("level", 0.0, seconds);
   double plane_down = measure_pose("looking down", 30.0, seconds);
   toggle_ocean_mode(lowest_grid_cell(topo_grid));
   printf("water level %d, ocean mode:\n", level);
   double ocean_level = measure_pose("level", 0.0, seconds);
   double ocean_down = measure_pose("looking down", 30.0, seconds);
   toggle_ocean_mode(-1);
   printf("   ocean / plane (a / c of each pass): level %.3f, looking down %.3f\n",
          ocean_level / plane_level, ocean_down / plane_down);
}

int main(int argc, char **argv)
{
   double seconds = argc > 1 ? atof(argv[1]) : 0.15;
   if (seconds <= 0.0 || enter_default_planet(NULL) < 0 || init_viewer() < 0) {
      fprintf(stderr, "bench_terrain_fps: cannot set up the viewer\n");
      return 1;
   }
   set_view_mode(VIEW_TERRAIN);
   printf("heap thresholds: glibc's defaults\n");
   measure_pose("level", 0.0, seconds);
   measure_pose("looking down", 30.0, seconds);
   use_viewer_heap_settings();
   printf("heap thresholds: the viewer's\n");
   measure_pose("level", 0.0, seconds);
   measure_pose("looking down", 30.0, seconds);
   compare_ocean_water(3000, seconds);
   set_gfx_mode(GFX_TEXT, 0, 0, 0, 0);
   leave_default_planet();
   return 0;
}
END_OF_MAIN()
