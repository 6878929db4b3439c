/* cmd_info.cpp: korvi-grid info: checks a grid file as the viewer will read
 * it and gives a verdict.
 *
 * The design decision: the file is read by the viewer's own rule (missing
 * bytes read as 0xFF), so what info reports is what the viewer would show,
 * and the verdict's problems are the ones folder checks its files for.
 */
#include "gridtool.h"
#include "front.h"

#include <stdio.h>

#include <string>
#include <vector>

static const char *INFO_USAGE =
   "usage: korvi-grid info FILE\n"
   "\n"
   "Checks a grid file as the viewer will read it: its length against the\n"
   "259208 bytes of the format, the header's bounds against the data's true\n"
   "minimum and maximum, the cells outside the header bounds, and the mean;\n"
   "ends with a one-line verdict.  Exit status 0 when the viewer shows the\n"
   "file as it is, 1 when it would show it wrongly or cannot read it.\n";

static const COMMAND_LINE INFO_LINE = {"info", INFO_USAGE, "", NULL};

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

/* The header's bounds beside the data's, the mean, and notes on an inverted
 * header or (with no PROBLEMS) a range the data use only in part. */
static void report_bounds(float lo, float hi, const GRID_SUMMARY *sum,
                          const std::string &problems)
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

int cmd_info(int argc, char **argv)
{
   std::vector<ARGUMENT> given;
   int status;
   if (parse_command_line(argc, argv, &INFO_LINE, &given, &status) < 0)
      return status;
   std::vector<const char *> args = positionals(given);
   if (args.size() != 1)
      return usage_error(&INFO_LINE, "needs one FILE", NULL);
   LOADED_GRID grid;
   if (load_for_command("info", args[0], &grid) < 0)
      return 1;
   printf("file: %s\n", args[0]);
   report_length(grid.length);
   GRID_SUMMARY sum;
   summarise_grid(grid.values.data(), grid.lo, grid.hi, &sum);
   std::string problems = grid_file_problems(grid.length, grid.lo, grid.hi, &sum);
   report_bounds(grid.lo, grid.hi, &sum, problems);
   if (problems.empty()) {
      printf("verdict: OK, the viewer shows this file as it is\n");
      return 0;
   }
   printf("verdict: WRONG, the viewer would show it wrongly: %s\n", problems.c_str());
   return 1;
}
