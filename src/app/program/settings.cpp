/* settings.cpp: korvi.ini read at start-up and written back at the end of
 * the run.
 *
 * Allegro gets the file's bytes as data without a file name, which it never
 * writes back; so the only write is save_settings', and only when a key is
 * missing or holds another value, as a safe replacement that cannot leave
 * the file cut short.  Only a regular file of sane size is read or written:
 * anything else (a pipe, a device, a link to one) leaves korvi on its
 * defaults and is never replaced.
 */
#include "program.h"

#include <allegro.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "files.h"

/* Written by load_settings only: the file, the values read from it; and
 * whether it has been read and not yet saved (cleared by save_settings). */
static std::string settings_path;
static int settings_used[SETTING_COUNT];
static int settings_loaded = 0;

/* The most korvi.ini may hold: a larger file counts as unreadable. */
#define MAX_SETTINGS_BYTES (1 << 20)

/* What read_settings_file found besides an error of errno's. */
#define SETTINGS_NOT_REGULAR -2
#define SETTINGS_TOO_LARGE -3

/* Appends what is left of FD to *BYTES.  Returns 0; -1 with errno set; or
 * SETTINGS_TOO_LARGE once *BYTES would pass MAX_SETTINGS_BYTES. */
static int read_rest(int fd, std::string *bytes)
{
   char buffer[4096];
   for (;;) {
      ssize_t n = read(fd, buffer, sizeof buffer);
      if (n == 0)
         return 0;
      if (n < 0 && errno != EINTR)
         return -1;
      if (n > 0 && bytes->size() + (size_t)n > MAX_SETTINGS_BYTES)
         return SETTINGS_TOO_LARGE;
      if (n > 0)
         bytes->append(buffer, (size_t)n);
   }
}

/* Reads all of PATH (links followed) into *BYTES, never waiting: it is
 * opened without blocking (a named pipe would wait for a writer) and read
 * only when it is a regular file (a device may never end).  Returns 0; or,
 * *BYTES empty, -1 with errno set (ENOENT: there is no such file; EISDIR: a
 * directory), SETTINGS_NOT_REGULAR (a pipe, a device, a socket) or
 * SETTINGS_TOO_LARGE (over MAX_SETTINGS_BYTES). */
static int read_settings_file(const char *path, std::string *bytes)
{
   bytes->clear();
   int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
   if (fd < 0)
      return -1;
   struct stat st;
   int result;
   if (fstat(fd, &st) != 0)
      result = -1;
   else if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode))
      result = SETTINGS_NOT_REGULAR;
   else
      result = read_rest(fd, bytes); /* a directory: EISDIR */
   int saved = errno;
   close(fd);
   if (result != 0)
      bytes->clear();
   errno = saved;
   return result;
}

/* Says on standard error why the file's settings are not used, when it is
 * no file to read them from. */
static void report_unused(const char *path, int read_result)
{
   if (read_result == SETTINGS_NOT_REGULAR)
      fprintf(stderr, "korvi: %s is not a regular file; using the default settings\n", path);
   else if (read_result == SETTINGS_TOO_LARGE)
      fprintf(stderr, "korvi: %s is larger than 1 MiB; using the default settings\n", path);
}

void load_settings(const char *path, int values[SETTING_COUNT])
{
   std::string text;
   report_unused(path, read_settings_file(path, &text));
   set_config_data(text.data(), (int)text.size());
   read_settings_text(text, values);
   settings_path = path;
   memcpy(settings_used, values, sizeof settings_used);
   settings_loaded = 1;
}

static void report_unsaved(int error)
{
   fprintf(stderr, "korvi: could not save the settings in %s: %s\n", settings_path.c_str(),
           strerror(error));
}

void save_settings(void)
{
   std::string text, edited;
   if (!settings_loaded)
      return;
   settings_loaded = 0;
   if (!file_write_allowed(settings_path.c_str()))
      return;
   /* Read again: what changed in the file during the run is kept.  What is
    * no file to read (start-up said so) is never written over. */
   int found = read_settings_file(settings_path.c_str(), &text);
   if (found == SETTINGS_NOT_REGULAR || found == SETTINGS_TOO_LARGE)
      return;
   if (found < 0 && errno != ENOENT) {
      report_unsaved(errno);
      return;
   }
   if (edit_settings_text(text, settings_used, &edited) == 0)
      return;
   if (safe_write_file(settings_path.c_str(), edited.data(), edited.size()) < 0)
      report_unsaved(errno);
}
