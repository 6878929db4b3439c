/* cmd_import.cpp: korvi-grid import: one grid file of one-degree averages
 * from any raster GDAL reads.
 *
 * The design decision: the options of the source may come anywhere on the
 * line (unlike folder's, which bind to the source after them), and the
 * output is written whole or not at all, after every check has passed.
 */
#include "gridtool.h"
#include "sidecar.h"
#include "source_options.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>

#include <vector>

static const char *IMPORT_USAGE =
   "usage: korvi-grid import [OPTIONS] SOURCE OUTPUT\n"
   "\n"
   "Writes OUTPUT as a grid file " SOURCE_WHAT_HELP
   "OUTPUT appears whole or not at all.\n"
   "\n"
   "Options (each also as OPTION=VALUE):\n" SOURCE_OPTIONS_HELP
   "  --force               replace OUTPUT even if it is not a grid file\n"
   "  -q                    quiet: errors only\n"
   "\n" SOURCE_LIMITS_HELP;

static const COMMAND_LINE IMPORT_LINE = {"import", IMPORT_USAGE, "q", IMPORT_LONG_OPTIONS};

/* Imports CHOICE and writes its output; returns 0, or 1 after printing why
 * not. */
static int import_and_write(SOURCE_CHOICE *choice, int quiet)
{
   const char *output = choice->plan.output;
   std::vector<int32_t> stored(GRID_CELLS);
   IMPORT_INFO info;
   if (import_to_stored("import", choice, quiet, stored.data(), &info) != 0)
      return 1;
   if (write_grid_atomic(output, stored.data()) < 0) {
      fprintf(stderr, "korvi-grid import: cannot write %s: %s\n", output, strerror(errno));
      return 1;
   }
   if (!quiet)
      print_import_summary(choice->source, &info, output, stored.data());
   GRID_ORIGIN origin;
   origin_from_import(choice->source, &info, layer_of_path(output).c_str(), &origin);
   return place_sidecar("import", output, &origin);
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
   if ((status = choose_source(&options, &IMPORT_LINE, &choice)) != 0)
      return status;
   std::vector<const char *> args = positionals(given);
   if (args.size() != 2)
      return usage_error(&IMPORT_LINE, "needs a SOURCE and an OUTPUT", NULL);
   choice.source = args[0];
   choice.plan.output = args[1];
   int force = option_value(given, IMPORT_FORCE) != NULL;
   if (refuse_output("import", choice.source, choice.plan.output, force) < 0)
      return 1;
   return import_and_write(&choice, option_value(given, IMPORT_QUIET) != NULL);
}
