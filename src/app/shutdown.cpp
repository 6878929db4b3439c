/* shutdown.cpp: the stop signals and the lost display.
 *
 * Neither handler touches Allegro, GL or X.  A stop signal only sets a flag
 * that the main thread tests between ticks and frames, so the run ends by
 * the path Escape takes.  A lost display ends the process with _exit: every
 * orderly way out runs Allegro's shutdown, which waits for ever on a lock
 * that Allegro's input thread holds once the connection is gone.  (Allegro's
 * and Mesa's own threads block these signals, so the handler runs on the
 * main thread, and cuts its system calls short.)
 */
#include "shutdown.h"

#include <X11/Xlib.h>
#include <string.h>
#include <unistd.h>

#include "files.h"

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

static int on_display_lost(Display *display)
{
   static const char message[] = "korvi: lost the connection to the X display\n";
   (void)display;
   safe_file_remove_pending();
   (void)!write(STDERR_FILENO, message, sizeof message - 1);
   _exit(EXIT_DISPLAY_LOST);
}

void catch_display_loss(void)
{
   XSetIOErrorHandler(on_display_lost);
}

int exit_status(int status)
{
   return stop_signal ? 128 + stop_signal : status;
}
