/* bench_terrain_fps: frames per second of the terrain view against two peers
 * measured in the same run and the same window: an empty frame (clear and
 * flip only) and a bare loop that draws the same window of cells from the
 * same arrays with nothing else.  Run by hand on a display, e.g.
 *
 *    xvfb-run -a -s "-screen 0 1024x768x24" bench/terrain/bench_terrain_fps [SECONDS]
 *
 * The viewer's own start-up opens the window (640 x 480, korvi.ini's
 * defaults) in a temporary folder holding the default data set, so the GL
 * state and the mesh are exactly the program's.  The loops take turns, 41
 * short rounds of SECONDS (default 0.15) each; the medians of each loop's
 * speed and of the ratios within a round are printed: the machine is
 * shared, and loops measured far apart in time would mostly measure the load.
 * Everything is measured twice: with glibc's heap thresholds as they are,
 * then with the ones the viewer's main sets, to show what those save.
 */
#include <allegro.h>
#include <alleggl.h>
#include <malloc.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "app.h"
#include "data.h"
#include "gridtool.h"
#include "startup.h"
#include "terrain.h"

#define ROUNDS 41

static const char *DATA_NAMES[3] = {"topo.dat", "inertia.dat", "albedo.dat"};

/* A temporary folder with the default data set; becomes the current one. */
static int enter_data_set_folder(void)
{
   static char folder[] = "/tmp/korvi-bench-fps-XXXXXX";
   std::vector<int32_t> grids[3];
   if (!mkdtemp(folder) || chdir(folder) != 0)
      return -1;
   for (auto &g : grids)
      g.resize(GRID_CELLS);
   synth_planet(SYNTH_DEFAULT_SEED, grids[0].data(), grids[1].data(), grids[2].data());
   for (int k = 0; k < 3; k++)
      if (write_grid_atomic(DATA_NAMES[k], grids[k].data()) < 0)
         return -1;
   return 0;
}

/* Removes the folder again (Allegro's write-back of korvi.ini at exit then
 * finds no folder and writes nothing). */
static void remove_data_set_folder(void)
{
   for (const char *name : DATA_NAMES)
      unlink(name);
   unlink("korvi.ini");
   char folder[4096];
   if (getcwd(folder, sizeof folder) && chdir("/") == 0)
      rmdir(folder);
}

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

/* Frames per second of FRAME over SECONDS of wall-clock time. */
static double measure(void (*frame)(void), double seconds)
{
   typedef std::chrono::steady_clock CLOCK;
   CLOCK::time_point start = CLOCK::now(), now;
   long frames = 0;
   do {
      frame();
      frames++;
      now = CLOCK::now();
   } while (std::chrono::duration<double>(now - start).count() < seconds);
   return frames / std::chrono::duration<double>(now - start).count();
}

struct LOOP {
   const char *name;
   void (*frame)(void);
   double fps[ROUNDS];
};

static double median(std::vector<double> v)
{
   std::sort(v.begin(), v.end());
   return v[v.size() / 2];
}

static double median_fps(const LOOP &loop)
{
   return median(std::vector<double>(loop.fps, loop.fps + ROUNDS));
}

/* The median over the rounds of one loop's speed over another's in the same
 * round: neighbours in time share the machine's load. */
static double median_ratio(const LOOP &top, const LOOP &bottom)
{
   std::vector<double> ratios(ROUNDS);
   for (int round = 0; round < ROUNDS; round++)
      ratios[round] = top.fps[round] / bottom.fps[round];
   return median(ratios);
}

/* Measures the three loops in turns at one camera pose and prints them. */
static void measure_pose(const char *pose, double pitch, double seconds)
{
   LOOP loops[3] = {{"terrain view (a)", terrain_view_frame, {}},
                    {"empty frame  (b)", empty_frame, {}},
                    {"bare cells   (c)", bare_cells_frame, {}}};
   terrain_x = 180.0;
   terrain_z = 90.0;
   terrain_pitch = pitch;
   terrain_yaw = 0.0;
   for (int round = 0; round < ROUNDS; round++)
      for (LOOP &loop : loops)
         loop.fps[round] = measure(loop.frame, seconds);

   printf("%s (camera x 180, z 90, pitch %.0f):\n", pose, pitch);
   for (LOOP &loop : loops)
      printf("   %s %8.1f frames/s   (slowest round %.1f, fastest %.1f)\n", loop.name,
             median_fps(loop), *std::min_element(loop.fps, loop.fps + ROUNDS),
             *std::max_element(loop.fps, loop.fps + ROUNDS));
   printf("   a / c = %.3f   a / b = %.3f   c / b = %.3f   (medians of the rounds' ratios)\n",
          median_ratio(loops[0], loops[2]), median_ratio(loops[0], loops[1]),
          median_ratio(loops[2], loops[1]));
}

int main(int argc, char **argv)
{
   double seconds = argc > 1 ? atof(argv[1]) : 0.15;
   if (seconds <= 0.0 || enter_data_set_folder() < 0 || init_viewer() < 0) {
      fprintf(stderr, "bench_terrain_fps: cannot set up the viewer\n");
      return 1;
   }
   set_view_mode(VIEW_TERRAIN);
   printf("heap thresholds: glibc's defaults\n");
   measure_pose("level", 0.0, seconds);
   measure_pose("looking down", 30.0, seconds);
   /* The same thresholds as the viewer's main sets before anything else. */
   mallopt(M_MMAP_THRESHOLD, 32 << 20);
   mallopt(M_TRIM_THRESHOLD, 128 << 20);
   printf("heap thresholds: the viewer's\n");
   measure_pose("level", 0.0, seconds);
   measure_pose("looking down", 30.0, seconds);
   set_gfx_mode(GFX_TEXT, 0, 0, 0, 0);
   remove_data_set_folder();
   return 0;
}
END_OF_MAIN()
