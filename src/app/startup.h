/* startup.h: start-up, the main loop and the exit report, for main alone. */
#ifndef KORVI_STARTUP_H
#define KORVI_STARTUP_H

/* The process exit statuses of the viewer; a grid file that cannot be opened
 * ends it with EXIT_DATA_FILE (data.h). */
#define EXIT_NORMAL 0
#define EXIT_STARTUP_FAILED 1

/* Everything from the settings file to the terrain mesh, in its fixed order.
 * Returns 0 when ready, -1 when the graphics mode or the font failed (the
 * message has been shown).  A data file that cannot be opened ends the
 * process with status 9. */
int init_viewer(void);

/* One frame of the shown view, then the view keys, until Escape is held. */
void run_main_loop(void);

/* Closes the window and shows "Frames: N, Seconds: S, FPS: F". */
void show_exit_report(void);

#endif
