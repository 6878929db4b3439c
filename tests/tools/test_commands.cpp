/* Tests of what korvi-grid's commands share around the work: progress in
 * GDAL's manner, no temporary file left behind when a signal ends the
 * process, when two sources are of different bodies, and the reading of a
 * command line (options in either spelling,
 * "--", negative numbers, the messages of a usage error, folder's options
 * binding to the source after them), run in one process as the fuzz target
 * runs the commands. */
#include <gtest/gtest.h>

#include <dirent.h>
#include <math.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "files.h"
#include "source_options.h"
#include "surface.h"
#include "run_command.h"
#include "temp_folder.h"

namespace {

// Passes the COUNT steps in turn through one PROGRESS_STATE and returns the text they leave on the
// stream. Each call must return 1, since GDAL takes a 0 from a progress function as a wish to
// cancel.
std::string progress_text(const double *steps, int count)
{
   FILE *stream = tmpfile();
   if (!stream)
      return "<no temporary file>";
   // Shared by all the calls, so that a step can print just what the steps before it have not.
   PROGRESS_STATE state = {stream, 0};
   for (int k = 0; k < count; k++)
      EXPECT_EQ(progress_to_stream(steps[k], NULL, &state), 1);
   return read_all(stream);
}

TEST(Progress, PrintsAsGdalsTerminalProgressDoes)
{
   const std::string whole = "0...10...20...30...40...50...60...70...80...90...100 - done.\n";
   // One mark stands for 1/40: every fourth is a number, the three between are dots. 0.05
   // therefore reaches mark 2 and 0.97 mark 38; the second 0.5 adds nothing, and the second 1.0
   // must not print "done" again.
   const double uneven[] = {0.0, 0.05, 0.5, 0.5, 0.97, 1.0, 1.0};
   EXPECT_EQ(progress_text(uneven, 7), whole);
   const double at_once[] = {1.0};
   EXPECT_EQ(progress_text(at_once, 1), whole);
   // 0.02 is less than one mark and prints just the "0"; 0.26 * 40 = 10.4 reaches mark 10, two
   // dots past the "20". The line stays open because 1.0 never comes.
   const double cut[] = {0.02, 0.26};
   EXPECT_EQ(progress_text(cut, 2), "0...10...20.."); /* a quarter and a bit */
}

// Counts what DIR holds besides "." and ".."; a folder that cannot be opened gives 0.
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

// For each signal, a child opens two safe files, installs the handlers and raises the signal on
// itself; the parent then looks at how the child ended and at what is left in the folder.
TEST(CleanupHandlers, ASignalRemovesThePendingTemporariesAndStillEndsTheProcess)
{
   const int signals[] = {SIGINT, SIGTERM, SIGHUP};
   for (int sig : signals) {
      SCOPED_TRACE(sig);
      std::string dir = make_temp_folder("signal");
      ASSERT_FALSE(dir.empty());
      // The signal has to end a process, so it is raised in a child and the test program lives on
      // to judge the result.
      pid_t child = fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
         SAFE_FILE a, b;
         // Both temporaries must be there before the signal, or the empty folder found afterwards
         // would prove nothing. Exit status 3 marks a failed preparation and 4 a signal that was
         // survived; _exit leaves without flushing stdio buffers copied from the parent or running
         // its exit handlers.
         if (safe_file_open(&a, (dir + "/topo.dat").c_str()) < 0 ||
             safe_file_open(&b, (dir + "/albedo.dat").c_str()) < 0 || count_entries(dir) != 2)
            _exit(3);
         install_cleanup_handlers();
         raise(sig);
         _exit(4); /* not reached: the signal ends the process */
      }
      int status = 0;
      // Waiting first makes sure that the child has finished its cleanup before the folder is
      // counted.
      ASSERT_EQ(waitpid(child, &status, 0), child);
      EXPECT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
      // The child must die of the very signal it was sent, not exit with a status of its own, so
      // that a calling shell can tell an interruption. WTERMSIG means something only after
      // WIFSIGNALED, hence the 0.
      EXPECT_EQ(WIFSIGNALED(status) ? WTERMSIG(status) : 0, sig);
      EXPECT_EQ(count_entries(dir), 0);
      remove_folder(dir);
   }
}

/* ---- Bodies ---- */

TEST(Bodies, MeanRadiiMoreThanOnePercentApartAreDifferentBodies)
{
   struct CASE {
      const char *name;
      double a, b; /* mean radii in km, 0: no body */
      // The last pair of bodies fixes what the 1 % is taken of: 10.1 km is 1.01 % of 1000 but
      // 0.9999 % of 1010.1, so measured against the larger radius the two would still count as one
      // body.
      bool differ;
   } cases[] = {
      {"MOLA's sphere and Mars' IAU ellipsoid", 3396.0, 3389.5, false},
      {"Mars and the Earth", 3396.0, 6371.0, true},
      {"just within 1 %", 1000.0, 1009.9, false},
      {"just past 1 %", 1010.1, 1000.0, true},
      {"no body goes with any", 0.0, 6371.0, false},
      {"neither names one", 0.0, 0.0, false},
   };
   for (const CASE &c : cases) {
      SCOPED_TRACE(c.name);
      IMPORT_INFO a = IMPORT_INFO(), b = IMPORT_INFO();
      a.mean_radius = c.a;
      b.mean_radius = c.b;
      // Asked in both orders, because the answer must not depend on which source comes first.
      EXPECT_EQ(different_bodies(&a, &b) != 0, c.differ);
      EXPECT_EQ(different_bodies(&b, &a) != 0, c.differ);
   }
   IMPORT_INFO named = IMPORT_INFO(), unnamed = IMPORT_INFO(), none = IMPORT_INFO();
   // The description rounds the radius: 6371.0087714 must come out as 6371, while 3389.5 keeps its
   // half.
   named.mean_radius = 6371.0087714;
   named.body = "Earth";
   unnamed.mean_radius = 3389.5;
   EXPECT_EQ(describe_body(&named), "Earth (mean radius 6371 km)");
   EXPECT_EQ(describe_body(&unnamed), "an unnamed body (mean radius 3389.5 km)");
   EXPECT_EQ(describe_body(&none), "no body");
}

/* ---- Reading a command line ---- */

void write_text(const std::string &path, const std::string &text)
{
   FILE *f = fopen(path.c_str(), "w");
   // An ASSERT leaves only this function, not the SetUp that called it; the failure is recorded
   // all the same.
   ASSERT_TRUE(f != NULL) << path;
   fputs(text.c_str(), f);
   fclose(f);
}

/* A scratch folder with a grid file (values -100 ... 259, by column), an
 * empty folder, and two rasters in longitude/latitude: global.asc, the whole
 * globe in 10-degree pixels of 7, and region.asc, 4 x 2 one-degree pixels
 * of 1 ... 8 at 10 ... 14 E, 8 ... 10 N. */
class CommandLine : public ::testing::Test {
 protected:
   void SetUp() override
   {
      dir = make_temp_folder("command-line");
      ASSERT_FALSE(dir.empty());
      std::vector<int32_t> stored(GRID_CELLS);
      // Grids are stored in thousandths: column 0 holds -100000, which is -100.000, and column 359
      // holds 259000, which is 259.000.
      for (int i = 0; i < GRID_CELLS; i++)
         stored[i] = (i % GRID_COLS) * 1000 - 100000;
      ASSERT_EQ(write_grid_atomic((dir + "/topo.dat").c_str(), stored.data()), 0);
      // 36 columns and 18 rows of 10 degrees from the corner at 180 W, 90 S cover the globe
      // exactly, so an import of this raster leaves no cell without a sample.
      std::string global = "ncols 36\nnrows 18\nxllcorner -180\nyllcorner -90\ncellsize 10\n";
      for (int i = 0; i < 18; i++) {
         for (int j = 0; j < 36; j++)
            global += "7 ";
         global += "\n";
      }
      write_text(dir + "/global.asc", global);
      const char *wgs84 =
         "GEOGCS[\"GCS_WGS_1984\",DATUM[\"D_WGS_1984\",SPHEROID[\"WGS_1984\",6378137,"
         "298.257223563]],PRIMEM[\"Greenwich\",0],UNIT[\"Degree\",0.0174532925199433]]\n";
      // A .prj file of the same stem gives an .asc raster its coordinate system, which the .asc
      // format itself cannot hold.
      write_text(dir + "/global.prj", wgs84);
      write_text(dir + "/region.prj", wgs84);
      write_text(dir + "/region.asc",
                 "ncols 4\nnrows 2\nxllcorner 10\nyllcorner 8\ncellsize 1\n1 2 3 4\n5 6 7 8\n");
      ASSERT_EQ(mkdir((dir + "/folder").c_str(), 0755), 0);
   }
   void TearDown() override { remove_folder(dir); }
   std::string dir;
};

/* One command line: what it must end with and print.  OUT and ERR are a
 * part of what the command prints on standard output and error, "" for
 * nothing at all; '@' names a file in the scratch folder. */
struct LINE_CASE {
   const char *name;
   int (*command)(int, char **);
   // As for main, args[0] is the command's own name; run_command replaces '@' in a copy, so the
   // table stays as written.
   std::vector<std::string> args;
   // In the table, 2 goes with a line that was misused and 1 with a well-formed line whose work
   // failed.
   int status;
   const char *out, *err;
};

TEST_F(CommandLine, OptionsPositionalsAndUsageErrorsAsGiven)
{
   // The region has 4 x 2 = 8 samples: with --fill -5 the minimum -5 comes from the filled cells
   // and the maximum 8 from the raster. Without a fill, 64800 - 8 = 64792 cells lack a sample, the
   // count in the message for the second region.asc, which shows that --fill did not carry over to
   // it.
   const LINE_CASE cases[] = {
      {"--name=value", cmd_flood, {"flood", "--radius=3389.5", "@topo.dat", "0"}, 0,
       "(sphere of radius 3389.5 km)", ""},
      {"--name value", cmd_flood, {"flood", "--radius", "3389.5", "@topo.dat", "0"}, 0,
       "(sphere of radius 3389.5 km)", ""},
      {"the last of an option given twice counts", cmd_flood,
       {"flood", "--radius", "1", "--radius=3389.5", "@topo.dat", "0"}, 0, "radius 3389.5 km", ""},
      {"a negative number as a positional", cmd_flood, {"flood", "@topo.dat", "-3760"}, 0,
       "level: -3760\n", ""},
      {"a negative number first of all", cmd_synth, {"synth", "-7"}, 1, "",
       "korvi-grid synth: -7: No such file or directory\n"},
      {"negative numbers alone", cmd_info, {"info", "-1", "-.5"}, 2, "",
       "korvi-grid info: needs one FILE\n\nusage: korvi-grid info "},
      {"a negative number as an option's value", cmd_flood,
       {"flood", "--radius", "-5", "@topo.dat", "0"}, 2, "",
       "korvi-grid flood: --radius needs a number of km from 0.001 to 1e6: -5\n"},
      {"a negative level to render", cmd_render,
       {"render", "--flood", "-5", "@topo.dat", "@picture.png"}, 0, "", ""},
      {"negative numbers in --fill and --extent", cmd_import,
       {"import", "--fill", "-5", "--extent", "-14,10,-10,8", "@region.asc", "@region.dat"}, 0,
       "region.dat: minimum -5.000, maximum 8.000\n",
       "/region.asc without a valid sample with -5\n"},
      {"-- ends the options", cmd_info, {"info", "--", "--curve"}, 1, "",
       "korvi-grid info: cannot read --curve: No such file or directory\n"},
      {"-- before a negative number", cmd_flood,
       {"flood", "--radius", "3389.5", "--", "@topo.dat", "-5"}, 0, "level: -5\n", ""},
      {"an unknown long option", cmd_flood, {"flood", "--x", "@topo.dat", "0"}, 2, "",
       "korvi-grid flood: unknown option: --x\n\nusage: korvi-grid flood "},
      {"an unknown short option", cmd_import, {"import", "-x", "@global.asc", "@out.dat"}, 2, "",
       "korvi-grid import: unknown option: -x\n\nusage: korvi-grid import "},
      {"an abbreviated option", cmd_flood, {"flood", "--rad", "5", "@topo.dat", "0"}, 2, "",
       "korvi-grid flood: unknown option: --rad\n"},
      {"an option missing its value", cmd_synth, {"synth", "--seed"}, 2, "",
       "korvi-grid synth: option needs a value: --seed\n\nusage: korvi-grid synth "},
      {"a flag given a value", cmd_flood, {"flood", "--curve=yes", "@topo.dat"}, 2, "",
       "korvi-grid flood: option takes no value: --curve=yes\n"},
      {"--help among the arguments", cmd_flood, {"flood", "@topo.dat", "--help", "0"}, 0,
       "usage: korvi-grid flood ", ""},
      {"-h even after --", cmd_info, {"info", "--", "-h"}, 0, "usage: korvi-grid info ", ""},
      {"folder: an option binds to the source after it", cmd_folder,
       {"folder", "@folder", "@global.asc", "--fill", "-5", "@region.asc", "@global.asc"}, 0,
       "/folder/inertia.dat: minimum -5.000, maximum 8.000\n",
       "/region.asc without a valid sample with -5\n"},
      {"folder: and to no other source", cmd_folder,
       {"folder", "@folder", "--fill", "-5", "@region.asc", "@global.asc", "@region.asc"}, 1, "",
       "with -5\nkorvi-grid folder: 64792 of 64800 cells have no valid sample in "},
      {"folder: -q after the sources", cmd_folder,
       {"folder", "@folder", "@global.asc", "@global.asc", "@global.asc", "-q"}, 0, "", ""},
   };
   for (const LINE_CASE &c : cases) {
      SCOPED_TRACE(c.name);
      // The cases share one process, so a case also fails if the option parser keeps something
      // from the line before it.
      RUN run = run_command(c.command, c.args, dir);
      EXPECT_EQ(run.status, c.status) << run.err;
      if (*c.out)
         EXPECT_NE(run.out.find(c.out), std::string::npos) << run.out;
      else
         EXPECT_EQ(run.out, "");
      // The scratch grids have no sidecar, so the note on the radius is expected and taken out
      // before standard error is required to be empty.
      if (*c.err)
         EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
      else
         EXPECT_EQ(without_radius_note(run.err), "");
   }
}

TEST_F(CommandLine, ALineCutShortInsideACluster)
{
   /* getopt stops inside "-xq"; the next command must start afresh, not go
    * on with the rest of that cluster. */
   RUN cut = run_command(cmd_import, {"import", "-xq", "@global.asc", "@out.dat"}, dir);
   EXPECT_EQ(cut.status, 2);
   // rfind from position 0 can match only at the very start, so nothing may be printed before this
   // message.
   EXPECT_EQ(cut.err.rfind("korvi-grid import: unknown option: -x\n", 0), 0u) << cut.err;
   RUN next = run_command(cmd_flood, {"flood", "@topo.dat", "0"}, dir);
   EXPECT_EQ(next.status, 0) << next.err;
   EXPECT_NE(next.out.find("level: 0\n"), std::string::npos) << next.out;
   // The same cluster the other way round: q is accepted first, and the message must still name x
   // alone, not the whole "-qx".
   RUN quiet = run_command(cmd_import, {"import", "-qx", "@global.asc", "@out.dat"}, dir);
   EXPECT_EQ(quiet.err.rfind("korvi-grid import: unknown option: -x\n", 0), 0u) << quiet.err;
}

} // namespace
