/* bench_globe: the globe view's costs in a real window, each beside a peer
 * measured in the same run:
 *  - one whole repaint (paint_flood_map: the 64,800 cells, the stretch to
 *    512 x 256, the texture upload) beside the upload alone, with the two
 *    other parts timed alone to show where the time goes;
 *  - the globe view's frames beside a bare loop that calls the same two
 *    display lists with nothing else;
 *  - the globe view's frames beside the same frames without the readout
 *    (the pick, the title, the F12 check), the globe turning a little every
 *    frame so the cell under the pointer and the title keep changing;
 *  - those turning frames in ocean mode beside the described flood's, each
 *    pass over its own rounds beside the bare lists (turning ocean mode on
 *    builds the spill levels, which no frame should include), and one step
 *    of P's repaint in both modes;
 *  - the map in colour (the first table K offers) with relief shading
 *    beside the described grey: one step's repaint, an H press's repaint,
 *    a K press's, and the globe view's frames, legend included.
 * The repaints run on the machine's cores (the first also on one, two and
 * four threads, and 20 ms apart, as a held key makes them), and each is printed over the sum of its three floors,
 * measured single-threaded: the cells at
 * memory speed (a blit of a cell image), the stretch's memory traffic (the
 * cell rows read and the map rows written once), the bare upload.
 * Run by hand on a display; the colour depth comes from the argument.  On a
 * 24-bit X server AllegroGL draws every depth at 24 bits, so for 16 and 32
 * use a 16-bit server:
 *
 *    xvfb-run -a -s "-screen 0 1024x768x16" bench/globe/bench_globe 16
 *    xvfb-run -a -s "-screen 0 1024x768x16" bench/globe/bench_globe 32
 */
#include <allegro.h>
#include <alleggl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "viewer_state.h"
#include "data.h"
#include "globe.h"
#include "resample.h"
#include "surface.h"
#include "program.h"
#include "view_bench.h"
#include "workers.h"

static BITMAP *cells;

static void whole_repaint(void)
{
   paint_flood_map();
   glFinish();
}

/* The same repaint on SLOTS threads (one: this thread alone), peers of
 * the repaint on the machine's cores. */
static void repaint_on(int slots)
{
   set_worker_slots(slots);
   paint_flood_map();
   glFinish();
   set_worker_slots(0);
}

static void whole_repaint_one_thread(void) { repaint_on(1); }
static void whole_repaint_two_threads(void) { repaint_on(2); }
static void whole_repaint_four_threads(void) { repaint_on(4); }

/* A layer key's repaint: the albedo and the thermal inertia in turn. */
static void layer_key_repaint(void)
{
   static int layer = LAYER_INERTIA;
   layer = layer == LAYER_INERTIA ? LAYER_ALBEDO : LAYER_INERTIA;
   paint_layer_map(layer);
   glFinish();
}

/* The repaint's three floors.  The cells at memory speed: a cell image
 * blitted whole. */
static BITMAP *other_cells;
static void cells_floor(void)
{
   blit(other_cells, cells, 0, 0, 0, 0, GRID_COLS, GRID_ROWS);
}

/* The stretch's memory traffic: every cell row read and every map row
 * written once, by memcpy. */
static void stretch_floor(void)
{
   static unsigned char row[4 * MAP_WIDTH];
   size_t bytes = (size_t)(bitmap_color_depth(map_bitmap) + 7) / 8;
   for (int y = 0; y < GRID_ROWS; y++)
      memcpy(row, cells->line[y], GRID_COLS * bytes);
   for (int y = 0; y < MAP_HEIGHT; y++)
      memcpy(map_bitmap->line[y], row, MAP_WIDTH * bytes);
}

/* The sum of the three floors (the bare upload the third), microseconds
 * a repaint; set by the first rounds. */
static double floor_sum_us = 0.0;

static double time_us(const BENCH_LOOP *loop)
{
   return 1e6 / median_per_second(loop);
}

static void print_over_floors(const BENCH_LOOP *loop)
{
   printf("   %s / the floors' sum = %.2f (time; medians of the rounds)\n", loop->name,
          time_us(loop) / floor_sum_us);
}

static void upload_alone(void)
{
   upload_map_texture(map_bitmap);
   glFinish();
}

static void paint_cells_alone(void)
{
   paint_flood_cells(cells, water_level);
}

static void stretch_alone(void)
{
   area_stretch_blit(cells, map_bitmap, 0, 0, GRID_COLS, GRID_ROWS, 0, 0, MAP_WIDTH, MAP_HEIGHT);
}

static void convert_alone(void)
{
   static unsigned char rows[4 * MAP_WIDTH * MAP_HEIGHT];
   bitmap_to_gl_rows(map_bitmap, rows);
}

/* The floor of the upload: a bare glTexSubImage2D of the map's own pixels,
 * as they lie in memory, into a texture of its own in the format the map
 * texture stores (5-6-5 at 16 bits, R, G, B, A bytes at 32, R, G, B at
 * 24). */
static void bare_sub_image(void)
{
   static GLuint name = 0;
   int depth = bitmap_color_depth(map_bitmap);
   GLint internal = depth == 16 ? 0x8D62 /* GL_RGB565 */ : depth == 24 ? GL_RGB8 : GL_RGBA8;
   GLenum format = depth == 32 ? GL_RGBA : GL_RGB;
   GLenum type = depth == 16 ? GL_UNSIGNED_SHORT_5_6_5 : GL_UNSIGNED_BYTE;
   allegro_gl_begin();
   if (!name) {
      glGenTextures(1, &name);
      glBindTexture(GL_TEXTURE_2D, name);
      glTexImage2D(GL_TEXTURE_2D, 0, internal, MAP_WIDTH, MAP_HEIGHT, 0, format, type, NULL);
   }
   glBindTexture(GL_TEXTURE_2D, name);
   glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
   glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, MAP_WIDTH, MAP_HEIGHT, format, type,
                   map_bitmap->line[MAP_HEIGHT - 1]);
   glFinish();
   glBindTexture(GL_TEXTURE_2D, map_texture);
   allegro_gl_end();
}

/* AllegroGL's own upload: a new texture made from the bitmap, deleted again. */
static void make_texture_alone(void)
{
   allegro_gl_begin();
   GLuint name = allegro_gl_make_texture(map_bitmap);
   glFinish();
   glDeleteTextures(1, &name);
   allegro_gl_end();
}

static void globe_frame(void)
{
   globe_view_frame();
}

/* A turn every frame: the pointer (at the window's centre) meets a new
 * cell every few frames. */
static void turning_globe_frame(void)
{
   globe_yaw += 0.37;
   globe_view_frame();
}

/* The readout's call alone, as a frame makes it. */
static void turning_readout_alone(void)
{
   globe_yaw += 0.37;
   read_out_globe_pointer();
}

/* globe_view_frame's steps without the readout's call. */
static void turning_frame_without_readout(void)
{
   globe_yaw += 0.37;
   update_globe_view();
   allegro_gl_begin();
   glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
   draw_globe_view();
   glFlush();
   allegro_gl_flip();
   allegro_gl_end();
}

/* The same clear, transform, lists and flip as a globe frame, nothing else. */
static void bare_lists_frame(void)
{
   allegro_gl_begin();
   glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
   place_globe_camera();
   glCallList(GLOBE_LIST);
   glCallList(GRID_LIST);
   glFlush();
   allegro_gl_flip();
   allegro_gl_end();
}

/* One pass of rounds: the turning frames and a step of P's repaint in the
 * mode as it stands, beside the bare lists.  Fills LOOPS (3). */
static void measure_water_mode(BENCH_LOOP *loops, double seconds)
{
   run_rounds(loops, 3, seconds);
   print_loops(loops, 3);
}

/* The turning frames and the repaint, in the described flood and then in
 * ocean mode from the grid's lowest cell, at the same level. */
static void compare_ocean_mode(double seconds)
{
   BENCH_LOOP flood[3] = {{"turning frames, every cell below the level", turning_globe_frame, {}},
                          {"bare display lists", bare_lists_frame, {}},
                          {"one step's repaint, every cell below the level", whole_repaint, {}}};
   BENCH_LOOP ocean[3] = {{"turning frames, ocean mode", turning_globe_frame, {}},
                          {"bare display lists", bare_lists_frame, {}},
                          {"one step's repaint, ocean mode", whole_repaint, {}}};
   water_level = 3000;
   measure_water_mode(flood, seconds);
   toggle_ocean_mode(lowest_grid_cell(topo_grid));
   measure_water_mode(ocean, seconds);
   toggle_ocean_mode(-1);
   double f = median_ratio(&flood[0], &flood[1]), o = median_ratio(&ocean[0], &ocean[1]);
   printf("   frames / bare lists: every cell below %.3f, ocean %.3f; ocean / every cell = %.3f\n",
          f, o, o / f);
   printf("   repaint, ocean / every cell below = %.3f (time; medians of the passes)\n",
          median_per_second(&flood[2]) / median_per_second(&ocean[2]));
   print_over_floors(&ocean[2]);
}

/* An H press: relief shading turned over and the map painted again. */
static void relief_press_repaint(void)
{
   toggle_relief();
   paint_shown_map();
   glFinish();
}

/* A K press: the next colour table (or grey again) and the map painted
 * again. */
static void colour_press_repaint(void)
{
   cycle_colour(LAYER_ELEVATION);
   paint_shown_map();
   glFinish();
}

/* The repaint and the frames in grey, then in the first table K offers
 * with relief shading, at the same level. */
static void compare_colour(double seconds)
{
   BENCH_LOOP grey[2] = {{"one step's repaint, grey", whole_repaint, {}},
                         {"globe view frames, grey", globe_frame, {}}};
   BENCH_LOOP colour[4] = {{"one step's repaint, colour and relief", whole_repaint, {}},
                           {"globe view frames, colour, relief and legend", globe_frame, {}},
                           {"an H press's repaint (relief on, off, ...)", relief_press_repaint, {}},
                           {"a K press's repaint (the tables in turn, and grey)", colour_press_repaint, {}}};
   water_level = 0;
   paint_flood_map();
   run_rounds(grey, 2, seconds);
   print_loops(grey, 2);
   if (!cycle_colour(LAYER_ELEVATION)) {
      printf("   no colour table to offer (gmt-common missing?)\n");
      return;
   }
   toggle_relief();
   paint_flood_map();
   run_rounds(colour, 3, seconds);
   print_loops(colour, 3);
   printf("   repaint, colour and relief / grey = %.3f (time; medians of the passes)\n",
          median_per_second(&grey[0]) / median_per_second(&colour[0]));
   printf("   H's repaint / a grey step's = %.3f (time)\n",
          median_per_second(&grey[0]) / median_per_second(&colour[2]));
   printf("   frames, colour / grey = %.3f (frames a second)\n",
          median_per_second(&colour[1]) / median_per_second(&grey[1]));
   print_over_floors(&colour[0]);
   print_over_floors(&colour[2]);
   toggle_relief();
   run_rounds(&colour[3], 1, seconds);
   print_loops(&colour[3], 1);
   print_over_floors(&colour[3]);
}

/* The median time of one repaint made 20 ms after the last, a held key's
 * pace, when the cores the pieces go to have gone to sleep: on SLOTS
 * threads (0 the machine's cores). */
static double paced_repaint_us(int slots)
{
   const int COUNT = 41;
   double us[COUNT];
   set_worker_slots(slots);
   for (int i = 0; i < COUNT; i++) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      auto start = std::chrono::steady_clock::now();
      whole_repaint();
      us[i] = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
                 .count();
   }
   set_worker_slots(0);
   std::sort(us, us + COUNT);
   return us[COUNT / 2];
}

static void compare_paced_repaints(void)
{
   double cores = paced_repaint_us(0), one = paced_repaint_us(1);
   printf("   a repaint 20 ms after the last (median of 41): %.1f us on the machine's cores, "
          "%.1f us on one thread (%.2f)\n",
          cores, one, one / cores);
}

int main(int argc, char **argv)
{
   char ini[64];
   int depth = argc > 1 ? atoi(argv[1]) : 16;
   double seconds = argc > 2 ? atof(argv[2]) : 0.1;

   snprintf(ini, sizeof ini, "Color_depth = %d\n", depth);
   use_viewer_heap_settings();
   if (seconds <= 0.0 || enter_default_planet(ini) < 0 || init_viewer() < 0) {
      fprintf(stderr, "bench_globe: cannot start the viewer\n");
      return 1;
   }
   cells = create_bitmap(GRID_COLS, GRID_ROWS);
   other_cells = create_bitmap(GRID_COLS, GRID_ROWS);
   clear_to_color(other_cells, makecol(40, 80, 120));
   water_level = 0;
   printf("colour depth asked %d, bitmaps at %d bits\n", depth, bitmap_color_depth(map_bitmap));

   BENCH_LOOP repaint[13] = {{"whole repaint", whole_repaint, {}},
                            {"upload alone", upload_alone, {}},
                            {"cell image alone", paint_cells_alone, {}},
                            {"stretch alone", stretch_alone, {}},
                            {"GL rows alone (of the decoded upload)", convert_alone, {}},
                            {"allegro_gl_make_texture", make_texture_alone, {}},
                            {"bare glTexSubImage2D (floor of the upload)", bare_sub_image, {}},
                            {"whole repaint, one thread", whole_repaint_one_thread, {}},
                            {"whole repaint, two threads", whole_repaint_two_threads, {}},
                            {"whole repaint, four threads", whole_repaint_four_threads, {}},
                            {"floor of the cell image (a blit of one)", cells_floor, {}},
                            {"floor of the stretch (rows read and written once)", stretch_floor, {}},
                            {"a layer key's repaint", layer_key_repaint, {}}};
   run_rounds(repaint, 13, seconds);
   print_loops(repaint, 13);
   floor_sum_us = time_us(&repaint[10]) + time_us(&repaint[11]) + time_us(&repaint[6]);
   printf("   the floors' sum: %.1f us (cells %.1f, stretch %.1f, upload %.1f)\n", floor_sum_us,
          time_us(&repaint[10]), time_us(&repaint[11]), time_us(&repaint[6]));
   print_over_floors(&repaint[0]);
   print_over_floors(&repaint[7]);
   print_over_floors(&repaint[12]);
   printf("   whole repaint, one thread / on the machine's cores = %.2f (time)\n",
          median_per_second(&repaint[0]) / median_per_second(&repaint[7]));
   printf("   whole repaint / upload alone = %.2f (time; median of the rounds)\n",
          median_ratio(&repaint[1], &repaint[0]));
   printf("   upload / bare glTexSubImage2D = %.2f (time; median of the rounds)\n",
          median_ratio(&repaint[6], &repaint[1]));

   globe_distance = 15.0; /* the globe in full view, as after Page Down */
   globe_yaw = 30.0;
   BENCH_LOOP frames[2] = {{"globe view frames", globe_frame, {}},
                           {"bare display lists", bare_lists_frame, {}}};
   run_rounds(frames, 2, seconds);
   print_loops(frames, 2);
   printf("   globe view / bare lists = %.3f (frames a second; median of the rounds)\n",
          median_ratio(&frames[0], &frames[1]));

   BENCH_LOOP readout[3] = {{"frames with the readout", turning_globe_frame, {}},
                            {"frames without it", turning_frame_without_readout, {}},
                            {"the readout's call alone", turning_readout_alone, {}}};
   /* The frames in rounds of their own: a loop measured right after one
    * that draws nothing (the call alone) runs a few percent slow. */
   run_rounds(readout, 2, seconds);
   run_rounds(&readout[2], 1, seconds);
   print_loops(readout, 3);
   printf("   with / without the readout = %.3f (frames a second; median of the rounds)\n",
          median_ratio(&readout[0], &readout[1]));
   printf("   the readout's call / a frame without it = %.5f (time; median of the rounds)\n",
          median_ratio(&readout[1], &readout[2]));

   compare_ocean_mode(seconds);
   compare_paced_repaints();
   compare_colour(seconds);

   destroy_bitmap(other_cells);
   destroy_bitmap(cells);
   set_gfx_mode(GFX_TEXT, 0, 0, 0, 0);
   leave_default_planet();
   return 0;
}
END_OF_MAIN()
