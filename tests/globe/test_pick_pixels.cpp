/* The pick held against GL itself: GLOBE_LIST drawn alone in a real window,
 * its texture replaced by one that names every cell in its colour (drawn
 * with GL_NEAREST, so each pixel shows exactly one cell), and the picture
 * read back and compared with the pick at every pixel, over a table of
 * poses.  Where the two differ, the pixel must lie within about 1/256 of a
 * pixel of a triangle's edge (the rasteriser's snapping) or within 1e-3 of
 * a cell of a cell's border (its interpolation's rounding); how many
 * pixels each pose left out that way is printed.  Needs a 24-bit X display;
 * skipped without one. */
#include <gtest/gtest.h>

#include <allegro.h>
#include <alleggl.h>
#include <math.h>
#include <stdlib.h>

#include <vector>

#include "globe.h"
#include "gl_window.h"
#include "viewer_state.h"
#include "data.h"

namespace {

const int WIDTH = 640, HEIGHT = 480;
const double JITTER = 1.0 / 256.0; /* pixels */
const double BORDER = 1e-3;        /* cells */

/* The drawn picture's answer at a pixel: -1 for no map, else the cell. */
typedef std::vector<int> CELLS;

/* A 360 x 180 image whose texel of cell (r, c) holds r * 360 + c in red and
 * green and 255 in blue (black: no map), its bottom row grid row 179. */
GLuint make_index_texture(void)
{
   std::vector<unsigned char> rgb(3 * GRID_CELLS);
   for (int r = 0; r < GRID_ROWS; r++)
      for (int c = 0; c < GRID_COLS; c++) {
         int index = r * GRID_COLS + c;
         unsigned char *p = &rgb[3 * ((GRID_ROWS - 1 - r) * GRID_COLS + c)];
         p[0] = (unsigned char)(index & 255);
         p[1] = (unsigned char)(index >> 8);
         p[2] = 255;
      }
   GLuint name;
   glGenTextures(1, &name);
   glBindTexture(GL_TEXTURE_2D, name);
   glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
   glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, GRID_COLS, GRID_ROWS, 0, GL_RGB, GL_UNSIGNED_BYTE,
                rgb.data());
   glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
   glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
   glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
   glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
   return name;
}

class PickPixels : public ::testing::Test {
 protected:
   static bool ready;

   static void SetUpTestSuite()
   {
      if (!open_gl_window(WIDTH, HEIGHT, 16))
         return;
      /* The state the views draw the globe under. */
      glMatrixMode(GL_PROJECTION);
      glLoadIdentity();
      glFrustum(-PROJECTION_RIGHT, PROJECTION_RIGHT, -PROJECTION_TOP, PROJECTION_TOP,
                PROJECTION_NEAR, PROJECTION_FAR);
      glEnable(GL_DEPTH_TEST);
      glEnable(GL_CULL_FACE);
      glCullFace(GL_BACK);
      glDisable(GL_DITHER);
      glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
      glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_DECAL);
      glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_FASTEST);
      map_texture = make_index_texture();
      ready = build_globe_lists(GLOBE_RADIUS, GLOBE_STEP) == 0;
   }

   void SetUp() override
   {
      if (!ready)
         GTEST_SKIP() << "needs an X display of 24 bits (DISPLAY, e.g. under xvfb-run)";
   }
};

bool PickPixels::ready = false;

/* GLOBE_LIST alone at POSE, read back from the back buffer: the cell each
 * pixel shows, row 0 at the top. */
CELLS draw_cells(const GLOBE_POSE &pose)
{
   globe_distance = pose.distance;
   globe_pitch = pose.pitch;
   globe_yaw = pose.yaw;
   glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
   place_globe_camera();
   glCallList(GLOBE_LIST);
   glFinish();
   std::vector<unsigned char> rgba(4 * WIDTH * HEIGHT);
   glReadBuffer(GL_BACK);
   glReadPixels(0, 0, WIDTH, HEIGHT, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
   CELLS cells(WIDTH * HEIGHT);
   for (int y = 0; y < HEIGHT; y++)
      for (int x = 0; x < WIDTH; x++) {
         const unsigned char *p = &rgba[4 * ((HEIGHT - 1 - y) * WIDTH + x)];
         cells[y * WIDTH + x] = p[2] == 255 ? p[0] | (p[1] << 8) : -1;
      }
   return cells;
}

int picked_cell(const GLOBE_PICK &pick)
{
   return pick.has_cell ? pick.row * GRID_COLS + pick.column : -1;
}

bool same_triangle(const GLOBE_PICK &a, const GLOBE_PICK &b)
{
   return a.has_cell == b.has_cell &&
          (!a.has_cell || (a.band == b.band && a.quad == b.quad && a.half == b.half));
}

bool near_border(double f)
{
   return fabs(f - round(f)) < BORDER;
}

/* Whether the pixel's centre lies within JITTER of a triangle's edge (a
 * point that near it lies on another triangle, or off the map) or within
 * BORDER of a cell's border. */
bool on_an_edge(const GLOBE_POSE &pose, int x, int y, const GLOBE_PICK &centre)
{
   static const double OFFSETS[4][2] = {{-JITTER, 0}, {JITTER, 0}, {0, -JITTER}, {0, JITTER}};
   for (const auto &o : OFFSETS) {
      GLOBE_PICK near;
      pick_globe_point(&pose, x + 0.5 + o[0], y + 0.5 + o[1], &near);
      if (!same_triangle(centre, near))
         return true;
   }
   return centre.has_cell &&
          (near_border(GRID_COLS * centre.s) || near_border(GRID_ROWS * (1.0 - centre.t)));
}

struct POSE_CASE {
   const char *name;
   GLOBE_POSE pose;
   bool shows_map;
};

const POSE_CASE POSES[] = {
   {"near, tilted and turned", {7.0, 20.0, 30.0, GLOBE_RADIUS, WIDTH, HEIGHT}, true},
   {"far", {60.0, -10.0, 200.0, GLOBE_RADIUS, WIDTH, HEIGHT}, true},
   {"the limb up close", {8.0, 0.0, 90.0, GLOBE_RADIUS, WIDTH, HEIGHT}, true},
   {"the north cap", {12.0, 75.0, -20.0, GLOBE_RADIUS, WIDTH, HEIGHT}, true},
   {"angles far beyond a turn", {20.0, 100000.3, -70000.7, GLOBE_RADIUS, WIDTH, HEIGHT}, true},
   {"the near plane cuts the globe", {5.9, 10.0, 10.0, GLOBE_RADIUS, WIDTH, HEIGHT}, true},
   {"the eye just outside the radius", {5.05, 30.0, 0.0, GLOBE_RADIUS, WIDTH, HEIGHT}, false},
   {"the eye inside", {2.0, -70.0, 200.0, GLOBE_RADIUS, WIDTH, HEIGHT}, false},
};

} // namespace

TEST_F(PickPixels, EveryPixelNamesTheCellGLDraws)
{
   for (const POSE_CASE &c : POSES) {
      SCOPED_TRACE(c.name);
      CELLS drawn = draw_cells(c.pose);
      int map_pixels = 0, excluded = 0, wrong = 0;
      for (int y = 0; y < HEIGHT; y++)
         for (int x = 0; x < WIDTH; x++) {
            GLOBE_PICK pick;
            pick_globe_cell(&c.pose, x, y, &pick);
            int gl = drawn[y * WIDTH + x];
            map_pixels += gl >= 0;
            if (picked_cell(pick) == gl)
               continue;
            if (on_an_edge(c.pose, x, y, pick)) {
               excluded++;
               continue;
            }
            if (++wrong <= 5)
               ADD_FAILURE() << "pixel " << x << ", " << y << ": GL draws " << gl
                             << ", the pick names " << picked_cell(pick) << " (s " << pick.s
                             << ", t " << pick.t << ")";
         }
      EXPECT_EQ(0, wrong);
      EXPECT_EQ(c.shows_map, map_pixels > 0) << map_pixels << " pixels of map";
      printf("%-34s %6d pixels of map, %4d within a hair of an edge left out\n", c.name,
             map_pixels, excluded);
   }
}
