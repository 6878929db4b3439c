/* front.h: what korvi-grid's commands share around their work: reading a
 * command line, the grid file a command reads, the checks before an output
 * is replaced, progress, the clean-up on a signal, and grid files put in
 * place together.
 *
 * The design decision: nothing here decides an exit status but the usage
 * errors; each check prints one line naming the command and returns 0 or
 * -1, and the command chooses what follows.
 */
#ifndef KORVI_GRIDTOOL_FRONT_H
#define KORVI_GRIDTOOL_FRONT_H

#include <getopt.h>
#include <signal.h>
#include <stdint.h>
#include <stdio.h>

#include <string>
#include <vector>

#include "gridtool.h"
#include "measure.h"

/* ---- Reading a command's arguments (command_line.cpp) ---- */

/* The code a positional argument comes with. */
#define ARG_POSITIONAL 1

/* One argument as given: a positional (ARG_POSITIONAL) or an option (its
 * code: its letter for a short one, its val for a long one), with its
 * value (NULL for an option that takes none). */
typedef struct ARGUMENT {
   int code;
   const char *value;
} ARGUMENT;

/* What a command accepts on its command line. */
typedef struct COMMAND_LINE {
   const char *command;        /* its name, as messages give it */
   const char *usage;          /* printed for --help and after a usage error */
   const char *letters;        /* its short options without values, as getopt takes them ("q") */
   const struct option *longs; /* its long options, ended by a row of zeros; NULL: none */
} COMMAND_LINE;

/* Reads ARGV (ARGV[0] the command's name) into ARGS in order, with
 * getopt_long: an option as --name=value or --name value, exactly as LINE
 * names it; "--" ends the options; a negative number is a value or a
 * positional, never an option.  Returns 0, or -1 when the command is done:
 * --help or -h anywhere printed LINE's usage on standard output (*STATUS
 * 0), or a usage error naming the command was printed (*STATUS
 * EXIT_USAGE).  May be called any number of times in one process. */
int parse_command_line(int argc, char **argv, const COMMAND_LINE *line,
                       std::vector<ARGUMENT> *args, int *status);

/* The value of option CODE the last time ARGS gives it: "" for an option
 * that takes no value, NULL if it is not given. */
const char *option_value(const std::vector<ARGUMENT> &args, int code);

/* The positional arguments of ARGS, in order. */
std::vector<const char *> positionals(const std::vector<ARGUMENT> &args);

/* Prints "korvi-grid COMMAND: MESSAGE[: DETAIL]", a blank line and LINE's
 * usage on standard error; returns EXIT_USAGE. */
int usage_error(const COMMAND_LINE *line, const char *message, const char *detail);

/* Whole decimal number in LO ... HI; returns 0, or -1 if TEXT is anything
 * else (NULL included). */
int parse_long(const char *text, long long lo, long long hi, long long *out);

/* A finite decimal number, written as one (digits, a point, an exponent:
 * no hexadecimal, no "inf" or "nan"); returns 0, or -1 if TEXT is anything
 * else. */
int parse_double(const char *text, double *out);

/* The radii and water levels korvi-grid measures with, beyond which the
 * areas and volumes would overflow or mean nothing: a body from 1 m to a
 * million km (the Sun is 696,000 km), a level within a billion elevation
 * units of 0 (grid values stay within 2,147,484). */
#define RADIUS_MIN_KM 0.001
#define RADIUS_MAX_KM 1e6
#define LEVEL_LIMIT 1e9

/* A radius in km within RADIUS_MIN_KM ... RADIUS_MAX_KM; returns 0, or -1. */
int parse_radius(const char *text, double *km);

/* A water level within -LEVEL_LIMIT ... LEVEL_LIMIT (-0 read as 0);
 * returns 0, or -1. */
int parse_level(const char *text, double *level);

/* How many times ARGS gives option CODE. */
int option_count(const std::vector<ARGUMENT> &args, int code);

/* A position LAT,LON or LAT LON: each a decimal number, either followed by
 * its hemisphere's letter (N or S, E or W, either case) and then not
 * signed, as the viewer's title writes positions ("64.5N 9.5W", or with a
 * comma "64.5N,9.5W"), or signed degrees north and east ("64.5,-9.5");
 * blanks around the parts are allowed.  The latitude within -90 ... 90, the
 * longitude within -360 ... 360.  Returns 0 with *LAT north and *EAST east,
 * or -1 if TEXT is anything else. */
int parse_position(const char *text, double *lat, double *east);

/* ---- What the commands share around the work (front.cpp) ---- */

/* Returns 0 if PATH is a directory, else prints "korvi-grid COMMAND: PATH:
 * REASON" (PATH cannot be reached: "No such file or directory", ...) or
 * "korvi-grid COMMAND: PATH is not a directory" and returns -1. */
int require_directory(const char *command, const char *path);

/* A grid file as the viewer reads it. */
typedef struct LOADED_GRID {
   std::vector<float> values; /* GRID_CELLS, laid out as the grid */
   float lo, hi;              /* the header's bounds */
   long length;               /* the file's length in bytes */
} LOADED_GRID;

/* Loads the regular grid file at PATH into GRID as the viewer reads it,
 * for the commands that only read one; prints "korvi-grid COMMAND: cannot
 * read PATH: reason" and returns -1 if it cannot, else 0. */
int load_for_command(const char *command, const char *path, LOADED_GRID *grid);

/* Says on standard error when GRID, read from PATH, is shorter or longer
 * than a grid file: what follows is measured as the viewer reads it. */
void warn_if_not_whole(const char *command, const char *path, const LOADED_GRID *grid);

/* Whether OUTPUT may be written: not SOURCE itself, not a directory or
 * device, and, unless FORCE, a grid file if it exists (a link counts as the
 * file it names).  Prints why not and returns -1, or returns 0.  (The import
 * itself refuses the other files a source is made of.) */
int refuse_output(const char *command, const char *source, const char *output, int force);

/* What keeps the viewer from showing a file of LENGTH bytes with header
 * bounds LO and HI and data summed up in SUM as it is: the problems joined
 * by "; ", or "" when there are none. */
std::string grid_file_problems(long length, float lo, float hi, const GRID_SUMMARY *sum);

/* Progress in GDAL's terminal manner ("0...10...20 ... 100 - done."), on a
 * stream of its own; DATA is a PROGRESS_STATE, TICKS 0 before the first. */
typedef struct PROGRESS_STATE {
   FILE *stream;
   int ticks; /* fortieths printed so far, 42 once done */
} PROGRESS_STATE;

int progress_to_stream(double done, const char *message, void *data);

/* On SIGINT, SIGTERM and SIGHUP, removes the temporary files of the writes
 * under way, then ends the process by the same signal. */
void install_cleanup_handlers(void);

/* Holds SIGINT, SIGTERM and SIGHUP blocked, for steps that must not be cut
 * apart; SAVED gets the signal mask as it was. */
void hold_cleanup_signals(sigset_t *saved);

/* Restores the signal mask SAVED: a signal that came while they were held
 * is delivered now (and ends the process, as install_cleanup_handlers
 * has it). */
void release_cleanup_signals(const sigset_t *saved);

/* ---- Grid files put in place together (place_files.cpp) ---- */

/* One grid file to write: its path and its GRID_CELLS stored values. */
typedef struct GRID_TO_PLACE {
   std::string path;
   const int32_t *stored;
} GRID_TO_PLACE;

/* What place_grids_together returns when it fails. */
#define PLACED_NONE 1 /* nothing replaced: the folder is as it was */
#define PLACED_SOME 2 /* a rename failed after others were done */

/* Writes GRIDS (at most SAFE_FILE_MAX_PENDING) all at once: each as a
 * temporary beside its path, checked as korvi-grid info checks a file and
 * flushed to the disk; only when all are, they are renamed into place with
 * SIGINT, SIGTERM and SIGHUP held (one that comes meanwhile ends the
 * process once all are in place).  Returns 0; or PLACED_NONE or
 * PLACED_SOME after printing why, its messages naming COMMAND, every
 * temporary removed. */
int place_grids_together(const char *command, const std::vector<GRID_TO_PLACE> &grids);

#endif
