/* terrain.h: the terrain view: the height mesh with smooth normals and the
 * fly-over drawn in a window around the camera.
 *
 * The pure parts (the mesh build, the camera's per-tick step, the window and
 * the runs of cells a row draws) are declared here beside the GL entry
 * points so that the tests reach them without a window; the drawing only
 * issues what they compute.
 */
#ifndef KORVI_TERRAIN_H
#define KORVI_TERRAIN_H

#include <stddef.h>
#include <stdint.h>

#include "data.h"

/* Elevation units to mesh height; shared by the mesh and the water plane. */
#define HEIGHT_SCALE 0.00025

/* Cells within this distance of the camera are drawn. */
#define VIEW_RANGE 60.0

/* The mesh: one vertex per grid value (x = column, z = row, y = elevation
 * times HEIGHT_SCALE), two triangles per cell stored cell by cell, row-major,
 * so a run of cells of one row is one contiguous stretch of INDICES. */
typedef struct TERRAIN_MESH {
   int32_t columns;        /* vertices per row */
   int32_t rows;           /* rows of vertices */
   int32_t triangle_count; /* (2 * columns - 2) * (rows - 1) */
   uint32_t *indices;      /* 3 vertex numbers per triangle */
   float *vertices;        /* x, y, z per vertex, row after row */
   float *normals;         /* unit x, y, z per vertex; set only by a whole build */
} TERRAIN_MESH;

/* Built and bound by init_terrain_mesh; GL keeps pointers into its arrays,
 * so the program never frees or moves them. */
extern TERRAIN_MESH terrain_mesh;

/* Where build_terrain_mesh obtains its four arrays: malloc, written only by
 * tests that swap in one that fails.  What it returns is released with free. */
extern void *(*terrain_mesh_alloc)(size_t bytes);

/* Fills MESH with COLUMNS x ROWS vertices from topo_grid (rows of GRID_COLS
 * values; 2 <= COLUMNS <= GRID_COLS, 2 <= ROWS <= GRID_ROWS), the cells'
 * triangles and the smooth vertex normals, all in 32-bit floats.  Returns 0.
 * Returns -1 with nothing stored for bad sizes, and -1 after the message
 * "Failed to create terrain!" when an array cannot be obtained: the sizes
 * are then stored, the arrays already obtained released and their fields
 * NULL, and NORMALS untouched. */
int build_terrain_mesh(TERRAIN_MESH *mesh, int columns, int rows);

/* How many triangles share vertex (ROW, COLUMN) of a COLUMNS x ROWS mesh:
 * the divisor that turns a vertex's sum of face normals into their mean. */
int terrain_vertex_share_count(int columns, int rows, int row, int column);

/* Frees the arrays of a mesh built by build_terrain_mesh and clears its
 * pointers.  For tests and benchmarks: the program's own mesh is never
 * freed. */
void release_terrain_mesh(TERRAIN_MESH *mesh);

/* Builds terrain_mesh at 360 x 180 and, on success, points GL's vertex and
 * normal arrays at it.  Expects the GL context current.  Returns 0, or -1
 * after a failed build (message shown, nothing bound). */
int init_terrain_mesh(void);

/* The terrain camera: doubles in mesh units and degrees.  Written only by
 * terrain_update_step; terrain_y is viewer_state.h's, set on entry to the view. */
extern double terrain_x;     /* 0.0 ... 359.0 */
extern double terrain_z;     /* 0.0 ... 179.0 */
extern double terrain_pitch; /* about x, not limited */
extern double terrain_yaw;   /* about y, not limited or wrapped */

/* One tick of the terrain view's controls, from the input of that tick:
 * mouse motion MICKEY_X, MICKEY_Y, Allegro's button bits BUTTONS and whether
 * Up and Down are held.  Only with the right button (bit 2): mouse look, then
 * flying 0.1 along the yaw as the mirrored picture shows it (yaw 0 towards
 * smaller z, north; yaw 90 towards smaller x, east), then the wrap of x and
 * z to the opposite edge.  Then, whatever the buttons, step_water_level
 * reads P and O from key[]. */
void terrain_update_step(int mickey_x, int mickey_y, int buttons, int key_up, int key_down);

/* The window of cells around the camera: bounds truncated toward zero. */
typedef struct TERRAIN_WINDOW {
   int x0, x1, z0, z1;
} TERRAIN_WINDOW;

TERRAIN_WINDOW terrain_window(double camera_x, double camera_z);

/* The grid cell under the camera at (CAMERA_X, CAMERA_Z), wrapped into
 * 0 ... 359 and 0 ... 179: mesh cell (floor x, floor z), whose first corner
 * stands on that grid value. */
void terrain_camera_cell(double camera_x, double camera_z, int *row, int *column);

/* One glDrawElements call of consecutive cells of a cell row, drawn under a
 * translation of SHIFT_X along x (0, or one repeat of the mesh). */
typedef struct TERRAIN_RUN {
   int first_cell;  /* cell column of the first cell */
   int cell_count;  /* > 0 */
   int first_index; /* entry of INDICES where the run starts */
   int index_count; /* 6 per cell */
   float shift_x;
} TERRAIN_RUN;

/* A window row r (z0 <= r <= z1 - 2) as drawn: the mesh cell row it shows,
 * the translation along z that puts it there, and its runs, the translated
 * one first.  The mesh repeats every 358 columns and 179 rows. */
typedef struct TERRAIN_ROW {
   int cell_row;
   float shift_z;
   int run_count; /* 0, 1 or 2 */
   TERRAIN_RUN runs[2];
} TERRAIN_ROW;

TERRAIN_ROW terrain_row(const TERRAIN_WINDOW *window, int r);

/* ---- Ocean water (terrain_water.cpp) ----
 * In ocean mode the water is drawn over each square of the mesh that has at
 * least one corner in the ocean, the squares following the runs of cells
 * terrain_row gives, under the same translations. */

/* Whether mesh cell (CELL_ROW, CELL) of the 360 x 180 mesh (0 <= CELL_ROW
 * <= 178, 0 <= CELL <= 358) has a corner in the ocean at LEVEL: one of grid
 * values (CELL_ROW, CELL), (CELL_ROW, CELL + 1), (CELL_ROW + 1, CELL),
 * (CELL_ROW + 1, CELL + 1) whose spill level in SPILL is below LEVEL. */
int water_square(const float *spill, int level, int cell_row, int cell);

/* Consecutive water squares of one window row where they are drawn: mesh
 * x from X0 to X1, z from Z to Z + 1, the repeat's translations added. */
typedef struct WATER_STRIP {
   float x0, x1, z;
} WATER_STRIP;

/* Room enough for the strips of any window row. */
#define MAX_WATER_STRIPS GRID_COLS

/* The strips of water over window row R (z0 <= R <= z1 - 2) of W, in the
 * order terrain_row's runs and cells come, each as long as its squares
 * allow, into OUT (room for MAX_WATER_STRIPS).  Returns their count. */
int terrain_water_strips(const TERRAIN_WINDOW *w, int r, const float *spill, int level,
                         WATER_STRIP *out);

/* Water squares of several window rows joined: mesh x from X0 to X1 and z
 * from Z0 to Z1, the repeat's translations added. */
typedef struct WATER_RECT {
   float x0, x1, z0, z1;
} WATER_RECT;

/* Room enough for the rectangles of any window: every strip of every row. */
#define MAX_WATER_RECTS (MAX_WATER_STRIPS * (2 * (int)VIEW_RANGE + 2))

/* The water of window W as rectangles, into OUT (room for
 * MAX_WATER_RECTS): the strips of terrain_water_strips, row by row, each
 * strip that continues one of the row before with the same x extent
 * joined to it, so that open water is a few large quads instead of a thin
 * one per row.  They cover exactly the strips' squares, each once.
 * Returns their count. */
int terrain_water_rects(const TERRAIN_WINDOW *w, const float *spill, int level, WATER_RECT *out);

/* The terrain's camera and light: loads the modelview from the camera
 * variables and terrain_y with the mesh reflected in x (so that east lies
 * to the right when facing north: columns count westward), sets clockwise
 * front faces for the reflected scene, turns texturing and blending off and
 * lighting on, and places light 0 at TERRAIN_LIGHT_POSITION in mesh space.
 * Expects the GL context current; leaves the matrix mode at GL_MODELVIEW
 * and GL_CW front faces (the frame turns GL_CCW back before the pointer). */
void place_terrain_camera(void);

/* One frame of the terrain view: the pending ticks' controls, then the
 * drawing (the mesh window, the water plane or in ocean mode the ocean's
 * squares, the pointer, the water level). */
void terrain_view_frame(void);

#endif
