/* program.h: the viewer as a program: start-up in its fixed order, the main
 * loop and the exit report; korvi.ini, its five settings; and how the run is
 * ended from outside (a stop signal, the loss of the X display).
 *
 * This is the top of the viewer: it calls the views, the readout, the
 * overlay and the shared viewer state, and nothing below calls it.  main is its only caller
 * but the tests.
 */
#ifndef KORVI_PROGRAM_H
#define KORVI_PROGRAM_H

#include <string>

/* ---- Start-up, main loop, exit report (startup.cpp) ---- */

/* The process exit statuses of the viewer; a grid file that cannot be opened
 * ends it with EXIT_DATA_FILE (data.h). */
#define EXIT_NORMAL 0
#define EXIT_STARTUP_FAILED 1

/* Everything from the settings file to the terrain mesh, in its fixed order.
 * Returns 0 when ready or when a stop signal ended start-up early
 * (stop_signal says which), -1 when the graphics mode or the font failed
 * (the message has been shown).  Once the settings are read, exit saves
 * them (save_settings is registered with atexit): a data file that cannot be
 * opened ends the process with status 9, korvi.ini saved. */
int init_viewer(void);

/* One frame of the shown view, then the view keys, until Escape is held or
 * a stop signal has come. */
void run_main_loop(void);

/* Formats the exit report "Frames: N, Seconds: S, FPS: F" into BUF, from
 * FRAMES drawn over TICKS of 20 ms. */
void format_exit_report(char *buf, int size, int frames, int ticks);

/* Shows "Frames: N, Seconds: S, FPS: F" (after the window is closed). */
void show_exit_report(void);

/* ---- korvi.ini (settings.cpp, settings_text.cpp) ----
 * The file is Allegro's configuration format, and Allegro still reads its
 * own sections from it, but the viewer reads and writes the five keys
 * itself, on bytes: Allegro would rewrite the whole file at exit, by one
 * truncating write, and would replace every byte that is not UTF-8. */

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

/* Reads PATH's bytes (none when it is missing or unreadable, when it is not
 * a regular file, links followed, or holds more than 1 MiB: for those two,
 * one line on standard error says that the defaults are used), hands them to
 * Allegro as its configuration, without a file name, so that Allegro reads
 * its own sections from them but never writes them, and reads the five
 * values from them into VALUES.  Remembers PATH and VALUES for
 * save_settings. */
void load_settings(const char *path, int values[SETTING_COUNT]);

/* Writes the values load_settings read back into its file, when a key is
 * missing or holds another value: the file is read again, edited by
 * edit_settings_text and replaced safely (a temporary beside it, flushed,
 * renamed; links followed, mode kept).  A file whose mode forbids writing,
 * one that is not a regular file (links followed) and one over 1 MiB stay as
 * they are, silently; any other failure leaves it as it was and prints
 * one line on standard error.  Does nothing before load_settings, nor when
 * called again after it (atexit may call it after main did). */
void save_settings(void);

/* ---- Ended from outside (shutdown.cpp) ----
 * The stop signals themselves are caught by catch_stop_signals (files.h),
 * which the loader and the catch-up of ticks below the program also obey. */

/* The exit status when the X display goes away. */
#define EXIT_DISPLAY_LOST 1

/* Makes a lost X connection end the process at once, from whichever thread
 * finds it: the temporary of a write in progress removed, the line "korvi:
 * lost the connection to the X display" on standard error, exit status
 * EXIT_DISPLAY_LOST, and nothing else run (korvi.ini stays as it is). */
void catch_display_loss(void);

/* STATUS, or 128 + the signal's number once a stop signal has come. */
int exit_status(int status);

#endif
