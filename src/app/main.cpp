/* main.cpp: the program's entry.  It takes no arguments: korvi.ini and the
 * three grid files in the current directory are its whole input. */
#include <allegro.h>

#include "startup.h"

int main(void)
{
   if (init_viewer() < 0)
      return 1;
   run_main_loop();
   show_exit_report();
   return 0;
}
END_OF_MAIN()
