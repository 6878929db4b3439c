/* stop_signals.cpp: the stop signals, recorded and nothing more.
 *
 * The handler only sets a flag that the main thread tests between ticks,
 * frames and reads, so a run ends by the path Escape takes; it never touches
 * a library that may be in the middle of its own work.
 */
#include "files.h"

#include <string.h>

volatile sig_atomic_t stop_signal = 0;

static void on_stop_signal(int number)
{
   stop_signal = number;
}

void catch_stop_signals(void)
{
   struct sigaction action;
   memset(&action, 0, sizeof action);
   action.sa_handler = on_stop_signal;
   sigemptyset(&action.sa_mask);
   action.sa_flags = 0; /* no SA_RESTART */
   static const int numbers[] = {SIGTERM, SIGINT, SIGHUP};
   for (int number : numbers)
      sigaction(number, &action, NULL);
}
