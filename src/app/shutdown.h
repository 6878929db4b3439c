/* shutdown.h: how the viewer ends when it is told to from outside: a stop
 * signal (SIGTERM, SIGINT, SIGHUP) or the loss of its X display. */
#ifndef KORVI_SHUTDOWN_H
#define KORVI_SHUTDOWN_H

#include <signal.h>

/* The exit status when the X display goes away. */
#define EXIT_DISPLAY_LOST 1

/* Written by the stop-signal handler only: the number of the last stop
 * signal, 0 until one arrives.  Start-up, the main loop and the catch-up of
 * ticks read it and end the run as Escape does, without the report. */
extern volatile sig_atomic_t stop_signal;

/* Replaces Allegro's handlers of SIGTERM, SIGINT and SIGHUP (which shut
 * Allegro, GL and X down inside the handler, whatever the main thread is
 * doing) by one that only sets stop_signal.  Slow system calls are not
 * restarted after it, so a wait for a slow grid file ends.  Call after
 * allegro_init, which installs Allegro's. */
void catch_stop_signals(void);

/* Makes a lost X connection end the process at once, from whichever thread
 * finds it: the temporary of a write in progress removed, the line "korvi:
 * lost the connection to the X display" on standard error, exit status
 * EXIT_DISPLAY_LOST, and nothing else run (korvi.ini stays as it is). */
void catch_display_loss(void);

/* STATUS, or 128 + the signal's number once a stop signal has come. */
int exit_status(int status);

#endif
