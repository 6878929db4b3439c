/* The map texture's upload held against GL itself: bitmaps of 16, 24 and
 * 32 bits drawn as a texture filling a real window under GL_DECAL, with a
 * magenta current colour that must never show, and read back: whether the
 * bitmap's rows lie bottom row first in memory (map_bitmap's, sent to GL as
 * they stand) or not (decoded row by row), every pixel is the bitmap's own
 * colour, its top row at the top; and so after a repaint whose bands are
 * sent as each is done.  Needs a 24-bit X display; skipped
 * without one. */
#include <gtest/gtest.h>

#include <allegro.h>
#include <alleggl.h>
#include <stdlib.h>

#include <vector>

#include "data.h"
#include "globe.h"
#include "gl_window.h"
#include "map_paint.h"
#include "workers.h"

namespace {

const int WIDTH = MAP_WIDTH, HEIGHT = MAP_HEIGHT;

class MapUpload : public ::testing::Test {
 protected:
   static bool ready;

   static void SetUpTestSuite()
   {
      ready = open_gl_window(WIDTH, HEIGHT, 0);
   }

   void SetUp() override
   {
      if (!ready)
         GTEST_SKIP() << "needs an X display of 24 bits (DISPLAY, e.g. under xvfb-run)";
   }
};

bool MapUpload::ready = false;

/* A bitmap of DEPTH bits with a colour of its own in every pixel. */
BITMAP *pattern(int depth)
{
   BITMAP *bmp = create_bitmap_ex(depth, WIDTH, HEIGHT);
   for (int y = 0; y < HEIGHT; y++)
      for (int x = 0; x < WIDTH; x++)
         putpixel(bmp, x, y, makecol_depth(depth, (x * 7 + y) & 255, (y * 3) & 255, (x ^ y) & 255));
   return bmp;
}

void turn_rows_over(BITMAP *bmp)
{
   for (int y = 0; y < bmp->h / 2; y++) {
      unsigned char *top = bmp->line[y];
      bmp->line[y] = bmp->line[bmp->h - 1 - y];
      bmp->line[bmp->h - 1 - y] = top;
   }
}

/* The map texture drawn over the whole window, read back top row first. */
std::vector<unsigned char> drawn(void)
{
   glMatrixMode(GL_PROJECTION);
   glLoadIdentity();
   glOrtho(0, 1, 0, 1, -1, 1);
   glMatrixMode(GL_MODELVIEW);
   glLoadIdentity();
   glDisable(GL_BLEND);
   glDisable(GL_DEPTH_TEST);
   glDisable(GL_DITHER);
   glBindTexture(GL_TEXTURE_2D, map_texture);
   glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
   glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
   glColor4f(1.0f, 0.0f, 1.0f, 0.0f); /* GL_DECAL must not let it through */
   glClear(GL_COLOR_BUFFER_BIT);
   glBegin(GL_QUADS);
   glTexCoord2f(0, 0), glVertex2f(0, 0);
   glTexCoord2f(1, 0), glVertex2f(1, 0);
   glTexCoord2f(1, 1), glVertex2f(1, 1);
   glTexCoord2f(0, 1), glVertex2f(0, 1);
   glEnd();
   std::vector<unsigned char> rgba(4 * WIDTH * HEIGHT), rows(4 * WIDTH * HEIGHT);
   glReadBuffer(GL_BACK);
   glPixelStorei(GL_PACK_ALIGNMENT, 1);
   glReadPixels(0, 0, WIDTH, HEIGHT, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
   for (int y = 0; y < HEIGHT; y++)
      std::copy(&rgba[4 * WIDTH * (HEIGHT - 1 - y)], &rgba[4 * WIDTH * (HEIGHT - y)],
                &rows[4 * WIDTH * y]);
   return rows;
}

/* How many pixels of the picture differ from BMP's own colours. */
int differences(BITMAP *bmp, const std::vector<unsigned char> &picture)
{
   int depth = bitmap_color_depth(bmp), wrong = 0;
   for (int y = 0; y < HEIGHT; y++)
      for (int x = 0; x < WIDTH; x++) {
         int c = getpixel(bmp, x, y);
         const unsigned char *p = &picture[4 * (y * WIDTH + x)];
         wrong += p[0] != getr_depth(depth, c) || p[1] != getg_depth(depth, c) ||
                  p[2] != getb_depth(depth, c);
      }
   return wrong;
}

} // namespace

TEST_F(MapUpload, ShowsEveryBitmapAsItIsWhereverItsRowsLie)
{
   for (int depth : {16, 24, 32}) {
      for (bool bottom_up : {true, false}) {
         SCOPED_TRACE(testing::Message() << depth << " bits, rows "
                                         << (bottom_up ? "bottom up" : "top down"));
         BITMAP *bmp = pattern(depth);
         if (bottom_up) {
            BITMAP *turned = create_bitmap_ex(depth, WIDTH, HEIGHT);
            turn_rows_over(turned);
            blit(bmp, turned, 0, 0, 0, 0, WIDTH, HEIGHT);
            destroy_bitmap(bmp);
            bmp = turned;
         }
         upload_map_texture(bmp);
         ASSERT_NE(map_texture, 0u);
         EXPECT_EQ(differences(bmp, drawn()), 0);
         EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
         destroy_bitmap(bmp);
      }
   }
}

/* A repaint whose bands go to the texture one by one as they are done, on
 * one thread and on eight, shows the whole picture: every band's rows in
 * their place, whichever finished first. */
TEST_F(MapUpload, ARepaintSentBandByBandShowsTheWholePicture)
{
   for (int i = 0; i < GRID_CELLS; i++)
      topo_grid[i] = (float)((i * 7919) % 28000 - 8000);
   topo_min = -8000.f;
   topo_max = 20000.f;
   for (int depth : {16, 24, 32}) {
      for (int slots : {1, 8}) {
         SCOPED_TRACE(testing::Message() << depth << " bits on " << slots << " threads");
         set_worker_slots(slots);
         BITMAP *bmp = create_bitmap_ex(depth, WIDTH, HEIGHT);
         turn_rows_over(bmp);
         clear_to_color(bmp, makecol_depth(depth, 255, 0, 255));
         upload_map_texture(bmp); /* the texture starts all magenta */
         CELL_PAINT p;
         set_color_depth(depth);
         plan_flood_cells(&p, depth, 3000);
         ASSERT_EQ(paint_and_upload_map(&p, bmp), 0);
         EXPECT_NE(makecol_depth(depth, 255, 0, 255), getpixel(bmp, WIDTH / 2, HEIGHT - 1))
            << "the picture was painted";
         EXPECT_EQ(differences(bmp, drawn()), 0);
         EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
         destroy_bitmap(bmp);
      }
   }
   set_worker_slots(0);
}
