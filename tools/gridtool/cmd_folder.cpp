/* cmd_folder.cpp: korvi-grid folder: a viewer folder's three grid files
 * from three sources, each imported as korvi-grid import does.
 *
 * The design decision: all or nothing: the three are all imported before
 * any is written, then put in place together (place_files.cpp), so any
 * failure before the renames leaves the folder as it was.
 */
#include "gridtool.h"
#include "sidecar.h"
#include "source_options.h"

#include <stdio.h>

#include <string>
#include <vector>

static const char *FOLDER_USAGE =
   "usage: korvi-grid folder [--force] [-q] DIR [OPTIONS] TOPO [OPTIONS] INERTIA\n"
   "                         [OPTIONS] ALBEDO\n"
   "\n"
   "Makes DIR a folder the viewer starts in: topo.dat, inertia.dat and albedo.dat\n"
   "from the sources TOPO (elevation), INERTIA (thermal inertia) and ALBEDO, each\n"
   "as korvi-grid import makes it " SOURCE_WHAT_HELP
   "All three are imported and written as temporaries and checked as korvi-grid\n"
   "info checks a file; only when all three pass are they put in place, together:\n"
   "all three are on the disk before the first is renamed, and SIGINT, SIGTERM and\n"
   "SIGHUP wait until the third is.  Otherwise DIR is left as it was.  Sources of\n"
   "different bodies (mean radii more than 1 % apart) are refused; a source that\n"
   "names no body (no coordinate system, or --extent) goes with any.\n"
   "\n"
   "Options for one source come right before it:\n" SOURCE_OPTIONS_HELP
   "For all three:\n"
   "  --force               replace files that are not grid files, and take sources\n"
   "                        of different bodies\n"
   "  -q                    quiet: errors only\n"
   "\n" SOURCE_LIMITS_HELP;

static const COMMAND_LINE FOLDER_LINE = {"folder", FOLDER_USAGE, "q", IMPORT_LONG_OPTIONS};

/* What folder's command line chose, and the three files under way. */
typedef struct FOLDER_PLAN {
   const char *dir;
   SOURCE_CHOICE choices[3];
   int force, quiet;
   std::string paths[3];
   std::vector<int32_t> stored[3];
   IMPORT_INFO info[3];
} FOLDER_PLAN;

/* Reads the folder command's arguments into PLAN: the folder, then three
 * sources, each after its own options; --force and -q anywhere.  Returns
 * 0, or EXIT_USAGE after printing a usage error. */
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
         if ((status = choose_source(&options, &FOLDER_LINE, &plan->choices[sources])) != 0)
            return status;
         plan->choices[sources++].source = a.value;
         options = SOURCE_OPTIONS();
      }
   }
   if (sources != 3)
      return usage_error(&FOLDER_LINE, "needs a DIR and three sources", NULL);
   plan->force = option_value(given, IMPORT_FORCE) != NULL;
   plan->quiet = option_value(given, IMPORT_QUIET) != NULL;
   return 0;
}

/* Names the three files in the folder and checks that each may be
 * replaced; returns 0, or 1 after printing why not. */
static int choose_outputs(FOLDER_PLAN *plan)
{
   for (int k = 0; k < 3; k++) {
      plan->paths[k] = std::string(plan->dir) + "/" + GRID_LAYER_FILES[k];
      plan->choices[k].plan.output = plan->paths[k].c_str();
      if (refuse_output("folder", plan->choices[k].source, plan->paths[k].c_str(), plan->force) < 0)
         return 1;
   }
   return 0;
}

/* Unless PLAN forces it, refuses source K if it is of another body than a
 * source before it: returns 0, or 1 after printing both. */
static int refuse_other_body(const FOLDER_PLAN *plan, int k)
{
   for (int j = 0; j < k && !plan->force; j++)
      if (different_bodies(&plan->info[j], &plan->info[k])) {
         fprintf(stderr,
                 "korvi-grid folder: the sources are of different bodies: %s is of %s, %s of %s;\n"
                 "give --force to make the folder all the same\n",
                 plan->choices[j].source, describe_body(&plan->info[j]).c_str(),
                 plan->choices[k].source, describe_body(&plan->info[k]).c_str());
         return 1;
      }
   return 0;
}

/* Imports the three sources, each of the body of those before it; returns
 * 0, or 1 after printing why not. */
static int import_all(FOLDER_PLAN *plan)
{
   for (int k = 0; k < 3; k++) {
      plan->stored[k].resize(GRID_CELLS);
      if (import_to_stored("folder", &plan->choices[k], plan->quiet, plan->stored[k].data(),
                           &plan->info[k]) != 0 ||
          refuse_other_body(plan, k) != 0)
         return 1;
   }
   return 0;
}

/* The three imported grids and where they go. */
static std::vector<GRID_TO_PLACE> grids(const FOLDER_PLAN *plan)
{
   std::vector<GRID_TO_PLACE> all;
   for (int k = 0; k < 3; k++)
      all.push_back({plan->paths[k], plan->stored[k].data()});
   return all;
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
   if (require_directory("folder", plan.dir) < 0 || choose_outputs(&plan) != 0)
      return 1;
   int placed = import_all(&plan) != 0 ? PLACED_NONE : place_grids_together("folder", grids(&plan));
   if (placed == PLACED_NONE)
      fprintf(stderr, "korvi-grid folder: %s left as it was\n", plan.dir);
   if (placed != 0)
      return 1;
   for (int k = 0; k < 3 && !plan.quiet; k++)
      print_import_summary(plan.choices[k].source, &plan.info[k], plan.paths[k].c_str(),
                           plan.stored[k].data());
   int failed = 0;
   for (int k = 0; k < 3; k++) {
      GRID_ORIGIN origin;
      origin_from_import(plan.choices[k].source, &plan.info[k],
                         layer_of_path(plan.paths[k].c_str()).c_str(), &origin);
      failed |= place_sidecar("folder", plan.paths[k].c_str(), &origin);
   }
   return failed;
}
