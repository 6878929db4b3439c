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
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#define EXIT_USAGE 2

static const char *SYNTH_USAGE =
   "usage: korvi-grid synth [--seed N] [DIR]\n"
   "\n"
   "Writes topo.dat, inertia.dat and albedo.dat into DIR (default: the current\n"
   "directory): a synthetic planet with continents, basins, ranges, craters and\n"
   "volcanoes, elevation about -8000 ... +20000.  The same seed (0 ... 4294967295,\n"
   "default 1) gives the same bytes on every machine.\n";

static int usage_error(const char *command, const char *usage, const char *message,
                       const char *detail)
{
   fprintf(stderr, "korvi-grid %s: %s%s%s\n\n%s", command, message, detail ? ": " : "",
           detail ? detail : "", usage);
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

/* Splits ARGV (after the command name) into options, each with the number
 * of values it takes, and positional arguments.  Returns 0, or -1 when the
 * command is done: --help printed the usage (*STATUS 0) or a usage error
 * was printed (*STATUS 2). */
typedef struct OPTION {
   const char *name;
   int takes_value;
   const char *value; /* set by parse_arguments; "" for a flag that is present */
} OPTION;

static int parse_arguments(int argc, char **argv, OPTION *options, int option_count,
                           std::vector<const char *> *positional, const char *command,
                           const char *usage, int *status)
{
   if (wants_help(argc, argv)) {
      fputs(usage, stdout);
      *status = 0;
      return -1;
   }
   for (int i = 1; i < argc; i++) {
      if (argv[i][0] == '-' && argv[i][1] != '\0' && !(argv[i][1] >= '0' && argv[i][1] <= '9')) {
         int found = -1;
         for (int k = 0; k < option_count; k++)
            if (strcmp(argv[i], options[k].name) == 0)
               found = k;
         if (found < 0) {
            *status = usage_error(command, usage, "unknown option", argv[i]);
            return -1;
         }
         if (options[found].takes_value) {
            if (i + 1 >= argc) {
               *status = usage_error(command, usage, "option needs a value", argv[i]);
               return -1;
            }
            options[found].value = argv[++i];
         } else {
            options[found].value = "";
         }
      } else {
         positional->push_back(argv[i]);
      }
   }
   return 0;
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

int cmd_synth(int argc, char **argv)
{
   OPTION options[] = {{"--seed", 1, NULL}};
   std::vector<const char *> args;
   int status;
   if (parse_arguments(argc, argv, options, 1, &args, "synth", SYNTH_USAGE, &status) < 0)
      return status;
   long long seed = SYNTH_DEFAULT_SEED;
   if (options[0].value && parse_long(options[0].value, 0, 4294967295LL, &seed) < 0)
      return usage_error("synth", SYNTH_USAGE, "--seed needs a whole number 0 ... 4294967295",
                         options[0].value);
   if (args.size() > 1)
      return usage_error("synth", SYNTH_USAGE, "unexpected argument", args[1]);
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

/* ---- import ---- */

static const char *IMPORT_USAGE =
   "usage: korvi-grid import [--band N] [--fill nearest|VALUE] [--assume-geographic]\n"
   "                         SOURCE OUTPUT\n"
   "\n"
   "Writes OUTPUT as a grid file from band N (default 1) of any raster that GDAL\n"
   "reads (GeoTIFF, netCDF, PDS3, PDS4, ISIS3, ...) in longitude/latitude\n"
   "coordinates, east longitudes 0 ... 360 or -180 ... 180 or any other range.\n"
   "Each one-degree cell is the average of the source samples inside it (GDAL's\n"
   "average resampling), no-data samples left out, the band's scale and offset\n"
   "applied.  Row 0 is 90 N ... 89 N; column c is west longitude c ... c + 1.\n"
   "The header holds the true minimum and maximum.  OUTPUT appears whole or not\n"
   "at all.\n"
   "\n"
   "A cell with no valid sample is an error unless --fill says how to fill it:\n"
   "  --fill nearest   the value of the cell with data whose centre is nearest\n"
   "                   on the sphere\n"
   "  --fill VALUE     that number\n"
   "A source naming no coordinate system is refused unless its metadata declares\n"
   "degrees_east/degrees_north or --assume-geographic is given.  Values must fit\n"
   "the format: magnitude at most 2147483.647 (stored times 1000 in 32 bits).\n";

static void describe_cell(int i, char *text, size_t size)
{
   int r = i / GRID_COLS, c = i % GRID_COLS;
   snprintf(text, size, "row %d, column %d: latitude %d ... %d, west longitude %d ... %d", r, c,
            90 - r, 89 - r, c, c + 1);
}

/* Fills the cells without a valid sample as --fill says; returns 0, or an
 * exit status after printing why the import cannot go on. */
static int fill_empty_cells(const char *fill, double *cells, const char *source)
{
   int first;
   long empty = count_empty_cells(cells, &first);
   if (empty == 0)
      return 0;
   char where[128];
   describe_cell(first, where, sizeof where);
   double value;
   if (!fill) {
      fprintf(stderr,
              "korvi-grid import: %ld of %d cells have no valid sample in %s (the first at %s);\n"
              "nothing written.  Choose how to fill them: --fill nearest (the nearest cell's\n"
              "value) or --fill VALUE.\n",
              empty, GRID_CELLS, source, where);
      return 1;
   }
   if (strcmp(fill, "nearest") == 0) {
      if (fill_empty_nearest(cells) < 0) {
         fprintf(stderr, "korvi-grid import: no cell of %s has a valid sample; nothing written\n",
                 source);
         return 1;
      }
      fprintf(stderr, "korvi-grid import: filled %ld cells without a valid sample with the value "
                      "of the nearest cell\n", empty);
   } else if (parse_double(fill, &value) == 0) {
      fill_empty_value(cells, value);
      fprintf(stderr, "korvi-grid import: filled %ld cells without a valid sample with %g\n", empty,
              value);
   } else {
      return usage_error("import", IMPORT_USAGE, "--fill needs 'nearest' or a number", fill);
   }
   return 0;
}

int cmd_import(int argc, char **argv)
{
   OPTION options[] = {{"--band", 1, NULL}, {"--fill", 1, NULL}, {"--assume-geographic", 0, NULL}};
   std::vector<const char *> args;
   int status;
   if (parse_arguments(argc, argv, options, 3, &args, "import", IMPORT_USAGE, &status) < 0)
      return status;
   long long band = 1;
   if (options[0].value && parse_long(options[0].value, 1, 1000000, &band) < 0)
      return usage_error("import", IMPORT_USAGE, "--band needs a band number from 1", options[0].value);
   if (options[1].value && strcmp(options[1].value, "nearest") != 0) {
      double value;
      if (parse_double(options[1].value, &value) < 0)
         return usage_error("import", IMPORT_USAGE, "--fill needs 'nearest' or a number",
                            options[1].value);
   }
   if (args.size() != 2)
      return usage_error("import", IMPORT_USAGE, "needs a SOURCE and an OUTPUT", NULL);
   const char *source = args[0], *output = args[1];

   std::vector<double> cells(GRID_CELLS);
   IMPORT_INFO info;
   std::string error;
   if (import_cell_averages(source, (int)band, options[2].value != NULL, cells.data(), &info,
                            &error) < 0) {
      fprintf(stderr, "korvi-grid import: %s %s\n", source, error.c_str());
      return 1;
   }
   if ((status = fill_empty_cells(options[1].value, cells.data(), source)) != 0)
      return status;
   std::vector<int32_t> stored(GRID_CELLS);
   int bad;
   if (quantise_cells(cells.data(), stored.data(), &bad) < 0) {
      char where[128];
      describe_cell(bad, where, sizeof where);
      fprintf(stderr,
              "korvi-grid import: the cell at %s averages %g, which the grid format cannot hold\n"
              "(magnitude at most 2147483.647, stored times 1000 in 32 bits); nothing written.\n"
              "Rescale the source first, e.g. gdal_translate -scale.\n",
              where, cells[bad]);
      return 1;
   }
   if (write_grid_atomic(output, stored.data()) < 0) {
      fprintf(stderr, "korvi-grid import: cannot write %s: %s\n", output, strerror(errno));
      return 1;
   }
   int32_t lo, hi;
   stored_bounds(stored.data(), GRID_CELLS, &lo, &hi);
   printf("%s: %d x %d samples, east longitude %g ... %g, latitude %g ... %g\n"
          "coordinate system: %s\n"
          "wrote %s: minimum %.3f, maximum %.3f\n",
          source, info.width, info.height, info.west, info.east, info.south, info.north,
          info.crs_name.c_str(), output, lo / 1000.0, hi / 1000.0);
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

/* What the viewer makes of a file of LENGTH bytes; appends problems. */
static void report_length(long length, std::vector<std::string> *problems)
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
      problems->push_back("the file is " + std::to_string(length - GRID_FILE_BYTES) +
                          " bytes too long");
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
   problems->push_back("the file is " + std::to_string(missing) + " bytes short");
}

static void report_bounds(float lo, float hi, const GRID_SUMMARY *sum,
                          std::vector<std::string> *problems)
{
   printf("header: minimum %.3f, maximum %.3f\n", lo, hi);
   printf("data: minimum %.3f, maximum %.3f\n", sum->data_min, sum->data_max);
   printf("cells outside the header bounds: %ld\n", sum->outside_header);
   printf("mean: %.4f (weighted by cell area: %.4f)\n", sum->mean, sum->area_mean);
   if (!(lo < hi)) {
      if (lo > hi)
         problems->push_back("the header's minimum is above its maximum");
      else if (sum->data_min != sum->data_max)
         problems->push_back("the header's minimum equals its maximum, so the picture has two "
                             "shades only");
   }
   if (sum->outside_header > 0)
      problems->push_back(std::to_string(sum->outside_header) +
                          " cells lie outside the header bounds and show clipped to black or white");
   if (problems->empty() && (sum->data_min > lo || sum->data_max < hi) && hi > lo) {
      double used = (sum->data_max - sum->data_min) / ((double)hi - (double)lo);
      printf("note: the data use %.0f %% of the header's range, so the picture is dimmer than it "
             "could be\n",
             100.0 * used);
   }
}

int cmd_info(int argc, char **argv)
{
   std::vector<const char *> args;
   int status;
   if (parse_arguments(argc, argv, NULL, 0, &args, "info", INFO_USAGE, &status) < 0)
      return status;
   if (args.size() != 1)
      return usage_error("info", INFO_USAGE, "needs one FILE", NULL);
   std::vector<float> grid(GRID_CELLS);
   float lo, hi;
   long length;
   if (load_for_command("info", args[0], grid.data(), &lo, &hi, &length) < 0)
      return 1;
   printf("file: %s\n", args[0]);
   std::vector<std::string> problems;
   report_length(length, &problems);
   GRID_SUMMARY sum;
   summarise_grid(grid.data(), lo, hi, &sum);
   report_bounds(lo, hi, &sum, &problems);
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

int cmd_flood(int argc, char **argv)
{
   OPTION options[] = {{"--radius", 1, NULL}, {"--curve", 0, NULL}};
   std::vector<const char *> args;
   int status;
   if (parse_arguments(argc, argv, options, 2, &args, "flood", FLOOD_USAGE, &status) < 0)
      return status;
   double radius = 6371.0, level = 0.0;
   if (options[0].value && (parse_double(options[0].value, &radius) < 0 || !(radius > 0.0)))
      return usage_error("flood", FLOOD_USAGE, "--radius needs a positive number of km",
                         options[0].value);
   int curve = options[1].value != NULL;
   if (args.size() != (curve ? 1u : 2u))
      return usage_error("flood", FLOOD_USAGE,
                         curve ? "--curve needs one TOPO file" : "needs a TOPO file and a LEVEL", NULL);
   if (!curve && parse_double(args[1], &level) < 0)
      return usage_error("flood", FLOOD_USAGE, "LEVEL must be a number", args[1]);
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

int cmd_render(int argc, char **argv)
{
   OPTION options[] = {{"--flood", 1, NULL}};
   std::vector<const char *> args;
   int status;
   if (parse_arguments(argc, argv, options, 1, &args, "render", RENDER_USAGE, &status) < 0)
      return status;
   long long level = 0;
   if (options[0].value && parse_long(options[0].value, INT32_MIN, INT32_MAX, &level) < 0)
      return usage_error("render", RENDER_USAGE, "--flood needs a whole number", options[0].value);
   if (args.size() != 2)
      return usage_error("render", RENDER_USAGE, "needs a GRID file and an OUTPUT.png", NULL);
   std::vector<float> grid(GRID_CELLS);
   float lo, hi;
   long length;
   if (load_for_command("render", args[0], grid.data(), &lo, &hi, &length) < 0)
      return 1;
   std::vector<unsigned char> rgb(PICTURE_BYTES);
   build_picture(grid.data(), lo, hi, options[0].value != NULL, (int)level, rgb.data());
   std::string error;
   if (write_picture_png(args[1], rgb.data(), &error) < 0) {
      fprintf(stderr, "korvi-grid render: cannot write %s: %s\n", args[1], error.c_str());
      return 1;
   }
   return 0;
}
