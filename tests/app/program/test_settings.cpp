/* Tests of korvi.ini's handling: the five keys read as Allegro reads them
 * (held against Allegro itself, without a display), the text edited byte for
 * byte, and the file written only by save_settings, never by Allegro. */
#include <gtest/gtest.h>

#include <allegro.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "program.h"
#include "temp_folder.h"

namespace {

// The five settings as one value that can be returned, copied and compared, which a bare array
// cannot. Entries are indexed by the SETTING_ constants, in the order colour depth, fullscreen,
// width, height, use of hardware.
struct VALUES {
   int v[SETTING_COUNT];
   // Comparing bytes is the same as comparing the numbers here, because an array of ints has no
   // padding between its elements.
   bool operator==(const VALUES &o) const { return memcmp(v, o.v, sizeof v) == 0; }
   bool operator!=(const VALUES &o) const { return !(*this == o); }
};

// Found by googletest through the namespace of VALUES, so a failed comparison prints "16 0 640 480
// 1" and not a dump of raw bytes.
std::ostream &operator<<(std::ostream &out, const VALUES &values)
{
   for (int k = 0; k < SETTING_COUNT; k++)
      out << (k ? " " : "") << values.v[k];
   return out;
}

// Written out rather than taken from SETTING_DEFAULTS, so a default changed there makes these
// tests fail.
const VALUES DEFAULTS = {{16, 0, 640, 480, 1}};

VALUES read_text(const std::string &text)
{
   // Left unset on purpose of the comparison that follows: read_settings_text has to fill each
   // entry, with the default where the text gives no value.
   VALUES values;
   read_settings_text(text, values.v);
   return values;
}

/* The five values as Allegro's own reader gives them for TEXT. */
VALUES read_with_allegro(const std::string &text)
{
   VALUES values;
   std::string copy = text; /* set_config_data takes no const */
   // The length is passed, so the text needs no terminator. The call replaces the configuration
   // Allegro held before, so nothing from an earlier text remains.
   set_config_data(copy.data(), (int)copy.size());
   // A NULL section means the keys before the first section header, and a key that is not found
   // there yields the default passed with it.
   for (int k = 0; k < SETTING_COUNT; k++)
      values.v[k] = get_config_int(NULL, SETTING_NAMES[k], SETTING_DEFAULTS[k]);
   return values;
}

/* Allegro without a system driver: its configuration routines need no
 * display. */
class Settings : public ::testing::Test {
protected:
   // SYSTEM_NONE lets this run on a machine without a screen. If it fails, the ASSERT keeps the
   // test body from running.
   void SetUp() override { ASSERT_EQ(0, install_allegro(SYSTEM_NONE, &errno, atexit)); }
   void TearDown() override { allegro_exit(); }
};

// DEFAULTS with one entry changed: with(SETTING_WIDTH, 800) is {16, 0, 800, 480, 1}.
VALUES with(int key, int value)
{
   VALUES values = DEFAULTS;
   values.v[key] = value;
   return values;
}

TEST_F(Settings, ReadsTheKeysAsAllegroDoes)
{
   // The overflow rows follow from a 64-bit long cut down to an int. 99999999999 less 23 times
   // 2^32 leaves 1215752191; the longer number is first held at the largest long, whose low 32
   // bits are all ones, which is -1 as an int.
   struct {
      const char *name;
      std::string text;
      VALUES expected;
      // False marks a deliberate difference. The row then requires Allegro's answer to differ from
      // the expected one, so it fails if the two readers ever come to agree.
      bool allegro_agrees;
   } cases[] = {
      {"empty file", "", DEFAULTS, true},
      {"all five", "Color_depth = 32\nFullscreen = 1\nWidth = 800\nHeight = 600\nUse_hardware = 0\n",
       {{32, 1, 800, 600, 0}}, true},
      {"name in any case", "WIDTH=800\n", with(SETTING_WIDTH, 800), true},
      {"blanks around", " \t Width \t=\v 800 \f\t\n", with(SETTING_WIDTH, 800), true},
      {"no equals sign", "Width 800\n", with(SETTING_WIDTH, 800), true},
      {"equals signs repeated", "Width = = 800\n", with(SETTING_WIDTH, 800), true},
      {"the first of two counts", "Width = 800\nWidth = 900\n", with(SETTING_WIDTH, 800), true},
      {"an empty first hides the second", "Width =\nWidth = 900\n", DEFAULTS, true},
      {"after a section", "[system]\nWidth = 800\n", DEFAULTS, true},
      {"section with blanks before", "  [s] junk\nWidth = 800\n", DEFAULTS, true},
      {"empty section name", "[]\nWidth = 800\n", DEFAULTS, true},
      {"section name then =", "[s]=1\nWidth = 800\n", DEFAULTS, true},
      {"not a section: a blank inside", "[a b]\nWidth = 800\n", with(SETTING_WIDTH, 800), true},
      {"not a section: text after", "[s]junk\nWidth = 800\n", with(SETTING_WIDTH, 800), true},
      {"not a section: unclosed", "[\nWidth = 800\n", with(SETTING_WIDTH, 800), true},
      {"comment", "#Width = 800\n # Height = 600\n", DEFAULTS, true},
      {"a # ends the name", "Wi#dth = 800\nHeight #= 600\n", with(SETTING_HEIGHT, 0), true},
      {"CR LF", "Width = 800\r\nHeight = 600\r\n", {{16, 0, 800, 600, 1}}, true},
      {"CR alone", "Width = 800\rHeight = 600", {{16, 0, 800, 600, 1}}, true},
      {"LF CR", "Width = 800\n\rHeight = 600\n\r", {{16, 0, 800, 600, 1}}, true},
      {"hexadecimal", "Width = 0x320\n", with(SETTING_WIDTH, 800), true},
      {"octal", "Width = 010\n", with(SETTING_WIDTH, 8), true},
      {"signs", "Width = -5\nHeight = +7\n", {{16, 0, -5, 7, 1}}, true},
      {"not a number", "Color_depth = deep\n", with(SETTING_COLOR_DEPTH, 0), true},
      {"number then text", "Width = 5 6\n", with(SETTING_WIDTH, 5), true},
      {"past an int", "Width = 99999999999\n", with(SETTING_WIDTH, 1215752191), true},
      {"past a long", "Width = 99999999999999999999999\n", with(SETTING_WIDTH, -1), true},
      /* Allegro decodes UTF-8 first, and the Latin-1 é swallows the line
       * break: it loses the key on the next line. */
      {"Latin-1 letter ending a comment", "# caf\xe9\nWidth = 800\n", with(SETTING_WIDTH, 800),
       false},
      {"Latin-1 comment", "# R\xe9glages de l'\xe9" "cran \xa9 2003\nWidth = 800\n",
       with(SETTING_WIDTH, 800), true},
      /* Allegro takes Unicode blanks for blanks. */
      {"an ideographic space before the name", "\u3000Width = 800\n", with(SETTING_WIDTH, 800),
       true},
      {"an ideographic space before the value", "Width = \u3000" "800\n",
       with(SETTING_WIDTH, 800), true},
      {"blanks of other widths around '='", "Width\u2009=\u1680\u202f" "800\n",
       with(SETTING_WIDTH, 800), true},
      {"a value of Unicode blanks is empty", "Width =\u2003\u2028\nWidth = 900\n", DEFAULTS,
       true},
      {"a no-break space is no blank", "Width\u00a0= 800\n", DEFAULTS, true},
      {"a letter after the number", "Width = 800\u00e9\n", with(SETTING_WIDTH, 800), true},
      {"capital I with a dot above matches i", "W\u0130DTH = 800\n", with(SETTING_WIDTH, 800),
       true},
      {"a small dotless i does not", "W\u0131dth = 800\n", DEFAULTS, true},
      /* An overlong form is no UTF-8: its bytes stand for themselves, where
       * Allegro would decode it to a space. */
      {"an overlong space is no blank", "\xc0\xa0Width = 800\n", DEFAULTS, false},
   };
   for (auto &c : cases) {
      EXPECT_EQ(c.expected, read_text(c.text)) << c.name;
      if (c.allegro_agrees)
         EXPECT_EQ(c.expected, read_with_allegro(c.text)) << c.name << " (Allegro)";
      else
         EXPECT_NE(c.expected, read_with_allegro(c.text)) << c.name << " (Allegro)";
   }
}

/* A line of a random configuration text, from pieces that matter to the
 * reader: ASCII, and UTF-8 blanks and letters. */
std::string random_line(std::mt19937 *random)
{
   // The empty start is listed three times among eight entries, so three lines in eight begin
   // directly with the name.
   static const char *const starts[] = {"", "", "", " ", "\u3000", "\u2002\t", "\u00a0",
                                        "\u1680"};
   // Keys in mixed case stand beside near misses and section headers. A valid header such as [s]
   // hides the keys on the lines after it, so the place of a line in the text matters too.
   static const char *const names[] = {"Width", "height", "COLOR_DEPTH", "Fullscreen",
                                       "Use_hardware", "Widths", "[s]", "[", "[a b]", "#x",
                                       "", "Wid#th", "[]", "HE\u0130GHT", "W\u00eddth",
                                       "[\u00e9]", "[s]\u3000x", "Width\u00a0"};
   static const char *const separators[] = {" = ", "=", " ", "", "==", "\t=\v", " # ",
                                            "\u3000=\u2009", "\u202f", "\u00a0=", "=\u2028"};
   static const char *const values[] = {"800", "0x20", "-3", "017", "deep", "", "5 6",
                                        "99999999999", "+0", "1 ", "[x]", "=7", "\u3000" "800",
                                        "800\u200a", "\u00e9", "\u3000", "7\u3000x",
                                        "\u00a0" "5"};
   static const char *const endings[] = {"\n", "\r\n", "\r", "\n\r", "\n\n"};
   // Takes the engine's output modulo N instead of using a standard distribution. The sequence of
   // mt19937 is fixed by the C++ standard and that of the distributions is not, so a seed gives
   // the same texts with any library.
   auto pick = [random](const char *const *list, size_t n) {
      return std::string(list[(*random)() % n]);
   };
   // One draw per statement keeps the order of the draws fixed. Joined in a single expression, the
   // calls could be evaluated in any order and the same seed could give other lines.
   std::string line = pick(starts, sizeof starts / sizeof *starts);
   line += pick(names, sizeof names / sizeof *names);
   line += pick(separators, sizeof separators / sizeof *separators);
   line += pick(values, sizeof values / sizeof *values);
   return line + pick(endings, sizeof endings / sizeof *endings);
}

std::string random_text(std::mt19937 *random)
{
   std::string text;
   // 0 to 11 lines, so the empty text occurs as well.
   int lines = (int)((*random)() % 12);
   for (int i = 0; i < lines; i++)
      text += random_line(random);
   // The draw comes before the test for an empty text, so it is consumed either way. One byte is
   // removed: a final "\n" disappears, while "\r\n" still leaves "\r".
   if ((*random)() % 3 == 0 && !text.empty())
      text.pop_back(); /* no line ending at the end */
   return text;
}

TEST_F(Settings, RandomTextsReadAsAllegroReadsThem)
{
   // The fixed seed makes a failure repeatable, and the ASSERT in the loop stops at the first text
   // on which the readers differ and prints it.
   std::mt19937 random(20031);
   for (int i = 0; i < 3000; i++) {
      std::string text = random_text(&random);
      ASSERT_EQ(read_with_allegro(text), read_text(text)) << "text: " << text;
   }
}

/* CODE as UTF-8. */
std::string utf8(unsigned code)
{
   std::string out;
   if (code < 0x80)
      return std::string(1, (char)code);
   // Expects a code of at most 0x10FFFF, and does not reject surrogates; the caller skips those.
   int length = code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
   // Indexed by the length of the sequence, 2 to 4, so the first two entries are never read.
   static const unsigned char LEADS[5] = {0, 0, 0xC0, 0xE0, 0xF0};
   // The lead byte takes the highest bits and the loop adds six bits per following byte. For
   // U+00E9 the length is 2: 0xC0 | 3 gives 0xC3, then 0x80 | 0x29 gives 0xA9.
   out += (char)(LEADS[length] | (code >> (6 * (length - 1))));
   for (int k = length - 2; k >= 0; k--)
      out += (char)(0x80 | ((code >> (6 * k)) & 0x3F));
   return out;
}

/* Every code point between a name and a value, and in a name: a blank
 * ends the name where Allegro's uisspace says so, and a letter matches
 * where Allegro's utolower says so. */
TEST_F(Settings, EveryCodePointReadsAsAllegroReadsIt)
{
   for (unsigned code = 1; code <= 0x10FFFF; code++) {
      // Surrogates have no valid UTF-8 form, and the two line breaks would split the text into two
      // lines rather than test a character within one.
      if ((code >= 0xD800 && code <= 0xDFFF) || code == '\n' || code == '\r')
         continue;
      const std::string c = utf8(code);
      // A space makes the first text read 800 and the second 640, since the name then ends after
      // the W. The letter i does the reverse: "Widthi800" is another name, and "Width = 800"
      // matches.
      for (const std::string &text : {"Width" + c + "800\n", "W" + c + "dth = 800\n"}) {
         // Asks Allegro for the width alone instead of calling read_with_allegro, which saves four
         // lookups on each of some 2.2 million texts.
         VALUES ours = read_text(text);
         std::string copy = text;
         set_config_data(copy.data(), (int)copy.size());
         ASSERT_EQ(get_config_int(NULL, "Width", 640), ours.v[SETTING_WIDTH])
            << "U+" << std::hex << code;
      }
   }
}

TEST(EditSettingsText, ChangesOnlyTheKeysThatNeedIt)
{
   // Missing keys are added in this order, each with the value in use.
   const std::string ADDED_ALL =
      "Color_depth = 16\nFullscreen = 0\nWidth = 640\nHeight = 480\nUse_hardware = 1\n";
   // Lacks only Width, so in the rows that start with it the one change expected is the one to the
   // Width line after it.
   const std::string FOUR = "Color_depth = 16\nFullscreen = 0\nHeight = 480\nUse_hardware = 1\n";
   // The literal is split after \xe9 because a hexadecimal escape takes in each hex digit that
   // follows, and the c of "cran" is one.
   const std::string LATIN1 = "# R\xe9glages de l'\xe9" "cran \xa9 2003\n";
   // Missing keys are expected at the top because at the end they could fall inside a section,
   // where the reader does not look. A present key keeps its line if its value is usable: 0x280
   // already reads as 640 and stays, while "deep" reads as 0 and is rewritten as 0.
   struct {
      const char *name;
      std::string text;
      VALUES values;
      std::string expected;
      // Keys added or rewritten, which is also the return value of edit_settings_text.
      int changes;
   } cases[] = {
      {"no file", "", DEFAULTS, ADDED_ALL, 5},
      {"complete, kept byte for byte",
       LATIN1 + "color_depth=16\r\n  Fullscreen 0\nWidth = 0x280 # mine\nHeight = 480\n"
                "Use_hardware = 1\n\n[system]\nkeyboard = fr\n\xff\xfe",
       DEFAULTS, "", 0},
      {"a missing key goes on top", LATIN1 + "Color_depth = 32\n[s]\nWidth = 9\n",
       with(SETTING_COLOR_DEPTH, 32),
       "Fullscreen = 0\nWidth = 640\nHeight = 480\nUse_hardware = 1\n" + LATIN1 +
          "Color_depth = 32\n[s]\nWidth = 9\n",
       4},
      {"added with the file's line ending", FOUR.substr(0, 16) + "\r\n",
       DEFAULTS,
       "Fullscreen = 0\r\nWidth = 640\r\nHeight = 480\r\nUse_hardware = 1\r\nColor_depth = 16\r\n",
       4},
      {"a blank line is no line ending", "Color_depth = 16\n\n", DEFAULTS,
       "Fullscreen = 0\nWidth = 640\nHeight = 480\nUse_hardware = 1\nColor_depth = 16\n\n", 4},
      {"no line ending at all", "Color_depth = 16", DEFAULTS,
       "Fullscreen = 0\nWidth = 640\nHeight = 480\nUse_hardware = 1\nColor_depth = 16", 4},
      {"not a number", FOUR + "Width = deep  \r\n", with(SETTING_WIDTH, 0),
       FOUR + "Width = 0\r\n", 1},
      {"empty value", FOUR + "width=\n", DEFAULTS, FOUR + "width = 640\n", 1},
      {"name alone", FOUR + "\tWidth", DEFAULTS, FOUR + "\tWidth = 640", 1},
      {"past an int", FOUR + "Width = 99999999999\n", with(SETTING_WIDTH, 1215752191),
       FOUR + "Width = 1215752191\n", 1},
      {"only the first of two", FOUR + "Width = x\nWidth = y\n", with(SETTING_WIDTH, 0),
       FOUR + "Width = 0\nWidth = y\n", 1},
      {"found after a Unicode blank, name kept as written", FOUR + "\u3000W\u0130DTH =\u3000x\n",
       with(SETTING_WIDTH, 0), FOUR + "\u3000W\u0130DTH = 0\n", 1},
      {"lines changed in the file's order",
       "Width = a\nUse_hardware = b\nHeight = c\nFullscreen = d\nColor_depth = e\n",
       {{0, 0, 0, 0, 0}},
       "Width = 0\nUse_hardware = 0\nHeight = 0\nFullscreen = 0\nColor_depth = 0\n", 5},
   };
   for (auto &c : cases) {
      // A row with no expected text of its own wants its input back unchanged.
      if (c.expected.empty())
         c.expected = c.text;
      std::string edited;
      EXPECT_EQ(c.changes, edit_settings_text(c.text, c.values.v, &edited)) << c.name;
      EXPECT_EQ(c.expected, edited) << c.name;
      // Checks the table itself: the values handed to the edit must be those the reader gets from
      // the same text, as they are in the program.
      EXPECT_EQ(c.values, read_text(c.text)) << c.name << ": the values used come from it";
   }
}

/* Whatever the text, the edited one reads as the values used, and needs no
 * further edit. */
TEST(EditSettingsText, RandomTextsComeBackWithTheirValues)
{
   std::mt19937 random(1983);
   for (int i = 0; i < 3000; i++) {
      std::string text = random_text(&random), edited, again;
      VALUES values = read_text(text);
      int changes = edit_settings_text(text, values.v, &edited);
      // Guards the meaning of the edit: added or rewritten lines must not change what any of the
      // five keys reads as.
      ASSERT_EQ(values, read_text(edited)) << "text: " << text;
      // A second pass must find nothing to do; otherwise the file would be rewritten at each start
      // of the program.
      ASSERT_EQ(0, edit_settings_text(edited, values.v, &again)) << "edited: " << edited;
      if (changes == 0) {
         ASSERT_EQ(text, edited);
      }
   }
}

// Adds a temporary folder of its own to each test, with the settings path inside it. The file
// itself does not exist until a test creates it.
class SettingsFile : public Settings {
protected:
   std::string dir, path;

   void SetUp() override
   {
      // The override replaces the base version, so Allegro is started by this explicit call.
      Settings::SetUp();
      dir = make_temp_folder("settings");
      // Returns before the path is formed; with an empty folder name it would point into the root
      // directory.
      ASSERT_FALSE(dir.empty());
      path = dir + "/korvi.ini";
   }

   void TearDown() override
   {
      EXPECT_EQ(remove_folder(dir), 0);
      Settings::TearDown();
   }

   void put(const std::string &bytes, mode_t mode = 0644)
   {
      // The unnamed stream is closed at the end of this statement, so the bytes are on file before
      // the mode changes. An existing file is overwritten in place and keeps its inode.
      std::ofstream(path, std::ios::binary) << bytes;
      // Sets the mode exactly, whatever the umask left on creation.
      chmod(path.c_str(), mode);
   }

   std::string get() const
   {
      std::ifstream in(path, std::ios::binary);
      // The marker tells a file that cannot be opened from one that is empty.
      return in ? std::string(std::istreambuf_iterator<char>(in), {}) : "<missing>";
   }

   // Shows whether a save put a new file in place, even where the bytes are equal. Gives 0 when
   // there is no file, and follows a symbolic link to its target.
   ino_t inode() const
   {
      struct stat st;
      return stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
   }
};

/* Allegro's configuration marked changed and Allegro shut down: the file's
 * bytes stay as they were.  Only save_settings writes it. */
TEST_F(SettingsFile, AllegroNeverWritesTheFile)
{
   const std::string old = "# \xe9t\xe9 \xa9\nWidth = 800\n[system]\nx = 1\n";
   put(old);
   VALUES values;
   load_settings(path.c_str(), values.v);
   EXPECT_EQ(with(SETTING_WIDTH, 800), values);
   EXPECT_EQ(800, get_config_int(NULL, "Width", 0)) << "Allegro reads the same bytes";
   EXPECT_STREQ("1", get_config_string("system", "x", "")) << "and its own sections";
   // Changes Allegro's copy in memory to a width of 1. Shutting Allegro down is the moment it
   // would write a changed configuration back to its file.
   set_config_int(NULL, "Width", 1);
   allegro_exit();
   EXPECT_EQ(old, get());

   // Runs after Allegro has shut down, so saving must not depend on it. The result keeps Width =
   // 800, not the 1 set in Allegro's copy.
   save_settings();
   EXPECT_EQ("Color_depth = 16\nFullscreen = 0\nHeight = 480\nUse_hardware = 1\n" + old, get());
}

TEST_F(SettingsFile, SavesOnlyWhatIsMissingAndOnlyWhereAllowed)
{
   const std::string complete =
      "Color_depth = 16\nFullscreen = 0\nWidth = 640\nHeight = 480\nUse_hardware = 1\n";
   struct {
      const char *name;
      const char *old; /* NULL: no file */
      mode_t mode;
      std::string expected;
      bool replaced, message;
   } cases[] = {
      {"no file", NULL, 0644, complete, true, false},
      {"complete: not written", complete.c_str(), 0644, complete, false, false},
      {"a key missing", "Width = 640\n", 0644,
       "Color_depth = 16\nFullscreen = 0\nHeight = 480\nUse_hardware = 1\nWidth = 640\n", true,
       false},
      {"read-only: left alone", "Width = 640\n", 0444, "Width = 640\n", false, false},
   };
   for (auto &c : cases) {
      // Each row starts without a file, so neither the bytes nor the read-only mode of the row
      // before carries over.
      unlink(path.c_str());
      if (c.old)
         put(c.old, c.mode);
      ino_t before = inode();
      VALUES values;
      // Has to come before save_settings, which takes no arguments and works from what was loaded.
      // Loading also permits a new save: rows one and three both write, in one process.
      load_settings(path.c_str(), values.v);
      testing::internal::CaptureStderr();
      save_settings();
      std::string said = testing::internal::GetCapturedStderr();
      EXPECT_EQ(c.expected, get()) << c.name;
      // In the first row the inode goes from 0 to that of the new file, which counts as replaced.
      EXPECT_EQ(c.replaced, inode() != before) << c.name;
      EXPECT_EQ("", said) << c.name;
   }
}

/* main saves the settings, and exit calls save_settings again (start-up
 * registers it with atexit): the second call writes nothing, even when the
 * file has lost a key since. */
TEST_F(SettingsFile, SavesOnceAtMost)
{
   put("Width = 800\n");
   VALUES values;
   load_settings(path.c_str(), values.v);
   save_settings();
   EXPECT_EQ("Color_depth = 16\nFullscreen = 0\nHeight = 480\nUse_hardware = 1\nWidth = 800\n",
             get());
   // Puts back a text that lacks four keys, so a second write would show in the bytes. The inode
   // is taken after this, since the first save has already replaced the file.
   put("Width = 800\n");
   ino_t before = inode();
   save_settings();
   EXPECT_EQ("Width = 800\n", get());
   EXPECT_EQ(before, inode());
}

/* What is no regular file, or too large to be settings, is read as no
 * settings at all, said once, and never written over; up to 1 MiB is read. */
TEST_F(SettingsFile, OnlyARegularFileOfSaneSizeIsReadOrWritten)
{
   const std::string MiB(1 << 20, '#');
   const std::string width = "Width = 800\n";
   // The width line has 12 bytes, so 13 are cut from the filler and the final newline makes up the
   // count: 12 + 1048563 + 1 = 1048576, exactly 1 MiB.
   const std::string exactly = width + MiB.substr(width.size() + 1) + "\n";
   // 12 bytes over the limit. The width line comes first, so a reader that took just the beginning
   // would give 800 and not the default.
   const std::string over = width + MiB;
   const std::string not_regular = "korvi: " + path + " is not a regular file; using the default settings\n";
   struct {
      const char *name;
      const char *kind; /* "fifo", "link to fifo" or "file" */
      const std::string *bytes;
      VALUES expected;
      std::string said;
      bool written;
   } cases[] = {
      {"named pipe", "fifo", NULL, DEFAULTS, not_regular, false},
      {"link to a named pipe", "link to fifo", NULL, DEFAULTS, not_regular, false},
      {"1 MiB", "file", &exactly, with(SETTING_WIDTH, 800), "", true},
      {"over 1 MiB", "file", &over, DEFAULTS,
       "korvi: " + path + " is larger than 1 MiB; using the default settings\n", false},
   };
   const std::string pipe = dir + "/pipe";
   for (auto &c : cases) {
      unlink(path.c_str());
      // Both names are cleared because mkfifo and symlink fail on a name that exists.
      unlink(pipe.c_str());
      if (strcmp(c.kind, "file") == 0) {
         put(*c.bytes);
      }
      else {
         // For the link case the pipe is made under its own name, and the settings path becomes
         // the link to it.
         ASSERT_EQ(0, mkfifo(strcmp(c.kind, "fifo") == 0 ? path.c_str() : pipe.c_str(), 0644));
      }
      if (strcmp(c.kind, "link to fifo") == 0) {
         // A relative target is resolved from the folder holding the link, so this reaches the
         // pipe beside it.
         ASSERT_EQ(0, symlink("pipe", path.c_str()));
      }
      ino_t before = inode();
      VALUES values;
      testing::internal::CaptureStderr();
      // Opening a pipe to read normally waits for a writer, and there is none here, so a loader
      // that simply opened the path would hang the test.
      load_settings(path.c_str(), values.v);
      std::string said = testing::internal::GetCapturedStderr();
      EXPECT_EQ(c.expected, values) << c.name;
      EXPECT_EQ(c.said, said) << c.name;
      // Captured apart from the load: the message belongs to loading, and the save that then
      // declines to write must stay silent.
      testing::internal::CaptureStderr();
      save_settings();
      EXPECT_EQ("", testing::internal::GetCapturedStderr()) << c.name;
      EXPECT_EQ(c.written, inode() != before) << c.name;
      struct stat st;
      if (strcmp(c.kind, "file") != 0) {
         // stat follows the link, so this holds for both pipe rows: the path must still lead to a
         // pipe, not to a regular file written over it.
         EXPECT_TRUE(stat(path.c_str(), &st) == 0 && S_ISFIFO(st.st_mode)) << c.name;
      }
      else if (!c.written) {
         EXPECT_EQ(*c.bytes, get()) << c.name;
      }
   }
}

TEST_F(SettingsFile, AFailedWriteLeavesTheFileAndSaysWhy)
{
   /* A folder in place of the file: it can be neither read nor replaced. */
   ASSERT_EQ(0, mkdir(path.c_str(), 0755));
   VALUES values;
   // Outside the capture, so whatever loading prints is not checked here. Unlike with a pipe, the
   // save after it is still attempted and reports its failure.
   load_settings(path.c_str(), values.v);
   EXPECT_EQ(DEFAULTS, values);
   testing::internal::CaptureStderr();
   save_settings();
   std::string said = testing::internal::GetCapturedStderr();
   // The words after the last colon are the system's own text for the error EISDIR.
   EXPECT_EQ("korvi: could not save the settings in " + path + ": Is a directory\n", said);
   struct stat st;
   EXPECT_TRUE(stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode));
}

} // namespace
