/* readout.h: the viewer tells what it shows.  The window title reads out
 * the grid cell under the pointer (globe) or under the camera (terrain),
 * its three values, the water level and the flooded share of the surface;
 * F12 saves the window as korvi-NNNN.png in the working folder.
 *
 * Each view hands its cell to readout_frame once per frame, after drawing
 * and before the flip, so that F12 reads the very frame about to be shown
 * from the back buffer.  The text is built from pure functions declared
 * here; only readout_frame and prepare_readout touch X, GL or files.
 */
#ifndef KORVI_READOUT_H
#define KORVI_READOUT_H

#include <stddef.h>

#define READOUT_TITLE_SIZE 256
#define TITLE_PERIOD 0.1      /* seconds: the title changes at most 10 times a second */
#define MESSAGE_SECONDS 2.0   /* how long "saved ..." stays in the title */
#define WINDOW_SEARCH_PERIOD 1.0 /* seconds between searches for the shown window */

/* What the title reads out. */
typedef struct READOUT_FACTS {
   int has_cell;     /* 0: the pointer is off the globe */
   int row, column;  /* the grid cell */
   float elevation, inertia, albedo;
   int water_level;
   double flooded_share; /* 0 ... 1 of the sphere's area */
   int ocean;            /* 1: the ocean from the source below; 0: every cell below the level */
   int source_row, source_column; /* the ocean's source cell */
   int source_count;     /* its sources: above 1, the title counts them instead */
   float joins_at;       /* the cell's spill level from the source (ocean, with a cell) */
   double gel;           /* the water's global equivalent layer, elevation units (ocean) */
   int water_shown;      /* 0: the view shows no water (the globe's grey layers) */
   const char *body;     /* the body's name, NULL or "" when no sidecar names one */
   const char *units[3]; /* each layer's units as the title gives them, NULL or "" for none */
} READOUT_FACTS;

/* V with at most three decimals and no trailing zeros ("250.5", "15000",
 * "0.21"); a value that rounds to zero is "0", never "-0". */
void format_grid_value(float v, char *out, size_t size);

/* The whole title, ASCII, always beginning with "korvi:", e.g.
 * "korvi: 30.5N 60.5E  elevation 15000  inertia 250.5  albedo 0.21  |  water 1200  41.3% flooded",
 * or without a cell "korvi: water 1200  41.3% flooded".  In ocean mode the
 * cell's part ends with where it joins the ocean and the water's part names
 * the source and the GEL in whole elevation units (metres):
 * "korvi: 42.5S 70.5E  elevation -6334.695  inertia 250.5  albedo 0.21  joins at 1250.683  |  "
 * "ocean -3760 from 64.5N 9.5W  16.5% flooded  GEL 94 m"; from several
 * sources it counts them: "ocean 0 from 3 places  70.9% flooded  GEL ...".
 * While the view
 * shows no water the water's part gives the level and says so, never a
 * share or a GEL: "korvi: water 0 (not shown: P or O)".  Where the grids'
 * sidecars say, the body's name comes first, once, and each value has its
 * units: "korvi: Mars  39.5S 60.5E  elevation -6907.886 m  inertia 397 tiu
 * albedo 0.202  |  water ...". */
void format_readout_title(const READOUT_FACTS *facts, char *out, size_t size);

/* "korvi-0001.png" for NUMBER 1. */
void picture_name(int number, char *out, size_t size);

/* Saves a WIDTH x HEIGHT frame of 8-bit RGBA pixels, bottom row first
 * as glReadPixels gives them, as korvi-NNNN.png in the working folder with
 * the first free number from *NEXT_NUMBER on: written under a temporary
 * name, every write checked, and published with link(), so no existing
 * file is ever replaced and no cut picture is ever kept (a name taken
 * meanwhile moves on to the next number).  Fills NAME (at least 32 bytes)
 * with the name saved or tried; TEXT's TEXT_COUNT pairs (keyword, text) go
 * into the file as its text.  Returns 0 and sets *NEXT_NUMBER past it;
 * or -1 with errno set (ENOSPC on a full disk) and nothing left behind. */
int save_frame_picture(const unsigned char *rgba, int width, int height, int *next_number,
                       char *name, size_t name_size, int text_count,
                       const char *const (*text)[2]);

/* Shows TEXT (beginning "korvi:") in the title instead of the readout for
 * MESSAGE_SECONDS, as the outcome of F12 is shown. */
void readout_say(const char *text);

/* Start-up, once, with the grids loaded and the window open: sorts the
 * elevation for the flooded share and opens the title's own connection to
 * the display. */
void prepare_readout(void);


/* Once per frame of either view, inside its GL bracket, after the drawing
 * and before the flip: HAS_CELL, ROW and COLUMN name the cell the view
 * reads out; WATER_SHOWN whether the frame shows the water, LAYER (1, 2, 3)
 * which layer it paints.  Saves a
 * picture on a fresh press of F12, and renews the title when its text has
 * changed, at most every TITLE_PERIOD. */
void readout_frame(int has_cell, int row, int column, int water_shown, int layer);

#endif
