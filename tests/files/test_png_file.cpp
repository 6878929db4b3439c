/* Tests of the PNG writer: what it writes reads back pixel for pixel, right
 * way up from a buffer stored either way, and a disk that fills anywhere in
 * the file, the very last buffered bytes included, leaves no file, no
 * temporary and the real reason.  The full disk is stood in for by the
 * process's file size limit. */
#include <gtest/gtest.h>

#include <dirent.h>
#include <errno.h>
#include <png.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "files.h"
#include "scratch_fixture.h"

namespace {

class PngFile : public ScratchFolder {
protected:
   PngFile() : ScratchFolder("png") {}

   int entries() const
   {
      int n = -2; /* . and .. */
      DIR *d = opendir(dir.c_str());
      while (d && readdir(d))
         n++;
      if (d)
         closedir(d);
      return n;
   }
};

/* W x H pixels of CHANNELS bytes, every pixel a colour of its own, the 4th
 * byte (when there is one) noise that must not reach the file. */
std::vector<unsigned char> pixels(int w, int h, int channels)
{
   std::vector<unsigned char> p((size_t)w * h * channels);
   for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++) {
         unsigned char *q = &p[(size_t)channels * (y * w + x)];
         q[0] = (unsigned char)(37 * x);
         q[1] = (unsigned char)(11 * y);
         q[2] = (unsigned char)(x ^ y);
         if (channels == 4)
            q[3] = (unsigned char)(x * y + 1);
      }
   return p;
}

/* The file as 8-bit RGB rows, top first; empty when libpng cannot read it. */
std::vector<unsigned char> read_rgb(const std::string &name, int *w, int *h)
{
   png_image image;
   memset(&image, 0, sizeof image);
   image.version = PNG_IMAGE_VERSION;
   std::vector<unsigned char> rgb;
   if (!png_image_begin_read_from_file(&image, name.c_str()))
      return rgb;
   image.format = PNG_FORMAT_RGB;
   rgb.resize(PNG_IMAGE_SIZE(image));
   if (!png_image_finish_read(&image, NULL, rgb.data(), 0, NULL))
      rgb.clear();
   *w = (int)image.width;
   *h = (int)image.height;
   return rgb;
}

} // namespace

TEST_F(PngFile, ReadsBackRightWayUpFromEitherOrder)
{
   const int w = 9, h = 6;
   for (int channels : {3, 4})
      for (bool bottom_up : {false, true}) {
         SCOPED_TRACE(testing::Message() << channels << " channels, bottom up " << bottom_up);
         std::vector<unsigned char> p = pixels(w, h, channels);
         long row = (long)w * channels;
         /* The same picture stored bottom row first. */
         std::vector<unsigned char> stored = p;
         if (bottom_up)
            for (int y = 0; y < h; y++)
               memcpy(&stored[y * row], &p[(h - 1 - y) * row], row);
         PNG_PICTURE picture = {w, h, channels,
                                bottom_up ? &stored[(h - 1) * row] : stored.data(),
                                bottom_up ? -row : row, 0, NULL};
         ASSERT_EQ(write_png_file(path("a.png").c_str(), &picture, SAFE_FILE_REPLACE), 0);
         int rw = 0, rh = 0;
         std::vector<unsigned char> rgb = read_rgb(path("a.png"), &rw, &rh);
         ASSERT_EQ(rw, w);
         ASSERT_EQ(rh, h);
         for (int i = 0; i < w * h; i++)
            for (int k = 0; k < 3; k++)
               ASSERT_EQ(rgb[3 * i + k], p[channels * i + k]) << "pixel " << i;
         EXPECT_EQ(entries(), 1);
      }
}

TEST_F(PngFile, ANameTakenIsKeptUnderNoReplace)
{
   std::vector<unsigned char> p = pixels(2, 2, 3);
   PNG_PICTURE picture = {2, 2, 3, p.data(), 6, 0, NULL};
   FILE *f = fopen(path("b.png").c_str(), "w");
   ASSERT_TRUE(f);
   fputs("keep", f);
   fclose(f);
   EXPECT_EQ(write_png_file(path("b.png").c_str(), &picture, SAFE_FILE_NO_REPLACE), -1);
   EXPECT_EQ(errno, EEXIST);
   struct stat st;
   ASSERT_EQ(stat(path("b.png").c_str(), &st), 0);
   EXPECT_EQ(st.st_size, 4);
   EXPECT_EQ(entries(), 1);
}

TEST_F(PngFile, AFullDiskAnywhereKeepsNothingAndSaysWhy)
{
   /* A picture whose file is some tens of kilobytes, noise so that it does
    * not compress away. */
   const int w = 200, h = 100;
   std::vector<unsigned char> p(3 * w * h);
   unsigned seed = 1;
   for (unsigned char &v : p)
      v = (unsigned char)((seed = seed * 1103515245u + 12345u) >> 16);
   PNG_PICTURE picture = {w, h, 3, p.data(), 3 * w, 0, NULL};
   ASSERT_EQ(write_png_file(path("whole.png").c_str(), &picture, SAFE_FILE_REPLACE), 0);
   struct stat st;
   ASSERT_EQ(stat(path("whole.png").c_str(), &st), 0);
   ASSERT_GT(st.st_size, 8192);

   struct CASE {
      const char *name;
      rlim_t room;
   } cases[] = {
      {"no room at all", 0},
      {"room for the header", 100},
      {"room for half", (rlim_t)st.st_size / 2},
      /* The stream's buffer holds the last bytes until the close. */
      {"all but the end chunk", (rlim_t)st.st_size - 12},
      {"all but a byte", (rlim_t)st.st_size - 1},
   };
   void (*old_handler)(int) = signal(SIGXFSZ, SIG_IGN);
   struct rlimit old_limit;
   getrlimit(RLIMIT_FSIZE, &old_limit);
   for (const CASE &c : cases) {
      SCOPED_TRACE(c.name);
      struct rlimit limit = old_limit;
      limit.rlim_cur = c.room;
      ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
      int result = write_png_file(path("cut.png").c_str(), &picture, SAFE_FILE_NO_REPLACE);
      int error = errno;
      setrlimit(RLIMIT_FSIZE, &old_limit);
      EXPECT_EQ(result, -1);
      EXPECT_EQ(error, EFBIG);
      EXPECT_NE(access(path("cut.png").c_str(), F_OK), 0);
      EXPECT_EQ(entries(), 1); /* whole.png alone: no temporary */
   }
   signal(SIGXFSZ, old_handler);
}

TEST_F(PngFile, CarriesItsTextAsTextChunks)
{
   std::vector<unsigned char> p = pixels(4, 3, 3);
   const char *const text[2][2] = {{"Layer", "elevation"}, {"Water", "-3800, the ocean from 66.5N 60.5E"}};
   PNG_PICTURE picture = {4, 3, 3, p.data(), 12, 2, text};
   ASSERT_EQ(write_png_file(path("t.png").c_str(), &picture, SAFE_FILE_REPLACE), 0);
   FILE *f = fopen(path("t.png").c_str(), "rb");
   ASSERT_TRUE(f);
   std::string bytes;
   for (int c; (c = fgetc(f)) != EOF;)
      bytes += (char)c;
   fclose(f);
   for (const auto &t : text) {
      std::string chunk = std::string("tEXt") + t[0] + std::string(1, '\0') + t[1];
      EXPECT_NE(bytes.find(chunk), std::string::npos) << t[0];
   }
   int w = 0, h = 0;
   EXPECT_EQ(read_rgb(path("t.png"), &w, &h), p) << "the pixels as they were";
}
