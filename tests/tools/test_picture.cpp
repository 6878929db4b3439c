/* Tests of the picture korvi-grid renders: the viewer's shades on
 * hand-computed cells, west on the left (the mirror of the file's columns),
 * and a PNG that reads back as the same pixels. */
#include <gtest/gtest.h>

#include <png.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "measure.h"
#include "surface.h"
#include "temp_folder.h"

namespace {

struct PIXEL {
   int r, g, b;
};

PIXEL pixel(const std::vector<unsigned char> &rgb, int x, int y)
{
   const unsigned char *p = &rgb[3 * (y * GRID_COLS + x)];
   return PIXEL{p[0], p[1], p[2]};
}

} // namespace

TEST(Picture, ShadesOfHandComputedCells)
{
   /* The cells of row 3 from column 0 westward, under bounds 0 ... 100 or
    * inverted. */
   std::vector<float> grid(GRID_CELLS, 100.0f);
   float row3[5] = {0.0f, 50.0f, 60.0f, 59.5f, 100.0f};
   for (int c = 0; c < 5; c++)
      grid[3 * GRID_COLS + c] = row3[c];
   std::vector<unsigned char> rgb(PICTURE_BYTES);

   struct CASE {
      const char *name;
      int flooded, level, column;
      PIXEL want;
      float lo, hi;
   } cases[] = {
      {"layer: minimum is black", 0, 0, 0, {0, 0, 0}, 0.0f, 100.0f},
      {"layer: half way, 127.5 truncated", 0, 0, 1, {127, 127, 127}, 0.0f, 100.0f},
      {"layer: maximum is white", 0, 0, 4, {255, 255, 255}, 0.0f, 100.0f},
      {"flood 60: cell at the level is dry grey, 153", 1, 60, 2, {153, 153, 153}, 0.0f, 100.0f},
      {"flood 60: 50 under water, 50/60*255 = 212.5", 1, 60, 1, {0, 0, 212}, 0.0f, 100.0f},
      {"flood 60: 59.5 just under, 252.875", 1, 60, 3, {0, 0, 252}, 0.0f, 100.0f},
      {"flood 60: minimum under water is black", 1, 60, 0, {0, 0, 0}, 0.0f, 100.0f},
      {"flood 60: maximum stays white", 1, 60, 4, {255, 255, 255}, 0.0f, 100.0f},
      {"flood at the minimum floods nothing", 1, 0, 0, {0, 0, 0}, 0.0f, 100.0f},
      {"flood at the minimum: half way grey", 1, 0, 1, {127, 127, 127}, 0.0f, 100.0f},
      /* A header 100 ... 0: the inverted ramp, as the viewer paints it. */
      {"inverted: the first bound is black", 0, 0, 4, {0, 0, 0}, 100.0f, 0.0f},
      {"inverted: the second bound is white", 0, 0, 0, {255, 255, 255}, 100.0f, 0.0f},
      {"inverted: 60 is 0.4 of the way, 102", 0, 0, 2, {102, 102, 102}, 100.0f, 0.0f},
      {"inverted, flood 60: dry 60 grey", 1, 60, 2, {102, 102, 102}, 100.0f, 0.0f},
      {"inverted, flood 60: 50 under water, 50/40 clamped", 1, 60, 1, {0, 0, 255}, 100.0f, 0.0f},
   };
   for (const CASE &c : cases) {
      SCOPED_TRACE(c.name);
      build_picture(grid.data(), c.lo, c.hi, c.flooded, c.level, rgb.data());
      /* Column c is shown at x = 359 - c. */
      PIXEL p = pixel(rgb, GRID_COLS - 1 - c.column, 3);
      EXPECT_EQ(p.r, c.want.r);
      EXPECT_EQ(p.g, c.want.g);
      EXPECT_EQ(p.b, c.want.b);
   }
}

TEST(Picture, WestIsOnTheLeftNorthIsUp)
{
   /* A marker in the north-west of the grid's frame: row 0, column 90 is
    * 90 N ... 89 N, west longitude 90 ... 91: three quarters of the way
    * across a picture that starts at longitude 0 on the left and runs
    * east. */
   std::vector<float> grid(GRID_CELLS, 0.0f);
   grid[0 * GRID_COLS + 90] = 1.0f;
   grid[179 * GRID_COLS + 270] = 1.0f; /* 89 S ... 90 S, 90 ... 91 E */
   std::vector<unsigned char> rgb(PICTURE_BYTES);
   build_picture(grid.data(), 0.0f, 1.0f, 0, 0, rgb.data());
   int white = 0;
   for (int k = 0; k < GRID_CELLS; k++)
      white += rgb[3 * k] == 255;
   EXPECT_EQ(white, 2);
   EXPECT_EQ(pixel(rgb, 269, 0).r, 255); /* 90 W at three quarters */
   EXPECT_EQ(pixel(rgb, 89, 179).r, 255); /* 90 E at one quarter */
}

TEST(Picture, PngReadsBackAsTheSamePixels)
{
   std::string dir = make_temp_folder("png");
   ASSERT_FALSE(dir.empty());
   std::vector<unsigned char> rgb(PICTURE_BYTES);
   for (size_t k = 0; k < rgb.size(); k++)
      rgb[k] = (unsigned char)(k * 7 + k / 1000);
   std::string path = dir + "/map.png", error;
   ASSERT_EQ(write_picture_png(path.c_str(), rgb.data(), &error), 0) << error;

   png_image image;
   memset(&image, 0, sizeof image);
   image.version = PNG_IMAGE_VERSION;
   ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str()));
   EXPECT_EQ(image.width, (unsigned)GRID_COLS);
   EXPECT_EQ(image.height, (unsigned)GRID_ROWS);
   image.format = PNG_FORMAT_RGB;
   std::vector<unsigned char> back(PNG_IMAGE_SIZE(image));
   ASSERT_TRUE(png_image_finish_read(&image, NULL, back.data(), 0, NULL));
   EXPECT_TRUE(back == rgb);

   /* Into a directory that does not exist: an error, and no file. */
   std::string bad = dir + "/missing/map.png";
   EXPECT_EQ(write_picture_png(bad.c_str(), rgb.data(), &error), -1);
   EXPECT_FALSE(error.empty());
   remove(path.c_str());
   rmdir(dir.c_str());
}
