/* place_files.cpp: a viewer folder's grid files put in place together or
 * not at all, for the commands that make folders (folder, example).
 *
 * The design decision: every file is written as a temporary beside its
 * target, checked as info checks a file and flushed to the disk before any
 * is renamed into place, and the renames run with the stop signals held:
 * any failure before the renames leaves the folder as it was, and a signal
 * cannot cut the renames apart.
 */
#include "front.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "files.h"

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

/* Writes GRIDS as temporaries (FILES, one each) beside their targets,
 * checks each as info does and flushes it to the disk; returns 0, or 1
 * (all temporaries removed) after printing why. */
static int write_checked_temporaries(const char *command, const std::vector<GRID_TO_PLACE> &grids,
                                     SAFE_FILE *files)
{
   int opened = 0;
   std::string why;
   std::vector<unsigned char> bytes(GRID_FILE_BYTES);
   for (size_t k = 0; k < grids.size() && why.empty(); k++) {
      grid_file_bytes(grids[k].stored, bytes.data());
      if (safe_file_open(&files[k], grids[k].path.c_str()) < 0) {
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
         fprintf(stderr, "korvi-grid %s: %s: %s\n", command, grids[k].path.c_str(), why.c_str());
   }
   if (why.empty())
      return 0;
   for (int k = 0; k < opened; k++)
      safe_file_discard(&files[k]);
   return 1;
}

/* Renames the temporaries FILES, checked and on the disk, into place, with
 * the stop signals held so that none lands between two renames (one that
 * comes meanwhile ends the process once all are in place).  Returns 0, or
 * 1 after printing which could not be (the temporaries after it removed). */
static int put_in_place(const char *command, const std::vector<GRID_TO_PLACE> &grids,
                        SAFE_FILE *files)
{
   sigset_t saved;
   size_t k = 0, count = grids.size();
   hold_cleanup_signals(&saved);
   while (k < count && safe_file_place(&files[k], SAFE_FILE_REPLACE) == 0)
      k++;
   if (k < count) {
      /* Only a rename can fail here, after the files before it. */
      fprintf(stderr, "korvi-grid %s: cannot put %s in place: %s (%zu of the %zu already "
                      "replaced)\n",
              command, grids[k].path.c_str(), strerror(errno), k, count);
      for (size_t j = k + 1; j < count; j++)
         safe_file_discard(&files[j]);
   }
   release_cleanup_signals(&saved);
   return k < count;
}

int place_grids_together(const char *command, const std::vector<GRID_TO_PLACE> &grids)
{
   std::vector<SAFE_FILE> files(grids.size());
   if (write_checked_temporaries(command, grids, files.data()) != 0)
      return PLACED_NONE;
   if (put_in_place(command, grids, files.data()) != 0)
      return PLACED_SOME;
   return 0;
}
