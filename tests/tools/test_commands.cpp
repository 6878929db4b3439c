/* Tests of what korvi-grid's commands share around the work: progress in
 * GDAL's manner, and no temporary file left behind when a signal ends the
 * process. */
#include <gtest/gtest.h>

#include <dirent.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "files.h"
#include "gridtool.h"
#include "temp_folder.h"

namespace {

std::string progress_text(const double *steps, int count)
{
   FILE *stream = tmpfile();
   if (!stream)
      return "<no temporary file>";
   PROGRESS_STATE state = {stream, 0};
   for (int k = 0; k < count; k++)
      EXPECT_EQ(progress_to_stream(steps[k], NULL, &state), 1);
   std::string text;
   rewind(stream);
   int c;
   while ((c = fgetc(stream)) != EOF)
      text += (char)c;
   fclose(stream);
   return text;
}

TEST(Progress, PrintsAsGdalsTerminalProgressDoes)
{
   const std::string whole = "0...10...20...30...40...50...60...70...80...90...100 - done.\n";
   const double uneven[] = {0.0, 0.05, 0.5, 0.5, 0.97, 1.0, 1.0};
   EXPECT_EQ(progress_text(uneven, 7), whole);
   const double at_once[] = {1.0};
   EXPECT_EQ(progress_text(at_once, 1), whole);
   const double cut[] = {0.02, 0.26};
   EXPECT_EQ(progress_text(cut, 2), "0...10...20.."); /* a quarter and a bit */
}

int count_entries(const std::string &dir)
{
   int n = 0;
   DIR *d = opendir(dir.c_str());
   while (struct dirent *e = d ? readdir(d) : NULL)
      n += strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0;
   if (d)
      closedir(d);
   return n;
}

TEST(CleanupHandlers, ASignalRemovesThePendingTemporariesAndStillEndsTheProcess)
{
   const int signals[] = {SIGINT, SIGTERM, SIGHUP};
   for (int sig : signals) {
      SCOPED_TRACE(sig);
      std::string dir = make_temp_folder("signal");
      ASSERT_FALSE(dir.empty());
      pid_t child = fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
         SAFE_FILE a, b;
         if (safe_file_open(&a, (dir + "/topo.dat").c_str()) < 0 ||
             safe_file_open(&b, (dir + "/albedo.dat").c_str()) < 0 || count_entries(dir) != 2)
            _exit(3);
         install_cleanup_handlers();
         raise(sig);
         _exit(4); /* not reached: the signal ends the process */
      }
      int status = 0;
      ASSERT_EQ(waitpid(child, &status, 0), child);
      EXPECT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
      EXPECT_EQ(WIFSIGNALED(status) ? WTERMSIG(status) : 0, sig);
      EXPECT_EQ(count_entries(dir), 0);
      remove_folder(dir);
   }
}

} // namespace
