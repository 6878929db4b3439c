/* settings.h: korvi.ini, the viewer's five settings, for start-up and the
 * end of the run.
 *
 * The file is Allegro's configuration format, and Allegro still reads its
 * own sections from it, but the viewer reads and writes the five keys
 * itself, on bytes: Allegro would rewrite the whole file at exit, by one
 * truncating write, and would replace every byte that is not UTF-8.
 */
#ifndef KORVI_SETTINGS_H
#define KORVI_SETTINGS_H

#include <string>

#define SETTINGS_FILE "korvi.ini"

/* The five keys, in the order in which they are read and added. */
#define SETTING_COLOR_DEPTH 0
#define SETTING_FULLSCREEN 1
#define SETTING_WIDTH 2
#define SETTING_HEIGHT 3
#define SETTING_USE_HARDWARE 4
#define SETTING_COUNT 5

extern const char *const SETTING_NAMES[SETTING_COUNT];
extern const int SETTING_DEFAULTS[SETTING_COUNT];

/* The five values in TEXT, as Allegro reads them from the part before the
 * first section: the first line of a key (its name in any case) counts; its
 * value is read as C's strtol reads it (decimal, 0x hexadecimal, 0 octal),
 * cut to an int; a key that is missing or empty gets its default. */
void read_settings_text(const std::string &text, int values[SETTING_COUNT]);

/* TEXT with each key that is missing or holds another value than VALUES set
 * to its value, into *EDITED; every other byte as it was.  A key holds its
 * value when its text starts with that number (as read above).  A key found
 * keeps its line, its name as written and its line ending, its value becoming
 * " = N"; a missing one is added at the top of the file as "Name = N", in the
 * order of the keys, with the file's first line ending ("\n" in a file with
 * none).  Returns how many keys it set: 0 when TEXT may stay as it is. */
int edit_settings_text(const std::string &text, const int values[SETTING_COUNT],
                       std::string *edited);

/* Reads PATH's bytes (none when it is missing or unreadable), hands them to
 * Allegro as its configuration, without a file name, so that Allegro reads
 * its own sections from them but never writes them, and reads the five
 * values from them into VALUES.  Remembers PATH and VALUES for
 * save_settings. */
void load_settings(const char *path, int values[SETTING_COUNT]);

/* Writes the values load_settings read back into its file, when a key is
 * missing or holds another value: the file is read again, edited by
 * edit_settings_text and replaced safely (a temporary beside it, flushed,
 * renamed; links followed, mode kept).  A file whose mode forbids writing
 * stays as it is, silently; any other failure leaves it as it was and prints
 * one line on standard error.  Does nothing before load_settings. */
void save_settings(void);

#endif
