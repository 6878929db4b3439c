/* globe.h: the globe view: the sphere and grid display lists, the map
 * picture painted from a grid and the texture made from it, and the view's
 * per-tick controls and drawing.
 *
 * The globe's display list binds the map texture's name once, when it is
 * recorded; every repaint therefore keeps that name and replaces its image,
 * so the globe always shows the newest picture. */
#ifndef KORVI_GLOBE_H
#define KORVI_GLOBE_H

struct BITMAP;

/* ---- Geometry ---------------------------------------------------------- */

#define GLOBE_LIST 10000 /* the textured sphere */
#define GRID_LIST 10001  /* the latitude/longitude grid */
#define GLOBE_RADIUS 5.0
#define GLOBE_STEP 10
#define GRID_LIFT 0.02         /* the grid floats this far above the sphere */
#define GLOBE_GRID_ROWS 17     /* parallels 80 N ... 80 S, 10 degrees apart */
#define GLOBE_GRID_COLS 36     /* meridians 0 ... 350 */
#define GLOBE_GRID_SEGMENTS 1152

/* One vertex of a sphere band as it is sent to GL. */
typedef struct GLOBE_VERTEX {
   float s, t;
   float x, y, z;
} GLOBE_VERTEX;

/* Written by build_globe_lists (5.0); read by the globe's mouse controls. */
extern double globe_radius;

/* Fills the sphere's points for radius R and a STEP in degrees that divides
 * 180 (at most 10): rows of colatitude step, 2 step, ... < 180, each of
 * 360 / step points from longitude 0, at entry row * (360 / step) + column.
 * Returns the number of rows (17 for step 10). */
int globe_sphere_points(double r, int step, double *x, double *y, double *z);

/* The 2 * (d + 1) vertices of band J of N (d points a row), in the order
 * the quad strip sends them: south then north point of each column, then
 * column 0 again with s = 1. */
void globe_band_vertices(const double *x, const double *y, const double *z, int d,
                         int n, int j, GLOBE_VERTEX *out);

/* The grid's 17 x 36 points on a sphere of radius R, entry 36 g + c. */
void globe_grid_points(double r, double *x, double *y, double *z);

/* The grid's 1152 segments as pairs of grid point entries, in drawing
 * order: per point of rows 0 ... 15, along the parallel then the meridian. */
void globe_grid_segments(int *pairs);

/* Records GLOBE_LIST (bound to map_texture) and GRID_LIST.  Needs the GL
 * context.  Returns 0, or -1 when a table cannot be allocated or a list does
 * not exist after recording (with a message for the latter). */
int build_globe_lists(double radius, int step);

/* ---- Map picture and texture -------------------------------------------- */

#define MAP_WIDTH 512
#define MAP_HEIGHT 256
#define LAYER_ELEVATION 1
#define LAYER_INERTIA 2
#define LAYER_ALBEDO 3

/* Written by make_map_texture (once), its rows bottom row first in memory
 * (its line pointers reversed); every repaint overwrites its pixels. */
extern BITMAP *map_bitmap;
/* Written by upload_map_texture: made once, then only its image changes. */
extern unsigned int map_texture;

/* Paints the 360 x 180 cell images in the current colour depth (cell (i, j)
 * at pixel (j, i)): the elevation grey, the elevation flooded below LEVEL,
 * or a layer (1, 2, 3) grey.  CELLS must be a 360 x 180 memory bitmap. */
void paint_elevation_cells(BITMAP *cells);
void paint_flood_cells(BITMAP *cells, int level);
void paint_layer_cells(BITMAP *cells, int layer);
/* The elevation with the ocean at LEVEL: the cells whose spill level SPILL
 * (GRID_CELLS values) is below LEVEL in the flood's blue of their own
 * height, every other cell in the elevation grey. */
void paint_ocean_cells(BITMAP *cells, int level, const float *spill);

/* Paints the elevation grid, makes the map texture and records the globe's
 * display lists.  Returns 0, or -1 on failure.  Needs the GL context. */
int make_map_texture(void);
/* The elevation flooded at water_level (in ocean mode, the ocean at it) /
 * the LAYER in grey, onto the globe.  Nothing happens without map_bitmap or when a cell image cannot be
 * made. */
void paint_flood_map(void);
void paint_layer_map(int layer);
/* Whether the map on the globe shows the water: 0 from start-up and after
 * a layer key (grey), 1 once the flood map has been painted. */
int map_shows_water(void);
/* Which layer it shows: LAYER_ELEVATION from start-up and with the water,
 * else the last layer key's. */
int map_layer(void);
/* The map as it stands painted again: the flood map if it shows the
 * water, else its layer (after K or H: the same picture in new colours). */
void paint_shown_map(void);
/* Stretches CELLS into map_bitmap, renews the texture, destroys CELLS. */
void rebuild_map_texture(BITMAP *cells);
/* Gives map_texture the image of BMP (at most 512 x 256), made opaque
 * whatever the bitmap's alpha: the name made once (allegro_gl_make_texture),
 * the image replaced.  A bitmap whose rows lie bottom row first in memory,
 * as map_bitmap's do, goes to GL as it stands where the texture can store
 * its pixels (16-bit 5-6-5, 24- and 32-bit R, G, B bytes).  Leaves
 * texturing on, GL_DECAL, map_texture bound. */
void upload_map_texture(BITMAP *bmp);

/* Writes the image of BMP for OpenGL, its bottom row first (so its top row
 * lands at t = 1), as R, G, B bytes (returns 3) or R, G, B and one byte to
 * ignore (returns 4) a pixel, into OUT (4 * w * h bytes).  AllegroGL's 24-
 * and 32-bit rows are copied as they are; others are decoded. */
int bitmap_to_gl_rows(BITMAP *bmp, unsigned char *out);

/* ---- View ------------------------------------------------------------- */

/* The arrow keys' degrees and the page keys' distance per tick. */
#define GLOBE_ROTATE_STEP 10.0
#define GLOBE_ZOOM_STEP 0.2

/* Set to GLOBE_ROTATE_STEP and GLOBE_ZOOM_STEP by start-up, with the GL
 * state; read by the globe view's update only. */
extern double globe_rotate_step;
extern double globe_zoom_step;

/* The globe camera, written only by the globe view's update. */
extern double globe_distance; /* the globe's centre in front of the eye */
extern double globe_pitch;    /* degrees about X */
extern double globe_yaw;      /* degrees about the polar axis */

/* One tick's worth of input, as the update reads it. */
typedef struct GLOBE_INPUT {
   int mickey_x, mickey_y; /* motion since the last reading, y downward */
   int buttons;            /* mouse_b: bit 0 left, bit 1 right */
   int left, right, up, down, page_up, page_down;
} GLOBE_INPUT;

/* Moves the camera by one tick of INPUT (mouse, then arrows and pages). */
void apply_globe_input(const GLOBE_INPUT *input);

/* The repaints a tick may run. */
typedef struct GLOBE_REPAINTS {
   void (*flood)(void);      /* steps the water level, paints the flood map */
   void (*ocean)(void);      /* turns ocean mode on or off, paints the flood map */
   void (*add_ocean)(void);  /* adds a source to the ocean (or turns it on), paints */
   void (*layer)(int layer); /* paints layer 1, 2 or 3 */
   void (*colour)(void);     /* the shown layer's next colour table, painted */
   void (*relief)(void);     /* relief shading on or off, painted */
} GLOBE_REPAINTS;

/* The repaints of one tick, in this order: the flood when P or O is held in
 * KEYS (Allegro's key array or one like it), when C is freshly down
 * (fresh_ocean_press) the ocean toggle, or the added source with either
 * Shift key held, the colour when K is and the relief
 * when H is (fresh_key_press), then the layer of the highest number key
 * held.  C, K, H and the number keys are read after the flood repaint has
 * run, one reading of the three number keys serving both the test and the
 * choice. */
void run_globe_repaints(const volatile char *keys, const GLOBE_REPAINTS *repaints);

/* Runs the pending ticks' logic (catch-up rule); a repaint's ticks are
 * dropped.  Needs the input drivers and the GL context. */
void update_globe_view(void);
/* Loads the model-view matrix of the globe camera (leaves GL_MODELVIEW
 * selected). */
void place_globe_camera(void);
/* Draws the globe, its grid unless G is held, the colour legend of the
 * painted layer, and the pointer. */
void draw_globe_view(void);
/* One frame of the globe view: the pending ticks' logic, then the drawing. */
void globe_view_frame(void);

/* ---- What the pointer is over ------------------------------------------ */

/* The globe camera and the window as a frame draws them: the camera values
 * are rounded to float inside the pick, as glTranslatef and glRotatef get
 * them; the viewport is the whole window. */
typedef struct GLOBE_POSE {
   double distance, pitch, yaw; /* globe_distance, globe_pitch, globe_yaw */
   double radius;               /* globe_radius */
   int width, height;           /* the window in pixels */
} GLOBE_POSE;

/* What the drawn globe shows at one point of the window. */
typedef struct GLOBE_PICK {
   int has_cell;       /* a front face of GLOBE_LIST is drawn there */
   int row, column;    /* the grid cell of the map at that point */
   double s, t;        /* its texture coordinates, as GL interpolates them */
   double point[3];    /* where, in the globe's model space */
   double depth;       /* its distance in front of the eye (-z in eye space) */
   int band, quad;     /* the quad: band 0 (80 N) ... 15, quad 0 (from s = 0) ... 35 */
   int half;           /* its triangle: 0 north-west of the diagonal, 1 south-east */
} GLOBE_PICK;

/* What the drawn globe shows at the point (X, Y) of the window, in pixels
 * from its top-left corner (the centre of pixel (i, j) is (i + 0.5,
 * j + 0.5)), under the projection and the camera of POSE: the ray from the
 * eye through that point meets the triangles of GLOBE_LIST as GL draws
 * them (the same vertices in float, each quad split from its south-west to
 * its north-east corner, back faces culled, nothing nearer than the near
 * plane or beyond the far plane), and the cell is the one the texture
 * coordinates interpolated there fall in: column floor(360 s) mod 360, row
 * min(179, floor(180 (1 - t))).  Off the globe, on its open caps, from
 * inside it (all faces seen from there are back faces) and where the near
 * plane cuts the face away there is no cell.  A pure function of its
 * arguments (the sphere's points for POSE->radius are computed once).
 * Fills OUT and returns OUT->has_cell. */
int pick_globe_point(const GLOBE_POSE *pose, double x, double y, GLOBE_PICK *out);

/* pick_globe_point at the centre of pixel (POINTER_X, POINTER_Y), origin
 * top-left, y downward: the pixel the pointer's tip lies in. */
int pick_globe_cell(const GLOBE_POSE *pose, int pointer_x, int pointer_y, GLOBE_PICK *out);

/* pick_globe_cell at the pointer (mouse_x, mouse_y) for the camera as it
 * stands and the whole window: what a frame shows under the pointer. */
int pick_pointer_cell(GLOBE_PICK *out);

/* Hands the cell under the pointer (mouse_x, mouse_y) for the camera as
 * it stands to the readout: once a frame, before the flip. */
void read_out_globe_pointer(void);

#endif
