/* Tests of F12's picture files: the frame arrives right way up, a taken
 * name (a file, even a dangling link) is skipped and never replaced, and a
 * failed save leaves nothing behind.  The root user writes into read-only
 * folders, so that failure is tested on the real program as another user
 * (tests/program); here the folder itself is gone. */
#include <gtest/gtest.h>

#include <dirent.h>
#include <errno.h>
#include <png.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <set>
#include <string>
#include <vector>

#include "readout.h"
#include "scratch_fixture.h"

namespace {

class FramePicture : public ScratchWorkingFolder {
protected:
   FramePicture() : ScratchWorkingFolder("picture") {}

   std::set<std::string> names() const
   {
      std::set<std::string> found;
      DIR *d = opendir(dir.c_str());
      while (dirent *e = d ? readdir(d) : NULL)
         if (e->d_name[0] != '.' || (e->d_name[1] && e->d_name[1] != '.'))
            found.insert(e->d_name);
      if (d)
         closedir(d);
      return found;
   }
};

/* A W x H frame, bottom row first as glReadPixels gives it: every pixel a
 * colour of its own. */
std::vector<unsigned char> frame(int w, int h)
{
   std::vector<unsigned char> rgba(4 * w * h);
   for (int gl_row = 0; gl_row < h; gl_row++)
      for (int x = 0; x < w; x++) {
         unsigned char *p = &rgba[4 * (gl_row * w + x)];
         p[0] = (unsigned char)(30 * x);
         p[1] = (unsigned char)(50 * gl_row);
         p[2] = (unsigned char)(200 - x - gl_row);
         p[3] = 0; /* alpha is not part of the picture */
      }
   return rgba;
}

std::string contents(const char *name)
{
   std::string bytes;
   FILE *f = fopen(name, "rb");
   for (int c; f && (c = fgetc(f)) != EOF;)
      bytes += (char)c;
   if (f)
      fclose(f);
   return bytes;
}

} // namespace

TEST_F(FramePicture, SavedRightWayUp)
{
   const int w = 7, h = 5;
   std::vector<unsigned char> rgba = frame(w, h);
   char name[32];
   int next = 1;
   ASSERT_EQ(save_frame_picture(rgba.data(), w, h, &next, name, sizeof name, 0, NULL), 0);
   EXPECT_STREQ(name, "korvi-0001.png");
   EXPECT_EQ(next, 2);
   EXPECT_EQ(names(), std::set<std::string>({"korvi-0001.png"})); /* no temporary */

   png_image image;
   memset(&image, 0, sizeof image);
   image.version = PNG_IMAGE_VERSION;
   ASSERT_TRUE(png_image_begin_read_from_file(&image, name));
   ASSERT_EQ((int)image.width, w);
   ASSERT_EQ((int)image.height, h);
   image.format = PNG_FORMAT_RGB;
   std::vector<unsigned char> rgb(PNG_IMAGE_SIZE(image));
   ASSERT_TRUE(png_image_finish_read(&image, NULL, rgb.data(), 0, NULL));
   for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++) {
         const unsigned char *p = &rgba[4 * ((h - 1 - y) * w + x)];
         const unsigned char *q = &rgb[3 * (y * w + x)];
         SCOPED_TRACE(testing::Message() << x << ", " << y);
         EXPECT_EQ(q[0], p[0]);
         EXPECT_EQ(q[1], p[1]);
         EXPECT_EQ(q[2], p[2]);
      }
}

TEST_F(FramePicture, TakenNamesAreSkippedNeverReplaced)
{
   FILE *f = fopen("korvi-0001.png", "wb");
   ASSERT_TRUE(f);
   fputs("keep", f);
   fclose(f);
   /* A dangling link takes its name too: writing through it would make a
    * file wherever it points. */
   ASSERT_EQ(symlink("elsewhere.png", "korvi-0002.png"), 0);
   std::vector<unsigned char> rgba = frame(4, 3);
   char name[32];
   int next = 1;
   ASSERT_EQ(save_frame_picture(rgba.data(), 4, 3, &next, name, sizeof name, 0, NULL), 0);
   EXPECT_STREQ(name, "korvi-0003.png");
   ASSERT_EQ(save_frame_picture(rgba.data(), 4, 3, &next, name, sizeof name, 0, NULL), 0);
   EXPECT_STREQ(name, "korvi-0004.png");
   EXPECT_EQ(next, 5);
   EXPECT_EQ(contents("korvi-0001.png"), "keep");
   EXPECT_EQ(names(), std::set<std::string>({"korvi-0001.png", "korvi-0002.png",
                                             "korvi-0003.png", "korvi-0004.png"}));
}

TEST_F(FramePicture, FailureNamesTheFileAndLeavesNothing)
{
   /* The working folder removed under the viewer: no temporary can be
    * made in it. */
   ASSERT_EQ(rmdir(dir.c_str()), 0);
   std::vector<unsigned char> rgba = frame(4, 3);
   char name[32];
   int next = 7;
   EXPECT_EQ(save_frame_picture(rgba.data(), 4, 3, &next, name, sizeof name, 0, NULL), -1);
   EXPECT_EQ(errno, ENOENT);
   EXPECT_STREQ(name, "korvi-0007.png");
   EXPECT_EQ(next, 7);
   ASSERT_EQ(mkdir(dir.c_str(), 0700), 0); /* for the tear-down */
}
