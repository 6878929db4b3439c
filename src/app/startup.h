/* startup.h: start-up, the main loop and the exit report, for main alone. */
#ifndef KORVI_STARTUP_H
#define KORVI_STARTUP_H

/* The process exit statuses of the viewer; a grid file that cannot be opened
 * ends it with EXIT_DATA_FILE (data.h). */
#define EXIT_NORMAL 0
#define EXIT_STARTUP_FAILED 1

/* Everything from the settings file to the terrain mesh, in its fixed order.
 * Returns 0 when ready or when a stop signal ended start-up early
 * (stop_signal says which), -1 when the graphics mode or the font failed
 * (the message has been shown).  A data file that cannot be opened ends the
 * process with status 9, korvi.ini saved. */
int init_viewer(void);

/* One frame of the shown view, then the view keys, until Escape is held or
 * a stop signal has come. */
void run_main_loop(void);

/* Shows "Frames: N, Seconds: S, FPS: F" (after the window is closed). */
void show_exit_report(void);

#endif
