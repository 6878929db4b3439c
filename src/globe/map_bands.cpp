/* map_bands.cpp: a repaint's cell painting and stretch in bands of the
 * map's rows, side by side on the machine's cores.
 *
 * The design decision: each band paints the cell rows its boxes read into
 * its thread's own cell image, then stretches them into its own rows of
 * the map through a sub-bitmap, so no band waits for another and no two
 * write the same bytes.  The stretch works each box out in closed form
 * wherever a clip starts, so the bands together give the picture one
 * stretch of the whole would.
 */
#include "globe.h"
#include "map_paint.h"

#include <allegro.h>
#include <stdlib.h>

#include "viewer_state.h"
#include "data.h"
#include "resample.h"
#include "workers.h"

/* The bands a repaint is cut into: more than the threads, so that threads
 * that wake late still find some, few enough that the rows painted twice
 * at their edges stay a few percent. */
#define MAP_BANDS 16

/* Each thread's cell image and colour scratch, kept from one repaint to
 * the next (the cell images at the depth they were made at).  Owned by
 * stock_slots. */
static struct {
   BITMAP *cells;
   unsigned char *rgb;
} stock[WORKER_SLOTS_MAX];

/* Makes the first SLOTS threads' cells at DEPTH, and their scratch; false
 * when one cannot be made. */
static bool stock_slots(int slots, int depth)
{
   for (int s = 0; s < slots; s++) {
      if (stock[s].cells && bitmap_color_depth(stock[s].cells) != depth) {
         destroy_bitmap(stock[s].cells);
         stock[s].cells = NULL;
      }
      if (!stock[s].cells)
         stock[s].cells = create_bitmap_ex(depth, GRID_COLS, GRID_ROWS);
      if (!stock[s].rgb)
         stock[s].rgb = (unsigned char *)malloc(3 * GRID_CELLS);
      if (!stock[s].cells || !stock[s].rgb)
         return false;
   }
   return true;
}

/* One repaint's bands. */
typedef struct MAP_REPAINT {
   const CELL_PAINT *paint;
   BITMAP *view[MAP_BANDS]; /* each band's rows of the map */
} MAP_REPAINT;

/* The map rows of band B: first_map_row(B) up to first_map_row(B + 1). */
static int first_map_row(int b)
{
   return b * MAP_HEIGHT / MAP_BANDS;
}

static void repaint_band(void *arg, int b, int slot)
{
   const MAP_REPAINT *m = (const MAP_REPAINT *)arg;
   int y0 = first_map_row(b), first, end;
   area_stretch_rows(0, GRID_ROWS, MAP_HEIGHT, y0, first_map_row(b + 1), &first, &end);
   paint_cell_rows(m->paint, stock[slot].cells, first, end, stock[slot].rgb);
   area_stretch_blit(stock[slot].cells, m->view[b], 0, 0, GRID_COLS, GRID_ROWS, 0, -y0,
                     MAP_WIDTH, MAP_HEIGHT);
}

int paint_map_in_bands(const CELL_PAINT *p, BITMAP *dest)
{
   MAP_REPAINT m = {p, {}};
   int made = 0, result = -1;
   if (!stock_slots(worker_slots(), p->depth))
      return -1;
   if (bitmap_color_depth(dest) == 8)
      makecol8(0, 0, 0); /* Allegro's best-fit tables made here, not in a band */
   for (; made < MAP_BANDS; made++) {
      int y0 = first_map_row(made);
      m.view[made] = create_sub_bitmap(dest, 0, y0, MAP_WIDTH, first_map_row(made + 1) - y0);
      if (!m.view[made])
         goto done;
   }
   run_pieces(repaint_band, &m, MAP_BANDS);
   result = 0;
done:
   while (made > 0)
      destroy_bitmap(m.view[--made]);
   return result;
}
