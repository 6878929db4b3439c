/* cmd_folder.cpp: korvi-grid folder: a viewer folder's three grid files
 * from three sources, each imported as korvi-grid import does.
 *
 * The design decision: all or nothing: the three are imported, written as
 * temporaries beside their targets, checked as info checks a file and
 * flushed to the disk before any is renamed into place, and the renames run
 * with the stop signals held; any failure before the renames leaves the
 * folder as it was, and a signal cannot cut the renames apart.
 */
#include "gridtool.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "files.h"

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
      plan->paths[k] = std::string(plan->dir) + "/" + LAYER_FILES[k];
      plan->choices[k].plan.output = plan->paths[k].c_str();
      if (refuse_output("folder", plan->choices[k].source, plan->paths[k].c_str(), plan->force))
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
   return grid_file_problems(length, lo, hi, &sum);
}

/* Writes the three grids as temporaries beside their targets, checks each
 * as info does and flushes it to the disk; returns 0, or 1 (all
 * temporaries removed) after printing why. */
static int write_checked_temporaries(const FOLDER_PLAN *plan, SAFE_FILE *files)
{
   int opened = 0;
   std::string why;
   std::vector<unsigned char> bytes(GRID_FILE_BYTES);
   for (int k = 0; k < 3 && why.empty(); k++) {
      grid_file_bytes(plan->stored[k].data(), bytes.data());
      if (safe_file_open(&files[k], plan->paths[k].c_str()) < 0) {
         why = std::string("cannot write it: ") + strerror(errno);
      } else {
         opened++;
         if (fwrite(bytes.data(), 1, bytes.size(), files[k].stream) != bytes.size() ||
             safe_file_close_stream(&files[k]) < 0)
            why = std::string("cannot write it: ") + strerror(errno);
         else if (!(why = grid_file_verdict(files[k].temporary)).empty())
            why = "it fails the check: " + why;
         else if (safe_file_sync(&files[k]) < 0)
            why = std::string("cannot write it to the disk: ") + strerror(errno);
      }
      if (!why.empty())
         fprintf(stderr, "korvi-grid folder: %s: %s\n", plan->paths[k].c_str(), why.c_str());
   }
   if (why.empty())
      return 0;
   for (int k = 0; k < opened; k++)
      safe_file_discard(&files[k]);
   return 1;
}

/* Renames the three temporaries, checked and on the disk, into place, with
 * the stop signals held so that none lands between two renames (one that
 * comes meanwhile ends the process once all three are in place).  Returns
 * 0, or 1 after printing which could not be (the temporaries after it
 * removed). */
static int put_in_place(const FOLDER_PLAN *plan, SAFE_FILE *files)
{
   sigset_t saved;
   int k = 0;
   hold_cleanup_signals(&saved);
   while (k < 3 && safe_file_place(&files[k], SAFE_FILE_REPLACE) == 0)
      k++;
   if (k < 3) {
      /* Only a rename can fail here, after the files before it. */
      fprintf(stderr, "korvi-grid folder: cannot put %s in place: %s (%d of the three already "
                      "replaced)\n",
              plan->paths[k].c_str(), strerror(errno), k);
      for (int j = k + 1; j < 3; j++)
         safe_file_discard(&files[j]);
   }
   release_cleanup_signals(&saved);
   return k < 3;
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
   if (require_directory("folder", plan.dir) != 0 || choose_outputs(&plan) != 0)
      return 1;
   SAFE_FILE files[3];
   if (import_all(&plan) != 0 || write_checked_temporaries(&plan, files) != 0) {
      fprintf(stderr, "korvi-grid folder: %s left as it was\n", plan.dir);
      return 1;
   }
   if (put_in_place(&plan, files) != 0)
      return 1;
   for (int k = 0; k < 3 && !plan.quiet; k++)
      print_import_summary(plan.choices[k].source, &plan.info[k], plan.paths[k].c_str(),
                           plan.stored[k].data());
   return 0;
}
