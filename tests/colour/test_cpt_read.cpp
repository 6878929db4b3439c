/* Tests of the CPT reader: a table of named small tables (slices, colour
 * forms, HSV, B/F/N, header keys, keys of a categorical table, what GMT
 * writes after a slice) and broken files, each error naming the file and
 * line; and every table Debian's GMT installs reads. */
#include <gtest/gtest.h>

#include <dirent.h>
#include <math.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "colour.h"

namespace {

// One row of the reading test: TEXT is parsed as a file would be, then the table's model, hinge,
// slice count and upper end are compared, and one colour is looked up. A row checks its colour at
// a single z, so that z has to be one where a wrong reading would show.
struct READ_CASE {
   const char *name;
   const char *text;
   int model, hinge, slices;
   double z_last;       /* the last slice's z1 */
   unsigned char at[3]; /* the colour of AT_Z */
   // Chosen to keep clear of rounding where it can: in the first row 255 * 5.0196078 / 10 is
   // 128.0, while z = 5 would give 127.5.
   double at_z;
};

// Some rows settle a choice between two readings. Hue 0 to 120 at the middle is 60, pure yellow
// 255/255/0, where mixing in RGB would give a dark 128/128/0. At z = 0 the hinge row expects
// green, so a shared boundary belongs to the slice above it, not to the cyan end below. The
// categorical keys 2, 0, 1 come out of order, yet 1.5 is green and the last z1 is 3: keys are
// sorted and the last one reaches one unit up.
const READ_CASE READS[] = {
   {"slices in r/g/b", "0 0/0/0 10 255/255/255\n10 255/0/0 20 0/0/255\n", CPT_RGB, HINGE_NONE, 2,
    20, {128, 128, 128}, 5.0196078},
   {"colours as r g b", "0 10 20 30 1 10 20 30\n", CPT_RGB, HINGE_NONE, 1, 1, {10, 20, 30}, 0.5},
   {"a grey level", "0 100 1 200\n", CPT_RGB, HINGE_NONE, 1, 1, {150, 150, 150}, 0.5},
   {"#rrggbb", "0 #ff8000 1 #ff8000\n", CPT_RGB, HINGE_NONE, 1, 1, {255, 128, 0}, 0.3},
   {"names, any case, and gray50", "0 Black 1 white\n1 gray50 2 gray50\n", CPT_RGB, HINGE_NONE, 2,
    2, {127, 127, 127}, 1.5},
   {"an HSV table interpolates hue", "# COLOR_MODEL = hsv\n0 0-1-1 1 120-1-1\n", CPT_HSV,
    HINGE_NONE, 1, 1, {255, 255, 0}, 0.5},
   {"h/s/v in an HSV table", "# COLOR_MODEL = HSV\n0 240/1/1 1 240/1/1\n", CPT_HSV, HINGE_NONE, 1,
    1, {0, 0, 255}, 0.5},
   {"an RGB name in an HSV table", "# COLOR_MODEL = hsv\n0 red 1 red\n", CPT_HSV, HINGE_NONE, 1,
    1, {255, 0, 0}, 0.2},
   {"hinge, range, CRLF, comments and blanks",
    "# HARD_HINGE\r\n# RANGE = -8000/8000\r\n\r\n-1 blue 0 cyan\r\n0 green 1 white\r\n",
    CPT_RGB, HINGE_HARD, 2, 1, {0, 255, 0}, 0.0},
   {"a soft hinge", "# SOFT_HINGE\n-1 0 0 50\n0 100 1 200\n", CPT_RGB, HINGE_SOFT, 2, 1,
    {150, 150, 150}, 0.5},
   {"GMT's L, U and labels after a slice", "0 black 1 white L ;low\n1 white 2 black U\n",
    CPT_RGB, HINGE_NONE, 2, 2, {128, 128, 128}, 0.5},
   {"keys of a categorical table", "2 blue\n0 red\n1 green\n", CPT_RGB, HINGE_NONE, 3, 3,
    {0, 255, 0}, 1.5},
   {"a flat step", "0 50/60/70 5 50/60/70\n", CPT_RGB, HINGE_NONE, 1, 5, {50, 60, 70}, 4.9},
};

struct BROKEN_CASE {
   const char *name;
   const char *text;
   // The beginning of the message only; the reader may add more after it.
   const char *error;
};

// Faults of a single line carry its number; those of the table as a whole, no slice or keys mixed
// with slices, carry the file's name alone. An overlap is reported at the later slice. The 0x10
// row matters because strtod alone would accept it as 16.
const BROKEN_CASE BROKEN[] = {
   {"no slice at all", "# only a comment\nB black\n", "t.cpt: holds no colour slice"},
   {"an unknown name", "0 black 1 white\n1 nocolour 2 white\n", "t.cpt:2: unknown colour name: nocolour"},
   {"a slice backwards", "5 black 1 white\n", "t.cpt:1: the slice runs backwards"},
   {"overlapping slices", "0 black 2 white\n1 black 3 white\n", "t.cpt:2: the slice overlaps"},
   {"a component beyond 255", "0 0/0/300 1 0/0/0\n", "t.cpt:1: colour out of range: 0/0/300"},
   {"a broken r/g/b", "0 0/0 1 0/0/0\n", "t.cpt:1: not a colour: 0/0"},
   {"a slice cut short", "0 black 1\n", "t.cpt:1: a colour is missing"},
   {"not a number", "zero black 1 white\n", "t.cpt:1: not a number: zero"},
   {"a CMYK model", "# COLOR_MODEL = cmyk\n0 black 1 white\n", "t.cpt:1: colour model cmyk"},
   {"a hexadecimal z", "0x10 black 20 white\n", "t.cpt:1: not a number: 0x10"},
   {"a bad hex colour", "0 #12345 1 white\n", "t.cpt:1: not a colour: #12345"},
   {"keys and slices mixed", "0 red\n1 black 2 white\n", "t.cpt: mixes keys"},
};

} // namespace

TEST(CptRead, NamedTables)
{
   for (const READ_CASE &c : READS) {
      SCOPED_TRACE(c.name);
      COLOUR_TABLE t;
      std::string error;
      // A failed parse ends the whole test here, since the checks below would read a table that
      // was not filled; the trace above names the row.
      ASSERT_EQ(parse_colour_table(c.text, "t.cpt", "t", &t, &error), 0) << error;
      EXPECT_EQ(t.model, c.model);
      EXPECT_EQ(t.hinge, c.hinge);
      // Asserted, not expected: back() on an empty vector is undefined.
      ASSERT_EQ((int)t.slices.size(), c.slices);
      EXPECT_DOUBLE_EQ(t.slices.back().z1, c.z_last);
      unsigned char rgb[3];
      table_colour(&t, c.at_z, rgb);
      EXPECT_EQ(std::vector<int>(rgb, rgb + 3), std::vector<int>(c.at, c.at + 3));
   }
}

TEST(CptRead, SpecialColoursAndTheHeaderRange)
{
   COLOUR_TABLE t;
   std::string error;
   // The header's range is far wider than the slices, 0 to 1, and must only be stored: the lookups
   // below still use the slices' own z, so -0.5 is already below the table and takes B.
   ASSERT_EQ(parse_colour_table("# RANGE = -8000/8000\n0 black 1 white\nB 1/2/3\nF white\n"
                                "N 9 8 7\n",
                                "t.cpt", "t", &t, &error),
             0)
      << error;
   ASSERT_TRUE(t.has_range);
   EXPECT_EQ(t.range[0], -8000.0);
   EXPECT_EQ(t.range[1], 8000.0);
   unsigned char rgb[3];
   struct {
      double z;
      int r, g, b;
   } cases[] = {{-0.5, 1, 2, 3}, {1.5, 255, 255, 255}, {NAN, 9, 8, 7}, {1.0, 255, 255, 255},
                {0.0, 0, 0, 0}};
   // z = 0 gives black, not B's 1/2/3: the lowest bound belongs to its slice. NAN compares false
   // with everything, so it needs N's colour by a test of its own.
   for (const auto &c : cases) {
      table_colour(&t, c.z, rgb);
      EXPECT_EQ(std::vector<int>(rgb, rgb + 3), (std::vector<int>{c.r, c.g, c.b})) << c.z;
   }
   /* Without B and F, the ends' own colours; a gap keeps the colour below. */
   ASSERT_EQ(parse_colour_table("0 red 1 red\n2 blue 3 blue\n", "t.cpt", "t", &t, &error), 0);
   // T held B as 1/2/3 until the second parse, so a red of 255 also shows that parsing replaces
   // what an earlier table left.
   table_colour(&t, -5.0, rgb);
   EXPECT_EQ(rgb[0], 255);
   table_colour(&t, 1.5, rgb);
   EXPECT_EQ(rgb[0], 255);
   table_colour(&t, 9.0, rgb);
   EXPECT_EQ(rgb[2], 255);
}

TEST(CptRead, BrokenFilesSayWhereAndWhat)
{
   for (const BROKEN_CASE &c : BROKEN) {
      SCOPED_TRACE(c.name);
      COLOUR_TABLE t;
      std::string error;
      EXPECT_EQ(parse_colour_table(c.text, "t.cpt", "t", &t, &error), -1);
      // rfind from position 0 can match only at the start, so this is a prefix test.
      EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
   }
   COLOUR_TABLE t;
   std::string error;
   EXPECT_EQ(read_colour_table("/nonexistent/x.cpt", "x", &t, &error), -1);
   // Compared whole: the path as given, not the table's name, then the system's text for the
   // error, with no line number because no line was read.
   EXPECT_EQ(error, "/nonexistent/x.cpt: No such file or directory");
}

TEST(CptRead, EveryTableOfDebiansGmtReads)
{
   const std::string top = "/usr/share/gmt/cpt";
   DIR *d = opendir(top.c_str());
   if (!d)
      GTEST_SKIP() << "no GMT tables (Debian's gmt-common)";
   int read = 0;
   std::vector<std::string> folders;
   while (struct dirent *e = readdir(d))
      if (e->d_name[0] != '.')
         folders.push_back(e->d_name);
   closedir(d);
   for (const std::string &folder : folders) {
      // A plain file among the entries makes opendir return NULL; the loop and the closedir below
      // are then both passed over.
      DIR *f = opendir((top + "/" + folder).c_str());
      while (f) {
         struct dirent *e = readdir(f);
         if (!e)
            break;
         std::string name = e->d_name;
         // The length is tested first, as size() - 4 would wrap round for a shorter name and
         // substr would throw.
         if (name.size() < 5 || name.substr(name.size() - 4) != ".cpt")
            continue;
         COLOUR_TABLE t;
         std::string error;
         // An expectation, so one table that fails does not keep the rest from being tried; it is
         // counted in READ all the same.
         EXPECT_EQ(read_colour_table((top + "/" + folder + "/" + name).c_str(), name.c_str(), &t,
                                     &error),
                   0)
            << error;
         read++;
      }
      if (f)
         closedir(f);
   }
   // Keeps the test from passing on nothing when the folder exists but holds few tables or none.
   EXPECT_GT(read, 100);
}

// X11's gray is 190, not the 128 of CSS, and a numbered grey is a percentage of 255: grey95 is
// 242.25, taken as 242.
TEST(ColourNames, X11sValuesAsGmtTakesThem)
{
   struct {
      const char *name;
      int r, g, b;
   } cases[] = {{"white", 255, 255, 255},     {"gray", 190, 190, 190},
                {"GREY", 190, 190, 190},      {"gray0", 0, 0, 0},
                {"gray100", 255, 255, 255},   {"grey95", 242, 242, 242},
                {"mediumaquamarine", 102, 205, 170}, {"darkorange3", 205, 102, 0},
                {"saddlebrown", 139, 69, 19}, {"ivory2", 238, 238, 224}};
   for (const auto &c : cases) {
      double rgb[3];
      ASSERT_EQ(named_colour(c.name, rgb), 0) << c.name;
      EXPECT_EQ(std::vector<double>(rgb, rgb + 3), (std::vector<double>{(double)c.r, (double)c.g,
                                                                         (double)c.b}))
         << c.name;
   }
   double rgb[3];
   // A name that merely starts with gray is not enough: the number must be whole and within 0 ...
   // 100.
   for (const char *unknown : {"gray101", "grayish", "gray-1", "", "nocolour"})
      EXPECT_EQ(named_colour(unknown, rgb), -1) << unknown;
}
