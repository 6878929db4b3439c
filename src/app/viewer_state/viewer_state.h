/* viewer_state.h: the viewer state that the views and the main loop share,
 * the 50 Hz tick and its catch-up rule, the water-level rule, the view
 * switch and ocean mode.
 *
 * One thread runs everything but timer_tick, which Allegro calls from its
 * timer context; tick_count is the only variable the two share, and it is
 * atomic, so no lock is ever taken.  (The map's repaint hands pieces of
 * its painting to the cores while that thread waits for them; they read
 * this state, never write it.)
 */
#ifndef KORVI_VIEWER_STATE_H
#define KORVI_VIEWER_STATE_H

#include <atomic>

#include "colour.h"
#include "data.h"
#include "surface.h"

#define VIEW_GLOBE 0
#define VIEW_TERRAIN 1

#define TICK_MS 20
#define TICKS_PER_SECOND 50
#define WATER_LEVEL_STEP 100
#define TERRAIN_ENTRY_HEIGHT 10.0

/* Light 0 of the terrain view, a directional light from (5, 50, 120): set
 * by set_view_mode on entry and again by the terrain view after it places
 * its camera in every frame. */
extern const float TERRAIN_LIGHT_POSITION[4];

/* The projection both views draw under: glFrustum(-PROJECTION_RIGHT,
 * PROJECTION_RIGHT, -PROJECTION_TOP, PROJECTION_TOP, PROJECTION_NEAR,
 * PROJECTION_FAR), 4:3 whatever the window's size. */
#define PROJECTION_RIGHT 1.0
#define PROJECTION_TOP 0.75
#define PROJECTION_NEAR 1.0
#define PROJECTION_FAR 500.0

/* Written by set_view_mode. */
extern int view_mode;
/* Written by step_water_level; elevation units, steps of 100 from 0. */
extern int water_level;
/* Written by timer_tick; the globe view's update writes a saved value back
 * after a repaint, dropping the ticks the repaint took. */
extern std::atomic<int> tick_count;
/* Written by each view's drawing, +1 per frame drawn. */
extern int frame_count;
/* Each written only by its own view's update, through run_pending_ticks. */
extern int globe_logic_ticks;
extern int terrain_logic_ticks;
/* Written by set_view_mode on entry to the terrain view; read by its drawing. */
extern double terrain_y;

/* Ocean mode (ocean_mode.cpp): water that fills only what it reaches from
 * its source cells, instead of every cell below the level.  All written
 * only by toggle_ocean_mode and add_ocean_source; the views and the
 * readout read them. */
#define OCEAN_SOURCES_MAX 64
extern int ocean_mode;                 /* 1: the ocean; 0: every cell below the level */
extern int ocean_source;               /* the ocean's first source cell; -1 before the first */
extern int ocean_sources[OCEAN_SOURCES_MAX]; /* its sources, in the order they came */
extern int ocean_source_count;         /* how many; 0 before the first */
extern float ocean_spill[GRID_CELLS];  /* each cell's spill level: the least from a source */
extern FLOOD_TABLE ocean_table;        /* the ocean at any level (sphere of radius 1) */
extern int ocean_changes;              /* +1 per toggle: a picture notes what it shows */

/* Whether C is freshly down: 1 when C_DOWN is set and was not at the
 * previous call (from either view), so that one press toggles once however
 * many ticks it is held. */
int fresh_ocean_press(int c_down);

/* The keys that act once a press, each remembered on its own. */
#define PRESS_C 0 /* ocean mode */
#define PRESS_K 1 /* the next colour table */
#define PRESS_H 2 /* relief shading */
#define PRESS_KEYS 3

/* Whether key WHICH (PRESS_*) is freshly down: DOWN now and not at the
 * previous call for that key, from either view. */
int fresh_key_press(int which, int down);

/* ---- Colour (colour_choice.cpp): the tables K cycles through and relief
 * shading, H.  All written only by the functions below; the views, the
 * overlay and the readout read them. ---- */

/* Where Debian's gmt-common puts GMT's own tables. */
#define GMT_CPT_FOLDER "/usr/share/gmt/cpt"
/* Choice 0 of every layer: the described grey, and the start. */
#define COLOUR_GREY 0
#define MAX_COLOUR_CHOICES 64

extern int colour_choice_count;           /* the grey and every table that read */
extern int layer_colour[3];               /* each layer's choice: elevation, inertia, albedo */
extern int relief_on;                     /* H: the painted layer shaded by the elevation */
extern int colour_changes;                /* +1 per K or H: a picture notes what it shows */
extern double body_radius_km;             /* the body's mean radius, for the slopes */

/* Reads the tables offered after the grey: every *.cpt in the current
 * folder, in name order, then the default list from GMT_FOLDER (a missing
 * folder offers none of them).  A table that does not read is left out,
 * with a line on standard error naming the file and line.  Returns how
 * many choices there are. */
int load_colour_choices(const char *gmt_folder);

/* Choice K's table, NULL for the grey (or a choice out of range), and its
 * samples, NULL but for a master table. */
const COLOUR_TABLE *choice_table(int k);
const TABLE_SAMPLES_RGB *choice_samples(int k);

/* The paint plan of LAYER (1, 2, 3) as the viewer shows it now: its grid
 * and header bounds, its colour choice's table and samples, relief shading
 * where it is on, and water WATER (WATER_*) at LEVEL, an ocean's from
 * SPILL, in the blues of the elevation's heights; the grey of the grids'
 * own bounds (grey_range_in_float 0). */
void plan_layer_paint(int layer, int water, int level, const float *spill, PAINT_PLAN *p);

/* The next choice of LAYER (1, 2, 3), after the last the grey again;
 * returns it.  Adds 1 to colour_changes. */
int cycle_colour(int layer);

/* Relief shading on or off; returns relief_on.  Adds 1 to colour_changes. */
int toggle_relief(void);

/* Each cell's shading by the elevation's slopes (relief_shading on
 * topo_grid and body_radius_km), made on the first call. */
const signed char *elevation_relief(void);

/* What the sidecars of the three grid files say (the body, its radius, the
 * units), elevation first; empty facts for a file without one.  Written
 * by read_layer_facts at start-up. */
extern GRID_FACTS layer_facts[3];

/* Reads the sidecars of the three grid files of the current folder into
 * layer_facts, and the body's radius into body_radius_km where the
 * elevation's names it. */
void read_layer_facts(void);

/* Whether LAYER (1, 2, 3) is painted in anything but the described grey. */
int layer_in_colour(int layer);

/* Turns ocean mode off (turned on again, it starts from one source), or on with the ocean from
 * cell SOURCE of topo_grid alone (its spill levels and table built afresh,
 * O(n log n)); a SOURCE out of range when turning on changes nothing.
 * Returns ocean_mode. */
int toggle_ocean_mode(int source);

/* What add_ocean_source did. */
enum {
   OCEAN_SOURCE_ADDED,   /* one more source: the ocean filled again from all */
   OCEAN_SOURCE_STARTED, /* ocean mode was off: on, from SOURCE alone */
   OCEAN_SOURCE_TWICE,   /* a source already: nothing changed */
   OCEAN_SOURCE_INSIDE,  /* under the ocean at water_level already: nothing changed */
   OCEAN_SOURCE_FULL,    /* OCEAN_SOURCES_MAX sources already: nothing changed */
   OCEAN_SOURCE_REFUSED  /* out of range: nothing changed */
};

/* Adds cell SOURCE of topo_grid as one more source of the ocean shown:
 * the spill levels and the table built afresh from all sources at once,
 * each cell's spill level the least over them (one priority flood, O(n log
 * n)); with ocean mode off, turns it on from SOURCE as toggle_ocean_mode
 * does.  Returns one of the OCEAN_SOURCE_ values. */
int add_ocean_source(int source);

/* Adds 1 to tick_count.  Installed with install_int(timer_tick, 20). */
void timer_tick(void);

/* The catch-up rule: while the signed 32-bit difference tick_count - *logic
 * is positive (tick_count read afresh each time), adds 1 to *logic and runs
 * TICK_WORK once; a stop signal ends it between two ticks.  Returns how many
 * ticks of work ran. */
int run_pending_ticks(int *logic, void (*tick_work)(void));

/* One tick of the water-level keys: P raises by 100 while the level is below
 * topo_max, then O lowers by 100 while it is above topo_min. */
void step_water_level(void);

/* Switches to VIEW_GLOBE or VIEW_TERRAIN with the lighting that goes with
 * each; the shown view or any other value changes nothing.  Makes GL calls:
 * call between frames with the context current. */
void set_view_mode(int mode);

/* Home: terrain view; then End: globe view.  Once per main-loop pass. */
void handle_mode_keys(void);

#endif
