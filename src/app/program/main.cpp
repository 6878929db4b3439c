/* main.cpp: the program's entry.  It takes no arguments: korvi.ini and the
 * three grid files in the current directory are its whole input.
 *
 * Every way out of a run that reached the settings saves them: here, with
 * the window closed and before the report, or else by exit (start-up
 * registers save_settings with atexit), which saves them once at most.  A
 * stop signal leaves out the report and sets the status to 128 + its
 * number; one that korvi was started with ignored (nohup) stays ignored. */
#include <allegro.h>
#include <locale.h>
#include <malloc.h>

#include "program.h"
#include "files.h"

int main(void)
{
   /* Before allegro_init, which hides what the process was started with. */
   note_ignored_stop_signals();
   /* The program's own words and numbers (the title, the report, messages)
    * are English with '.' for decimals in every locale.  Something in the
    * libraries sets the process's locale from the environment; a locale of
    * the main thread's own outlives that. */
   locale_t c_locale = newlocale(LC_ALL_MASK, "C", (locale_t)0);
   if (c_locale)
      uselocale(c_locale);
   /* Mesa's software rasteriser frees and re-obtains almost 1 MB of heap in
    * every draw call; with glibc's default thresholds that memory goes back
    * to the system each time and the terrain view runs about three times
    * slower.  Keeping large blocks on the heap removes that cost. */
   mallopt(M_MMAP_THRESHOLD, 32 << 20);
   mallopt(M_TRIM_THRESHOLD, 128 << 20);
   if (init_viewer() < 0)
      return exit_status(EXIT_STARTUP_FAILED); /* exit saves the settings */
   if (!stop_signal)
      run_main_loop();
   set_gfx_mode(GFX_TEXT, 0, 0, 0, 0);
   save_settings();
   if (!stop_signal)
      show_exit_report();
   return exit_status(EXIT_NORMAL);
}
END_OF_MAIN()
