/* main.cpp: the program's entry.  It takes no arguments: korvi.ini and the
 * three grid files in the current directory are its whole input. */
#include <allegro.h>
#include <malloc.h>

#include "startup.h"

int main(void)
{
   /* Mesa's software rasteriser frees and re-obtains almost 1 MB of heap in
    * every draw call; with glibc's default thresholds that memory goes back
    * to the system each time and the terrain view runs about three times
    * slower.  Keeping large blocks on the heap removes that cost. */
   mallopt(M_MMAP_THRESHOLD, 32 << 20);
   mallopt(M_TRIM_THRESHOLD, 128 << 20);
   if (init_viewer() < 0)
      return EXIT_STARTUP_FAILED;
   run_main_loop();
   show_exit_report();
   return EXIT_NORMAL;
}
END_OF_MAIN()
