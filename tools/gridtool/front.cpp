/* front.cpp: what korvi-grid's commands share around the work: the grid
 * file a command reads, the check before an output is replaced, the
 * verdict on a grid file, progress, and the clean-up on a signal (and the
 * signals held off while files are put in place together).
 *
 * The design decision: nothing here decides an exit status or prints a
 * usage; each function prints one line naming the command and says whether
 * it went well, and the command chooses what follows.
 */
#include "front.h"

#include <errno.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "files.h"

int require_directory(const char *command, const char *path)
{
   struct stat st;
   if (stat(path, &st) != 0)
      fprintf(stderr, "korvi-grid %s: %s: %s\n", command, path, strerror(errno));
   else if (!S_ISDIR(st.st_mode))
      fprintf(stderr, "korvi-grid %s: %s is not a directory\n", command, path);
   else
      return 0;
   return -1;
}

int load_for_command(const char *command, const char *path, LOADED_GRID *grid)
{
   struct stat st;
   const char *reason = NULL;
   grid->values.resize(GRID_CELLS);
   if (stat(path, &st) != 0)
      reason = strerror(errno);
   else if (!S_ISREG(st.st_mode))
      reason = "not a regular file";
   else if (read_grid_as_viewer(path, grid->values.data(), &grid->lo, &grid->hi, &grid->length) < 0)
      reason = strerror(errno);
   if (reason) {
      fprintf(stderr, "korvi-grid %s: cannot read %s: %s\n", command, path, reason);
      return -1;
   }
   return 0;
}

void warn_if_not_whole(const char *command, const char *path, const LOADED_GRID *grid)
{
   if (grid->length < GRID_FILE_BYTES)
      fprintf(stderr,
              "korvi-grid %s: %s is %ld bytes short of a grid file; the viewer reads each missing "
              "byte as 0xFF, and so does this\n",
              command, path, (long)GRID_FILE_BYTES - grid->length);
   else if (grid->length > GRID_FILE_BYTES)
      fprintf(stderr,
              "korvi-grid %s: %s is %ld bytes longer than a grid file; the bytes past the end "
              "are never read\n",
              command, path, grid->length - (long)GRID_FILE_BYTES);
}

int refuse_output(const char *command, const char *source, const char *output, int force)
{
   struct stat st, in;
   if (stat(output, &st) != 0)
      return 0;
   if (stat(source, &in) == 0 && in.st_dev == st.st_dev && in.st_ino == st.st_ino) {
      fprintf(stderr, "korvi-grid %s: %s is the source itself; nothing written\n", command, output);
      return -1;
   }
   if (!S_ISREG(st.st_mode)) {
      fprintf(stderr, "korvi-grid %s: %s is not a regular file; nothing written\n", command,
              output);
      return -1;
   }
   if (st.st_size != GRID_FILE_BYTES && !force) {
      fprintf(stderr,
              "korvi-grid %s: %s is not a grid file (%lld bytes, a grid file has %d); nothing\n"
              "written.  Pass --force to replace it.\n",
              command, output, (long long)st.st_size, GRID_FILE_BYTES);
      return -1;
   }
   return 0;
}

std::string grid_file_problems(long length, float lo, float hi, const GRID_SUMMARY *sum)
{
   std::vector<std::string> problems;
   if (length > GRID_FILE_BYTES)
      problems.push_back("the file is " + std::to_string(length - GRID_FILE_BYTES) +
                         " bytes too long");
   if (length < GRID_FILE_BYTES)
      problems.push_back("the file is " + std::to_string(GRID_FILE_BYTES - length) +
                         " bytes short");
   /* A first bound above the second is no fault: the viewer shows such a
    * header as the inverted grey ramp it describes. */
   if (lo == hi && sum->data_min != sum->data_max)
      problems.push_back("the header's minimum equals its maximum, so the picture has two "
                         "shades only");
   if (sum->outside_header > 0)
      problems.push_back(std::to_string(sum->outside_header) +
                         " cells lie outside the header bounds and show clipped to black or white");
   std::string all;
   for (const std::string &p : problems)
      all += (all.empty() ? "" : "; ") + p;
   return all;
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

/* ---- Signals ---- */

/* Removes the temporaries of the writes under way, then lets the signal end
 * the process as it would have. */
static void remove_temporaries_and_end(int sig)
{
   safe_file_remove_pending();
   raise(sig); /* delivered once the handler returns, the default restored */
}

/* The signals whose default ends the process, which the handler catches. */
static const int CLEANUP_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP};

void install_cleanup_handlers(void)
{
   struct sigaction action, old;
   memset(&action, 0, sizeof action);
   action.sa_handler = remove_temporaries_and_end;
   sigemptyset(&action.sa_mask);
   action.sa_flags = SA_RESETHAND;
   for (int sig : CLEANUP_SIGNALS) {
      /* A signal ignored from the start (nohup) stays ignored. */
      if (sigaction(sig, NULL, &old) == 0 && old.sa_handler != SIG_IGN)
         sigaction(sig, &action, NULL);
   }
}

void hold_cleanup_signals(sigset_t *saved)
{
   sigset_t held;
   sigemptyset(&held);
   for (int sig : CLEANUP_SIGNALS)
      sigaddset(&held, sig);
   sigprocmask(SIG_BLOCK, &held, saved);
}

void release_cleanup_signals(const sigset_t *saved)
{
   sigprocmask(SIG_SETMASK, saved, NULL);
}
