/* stop_signals.cpp: the stop signals, recorded and nothing more.
 *
 * The handler only sets a flag that the main thread tests between ticks,
 * frames and reads, so a run ends by the path Escape takes; it never touches
 * a library that may be in the middle of its own work.  A stop signal the
 * process was started with ignored (nohup) stays ignored.
 */
#include "files.h"

#include <string.h>

volatile sig_atomic_t stop_signal = 0;

static const int STOP_SIGNALS[] = {SIGTERM, SIGINT, SIGHUP};
#define STOP_SIGNAL_COUNT (int)(sizeof STOP_SIGNALS / sizeof *STOP_SIGNALS)

/* Which of STOP_SIGNALS the process was started with ignored; written by
 * note_ignored_stop_signals only. */
static int started_ignored[STOP_SIGNAL_COUNT];

static void on_stop_signal(int number)
{
   stop_signal = number;
}

void note_ignored_stop_signals(void)
{
   for (int k = 0; k < STOP_SIGNAL_COUNT; k++) {
      struct sigaction old;
      started_ignored[k] = sigaction(STOP_SIGNALS[k], NULL, &old) == 0 &&
                           !(old.sa_flags & SA_SIGINFO) && old.sa_handler == SIG_IGN;
   }
}

void catch_stop_signals(void)
{
   struct sigaction action, ignore;
   memset(&action, 0, sizeof action);
   action.sa_handler = on_stop_signal;
   sigemptyset(&action.sa_mask);
   action.sa_flags = 0; /* no SA_RESTART */
   memset(&ignore, 0, sizeof ignore);
   ignore.sa_handler = SIG_IGN;
   sigemptyset(&ignore.sa_mask);
   for (int k = 0; k < STOP_SIGNAL_COUNT; k++)
      sigaction(STOP_SIGNALS[k], started_ignored[k] ? &ignore : &action, NULL);
}
