/* commands.cpp: the korvi-grid commands: argument parsing, messages and exit
 * status around the computations of the other files.
 *
 * Every command answers --help on standard output with status 0; a usage
 * error prints one line naming the problem plus the usage on standard error
 * with status 2; a failure of the work itself prints one line with status 1.
 * Nothing else in the tool prints.
 */
#include "gridtool.h"

#include <errno.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <signal.h>
#include <sys/stat.h>
#include <getopt.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "files.h"

#define EXIT_USAGE 2

/* The code parse_command_line gives a positional argument. */
#define ARG_POSITIONAL 1

/* One argument as given: a positional (ARG_POSITIONAL) or an option (its
 * code in the command's table: its letter, or its val), with its value
 * (NULL for an option that takes none). */
typedef struct ARGUMENT {
   int code;
   const char *value;
} ARGUMENT;

/* What a command accepts on its command line. */
typedef struct COMMAND_LINE {
   const char *command;         /* its name, as messages give it */
   const char *usage;           /* printed for --help and after a usage error */
   const char *letters;         /* its short options, in getopt's manner ("q") */
   const struct option *longs;  /* its long options, ended by a row of zeros */
} COMMAND_LINE;

static const char *SYNTH_USAGE =
   "usage: korvi-grid synth [--seed N] [DIR]\n"
   "\n"
   "Writes topo.dat, inertia.dat and albedo.dat into DIR (default: the current\n"
   "directory): a synthetic planet with continents, basins, ranges, craters and\n"
   "volcanoes, elevation about -8000 ... +20000.  The same seed (0 ... 4294967295,\n"
   "default 1) gives the same bytes on every machine.\n";

static int usage_error(const COMMAND_LINE *line, const char *message, const char *detail)
{
   fprintf(stderr, "korvi-grid %s: %s%s%s\n\n%s", line->command, message, detail ? ": " : "",
           detail ? detail : "", line->usage);
   return EXIT_USAGE;
}

static int wants_help(int argc, char **argv)
{
   for (int i = 1; i < argc; i++)
      if (strcmp(argv[i], "--help") == 0 || strcmp(argv[i], "-h") == 0)
         return 1;
   return 0;
}

/* Whole decimal number in LO ... HI; returns 0, or -1 if TEXT is anything else. */
static int parse_long(const char *text, long long lo, long long hi, long long *out)
{
   if (!text || !*text)
      return -1;
   errno = 0;
   char *end;
   long long v = strtoll(text, &end, 10);
   if (errno || *end || v < lo || v > hi)
      return -1;
   *out = v;
   return 0;
}

static int is_directory(const char *path)
{
   struct stat st;
   return stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

/* A finite decimal number; returns 0, or -1 if TEXT is anything else. */
static int parse_double(const char *text, double *out)
{
   if (!text || !*text)
      return -1;
   errno = 0;
   char *end;
   double v = strtod(text, &end);
   if (errno || *end || !(v == v) || v > 1e300 || v < -1e300)
      return -1;
   *out = v;
   return 0;
}

/* Whether ARG is a negative number, which is a value, never options. */
static int is_negative_number(const char *arg)
{
   return arg[0] == '-' && ((arg[1] >= '0' && arg[1] <= '9') || arg[1] == '.');
}

/* Whether ARG (--name or --name=value) names one of LONGS in full:
 * getopt_long would also take an abbreviation, which the tool never has. */
static int names_long_option(const char *arg, const struct option *longs)
{
   size_t length = strcspn(arg + 2, "=");
   for (const struct option *o = longs; o && o->name; o++)
      if (strlen(o->name) == length && strncmp(arg + 2, o->name, length) == 0)
         return 1;
   return 0;
}

/* The usage error for getopt_long's CODE, given for the option in ARG (the
 * argument it started from); prints it and returns 2, or returns 0 when
 * CODE is an option the command takes. */
static int option_error(const COMMAND_LINE *line, int code, const char *arg)
{
   int is_long = strncmp(arg, "--", 2) == 0;
   char letter[3] = {'-', (char)optopt, '\0'};
   if (is_long && !names_long_option(arg, line->longs))
      return usage_error(line, "unknown option", arg);
   if (code == ':')
      return usage_error(line, "option needs a value", is_long ? arg : letter);
   if (code == '?' && is_long)
      return usage_error(line, "option takes no value", arg);
   if (code == '?')
      return usage_error(line, "unknown option", letter);
   return 0;
}

/* Reads ARGV in order into ARGS with getopt_long, each positional with
 * ARG_POSITIONAL; the positionals after "--" and the negative numbers among
 * them come as positionals too.  Returns 0, or 2 after printing a usage
 * error.  getopt starts afresh (optind 0) on ARGV after its leading negative
 * numbers, the last of them standing as its program name, since it takes a
 * number right after the name for options. */
static int read_arguments(int argc, char **argv, const COMMAND_LINE *line,
                          std::vector<ARGUMENT> *args)
{
   int skip = 0;
   for (; 1 + skip < argc && is_negative_number(argv[1 + skip]); skip++)
      args->push_back(ARGUMENT{ARG_POSITIONAL, argv[1 + skip]});
   int count = argc - skip;
   char **view = argv + skip;
   std::string letters = std::string("-:") + line->letters;
   opterr = 0;
   optind = 0;
   for (;;) {
      while (optind > 0 && optind < count && is_negative_number(view[optind]))
         args->push_back(ARGUMENT{ARG_POSITIONAL, view[optind++]});
      int at = optind > 0 ? optind : 1;
      int code = getopt_long(count, view, letters.c_str(), line->longs, NULL);
      if (code == -1)
         break;
      int status = code == ARG_POSITIONAL ? 0 : option_error(line, code, view[at]);
      if (status)
         return status;
      args->push_back(ARGUMENT{code, optarg});
   }
   for (int i = optind; i < count; i++)
      args->push_back(ARGUMENT{ARG_POSITIONAL, view[i]});
   return 0;
}

/* Splits ARGV (after the command name) into options and positional
 * arguments, in order.  Returns 0, or -1 when the command is done: --help
 * (or -h) anywhere printed the usage (*STATUS 0) or a usage error was
 * printed (*STATUS 2). */
static int parse_command_line(int argc, char **argv, const COMMAND_LINE *line,
                              std::vector<ARGUMENT> *args, int *status)
{
   if (wants_help(argc, argv)) {
      fputs(line->usage, stdout);
      *status = 0;
      return -1;
   }
   *status = read_arguments(argc, argv, line, args);
   return *status ? -1 : 0;
}

/* The value of option CODE the last time ARGS gives it: "" for an option
 * that takes no value, NULL if it is not given. */
static const char *option_value(const std::vector<ARGUMENT> &args, int code)
{
   const char *value = NULL;
   for (const ARGUMENT &a : args)
      if (a.code == code)
         value = a.value ? a.value : "";
   return value;
}

/* The positional arguments of ARGS, in order. */
static std::vector<const char *> positionals(const std::vector<ARGUMENT> &args)
{
   std::vector<const char *> found;
   for (const ARGUMENT &a : args)
      if (a.code == ARG_POSITIONAL)
         found.push_back(a.value);
   return found;
}

/* Loads a grid file as the viewer reads it, for the commands that only
 * read one; prints the reason and returns -1 if it cannot be opened. */
static int load_for_command(const char *command, const char *path, float *grid, float *lo,
                            float *hi, long *length)
{
   struct stat st;
   const char *reason = NULL;
   if (stat(path, &st) != 0)
      reason = strerror(errno);
   else if (!S_ISREG(st.st_mode))
      reason = "not a regular file";
   else if (read_grid_as_viewer(path, grid, lo, hi, length) < 0)
      reason = strerror(errno);
   if (reason) {
      fprintf(stderr, "korvi-grid %s: cannot read %s: %s\n", command, path, reason);
      return -1;
   }
   return 0;
}

enum { SYNTH_SEED = 256 };

static const struct option SYNTH_OPTIONS[] = {{"seed", required_argument, NULL, SYNTH_SEED},
                                              {NULL, 0, NULL, 0}};

static const COMMAND_LINE SYNTH_LINE = {"synth", SYNTH_USAGE, "", SYNTH_OPTIONS};

int cmd_synth(int argc, char **argv)
{
   std::vector<ARGUMENT> given;
   int status;
   if (parse_command_line(argc, argv, &SYNTH_LINE, &given, &status) < 0)
      return status;
   long long seed = SYNTH_DEFAULT_SEED;
   const char *seed_text = option_value(given, SYNTH_SEED);
   if (seed_text && parse_long(seed_text, 0, 4294967295LL, &seed) < 0)
      return usage_error(&SYNTH_LINE, "--seed needs a whole number 0 ... 4294967295", seed_text);
   std::vector<const char *> args = positionals(given);
   if (args.size() > 1)
      return usage_error(&SYNTH_LINE, "unexpected argument", args[1]);
   const char *dir = args.empty() ? "." : args[0];
   if (!is_directory(dir)) {
      fprintf(stderr, "korvi-grid synth: %s is not a directory\n", dir);
      return 1;
   }
   std::vector<int32_t> topo(GRID_CELLS), inertia(GRID_CELLS), albedo(GRID_CELLS);
   synth_planet((uint32_t)seed, topo.data(), inertia.data(), albedo.data());
   const char *names[3] = {"topo.dat", "inertia.dat", "albedo.dat"};
   const int32_t *grids[3] = {topo.data(), inertia.data(), albedo.data()};
   for (int k = 0; k < 3; k++) {
      std::string path = std::string(dir) + "/" + names[k];
      if (write_grid_atomic(path.c_str(), grids[k]) < 0) {
         fprintf(stderr, "korvi-grid synth: cannot write %s: %s\n", path.c_str(), strerror(errno));
         return 1;
      }
   }
   return 0;
}

/* ---- import and folder ---- */

#define IMPORT_OPTIONS                                                                   \
   "  --band N              the band to read (default 1)\n"                             \
   "  --fill nearest|VALUE  fill cells without a valid sample with the value of the\n"  \
   "                        nearest cell with data (on the sphere), or with VALUE;\n"    \
   "                        without it such cells are an error\n"                        \
   "  --longitude east|west the source's longitudes count east or west, whatever its\n" \
   "                        metadata says (PDS3 POSITIVE_LONGITUDE_DIRECTION, ISIS3\n"   \
   "                        LongitudeDirection; otherwise east)\n"                       \
   "  --extent LEFT,TOP,RIGHT,BOTTOM\n"                                                  \
   "                        the raster's outer edges in degrees (longitudes counting\n"  \
   "                        as --longitude says), instead of its georeferencing\n"      \
   "  --assume-geographic   a source naming no coordinate system is in degrees\n"

#define IMPORT_WHAT                                                                      \
   "from one band of a raster that GDAL reads (GeoTIFF, netCDF, PDS3, ISIS3, ...):\n"  \
   "a longitude/latitude grid in degrees, or an equirectangular (simple\n"            \
   "cylindrical) map of any body, its metres turned into the body's own longitude\n"  \
   "and planetocentric latitude.  Each one-degree cell is the mean of the pixels\n"   \
   "overlapping it, each weighted by the part of its extent inside the cell;\n"       \
   "no-data samples and ISIS3 special pixels are left out, the band's scale and\n"    \
   "offset applied.  Row 0 is 90 N ... 89 N; column c is west longitude c ... c + 1;\n" \
   "the header holds the true minimum and maximum.\n"

#define IMPORT_LIMITS                                                                    \
   "A source naming no coordinate system is refused unless its metadata declares\n"   \
   "degrees_east/degrees_north, or --assume-geographic or --extent is given.  Values\n" \
   "must fit the format: magnitude at most 2147483.647 (stored times 1000 in 32\n"    \
   "bits).  An existing file that is not a grid file (259208 bytes) is replaced\n"    \
   "only with --force.  Progress goes to standard error when it is a terminal.\n"

static const char *IMPORT_USAGE =
   "usage: korvi-grid import [OPTIONS] SOURCE OUTPUT\n"
   "\n"
   "Writes OUTPUT as a grid file " IMPORT_WHAT
   "OUTPUT appears whole or not at all.\n"
   "\n"
   "Options (each also as OPTION=VALUE):\n" IMPORT_OPTIONS
   "  --force               replace OUTPUT even if it is not a grid file\n"
   "  -q                    quiet: errors only\n"
   "\n" IMPORT_LIMITS;

static const char *FOLDER_USAGE =
   "usage: korvi-grid folder [--force] [-q] DIR [OPTIONS] TOPO [OPTIONS] INERTIA\n"
   "                         [OPTIONS] ALBEDO\n"
   "\n"
   "Makes DIR a folder the viewer starts in: topo.dat, inertia.dat and albedo.dat\n"
   "from the sources TOPO (elevation), INERTIA (thermal inertia) and ALBEDO, each\n"
   "as korvi-grid import makes it " IMPORT_WHAT
   "All three are imported and written as temporaries and checked as korvi-grid\n"
   "info checks a file; only when all three pass are they renamed into place.\n"
   "Otherwise DIR is left as it was.\n"
   "\n"
   "Options for one source come right before it:\n" IMPORT_OPTIONS
   "For all three:\n"
   "  --force               replace files that are not grid files\n"
   "  -q                    quiet: errors only\n"
   "\n" IMPORT_LIMITS;

/* The options of import and folder: those of one source, then --force and
 * -q for the whole command. */
enum { SOURCE_BAND = 256, SOURCE_FILL, SOURCE_ASSUME, SOURCE_LONGITUDE, SOURCE_EXTENT, IMPORT_FORCE };

static const struct option IMPORT_LONGS[] = {
   {"band", required_argument, NULL, SOURCE_BAND},
   {"fill", required_argument, NULL, SOURCE_FILL},
   {"assume-geographic", no_argument, NULL, SOURCE_ASSUME},
   {"longitude", required_argument, NULL, SOURCE_LONGITUDE},
   {"extent", required_argument, NULL, SOURCE_EXTENT},
   {"force", no_argument, NULL, IMPORT_FORCE},
   {NULL, 0, NULL, 0}};

static const COMMAND_LINE IMPORT_LINE = {"import", IMPORT_USAGE, "q", IMPORT_LONGS};
static const COMMAND_LINE FOLDER_LINE = {"folder", FOLDER_USAGE, "q", IMPORT_LONGS};

/* The options of one source as given (the last of each counts): NULL or 0
 * where not given. */
typedef struct SOURCE_OPTIONS {
   const char *band, *fill, *longitude, *extent;
   int assume_geographic;
} SOURCE_OPTIONS;

/* Notes ARG in OPTIONS if it is an option of one source. */
static void note_source_option(const ARGUMENT *arg, SOURCE_OPTIONS *options)
{
   switch (arg->code) {
   case SOURCE_BAND:
      options->band = arg->value;
      break;
   case SOURCE_FILL:
      options->fill = arg->value;
      break;
   case SOURCE_ASSUME:
      options->assume_geographic = 1;
      break;
   case SOURCE_LONGITUDE:
      options->longitude = arg->value;
      break;
   case SOURCE_EXTENT:
      options->extent = arg->value;
      break;
   }
}

/* One source and what its options chose. */
typedef struct SOURCE_CHOICE {
   const char *source;
   IMPORT_PLAN plan;
   const char *fill; /* NULL, "nearest" or a number */
} SOURCE_CHOICE;

/* Four numbers separated by commas. */
static int parse_extent(const char *text, double extent[4])
{
   std::string rest = text;
   for (int k = 0; k < 4; k++) {
      size_t comma = rest.find(',');
      if ((comma == std::string::npos) != (k == 3))
         return -1;
      if (parse_double(rest.substr(0, comma).c_str(), &extent[k]) < 0)
         return -1;
      rest = comma == std::string::npos ? "" : rest.substr(comma + 1);
   }
   return 0;
}

/* Checks the values of OPTIONS and sets CHOICE's plan from them.  Returns
 * 0, or the usage error's exit status after printing it. */
static int choose_from_options(const SOURCE_OPTIONS *options, const COMMAND_LINE *line,
                               SOURCE_CHOICE *choice)
{
   default_import_plan(&choice->plan);
   long long band = 1;
   double value;
   const char *v;
   if ((v = options->band) && parse_long(v, 1, 1000000, &band) < 0)
      return usage_error(line, "--band needs a band number from 1", v);
   if ((v = options->fill) && strcmp(v, "nearest") != 0 && parse_double(v, &value) < 0)
      return usage_error(line, "--fill needs 'nearest' or a number", v);
   if ((v = options->longitude) && strcmp(v, "east") != 0 && strcmp(v, "west") != 0)
      return usage_error(line, "--longitude needs 'east' or 'west'", v);
   if ((v = options->extent) &&
       (parse_extent(v, choice->plan.extent) < 0 || choice->plan.extent[0] == choice->plan.extent[2] ||
        choice->plan.extent[1] == choice->plan.extent[3]))
      return usage_error(line, "--extent needs LEFT,TOP,RIGHT,BOTTOM: four numbers, the edges apart",
                         v);
   choice->plan.band = (int)band;
   choice->plan.assume_geographic = options->assume_geographic;
   if (options->longitude)
      choice->plan.longitude = strcmp(options->longitude, "west") == 0 ? LONGITUDE_WEST
                                                                        : LONGITUDE_EAST;
   choice->plan.has_extent = options->extent != NULL;
   choice->fill = options->fill;
   return 0;
}

/* The shortest decimal text that reads back as V, without an exponent
 * unless V is huge or tiny. */
static std::string exact_number(double v)
{
   char text[64];
   int plain = fabs(v) < 1e15 && (v == 0.0 || fabs(v) >= 1e-6);
   for (int digits = 0; digits <= 17; digits++) {
      snprintf(text, sizeof text, plain ? "%.*f" : "%.*g", plain ? digits : digits + 1, v);
      if (strtod(text, NULL) == v)
         break;
   }
   return text;
}

static void describe_cell(int i, char *text, size_t size)
{
   int r = i / GRID_COLS, c = i % GRID_COLS;
   snprintf(text, size, "row %d, column %d: latitude %d ... %d, west longitude %d ... %d", r, c,
            90 - r, 89 - r, c, c + 1);
}

/* Fills the cells without a valid sample as FILL says; returns 0, or 1
 * after printing why the import cannot go on. */
static int fill_empty_cells(const char *command, const char *fill, int quiet, double *cells,
                            const char *source)
{
   int first;
   long empty = count_empty_cells(cells, &first);
   if (empty == 0)
      return 0;
   if (empty == GRID_CELLS) {
      fprintf(stderr, "korvi-grid %s: no cell of %s has a valid sample; nothing written\n",
              command, source);
      return 1;
   }
   char where[128];
   describe_cell(first, where, sizeof where);
   if (!fill) {
      fprintf(stderr,
              "korvi-grid %s: %ld of %d cells have no valid sample in %s (the first at %s);\n"
              "nothing written.  Choose how to fill them: --fill nearest (the nearest cell's\n"
              "value) or --fill VALUE.\n",
              command, empty, GRID_CELLS, source, where);
      return 1;
   }
   double value = 0.0;
   std::string how = "the value of the nearest cell";
   if (strcmp(fill, "nearest") == 0) {
      fill_empty_nearest(cells);
   } else {
      parse_double(fill, &value);
      fill_empty_value(cells, value);
      how = exact_number(value);
   }
   if (!quiet)
      fprintf(stderr, "korvi-grid %s: filled %ld cells without a valid sample with %s\n", command,
              empty, how.c_str());
   return 0;
}

int progress_to_stream(double done, const char *message, void *data)
{
   (void)message;
   PROGRESS_STATE *state = (PROGRESS_STATE *)data;
   /* Forty ticks: a number at every tenth, a dot between, as GDAL's own
    * terminal progress prints them. */
   int tick = (int)(std::min(1.0, std::max(0.0, done)) * 40.0);
   while (state->ticks <= tick) {
      if (state->ticks % 4 == 0)
         fprintf(state->stream, "%d", state->ticks / 4 * 10);
      else
         fputc('.', state->stream);
      state->ticks++;
   }
   if (tick == 40 && state->ticks == 41) {
      fputs(" - done.\n", state->stream);
      state->ticks++;
   }
   fflush(state->stream);
   return 1;
}

/* Imports CHOICE into STORED (GRID_CELLS integers); prints the problem and
 * returns 1 if it cannot, 0 otherwise. */
static int import_to_stored(const char *command, SOURCE_CHOICE *choice, int quiet,
                            int32_t *stored, IMPORT_INFO *info)
{
   PROGRESS_STATE progress = {stderr, 0};
   if (!quiet && isatty(STDERR_FILENO)) {
      choice->plan.progress = progress_to_stream;
      choice->plan.progress_data = &progress;
   }
   std::vector<double> cells(GRID_CELLS);
   std::string error;
   int failed = import_cell_averages(choice->source, &choice->plan, cells.data(), info, &error);
   choice->plan.progress = NULL;
   if (progress.ticks > 0 && progress.ticks < 42)
      fputc('\n', stderr); /* an interrupted line of progress */
   if (failed) {
      fprintf(stderr, "korvi-grid %s: %s %s\n", command, choice->source, error.c_str());
      return 1;
   }
   if (fill_empty_cells(command, choice->fill, quiet, cells.data(), choice->source) != 0)
      return 1;
   int bad;
   if (quantise_cells(cells.data(), stored, &bad) < 0) {
      char where[128];
      describe_cell(bad, where, sizeof where);
      fprintf(stderr,
              "korvi-grid %s: the cell at %s of %s averages %s, which the grid format cannot\n"
              "hold (magnitude at most 2147483.647, stored times 1000 in 32 bits); nothing\n"
              "written.  Rescale the source first, e.g. gdal_translate -scale.\n",
              command, where, choice->source, exact_number(cells[bad]).c_str());
      return 1;
   }
   return 0;
}

static void print_summary(const char *source, const IMPORT_INFO *info, const char *output,
                          const int32_t *stored)
{
   int32_t lo, hi;
   stored_bounds(stored, GRID_CELLS, &lo, &hi);
   printf("%s: %d x %d samples, east longitude %s ... %s, latitude %s ... %s\n"
          "coordinate system: %s\n"
          "convention: %s\n"
          "averaging: %s\n"
          "wrote %s: minimum %.3f, maximum %.3f\n",
          source, info->width, info->height, exact_number(info->west).c_str(),
          exact_number(info->east).c_str(), exact_number(info->south).c_str(),
          exact_number(info->north).c_str(), info->crs_name.c_str(), info->convention.c_str(),
          info->method.c_str(), output, lo / 1000.0, hi / 1000.0);
}

/* Whether OUTPUT may be written: not SOURCE itself, not a directory or
 * device, and, unless FORCE, a grid file if it exists (a link counts as the
 * file it names).  Prints why not and returns 1, or returns 0.  (The import
 * itself refuses the other files a source is made of.) */
static int refuse_output(const char *command, const char *source, const char *output, int force)
{
   struct stat st, in;
   if (stat(output, &st) != 0)
      return 0;
   if (stat(source, &in) == 0 && in.st_dev == st.st_dev && in.st_ino == st.st_ino) {
      fprintf(stderr, "korvi-grid %s: %s is the source itself; nothing written\n", command, output);
      return 1;
   }
   if (!S_ISREG(st.st_mode)) {
      fprintf(stderr, "korvi-grid %s: %s is not a regular file; nothing written\n", command,
              output);
      return 1;
   }
   if (st.st_size != GRID_FILE_BYTES && !force) {
      fprintf(stderr,
              "korvi-grid %s: %s is not a grid file (%lld bytes, a grid file has %d); nothing\n"
              "written.  Pass --force to replace it.\n",
              command, output, (long long)st.st_size, GRID_FILE_BYTES);
      return 1;
   }
   return 0;
}

int cmd_import(int argc, char **argv)
{
   std::vector<ARGUMENT> given;
   int status;
   if (parse_command_line(argc, argv, &IMPORT_LINE, &given, &status) < 0)
      return status;
   SOURCE_OPTIONS options = SOURCE_OPTIONS();
   for (const ARGUMENT &a : given)
      note_source_option(&a, &options);
   SOURCE_CHOICE choice;
   if ((status = choose_from_options(&options, &IMPORT_LINE, &choice)) != 0)
      return status;
   std::vector<const char *> args = positionals(given);
   if (args.size() != 2)
      return usage_error(&IMPORT_LINE, "needs a SOURCE and an OUTPUT", NULL);
   int force = option_value(given, IMPORT_FORCE) != NULL;
   int quiet = option_value(given, 'q') != NULL;
   choice.source = args[0];
   const char *output = args[1];
   choice.plan.output = output;
   if (refuse_output("import", choice.source, output, force))
      return 1;
   std::vector<int32_t> stored(GRID_CELLS);
   IMPORT_INFO info;
   if (import_to_stored("import", &choice, quiet, stored.data(), &info) != 0)
      return 1;
   if (write_grid_atomic(output, stored.data()) < 0) {
      fprintf(stderr, "korvi-grid import: cannot write %s: %s\n", output, strerror(errno));
      return 1;
   }
   if (!quiet)
      print_summary(choice.source, &info, output, stored.data());
   return 0;
}

static const char *LAYER_FILES[3] = {"topo.dat", "inertia.dat", "albedo.dat"};

/* What folder's command line chose. */
typedef struct FOLDER_PLAN {
   const char *dir;
   SOURCE_CHOICE choices[3];
   int force, quiet;
} FOLDER_PLAN;

/* Reads the folder command's arguments into PLAN: the folder, then three
 * sources, each after its own options.  Returns 0, or 2 after printing a
 * usage error. */
static int read_folder_arguments(const std::vector<ARGUMENT> &given, FOLDER_PLAN *plan)
{
   SOURCE_OPTIONS options = SOURCE_OPTIONS();
   int sources = 0, status;
   plan->dir = NULL;
   for (const ARGUMENT &a : given) {
      if (a.code != ARG_POSITIONAL) {
         note_source_option(&a, &options);
      } else if (!plan->dir) {
         plan->dir = a.value;
      } else if (sources == 3) {
         return usage_error(&FOLDER_LINE, "unexpected argument", a.value);
      } else {
         if ((status = choose_from_options(&options, &FOLDER_LINE, &plan->choices[sources])) != 0)
            return status;
         plan->choices[sources++].source = a.value;
         options = SOURCE_OPTIONS();
      }
   }
   if (sources != 3)
      return usage_error(&FOLDER_LINE, "needs a DIR and three sources", NULL);
   plan->force = option_value(given, IMPORT_FORCE) != NULL;
   plan->quiet = option_value(given, 'q') != NULL;
   return 0;
}

static void judge_grid_file(long length, float lo, float hi, const GRID_SUMMARY *sum,
                            std::vector<std::string> *problems);

/* What keeps the viewer from showing the grid file at PATH as it is; empty
 * if nothing does. */
static std::string grid_file_verdict(const char *path)
{
   std::vector<float> grid(GRID_CELLS);
   float lo, hi;
   long length;
   if (read_grid_as_viewer(path, grid.data(), &lo, &hi, &length) < 0)
      return strerror(errno);
   GRID_SUMMARY sum;
   summarise_grid(grid.data(), lo, hi, &sum);
   std::vector<std::string> problems;
   judge_grid_file(length, lo, hi, &sum, &problems);
   std::string all;
   for (const std::string &p : problems)
      all += (all.empty() ? "" : "; ") + p;
   return all;
}

/* Writes the three grids as temporaries beside their targets and checks
 * each as info does; returns 0, or 1 (all temporaries removed) after
 * printing why. */
static int write_checked_temporaries(const std::string *paths, const int32_t *const *grids,
                                     SAFE_FILE *files)
{
   int opened = 0;
   std::string why;
   std::vector<unsigned char> bytes(GRID_FILE_BYTES);
   for (int k = 0; k < 3 && why.empty(); k++) {
      grid_file_bytes(grids[k], bytes.data());
      if (safe_file_open(&files[k], paths[k].c_str()) < 0) {
         why = std::string("cannot write it: ") + strerror(errno);
      } else {
         opened++;
         if (fwrite(bytes.data(), 1, bytes.size(), files[k].stream) != bytes.size() ||
             safe_file_close_stream(&files[k]) < 0)
            why = std::string("cannot write it: ") + strerror(errno);
         else if (!(why = grid_file_verdict(files[k].temporary)).empty())
            why = "it fails the check: " + why;
      }
      if (!why.empty())
         fprintf(stderr, "korvi-grid folder: %s: %s\n", paths[k].c_str(), why.c_str());
   }
   if (why.empty())
      return 0;
   for (int k = 0; k < opened; k++)
      safe_file_discard(&files[k]);
   return 1;
}

int cmd_folder(int argc, char **argv)
{
   std::vector<ARGUMENT> given;
   int status;
   if (parse_command_line(argc, argv, &FOLDER_LINE, &given, &status) < 0)
      return status;
   FOLDER_PLAN plan;
   if ((status = read_folder_arguments(given, &plan)) != 0)
      return status;
   const char *dir = plan.dir;
   SOURCE_CHOICE *choices = plan.choices;
   int force = plan.force, quiet = plan.quiet;
   if (!is_directory(dir)) {
      fprintf(stderr, "korvi-grid folder: %s is not a directory\n", dir);
      return 1;
   }
   std::string paths[3];
   for (int k = 0; k < 3; k++) {
      paths[k] = std::string(dir) + "/" + LAYER_FILES[k];
      choices[k].plan.output = paths[k].c_str();
      if (refuse_output("folder", choices[k].source, paths[k].c_str(), force))
         return 1;
   }
   std::vector<int32_t> stored[3];
   IMPORT_INFO info[3];
   for (int k = 0; k < 3; k++) {
      stored[k].resize(GRID_CELLS);
      if (import_to_stored("folder", &choices[k], quiet, stored[k].data(), &info[k]) != 0) {
         fprintf(stderr, "korvi-grid folder: %s left as it was\n", dir);
         return 1;
      }
   }
   const int32_t *grids[3] = {stored[0].data(), stored[1].data(), stored[2].data()};
   SAFE_FILE files[3];
   if (write_checked_temporaries(paths, grids, files) != 0) {
      fprintf(stderr, "korvi-grid folder: %s left as it was\n", dir);
      return 1;
   }
   for (int k = 0; k < 3; k++)
      if (safe_file_commit(&files[k], SAFE_FILE_REPLACE) < 0) {
         /* Only a rename can fail here, after the files before it. */
         fprintf(stderr, "korvi-grid folder: cannot put %s in place: %s (%d of the three already "
                         "replaced)\n",
                 paths[k].c_str(), strerror(errno), k);
         for (int j = k + 1; j < 3; j++)
            safe_file_discard(&files[j]);
         return 1;
      }
   for (int k = 0; k < 3 && !quiet; k++)
      print_summary(choices[k].source, &info[k], paths[k].c_str(), grids[k]);
   return 0;
}

/* ---- info ---- */

static const char *INFO_USAGE =
   "usage: korvi-grid info FILE\n"
   "\n"
   "Checks a grid file as the viewer will read it: its length against the\n"
   "259208 bytes of the format, the header's bounds against the data's true\n"
   "minimum and maximum, the cells outside the header bounds, and the mean;\n"
   "ends with a one-line verdict.  Exit status 0 when the viewer shows the\n"
   "file as it is, 1 when it would show it wrongly or cannot read it.\n";

/* What keeps the viewer from showing a file of LENGTH bytes with header
 * bounds LO and HI and data summed up in SUM as it is, one text per
 * problem. */
static void judge_grid_file(long length, float lo, float hi, const GRID_SUMMARY *sum,
                            std::vector<std::string> *problems)
{
   if (length > GRID_FILE_BYTES)
      problems->push_back("the file is " + std::to_string(length - GRID_FILE_BYTES) +
                          " bytes too long");
   if (length < GRID_FILE_BYTES)
      problems->push_back("the file is " + std::to_string(GRID_FILE_BYTES - length) +
                          " bytes short");
   /* A first bound above the second is no fault: the viewer shows such a
    * header as the inverted grey ramp it describes. */
   if (lo == hi && sum->data_min != sum->data_max)
      problems->push_back("the header's minimum equals its maximum, so the picture has two "
                          "shades only");
   if (sum->outside_header > 0)
      problems->push_back(std::to_string(sum->outside_header) +
                          " cells lie outside the header bounds and show clipped to black or white");
}

/* What the viewer makes of a file of LENGTH bytes. */
static void report_length(long length)
{
   printf("length: %ld bytes; the format needs %d", length, GRID_FILE_BYTES);
   if (length == GRID_FILE_BYTES) {
      printf(": complete\n");
      return;
   }
   if (length > GRID_FILE_BYTES) {
      printf("\n  %ld bytes past the end are never read: this is not a file of this format\n"
             "  or was written with extra data\n",
             length - GRID_FILE_BYTES);
      return;
   }
   long missing = GRID_FILE_BYTES - length;
   /* Values (two header values first) whose four bytes lie wholly past the
    * end read as 0xFFFFFFFF = -1, that is -0.001; one cut by the end gets
    * 0xFF for each of its missing bytes. */
   long present_values = length / 4;
   long whole_missing = GRID_CELLS + 2 - present_values - (length % 4 ? 1 : 0);
   printf("\n  %ld bytes missing: the viewer reads each as 0xFF, so %ld value(s) wholly past\n"
          "  the end read as -0.001",
          missing, whole_missing);
   if (length % 4)
      printf(", and the value cut by the end has its last %ld byte(s) set to 0xFF", 4 - length % 4);
   printf("\n");
}

static void report_bounds(float lo, float hi, const GRID_SUMMARY *sum,
                          const std::vector<std::string> &problems)
{
   printf("header: minimum %.3f, maximum %.3f\n", lo, hi);
   printf("data: minimum %.3f, maximum %.3f\n", sum->data_min, sum->data_max);
   printf("cells outside the header bounds: %ld\n", sum->outside_header);
   printf("mean: %.4f (weighted by cell area: %.4f)\n", sum->mean, sum->area_mean);
   /* The shade formula holds for either order of the bounds: an inverted
    * header is shown as an inverted grey ramp, as it says. */
   if (lo > hi)
      printf("note: the header is inverted (its first bound above its second): the picture is "
             "an inverted grey ramp, %.3f black and %.3f white\n",
             lo, hi);
   double low = lo < hi ? lo : hi, high = lo < hi ? hi : lo;
   if (problems.empty() && (sum->data_min > low || sum->data_max < high) && high > low) {
      double used = (sum->data_max - sum->data_min) / (high - low);
      printf("note: the data use %.0f %% of the header's range, so the picture is dimmer than it "
             "could be\n",
             100.0 * used);
   }
}

static const COMMAND_LINE INFO_LINE = {"info", INFO_USAGE, "", NULL};

int cmd_info(int argc, char **argv)
{
   std::vector<ARGUMENT> given;
   int status;
   if (parse_command_line(argc, argv, &INFO_LINE, &given, &status) < 0)
      return status;
   std::vector<const char *> args = positionals(given);
   if (args.size() != 1)
      return usage_error(&INFO_LINE, "needs one FILE", NULL);
   std::vector<float> grid(GRID_CELLS);
   float lo, hi;
   long length;
   if (load_for_command("info", args[0], grid.data(), &lo, &hi, &length) < 0)
      return 1;
   printf("file: %s\n", args[0]);
   report_length(length);
   GRID_SUMMARY sum;
   summarise_grid(grid.data(), lo, hi, &sum);
   std::vector<std::string> problems;
   judge_grid_file(length, lo, hi, &sum, &problems);
   report_bounds(lo, hi, &sum, problems);
   if (problems.empty()) {
      printf("verdict: OK, the viewer shows this file as it is\n");
      return 0;
   }
   std::string all = problems[0];
   for (size_t i = 1; i < problems.size(); i++)
      all += "; " + problems[i];
   printf("verdict: WRONG, the viewer would show it wrongly: %s\n", all.c_str());
   return 1;
}

/* ---- flood ---- */

static const char *FLOOD_USAGE =
   "usage: korvi-grid flood [--radius KM] TOPO LEVEL\n"
   "       korvi-grid flood [--radius KM] --curve TOPO\n"
   "\n"
   "What the viewer paints blue at water level LEVEL (the cells strictly below\n"
   "it), measured on a sphere of radius KM (default 6371, the Earth's mean\n"
   "radius; 3389.5 for Mars): the flooded fraction of the surface weighted by\n"
   "true cell area, the flooded area (km^2), the water volume (km^3; depths in\n"
   "elevation units taken as metres) and the mean depth.  With --curve, the same\n"
   "as CSV for every level the viewer can reach: steps of 100 from the header's\n"
   "minimum to its maximum.\n";

enum { FLOOD_RADIUS = 256, FLOOD_CURVE };

static const struct option FLOOD_OPTIONS[] = {{"radius", required_argument, NULL, FLOOD_RADIUS},
                                              {"curve", no_argument, NULL, FLOOD_CURVE},
                                              {NULL, 0, NULL, 0}};

static const COMMAND_LINE FLOOD_LINE = {"flood", FLOOD_USAGE, "", FLOOD_OPTIONS};

int cmd_flood(int argc, char **argv)
{
   std::vector<ARGUMENT> given;
   int status;
   if (parse_command_line(argc, argv, &FLOOD_LINE, &given, &status) < 0)
      return status;
   double radius = 6371.0, level = 0.0;
   const char *radius_text = option_value(given, FLOOD_RADIUS);
   if (radius_text && (parse_double(radius_text, &radius) < 0 || !(radius > 0.0)))
      return usage_error(&FLOOD_LINE, "--radius needs a positive number of km", radius_text);
   int curve = option_value(given, FLOOD_CURVE) != NULL;
   std::vector<const char *> args = positionals(given);
   if (args.size() != (curve ? 1u : 2u))
      return usage_error(&FLOOD_LINE,
                         curve ? "--curve needs one TOPO file" : "needs a TOPO file and a LEVEL", NULL);
   if (!curve && parse_double(args[1], &level) < 0)
      return usage_error(&FLOOD_LINE, "LEVEL must be a number", args[1]);
   std::vector<float> grid(GRID_CELLS);
   float lo, hi;
   long length;
   if (load_for_command("flood", args[0], grid.data(), &lo, &hi, &length) < 0)
      return 1;
   if (curve) {
      std::vector<double> levels = viewer_levels(lo, hi);
      std::vector<FLOOD_STATS> stats(levels.size());
      flood_curve(grid.data(), levels.data(), (int)levels.size(), radius, stats.data());
      printf("level,flooded_cells,flooded_fraction,flooded_area_km2,volume_km3,mean_depth\n");
      for (const FLOOD_STATS &s : stats)
         printf("%.17g,%ld,%.9f,%.9e,%.9e,%.6f\n", s.level, s.cells, s.fraction, s.area, s.volume,
                s.mean_depth);
      return 0;
   }
   FLOOD_STATS s;
   flood_stats(grid.data(), level, radius, &s);
   printf("level: %.17g\n"
          "flooded cells: %ld of %d\n"
          "flooded fraction of the surface: %.4f %% (by true cell area)\n"
          "flooded area: %.6e km^2 of %.6e km^2 (sphere of radius %g km)\n"
          "water volume: %.6e km^3 (depths in elevation units taken as metres)\n"
          "mean depth: %.3f\n",
          s.level, s.cells, GRID_CELLS, 100.0 * s.fraction, s.area, sphere_area(radius), radius,
          s.volume, s.mean_depth);
   return 0;
}

/* ---- render ---- */

static const char *RENDER_USAGE =
   "usage: korvi-grid render [--flood LEVEL] GRID OUTPUT.png\n"
   "\n"
   "Writes the 360 x 180 picture the globe paints for GRID, in the viewer's own\n"
   "shades, as a PNG: grey from the header's minimum (black) to its maximum\n"
   "(white); with --flood, as the flood map at that water level (whole number):\n"
   "cells below it in blue.  North is up and west on the left, as the planet is\n"
   "seen: the mirror of the file's column order, which runs westward.\n";

enum { RENDER_FLOOD = 256 };

static const struct option RENDER_OPTIONS[] = {{"flood", required_argument, NULL, RENDER_FLOOD},
                                               {NULL, 0, NULL, 0}};

static const COMMAND_LINE RENDER_LINE = {"render", RENDER_USAGE, "", RENDER_OPTIONS};

int cmd_render(int argc, char **argv)
{
   std::vector<ARGUMENT> given;
   int status;
   if (parse_command_line(argc, argv, &RENDER_LINE, &given, &status) < 0)
      return status;
   long long level = 0;
   const char *level_text = option_value(given, RENDER_FLOOD);
   if (level_text && parse_long(level_text, INT32_MIN, INT32_MAX, &level) < 0)
      return usage_error(&RENDER_LINE, "--flood needs a whole number", level_text);
   std::vector<const char *> args = positionals(given);
   if (args.size() != 2)
      return usage_error(&RENDER_LINE, "needs a GRID file and an OUTPUT.png", NULL);
   std::vector<float> grid(GRID_CELLS);
   float lo, hi;
   long length;
   if (load_for_command("render", args[0], grid.data(), &lo, &hi, &length) < 0)
      return 1;
   std::vector<unsigned char> rgb(PICTURE_BYTES);
   build_picture(grid.data(), lo, hi, level_text != NULL, (int)level, rgb.data());
   std::string error;
   if (write_picture_png(args[1], rgb.data(), &error) < 0) {
      fprintf(stderr, "korvi-grid render: cannot write %s: %s\n", args[1], error.c_str());
      return 1;
   }
   return 0;
}

/* ---- Signals ---- */

/* Removes the temporaries of the writes under way, then lets the signal end
 * the process as it would have. */
static void remove_temporaries_and_end(int sig)
{
   safe_file_remove_pending();
   raise(sig); /* delivered once the handler returns, the default restored */
}

void install_cleanup_handlers(void)
{
   struct sigaction action, old;
   memset(&action, 0, sizeof action);
   action.sa_handler = remove_temporaries_and_end;
   sigemptyset(&action.sa_mask);
   action.sa_flags = SA_RESETHAND;
   const int signals[] = {SIGINT, SIGTERM, SIGHUP};
   for (int sig : signals) {
      /* A signal ignored from the start (nohup) stays ignored. */
      if (sigaction(sig, NULL, &old) == 0 && old.sa_handler != SIG_IGN)
         sigaction(sig, &action, NULL);
   }
}
