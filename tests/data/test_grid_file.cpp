/* Tests of the grid file reader: byte order, scaling, the 0xFF rule for
 * missing bytes, which files load_grids opens before it gives up, and a
 * stop signal that comes while it waits for a slow file. */
#include <gtest/gtest.h>

#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "data.h"
#include "files.h"
#include "scratch_fixture.h"

/* The names of the .dat files opened so far, for the death tests. */
static std::string opened_dat_files;

extern "C" int __real_open(const char *name, int flags, ...);
extern "C" int __wrap_open(const char *name, int flags, ...)
{
   va_list args;
   va_start(args, flags);
   mode_t mode = (flags & O_CREAT) ? (mode_t)va_arg(args, int) : 0;
   va_end(args);
   size_t n = strlen(name);
   if (n > 4 && strcmp(name + n - 4, ".dat") == 0)
      opened_dat_files += std::string(opened_dat_files.empty() ? "" : " ") + name;
   return __real_open(name, flags, mode);
}

static void print_opened_dat_files(void)
{
   fprintf(stderr, "opened=[%s]\n", opened_dat_files.c_str());
}

namespace {

typedef std::vector<unsigned char> BYTES;

void append_le(BYTES *bytes, int32_t value)
{
   uint32_t u = (uint32_t)value;
   for (int i = 0; i < 4; i++)
      bytes->push_back((unsigned char)(u >> (8 * i)));
}

/* A whole grid file: header, then cell i holds stored value base + i. */
BYTES grid_bytes(int32_t min, int32_t max, int32_t base)
{
   BYTES bytes;
   append_le(&bytes, min);
   append_le(&bytes, max);
   for (int i = 0; i < GRID_CELLS; i++)
      append_le(&bytes, base + i);
   return bytes;
}

void write_bytes(const char *name, const BYTES &bytes)
{
   FILE *f = fopen(name, "wb");
   ASSERT_TRUE(f != NULL);
   if (!bytes.empty())
      fwrite(bytes.data(), 1, bytes.size(), f);
   fclose(f);
}

/* Each test runs in a fresh empty directory of its own. */
class GridFileTest : public ScratchWorkingFolder {
 protected:
   GridFileTest() : ScratchWorkingFolder("data") {}
};

struct INT32_CASE {
   const char *name;
   unsigned char bytes[4];
   int32_t expected;
};

TEST(Int32FromLe, AssemblesLittleEndianTwosComplement)
{
   static const INT32_CASE cases[] = {
      {"zero", {0, 0, 0, 0}, 0},
      {"low byte first", {0x01, 0x02, 0x03, 0x04}, 0x04030201},
      {"minus half, times 1000", {0x0C, 0xFE, 0xFF, 0xFF}, -500},
      {"one, times 1000", {0xE8, 0x03, 0x00, 0x00}, 1000},
      {"minus one", {0xFF, 0xFF, 0xFF, 0xFF}, -1},
      {"most negative", {0x00, 0x00, 0x00, 0x80}, INT32_MIN},
      {"most positive", {0xFF, 0xFF, 0xFF, 0x7F}, INT32_MAX},
   };
   for (const INT32_CASE &c : cases)
      EXPECT_EQ(c.expected, int32_from_le(c.bytes)) << c.name;
}

TEST(ReadGridStream, MissingBytesReadAsFF)
{
   static const unsigned char two[2] = {0x34, 0x12};
   FILE *f = tmpfile();
   ASSERT_TRUE(f != NULL);
   fwrite(two, 1, 2, f);
   rewind(f);
   static DATA_GRID grid;
   float lo = 0, hi = 0;
   read_grid_stream(f, grid, &lo, &hi);
   fclose(f);
   EXPECT_EQ(grid_value_from_stored((int32_t)0xFFFF1234u), lo) << "value cut short";
   EXPECT_EQ(grid_value_from_stored(-1), hi) << "value wholly past the end";
   for (int i = 0; i < GRID_CELLS; i++)
      ASSERT_EQ(grid_value_from_stored(-1), grid[i]) << "cell " << i;
}

TEST(GridValueFromStored, ScalesInDoubleThenRoundsToFloat)
{
   struct {
      int32_t stored;
      float expected;
   } cases[] = {
      {-500, -0.5f},
      {1000, 1.0f},
      {123, (float)(123 * 0.001)},
      {-1, (float)-0.001},
      {2147483647, (float)2147483.647},
      {INT32_MIN, (float)-2147483.648},
   };
   for (auto &c : cases)
      EXPECT_EQ(c.expected, grid_value_from_stored(c.stored)) << c.stored;
   /* 0.123 is not the float product 123 * 0.001f. */
   EXPECT_EQ((float)0.123, grid_value_from_stored(123));
}

TEST_F(GridFileTest, WholeFileLoadsHeaderAndRowsInOrder)
{
   write_bytes("g.dat", grid_bytes(-500, 1000, -30000));
   static DATA_GRID grid;
   float lo = 0, hi = 0;
   ASSERT_EQ(0, load_grid_file("g.dat", grid, &lo, &hi));
   EXPECT_EQ(-0.5f, lo);
   EXPECT_EQ(1.0f, hi);
   EXPECT_EQ(grid_value_from_stored(-30000), grid[0]);
   EXPECT_EQ(grid_value_from_stored(-30000 + 7 * 360 + 5), grid[7 * GRID_COLS + 5]);
   EXPECT_EQ(grid_value_from_stored(-30000 + GRID_CELLS - 1), grid[GRID_CELLS - 1]);
}

TEST_F(GridFileTest, ShortEmptyOversizedAndDirectoryFiles)
{
   struct CASE {
      const char *name;
      size_t keep; /* bytes of the full file to keep; 0 = empty */
      size_t extra;
      bool directory;
      float header_min;
      int cut_cell; /* first cell not wholly present, or GRID_CELLS */
   };
   const float missing = grid_value_from_stored(-1);
   const CASE cases[] = {
      {"header only", 8, 0, false, -0.5f, 0},
      {"empty", 0, 0, false, missing, 0},
      {"cut inside cell 10", 8 + 4 * 10 + 2, 0, false, -0.5f, 10},
      {"extra bytes ignored", GRID_FILE_BYTES, 100, false, -0.5f, GRID_CELLS},
      {"a directory", 0, 0, true, missing, 0},
   };
   for (const CASE &c : cases) {
      SCOPED_TRACE(c.name);
      BYTES full = grid_bytes(-500, 1000, 7);
      if (c.directory) {
         ASSERT_EQ(0, mkdir("g.dat", 0755));
      }
      else {
         BYTES bytes(full.begin(), full.begin() + c.keep);
         bytes.insert(bytes.end(), c.extra, 0xAB);
         write_bytes("g.dat", bytes);
      }
      static DATA_GRID grid;
      memset(grid, 0, sizeof grid);
      float lo = 0, hi = 0;
      ASSERT_EQ(0, load_grid_file("g.dat", grid, &lo, &hi));
      EXPECT_EQ(c.header_min, lo);
      for (int i = 0; i < c.cut_cell; i++)
         ASSERT_EQ(grid_value_from_stored(7 + i), grid[i]) << "cell " << i;
      if (c.cut_cell < GRID_CELLS && c.keep > 8) {
         /* The cut value keeps its two bytes and gets FF FF above them. */
         int32_t cut = (int32_t)(((uint32_t)(7 + c.cut_cell) & 0xFFFFu) | 0xFFFF0000u);
         EXPECT_EQ(grid_value_from_stored(cut), grid[c.cut_cell]);
      }
      for (int i = c.cut_cell + (c.keep > 8 ? 1 : 0); i < GRID_CELLS; i++)
         ASSERT_EQ(missing, grid[i]) << "cell " << i;
      if (c.directory)
         rmdir("g.dat");
      else
         unlink("g.dat");
   }
}

TEST_F(GridFileTest, MissingFileIsReportedAndLeavesOutputs)
{
   static DATA_GRID grid;
   grid[0] = 42.0f;
   float lo = 3.0f, hi = 4.0f;
   EXPECT_EQ(-1, load_grid_file("absent.dat", grid, &lo, &hi));
   EXPECT_EQ(42.0f, grid[0]);
   EXPECT_EQ(3.0f, lo);
   EXPECT_EQ(4.0f, hi);
}

TEST_F(GridFileTest, LoadGridsReadsAllThreeIntoTheirGrids)
{
   write_bytes("albedo.dat", grid_bytes(100, 200, 1));
   write_bytes("inertia.dat", grid_bytes(300, 400, 2));
   BYTES topo;
   append_le(&topo, -8000000);
   append_le(&topo, 20000000);
   write_bytes("topo.dat", topo);
   EXPECT_EQ(0, load_grids());
   EXPECT_EQ(grid_value_from_stored(100), albedo_min);
   EXPECT_EQ(grid_value_from_stored(400), inertia_max);
   EXPECT_EQ(grid_value_from_stored(1 + 99), albedo_grid[99]);
   EXPECT_EQ(grid_value_from_stored(2 + 99), inertia_grid[99]);
   EXPECT_EQ(-8000.0f, topo_min);
   EXPECT_EQ(20000.0f, topo_max);
   for (int i = 0; i < GRID_CELLS; i++)
      ASSERT_EQ(grid_value_from_stored(-1), topo_grid[i]) << "cell " << i;
}

/* Whether thread TID of this process waits in read(2) on a named pipe: its
 * system call is read (number 0) on a descriptor that names a FIFO. */
static bool reading_a_pipe(pid_t tid)
{
   char path[64];
   snprintf(path, sizeof path, "/proc/self/task/%d/syscall", (int)tid);
   FILE *f = fopen(path, "r");
   if (!f)
      return false;
   long number = -1;
   unsigned long fd = 0;
   int fields = fscanf(f, "%ld %lx", &number, &fd);
   fclose(f);
   if (fields != 2 || number != 0)
      return false;
   char link[64];
   snprintf(link, sizeof link, "/proc/self/fd/%lu", fd);
   struct stat st;
   return stat(link, &st) == 0 && S_ISFIFO(st.st_mode);
}

/* A stop signal while the loader waits in a read of a named pipe whose
 * writer sent a few bytes and then pauses: the read is cut short and the
 * loader gives up at once, the grid untouched.  (A loader that took the cut
 * read for the end of the file would read on and wait again, until the
 * writer gives up after 20 seconds and closes the pipe.) */
TEST_F(GridFileTest, AStopSignalEndsAReadThatWaits)
{
   ASSERT_EQ(0, mkfifo("g.dat", 0600));
   catch_stop_signals();
   stop_signal = 0;
   pid_t loader = (pid_t)syscall(SYS_gettid);
   pthread_t loader_thread = pthread_self();
   std::atomic<bool> returned(false);
   std::thread writer([&] {
      int fd = open("g.dat", O_WRONLY); /* waits for the loader's open */
      static const unsigned char some[100] = {0};
      if (fd < 0 || write(fd, some, sizeof some) != (ssize_t)sizeof some)
         return;
      for (int i = 0; i < 20000 && !reading_a_pipe(loader); i++)
         usleep(1000);
      pthread_kill(loader_thread, SIGTERM);
      for (int i = 0; i < 20000 && !returned; i++)
         usleep(1000);
      close(fd);
   });
   static DATA_GRID grid;
   grid[0] = 42.0f;
   float lo = 3.0f, hi = 4.0f;
   errno = 0;
   int loaded = load_grid_file("g.dat", grid, &lo, &hi);
   int error = errno;
   returned = true;
   writer.join();
   EXPECT_EQ(SIGTERM, stop_signal);
   EXPECT_EQ(-1, loaded);
   EXPECT_EQ(EINTR, error);
   EXPECT_EQ(42.0f, grid[0]);
   EXPECT_EQ(3.0f, lo);
   EXPECT_EQ(4.0f, hi);

   /* With the flag up, load_grids gives up before it opens anything, and
    * does not take the stop for a missing file. */
   opened_dat_files.clear();
   EXPECT_EQ(-1, load_grids());
   EXPECT_EQ("", opened_dat_files);
   stop_signal = 0;
   for (int number : {SIGTERM, SIGINT, SIGHUP})
      signal(number, SIG_DFL);
}

TEST_F(GridFileTest, AMissingFileExitsWithNineAndOpensNothingAfterIt)
{
   struct {
      const char *missing;
      const char *opened; /* as a regular expression */
   } cases[] = {
      {"albedo.dat", "opened=\\[albedo\\.dat\\]"},
      {"inertia.dat", "opened=\\[albedo\\.dat inertia\\.dat\\]"},
      {"topo.dat", "opened=\\[albedo\\.dat inertia\\.dat topo\\.dat\\]"},
   };
   for (auto &c : cases) {
      for (const char *name : {"albedo.dat", "inertia.dat", "topo.dat"})
         write_bytes(name, grid_bytes(0, 1, 0));
      unlink(c.missing);
      EXPECT_EXIT(
         {
            opened_dat_files.clear();
            atexit(print_opened_dat_files);
            (void)load_grids();
         },
         ::testing::ExitedWithCode(EXIT_DATA_FILE), c.opened)
         << c.missing;
   }
}

} // namespace
