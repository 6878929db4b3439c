/* import_source.cpp: what import and folder share: the options of one
 * source, checked into an import plan, and the path from a source to the
 * stored integers of a grid file (the import, the filling of empty cells,
 * the check that every value fits the format), with the summary after.
 *
 * The design decision: the options of a source are kept as given until
 * their source comes, and only then checked, so folder can give each of
 * its three sources options of its own while import takes them anywhere.
 */
#include "source_options.h"

#include <getopt.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

const struct option IMPORT_LONG_OPTIONS[] = {
   {"band", required_argument, NULL, SOURCE_BAND},
   {"fill", required_argument, NULL, SOURCE_FILL},
   {"assume-geographic", no_argument, NULL, SOURCE_ASSUME},
   {"longitude", required_argument, NULL, SOURCE_LONGITUDE},
   {"extent", required_argument, NULL, SOURCE_EXTENT},
   {"force", no_argument, NULL, IMPORT_FORCE},
   {NULL, 0, NULL, 0}};

void note_source_option(const ARGUMENT *arg, SOURCE_OPTIONS *options)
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

int choose_source(const SOURCE_OPTIONS *options, const COMMAND_LINE *line, SOURCE_CHOICE *choice)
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

/* Where cell I lies, for messages. */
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
      fprintf(stderr, "korvi-grid %s: filled %ld cells of %s without a valid sample with %s\n",
              command, empty, source, how.c_str());
   return 0;
}

/* CELLS of SOURCE as stored integers into STORED; returns 0, or 1 after
 * printing the first cell the format cannot hold. */
static int store_cells(const char *command, const double *cells, const char *source,
                       int32_t *stored)
{
   int bad;
   if (quantise_cells(cells, stored, &bad) == 0)
      return 0;
   char where[128];
   describe_cell(bad, where, sizeof where);
   fprintf(stderr,
           "korvi-grid %s: the cell at %s of %s averages %s, which the grid format cannot\n"
           "hold (magnitude at most 2147483.647, stored times 1000 in 32 bits); nothing\n"
           "written.  Rescale the source first, e.g. gdal_translate -scale.\n",
           command, where, source, exact_number(cells[bad]).c_str());
   return 1;
}

int import_to_stored(const char *command, SOURCE_CHOICE *choice, int quiet, int32_t *stored,
                     IMPORT_INFO *info)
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
   return store_cells(command, cells.data(), choice->source, stored);
}

std::string describe_body(const IMPORT_INFO *info)
{
   if (!(info->mean_radius > 0.0))
      return "no body";
   char radius[64];
   snprintf(radius, sizeof radius, " (mean radius %.5g km)", info->mean_radius);
   return (info->body.empty() ? "an unnamed body" : info->body) + radius;
}

int different_bodies(const IMPORT_INFO *a, const IMPORT_INFO *b)
{
   double r = a->mean_radius, s = b->mean_radius;
   return r > 0.0 && s > 0.0 && fmax(r, s) > 1.01 * fmin(r, s);
}

void print_import_summary(const char *source, const IMPORT_INFO *info, const char *output,
                          const int32_t *stored)
{
   int32_t lo, hi;
   stored_bounds(stored, GRID_CELLS, &lo, &hi);
   std::string body = info->mean_radius > 0.0 ? ", of " + describe_body(info) : "";
   printf("%s: %d x %d samples, east longitude %s ... %s, latitude %s ... %s\n"
          "coordinate system: %s%s\n"
          "convention: %s\n"
          "averaging: %s\n"
          "wrote %s: minimum %.3f, maximum %.3f\n",
          source, info->width, info->height, exact_number(info->west).c_str(),
          exact_number(info->east).c_str(), exact_number(info->south).c_str(),
          exact_number(info->north).c_str(), info->crs_name.c_str(), body.c_str(),
          info->convention.c_str(),
          info->method.c_str(), output, lo / 1000.0, hi / 1000.0);
}
