/* Tests of the exit report's text: the frames, the whole seconds of ticks
 * and the frames per second, formed with a single-precision tick length. */
#include <gtest/gtest.h>

#include <string.h>

#include "program.h"

namespace {

TEST(ExitReport, FormatAndSinglePrecisionTickLength)
{
   struct {
      int frames, ticks;
      const char *expected;
   } cases[] = {
      {1000, 500, "Frames: 1000, Seconds: 10, FPS: 100.000002"},
      {7, 149, "Frames: 7, Seconds: 2, FPS: 2.348993"},
      {0, 50, "Frames: 0, Seconds: 1, FPS: 0.000000"},
      {3, 0, "Frames: 3, Seconds: 0, FPS: inf"},
   };
   char buf[128];
   for (auto &c : cases) {
      format_exit_report(buf, (int)sizeof buf, c.frames, c.ticks);
      EXPECT_STREQ(c.expected, buf);
   }
   format_exit_report(buf, (int)sizeof buf, 0, 0);
   EXPECT_TRUE(strstr(buf, "Frames: 0, Seconds: 0, FPS: ") == buf);
   EXPECT_TRUE(strstr(buf, "nan") != NULL) << buf;
}

} // namespace
