/* Tests of korvi-grid's flood and basins on two basins behind a ridge,
 * run in one process: the bathtub and the ocean from a place against a
 * naive reference, the level solved for a share, volume or GEL, the
 * curve, the basins and their pass, the places as the title writes them,
 * and the usage errors. */
#include <gtest/gtest.h>

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "source_options.h"
#include "surface.h"
#include "surface/reference_water.h"
#include "run_command.h"
#include "temp_folder.h"

namespace {

const int WEST_LOWEST = 60 * GRID_COLS + 90;   /* 29.5N 90.5W */
const int EAST_LOWEST = 120 * GRID_COLS + 270; /* 30.5S 89.5E */
const int SADDLE = 90 * GRID_COLS + 180;       /* 0.5S 179.5E */
// Rows 2 to 177 and either columns 1 to 179 or 181 to 359 lie off the ridge: 176 * 179 = 31504
// cells, the one lowest cell included.
const int FLOOR_CELLS = 176 * 179;             /* each basin's */

/* Two basins behind a ridge: the west's floor at -1000 (its lowest cell
 * -1500), the east's at -3000 (-3500), a ridge of 800 along columns 0 and
 * 180 and over the two rows at each pole, lowest at one saddle of 500. */
std::vector<float> two_basins(void)
{
   std::vector<float> g(GRID_CELLS);
   for (int i = 0; i < GRID_CELLS; i++) {
      int r = i / GRID_COLS, c = i % GRID_COLS;
      // Longitude closes on itself, so it takes two ridge columns to part the basins; with one
      // alone they would meet round the other side.
      bool ridge = c == 0 || c == 180 || r < 2 || r >= GRID_ROWS - 2;
      g[i] = ridge ? 800.0f : c < 180 ? -1000.0f : -3000.0f;
   }
   // The three special cells come after the loop, which writes every cell and would overwrite
   // them.
   g[SADDLE] = 500.0f;
   g[WEST_LOWEST] = -1500.0f;
   g[EAST_LOWEST] = -3500.0f;
   return g;
}

// Holds the same heights twice: in topo.dat, which the commands read, and in grid, from which the
// naive reference computes what they should print. A change to one must be made to the other, or
// the comparisons mean nothing. Folder and file are made anew for each test, so a test may damage
// its file.
class Oceans : public ::testing::Test {
 protected:
   void SetUp() override
   {
      dir = make_temp_folder("oceans");
      ASSERT_FALSE(dir.empty());
      grid = two_basins();
      std::vector<int32_t> stored(GRID_CELLS);
      // The file holds thousandths as 32-bit integers. The cast comes before the multiplication,
      // which loses nothing because the heights are whole metres: -3500 is stored as -3500000.
      for (int i = 0; i < GRID_CELLS; i++)
         stored[i] = (int32_t)grid[i] * 1000;
      ASSERT_EQ(write_grid_atomic((dir + "/topo.dat").c_str(), stored.data()), 0);
   }
   void TearDown() override { remove_folder(dir); }

   // Puts the command name and the grid file ahead of ARGS, so a case lists only its options and
   // level. ARGS is a copy, and the case tables stay as they are.
   RUN flood(std::vector<std::string> args)
   {
      args.insert(args.begin(), {"flood", "@topo.dat"});
      return run_command(cmd_flood, args, dir);
   }

   std::string dir;
   std::vector<float> grid;
};

/* The number after LABEL in TEXT, NaN when it is not there. */
double number_after(const std::string &text, const std::string &label)
{
   size_t at = text.find(label);
   // atof stops at the first character that is not part of a number, so a unit or line end after
   // it does no harm. NaN equals nothing and is near nothing, so a missing label fails the
   // caller's check.
   return at == std::string::npos ? NAN : atof(text.c_str() + at + label.size());
}

TEST_F(Oceans, AnOceanBelowTheRidgeLeavesTheOtherBasinDry)
{
   // A place stands for the whole cell around it: 10n,45.2w falls in row 80, column 45, and is
   // reported as that cell's centre, 9.5N 45.5W. A cell floods only when it is strictly below the
   // level, so at 500 the saddle is still dry and at 501 it joins both floors, adding itself to
   // the count.
   const struct {
      const char *name;
      std::vector<std::string> args;
      int source; /* -1: every cell below the level */
      int level;
      long cells;
      // Text that standard output must contain: mostly the source as the command understood it,
      // but the level line in the -0 case.
      const char *from;
   } cases[] = {
      {"from the west, title's spelling", {"--ocean", "29.5N,90.5W", "0"}, WEST_LOWEST, 0,
       FLOOR_CELLS, "ocean from: 29.5N 90.5W"},
      {"from the west, signed degrees", {"--ocean=29.5,-90.5", "0"}, WEST_LOWEST, 0, FLOOR_CELLS,
       "ocean from: 29.5N 90.5W"},
      {"from any floor cell, lower case", {"--ocean", "10n,45.2w", "0"}, 80 * GRID_COLS + 45, 0,
       FLOOR_CELLS, "ocean from: 9.5N 45.5W"},
      {"the lowest cell: the east", {"--ocean", "lowest", "0"}, EAST_LOWEST, 0, FLOOR_CELLS,
       "ocean from: 30.5S 89.5E"},
      {"the lowest, in capitals", {"--ocean", "LOWEST", "0"}, EAST_LOWEST, 0, FLOOR_CELLS,
       "ocean from: 30.5S 89.5E"},
      {"as the title writes it, with a space", {"--ocean", "29.5N 90.5W", "0"}, WEST_LOWEST, 0,
       FLOOR_CELLS, "ocean from: 29.5N 90.5W"},
      {"a space and blanks around a comma", {"--ocean", " 29.5N , 90.5W ", "0"}, WEST_LOWEST, 0,
       FLOOR_CELLS, "ocean from: 29.5N 90.5W"},
      {"a level of -0 is 0", {"--ocean", "lowest", "-0"}, EAST_LOWEST, 0, FLOOR_CELLS,
       "level: 0\n"},
      {"the east from the west at the saddle: still apart", {"--ocean", "29.5N,90.5W", "500"},
       WEST_LOWEST, 500, FLOOR_CELLS, ""},
      {"above the saddle: one ocean", {"--ocean", "29.5N,90.5W", "501"}, WEST_LOWEST, 501,
       2 * FLOOR_CELLS + 1, ""},
      {"the bathtub floods both", {"0"}, -1, 0, 2 * FLOOR_CELLS, ""},
      {"from the ridge below it: nothing", {"--ocean", "89.5N,0.5W", "0"}, 0, 0, 0, ""},
   };
   for (const auto &c : cases) {
      SCOPED_TRACE(c.name);
      RUN run = flood(c.args);
      ASSERT_EQ(run.status, 0) << run.err;
      std::vector<char> wet =
         c.source < 0 ? std::vector<char>() : naive_ocean(grid, c.source, c.level);
      // The radius is the one the command assumes when no --radius is given; the layer's depth is
      // compared on that footing.
      FLOOD_STATS want = c.source < 0 ? naive_flood(grid, c.level, 6371.0)
                                      : naive_water(grid, wet, c.level, 6371.0);
      // Checks the reference against the count worked out by hand, so that an error in the
      // reference cannot pass as agreement with the command.
      EXPECT_EQ(want.cells, c.cells);
      EXPECT_EQ(number_after(run.out, "flooded cells: "), (double)c.cells) << run.out;
      // The command prints a percentage while the reference holds a fraction, hence the factor of
      // 100.
      EXPECT_NEAR(number_after(run.out, "surface: "), 100.0 * want.fraction, 1e-4) << run.out;
      EXPECT_NEAR(number_after(run.out, "global equivalent layer: "), want.gel, 1e-3) << run.out;
      EXPECT_NE(run.out.find(c.from), std::string::npos) << run.out;
      // The source line must appear when an ocean was asked for and be absent for the bathtub.
      EXPECT_EQ(run.out.find("ocean from") != std::string::npos, c.source >= 0) << run.out;
   }
}

/* The level printed for a target is the least whole number at which the
 * naive water reaches it: at the level it does, one below it does not. */
TEST_F(Oceans, SolvedLevelIsTheLeastWholeNumberThatReaches)
{
   // Must equal the --radius given to the command below, since areas and volumes depend on it.
   const double R = 3389.5;
   const double sphere = sphere_area(R);
   // Each args list must end with the target's option and its value, which the loop reads back
   // from there. For 20 percent of the west the level is -999: at -1000 only the lowest cell is
   // wet, one higher the whole floor is, nearly half the sphere. 99 percent needs both floors,
   // about 99.4 percent together, so it is reached at 501.
   const struct {
      const char *name;
      std::vector<std::string> args;
      int source;
   } cases[] = {
      {"a share of the west", {"--ocean", "29.5N,90.5W", "--share", "20"}, WEST_LOWEST},
      {"a GEL of the west", {"--ocean", "29.5N,90.5W", "--gel", "137"}, WEST_LOWEST},
      {"a share beyond the saddle", {"--ocean", "29.5N,90.5W", "--share", "99"}, WEST_LOWEST},
      {"a volume from the lowest", {"--ocean", "lowest", "--volume", "1.5e7"}, EAST_LOWEST},
      {"a GEL in the bathtub", {"--gel", "1000"}, -1},
      {"a volume in the bathtub", {"--volume", "1.5e7"}, -1},
   };
   for (const auto &c : cases) {
      SCOPED_TRACE(c.name);
      std::vector<std::string> args = c.args;
      // Every case gets the radius because --volume is refused without it.
      args.insert(args.begin(), {"--radius", "3389.5"});
      RUN run = flood(args);
      ASSERT_EQ(run.status, 0) << run.err;
      double level = number_after(run.out, "level: ");
      // Also stops here when no level was printed, as NaN does not equal itself.
      ASSERT_EQ(level, floor(level)) << run.out;
      const std::string kind = c.args[c.args.size() - 2];
      double target = atof(c.args.back().c_str());
      // Measures the naive water at level l in the target's own unit: percent of the sphere, layer
      // depth, or volume. The ocean is traced again for each level, since its extent changes with
      // it.
      auto measure = [&](double l) {
         FLOOD_STATS s = c.source < 0 ? naive_flood(grid, l, R)
                                      : naive_water(grid, naive_ocean(grid, c.source, l), l, R);
         return kind == "--share" ? 100.0 * s.area / sphere : kind == "--gel" ? s.gel : s.volume;
      };
      // The tiny allowance is for rounding in sums over many cells. The next check needs none: one
      // level lower must fall short outright.
      EXPECT_GE(measure(level), target * (1.0 - 1e-12)) << "level " << level;
      EXPECT_LT(measure(level - 1.0), target) << "level " << level;
      // substr(2) drops the two dashes, so the line reads "solved for: share 20", with the value
      // as it was typed.
      EXPECT_NE(run.out.find("solved for: " + kind.substr(2) + " " + c.args.back()),
                std::string::npos)
         << run.out;
   }
}

// Several cases are texts that C's strtod would accept, such as 0x10, inf and 1e300; the command
// must be stricter than that.
TEST_F(Oceans, UsageErrors)
{
   const struct {
      const char *name;
      std::vector<std::string> args;
      // Only the start of the message after the command's name, so the rest of the wording may
      // change freely.
      const char *err;
   } cases[] = {
      {"a latitude beyond the pole", {"--ocean", "90.5N,0E", "0"}, "--ocean needs LAT,LON"},
      {"a signed number with its letter", {"--ocean", "-10N,5E", "0"}, "--ocean needs LAT,LON"},
      {"a longitude's letter on the latitude", {"--ocean", "10E,5N", "0"}, "--ocean needs"},
      {"one coordinate", {"--ocean", "10N", "0"}, "--ocean needs LAT,LON"},
      {"three coordinates", {"--ocean", "1,2,3", "0"}, "--ocean needs LAT,LON"},
      {"a word", {"--ocean", "highest", "0"}, "--ocean needs LAT,LON"},
      {"a share of 0", {"--share", "0"}, "--share needs a percentage above 0, at most 100: 0"},
      {"a share above 100", {"--share", "100.5"}, "--share needs a percentage"},
      {"a negative GEL", {"--gel", "-5"}, "--gel needs a positive number of metres: -5"},
      {"a volume without the body", {"--volume", "1e6"}, "--volume needs the body's --radius"},
      {"two targets", {"--share", "5", "--gel", "5"}, "give one of --share, --gel and --volume"},
      {"a target and a level", {"--share", "5", "0"},
       "--share replaces LEVEL (the level is solved for it): give one or the other: 0"},
      {"a target twice", {"--gel", "5", "--gel", "6"}, "give the target once: gel"},
      {"a level in hexadecimal", {"0x10"}, "LEVEL must be a decimal number"},
      {"a level beyond a billion", {"1e300"}, "LEVEL must be a decimal number from -1e9 to 1e9"},
      {"an infinite level", {"inf"}, "LEVEL must be a decimal number"},
      {"a radius beyond a million km", {"--radius", "1e200", "0"}, "--radius needs a number of km"},
      {"a radius in hexadecimal", {"--radius", "0x10", "0"}, "--radius needs a number of km"},
      {"two places in one", {"--ocean", "1N 2E 3", "0"}, "--ocean needs LAT,LON"},
      {"a target and the curve", {"--share", "5", "--curve"}, "--curve gives every level"},
   };
   for (const auto &c : cases) {
      SCOPED_TRACE(c.name);
      RUN run = flood(c.args);
      EXPECT_EQ(run.status, EXIT_USAGE);
      EXPECT_EQ(run.out, "");
      // rfind from position 0 can match only at the very start, so this tests a prefix.
      EXPECT_EQ(run.err.rfind(std::string("korvi-grid flood: ") + c.err, 0), 0u) << run.err;
   }
}

TEST_F(Oceans, CurveOfTheOceanWithItsGel)
{
   RUN run = flood({"--ocean", "29.5N,90.5W", "--curve"});
   ASSERT_EQ(run.status, 0) << run.err;
   std::vector<std::string> lines;
   // Takes one line per newline; text after the last newline would be left out.
   for (size_t at = 0, end; (end = run.out.find('\n', at)) != std::string::npos; at = end + 1)
      lines.push_back(run.out.substr(at, end - at));
   ASSERT_EQ(lines[0], "level,flooded_cells,flooded_fraction,flooded_area_km2,volume_km3,"
                       "mean_depth,gel");
   // (800 + 3500) / 100 + 1 = 44 levels after the header. The range is the whole grid's, not the
   // western basin's, so the first rows are dry.
   ASSERT_EQ(lines.size(), 1u + 44u) << "-3500 ... 800 by 100";
   for (size_t k = 1; k < lines.size(); k++) {
      double level;
      long cells;
      double fraction, area, volume, depth, gel;
      ASSERT_EQ(sscanf(lines[k].c_str(), "%lf,%ld,%lf,%lf,%lf,%lf,%lf", &level, &cells, &fraction,
                       &area, &volume, &depth, &gel),
                7)
         << lines[k];
      // The reference is computed at the level read from the row itself, so each row is checked on
      // its own terms.
      FLOOD_STATS want = naive_water(grid, naive_ocean(grid, WEST_LOWEST, level), level, 6371.0);
      EXPECT_EQ(cells, want.cells) << lines[k];
      EXPECT_NEAR(gel, want.gel, 1e-5) << lines[k];
      // Levels are multiples of 100 and no other column goes below zero, so this text can only
      // come from a zero printed with a minus sign.
      EXPECT_EQ(lines[k].find("-0.0"), std::string::npos) << "a negative zero: " << lines[k];
   }
}

TEST_F(Oceans, BasinsListsBothWithTheSaddleAsThePass)
{
   RUN table = run_command(cmd_basins, {"basins", "@topo.dat"}, dir);
   ASSERT_EQ(table.status, 0) << table.err;
   RUN csv = run_command(cmd_basins, {"basins", "--csv", "--radius", "3389.5", "@topo.dat"}, dir);
   ASSERT_EQ(csv.status, 0) << csv.err;
   // The western basin is full at its pass, 500. The saddle itself is not below that level, so the
   // full basin is exactly its floor cells.
   FLOOD_STATS full = naive_water(grid, naive_ocean(grid, WEST_LOWEST, 500.0), 500.0, 3389.5);
   char west[256];
   // The whole CSV is compared as text, so these formats must match the command's digit for digit:
   // three decimals for heights, nine in the exponent form for area and volume.
   snprintf(west, sizeof west,
            "2,29.5N 90.5W,-1500.000,500.000,0.5S 179.5E,30.5S 89.5E,%d,%.9e,%.9e\n", FLOOR_CELLS,
            full.area, full.volume);
   EXPECT_EQ(csv.out, std::string("rank,lowest,height,spill_level,pass,into,cells,area_km2,"
                                  "volume_km3\n"
                                  "1,30.5S 89.5E,-3500.000,never,,,,,\n") +
                         west);
   /* The table: a header and the same two basins; the lowest never fills,
    * so it has no cells, area or volume when full (no zeros that would read
    * as an empty basin). */
   EXPECT_NE(table.out.find("   1  30.5S 89.5E       -3500.000  never spills  -              -"
                            "                   -             -             -\n"),
             std::string::npos)
      << table.out;
   // 31504 is FLOOR_CELLS written out; it must follow any change to the ridge.
   EXPECT_NE(table.out.find("   2  29.5N 90.5W       -1500.000       500.000  0.5S 179.5E    "
                            "30.5S 89.5E     31504"),
             std::string::npos)
      << table.out;
   EXPECT_EQ(std::count(table.out.begin(), table.out.end(), '\n'), 4); /* the radius, the header */
   EXPECT_EQ(table.out.rfind("radius: 6371 km (the Earth's, for want of a sidecar)\n", 0), 0u);
   // Two lines are the header and the one basin asked for.
   RUN top = run_command(cmd_basins, {"basins", "--top", "1", "--csv", "@topo.dat"}, dir);
   EXPECT_EQ(std::count(top.out.begin(), top.out.end(), '\n'), 2) << top.out;
   const std::vector<std::vector<std::string>> bad = {
      {"basins", "--top", "0", "@topo.dat"},
      {"basins", "--radius", "0", "@topo.dat"},
      {"basins"},
      {"basins", "@topo.dat", "@topo.dat"},
   };
   for (const auto &args : bad) {
      RUN run = run_command(cmd_basins, args, dir);
      EXPECT_EQ(run.status, EXIT_USAGE) << args[1];
      EXPECT_EQ(run.err.rfind("korvi-grid basins: ", 0), 0u) << run.err;
   }
}

// Results are degrees north and degrees east, so S and W come out negative. An east longitude of
// 360 is kept, not folded to 0. A letter excludes a sign, and must follow its number without a
// blank.
TEST(Position, ReadAsTheTitleWritesItOrAsSignedDegrees)
{
   const struct {
      const char *text;
      int ok;
      double lat, east;
   } cases[] = {
      {"64.5N,9.5W", 0, 64.5, -9.5}, {"42.5S,70.5E", 0, -42.5, 70.5}, {"64.5,-9.5", 0, 64.5, -9.5},
      {"-90,360", 0, -90.0, 360.0},  {"0n,0e", 0, 0.0, 0.0},           {"90N,180W", 0, 90.0, -180.0},
      {"90.1N,0E", -1, 0, 0},        {"0N,361E", -1, 0, 0},            {"+5N,0E", -1, 0, 0},
      {"5,", -1, 0, 0},              {",5", -1, 0, 0},                 {"N,E", -1, 0, 0},
      {"5W,5N", -1, 0, 0},           {"5 N,5E", -1, 0, 0},             {"", -1, 0, 0},
   };
   for (const auto &c : cases) {
      // 99 is not an expected value in any case, so an output left unset would show.
      double lat = 99.0, east = 99.0;
      EXPECT_EQ(parse_position(c.text, &lat, &east), c.ok) << c.text;
      if (c.ok == 0) {
         EXPECT_EQ(lat, c.lat) << c.text;
         EXPECT_EQ(east, c.east) << c.text;
      }
   }
   EXPECT_EQ(parse_position(NULL, NULL, NULL), -1);
}

} // namespace

TEST_F(Oceans, SaysWhatItMeasuresWhenItIsNotWhatWasMeant)
{
   /* A source at or above the level floods nothing, and says so. */
   RUN ridge = flood({"--ocean", "89.5N 0.5W", "0"});
   // An ocean that floods nothing is still a valid answer: the explanation goes to standard error
   // and the exit status stays 0.
   ASSERT_EQ(ridge.status, 0) << ridge.err;
   EXPECT_NE(ridge.err.find("korvi-grid flood: the source 89.5N 0.5W stands at 800.000, not "
                            "below the level: its ocean floods nothing"),
             std::string::npos)
      << ridge.err;
   // From a source below the level, nothing may remain on standard error once the note about the
   // radius is taken out.
   RUN floor = flood({"--ocean", "29.5N 90.5W", "0"});
   EXPECT_EQ(without_radius_note(floor.err), "");

   /* A file shorter or longer than a grid file is measured as the viewer
    * reads it, and flood and basins say so first. */
   std::string topo = dir + "/topo.dat";
   ASSERT_EQ(truncate(topo.c_str(), GRID_FILE_BYTES - 100), 0);
   RUN shorter = flood({"0"});
   EXPECT_EQ(shorter.status, 0);
   EXPECT_NE(shorter.err.find("topo.dat is 100 bytes short of a grid file"), std::string::npos)
      << shorter.err;
   // Lengthening with truncate pads with zero bytes, so the 100 bytes cut above do not come back.
   // From here on only the status and the notice can be checked, not the basins' figures.
   ASSERT_EQ(truncate(topo.c_str(), GRID_FILE_BYTES + 7), 0);
   RUN longer = run_command(cmd_basins, {"basins", "@topo.dat"}, dir);
   EXPECT_EQ(longer.status, 0);
   EXPECT_NE(longer.err.find("topo.dat is 7 bytes longer than a grid file"), std::string::npos)
      << longer.err;
}
