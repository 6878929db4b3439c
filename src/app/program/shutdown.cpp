/* shutdown.cpp: the lost display, and the exit status after a stop signal.
 *
 * The handler touches neither Allegro nor GL.  A lost display ends the
 * process with _exit: every orderly way out runs Allegro's shutdown, which
 * waits for ever on a lock that Allegro's input thread holds once the
 * connection is gone.
 */
#include "program.h"

#include <X11/Xlib.h>
#include <string.h>
#include <unistd.h>

#include "files.h"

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
