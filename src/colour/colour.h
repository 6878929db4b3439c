/* colour.h: the planet in colour: colour tables in GMT's CPT format, the
 * colour of every cell of a layer (a table, the described greys and
 * blues, relief shading by the elevation's slopes), and the legend that
 * says what the colours mean.  Shared by the viewer and korvi-grid render,
 * so that both paint the same pixels: C and C++ standard library only, no
 * GL and no Allegro.
 *
 * The design decision: a table is kept as GMT writes it, its slices in its
 * own colour model (RGB or HSV), and a colour is interpolated in that
 * model and rounded to 8 bits last.  A master table (z normalised to
 * 0 ... 1, or -1 ... 1 about a hinge) is stretched to a layer's bounds as
 * `gmt makecpt -T lo/hi` does; painting reads it through a table of 4096
 * samples a side, made once, so a moving hinge (the water level) repaints
 * as fast as the described blues.
 */
#ifndef KORVI_COLOUR_H
#define KORVI_COLOUR_H

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "data.h"

/* ---- Colour tables (colour_table.cpp, cpt_read.cpp, colour_names.cpp) ---- */

#define CPT_RGB 0
#define CPT_HSV 1

#define HINGE_NONE 0
#define HINGE_HARD 1 /* always applied where the table is stretched */
#define HINGE_SOFT 2 /* applied only where asked for (GMT's +h) */

/* One z-slice: from z0 (colour c0) to z1 (colour c1), the colour between
 * them linear in the table's model; equal ends make a flat step.  RGB
 * components 0 ... 255, HSV hue 0 ... 360 and saturation and value 0 ... 1. */
typedef struct CPT_SLICE {
   double z0, z1;
   double c0[3], c1[3];
} CPT_SLICE;

typedef struct COLOUR_TABLE {
   std::string name;              /* as offered: "SCM/oleron", "mine.cpt" */
   int model;                     /* CPT_RGB or CPT_HSV */
   int hinge;                     /* HINGE_* */
   int has_range;                 /* RANGE = LO/HI was given */
   double range[2];
   std::vector<CPT_SLICE> slices; /* ascending, each z0 <= z1, touching or apart */
   double background[3], foreground[3], nan_colour[3]; /* B, F and N, in the model */
   int has_background, has_foreground, has_nan;
} COLOUR_TABLE;

/* Reads the CPT file PATH into TABLE, named NAME: slices "z0 colour z1
 * colour" (and "z colour" keys, each a step to the next), a colour as
 * r/g/b, r g b, a grey level, #rrggbb, h-s-v or h/s/v (HSV tables), or a
 * name (X11's, as GMT takes them, grayN and greyN included); B, F and N
 * lines; comment lines, of which the header keys COLOR_MODEL, HARD_HINGE,
 * SOFT_HINGE and RANGE count; anything after a slice's second colour (GMT's
 * L, U, B and labels) is left alone.  Returns 0, or -1 with ERROR saying
 * "PATH:LINE: what is wrong" (or "PATH: reason" when it cannot be read or
 * holds no slice), TABLE then unspecified. */
int read_colour_table(const char *path, const char *name, COLOUR_TABLE *table,
                      std::string *error);

/* Reads TEXT as read_colour_table reads a file's bytes, PATH naming it in
 * errors. */
int parse_colour_table(const std::string &text, const char *path, const char *name,
                       COLOUR_TABLE *table, std::string *error);

/* The colour of the name TEXT (any case), 0 ... 255 a component; returns 0,
 * or -1 for a name it does not know. */
int named_colour(const char *text, double rgb[3]);

/* Whether TABLE's z is normalised: from 0 or -1 to 1, as GMT's master
 * tables are. */
int is_master_table(const COLOUR_TABLE *table);

/* Whether TABLE has a hinge that applies when asked for (hard or soft). */
int has_hinge(const COLOUR_TABLE *table);

/* MASTER stretched to LO ... HI (LO < HI) as `gmt makecpt -C... -T LO/HI`
 * stretches it into OUT, with the hinge at HINGE when HINGED (GMT's +h;
 * a hard hinge is always at HINGE, 0 unless asked): each side of the hinge
 * stretched on its own, the side beyond LO ... HI dropped when the hinge
 * lies outside it.  A table whose z is not normalised is copied as it is. */
void stretch_colour_table(const COLOUR_TABLE *master, double lo, double hi, int hinged,
                          double hinge, COLOUR_TABLE *out);

/* The 8-bit colour of Z in TABLE: interpolated in the slice that holds it
 * (z0 <= Z < z1, the last slice's z1 included), B below the first slice, F
 * above the last (the end's own colour where B or F is not given), N for
 * NaN (black where not given); a gap between slices takes the colour of the
 * slice below it at its end. */
void table_colour(const COLOUR_TABLE *table, double z, unsigned char rgb[3]);

/* RGB, 0 ... 255 each, of HSV (hue in degrees, saturation and value 0 ... 1)
 * as GMT converts them. */
void hsv_to_rgb(const double hsv[3], double rgb[3]);

/* ---- Colours of a layer's cells (paint_cells.cpp, relief.cpp) ---- */

/* A master table sampled for painting: 4096 colours a side of its hinge
 * (one side when it has none), each the exact colour at the middle of its
 * sample; built once per table. */
#define TABLE_SAMPLES 4096
typedef struct TABLE_SAMPLES_RGB {
   unsigned char whole[TABLE_SAMPLES][3]; /* the table from its first z to its last */
   unsigned char below[TABLE_SAMPLES][3]; /* -1 ... 0, below the hinge */
   unsigned char above[TABLE_SAMPLES][3]; /* 0 ... 1, above it */
   unsigned char background[3], foreground[3];
} TABLE_SAMPLES_RGB;

/* Samples MASTER (a master table) into OUT. */
void sample_master_table(const COLOUR_TABLE *master, TABLE_SAMPLES_RGB *out);

/* Where the water is on a painted map. */
#define WATER_NONE 0  /* no water shown */
#define WATER_BELOW 1 /* every cell below the level (the bathtub) */
#define WATER_OCEAN 2 /* the cells whose spill level is below it */

/* One painting of a layer's cells. */
typedef struct PAINT_PLAN {
   const float *grid;      /* the layer, GRID_CELLS values */
   float lo, hi;           /* its header's bounds */
   int grey_range_in_float; /* the grey of a layer key: the range rounded to float */
   int layer_is_elevation; /* the water and the hinge belong to the elevation */
   const COLOUR_TABLE *table;        /* NULL: the described grey */
   const TABLE_SAMPLES_RGB *samples; /* TABLE's samples when it is a master */
   int water;              /* WATER_* */
   int level;              /* the water level */
   const float *spill;     /* WATER_OCEAN: each cell's spill level */
   const float *heights;   /* the elevation under the water (for its blues) */
   float heights_lo;       /* the elevation's minimum, where the blues start */
   const signed char *relief; /* NULL, or each cell's shading (relief_shading) */
} PAINT_PLAN;

/* The colour of every cell of PLAN into RGB (3 x GRID_CELLS bytes, cell by
 * cell as the grid lies):
 *  - the described grey of the layer (grey_channel over LO ... HI, or with
 *    GREY_RANGE_IN_FLOAT the layer keys' layer_channel), or its table's
 *    colour (a master table stretched to LO ... HI);
 *  - with water, the cells under it in the described blues of their height
 *    (flood_channel), or, when TABLE has a hinge, in the table's sea side
 *    with the hinge at the level (and the dry cells in its land side: a dry
 *    cell below the level, which an ocean leaves dry, in the land's first
 *    colour); with no water a hard hinge stands at 0;
 *  - then RELIEF, where given, brightening and darkening each colour. */
void paint_cells_rgb(const PAINT_PLAN *plan, unsigned char *rgb);

/* paint_cells_rgb of cells FIRST ... FIRST + COUNT - 1 only (0 <= FIRST,
 * FIRST + COUNT <= GRID_CELLS), cell FIRST's colour at RGB: the same bytes
 * paint_cells_rgb gives them.  Reads PLAN only, so ranges that do not
 * overlap may be painted side by side. */
void paint_cell_range(const PAINT_PLAN *plan, unsigned char *rgb, int first, int count);

/* How a painting's pixels are packed, BYTES (2 or 4) a pixel: each
 * channel value's bits in place, the three or'ed together. */
typedef struct PIXEL_PACKING {
   int bytes;
   uint32_t of[3][256];
} PIXEL_PACKING;

/* paint_cell_range's colours of cells FIRST ... FIRST + COUNT - 1, relief
 * included, each packed by PACKING into PIXELS, cell FIRST's first: the
 * pixels those colours give, without going through R, G, B bytes (a
 * master table's cells; any other painting goes through them a row at a
 * time).  Reads PLAN and PACKING only. */
void paint_cell_pixels(const PAINT_PLAN *plan, const PIXEL_PACKING *packing, void *pixels,
                       int first, int count);

/* The light of relief shading, as `gdaldem hillshade` and `gmt grdgradient`
 * light by default: from the north-west (azimuth 315 degrees) at 45
 * degrees above the horizon; heights exaggerated RELIEF_EXAGGERATION
 * times, as one-degree cells (tens of km wide) flatten every slope. */
#define RELIEF_AZIMUTH 315.0
#define RELIEF_ALTITUDE 45.0
#define RELIEF_EXAGGERATION 20.0

/* Each cell's shading from the slopes of ELEVATION (metres) on a sphere of
 * RADIUS_KM, cell sizes true on the sphere (a cell narrows towards the
 * poles; columns wrap, the polar rows use their own row beyond the pole):
 * the cosine of the angle between the light and the surface's normal
 * (Horn's differences, as gdaldem), less that of a flat cell, as -127 ...
 * 127 of the way to black (below 0) or to white (above).  Into SHADE
 * (GRID_CELLS). */
void relief_shading(const float *elevation, double radius_km, signed char *shade);

/* RGB brightened or darkened by SHADE (relief_shading's): towards white by
 * SHADE / 127 of the way, or towards black. */
void shade_colour(unsigned char rgb[3], int shade);

/* COUNT cells of RGB (3 bytes each) shaded each by its SHADE, as
 * shade_colour shades one. */
void shade_cells(unsigned char *rgb, const signed char *shade, int count);

/* The 256 channel values shaded by SHADE (-127 ... 127, held to it), as
 * shade_colour shades each channel: row[v] is v shaded.  Made once, kept,
 * the rows of all shades one after the other: shade_row(s) is
 * shade_row(-127) + 256 (s + 127). */
const unsigned char *shade_row(int shade);

/* ---- The legend (legend.cpp, legend_font.cpp) ---- */

/* What a legend says. */
typedef struct LEGEND_FACTS {
   std::string layer;   /* "elevation", "thermal inertia", "albedo" */
   std::string units;   /* "m", "tiu", or "" */
   std::string table;   /* the table's name */
   const COLOUR_TABLE *colours;      /* as painted: stretched to LO ... HI */
   float lo, hi;        /* the layer's bounds */
   int has_water;       /* mark LEVEL on the bar */
   double level;
} LEGEND_FACTS;

/* The legend's size in pixels. */
#define LEGEND_WIDTH 320
#define LEGEND_HEIGHT 64

/* Round numbers for the ticks of a bar over LO ... HI: 3 to 6 multiples of
 * 1, 2 or 5 times a power of ten inside it (fewer only where the range is 0
 * or not a number), ascending, into TICKS; returns their count.  */
int legend_ticks(double lo, double hi, double *ticks, int room);

/* A tick's number as the legend prints it: "-5000", "0.25", "1.5e+06". */
std::string tick_text(double value, double step);

/* The legend of FACTS as LEGEND_WIDTH x LEGEND_HEIGHT RGBA pixels, top row
 * first, into RGBA: on a dark translucent ground, the layer, its units and
 * the table's name, the colour bar from LO (left) to HI with the table's
 * colours, its ticks and their numbers, and the water level marked. */
void draw_legend(const LEGEND_FACTS *facts, unsigned char *rgba);

/* The 8 x 8 glyph of character C (32 ... 126; others are blank), a byte a
 * row, top first, the leftmost pixel the top bit. */
const unsigned char *legend_glyph(int c);

#endif
