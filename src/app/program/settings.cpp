/* settings.cpp: korvi.ini read at start-up and written back at the end of
 * the run.
 *
 * Allegro gets the file's bytes as data without a file name, which it never
 * writes back; so the only write is save_settings', and only when a key is
 * missing or holds another value, as a safe replacement that cannot leave
 * the file cut short.
 */
#include "program.h"

#include <allegro.h>
#include <errno.h>
#include <stdio.h>
#include <string.h>

#include "files.h"

/* Written by load_settings only: the file, the values read from it; and
 * whether it has been read and not yet saved (cleared by save_settings). */
static std::string settings_path;
static int settings_used[SETTING_COUNT];
static int settings_loaded = 0;

/* Reads all of PATH into *BYTES.  Returns 0, or -1 with errno set (ENOENT:
 * there is no such file) and *BYTES empty. */
static int read_whole_file(const char *path, std::string *bytes)
{
   bytes->clear();
   FILE *stream = fopen(path, "rb");
   if (!stream)
      return -1;
   char buffer[4096];
   size_t n;
   while ((n = fread(buffer, 1, sizeof buffer, stream)) > 0)
      bytes->append(buffer, n);
   int failed = ferror(stream);
   int saved = errno;
   fclose(stream);
   if (failed) {
      bytes->clear();
      errno = saved ? saved : EIO;
      return -1;
   }
   return 0;
}

void load_settings(const char *path, int values[SETTING_COUNT])
{
   std::string text;
   read_whole_file(path, &text);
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
   /* Read again: what changed in the file during the run is kept. */
   if (read_whole_file(settings_path.c_str(), &text) < 0 && errno != ENOENT) {
      report_unsaved(errno);
      return;
   }
   if (edit_settings_text(text, settings_used, &edited) == 0)
      return;
   if (safe_write_file(settings_path.c_str(), edited.data(), edited.size()) < 0)
      report_unsaved(errno);
}
