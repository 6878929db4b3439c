/* map_bands.cpp: a repaint's cell painting and stretch in bands of the
 * map's rows, side by side on the machine's cores.
 *
 * The design decision: each band paints the cell rows its boxes read into
 * its thread's own cell image, then stretches them into its own rows of
 * the map through a sub-bitmap, so no band waits for another and no two
 * write the same bytes.  The stretch works each box out in closed form
 * wherever a clip starts, so the bands together give the picture one
 * stretch of the whole would.  A band's map rows are stored past the
 * caches (the streamed stretch): the upload on the calling thread reads
 * them next, and would otherwise take them line by line from the other
 * cores, which would in turn take them back at the next repaint.
 */
#include "globe.h"
#include "map_paint.h"

#include <allegro.h>
#include <stdlib.h>

#include <atomic>

#include "viewer_state.h"
#include "data.h"
#include "resample.h"
#include "workers.h"

/* The most bands a repaint is cut into: half as many again as the
 * threads (one thread paints the whole at once), so that threads that
 * wake late still find some, and few enough that what each band does
 * again (the cell rows at its edges, the stretch's set-up, its upload)
 * stays a few percent: on eight threads 12 bands were measured faster
 * than 8 and than 16. */
#define MAP_BANDS 12

static int band_count(int slots)
{
   return slots == 1 ? 1 : MIN(MAP_BANDS, slots + slots / 2);
}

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

/* One repaint's bands.  A band says it is done last, so that the calling
 * thread may send its rows while others are painted. */
typedef struct MAP_REPAINT {
   const CELL_PAINT *paint;
   int bands;
   BITMAP *dest;
   BITMAP *view[MAP_BANDS];           /* each band's rows of the map */
   std::atomic<int> done[MAP_BANDS];  /* written by the band, last */
   bool sent[MAP_BANDS];              /* the calling thread's: rows sent to GL */
} MAP_REPAINT;

/* The map rows of band B of N: first_map_row(B, N) up to first_map_row(B + 1, N). */
static int first_map_row(int b, int n)
{
   return b * MAP_HEIGHT / n;
}

static void repaint_band(void *arg, int b, int slot)
{
   MAP_REPAINT *m = (MAP_REPAINT *)arg;
   int y0 = first_map_row(b, m->bands), first, end;
   area_stretch_rows(0, GRID_ROWS, MAP_HEIGHT, y0, first_map_row(b + 1, m->bands), &first, &end);
   paint_cell_rows(m->paint, stock[slot].cells, first, end, stock[slot].rgb);
   area_stretch_blit_streamed(stock[slot].cells, m->view[b], 0, 0, GRID_COLS, GRID_ROWS, 0,
                              -y0, MAP_WIDTH, MAP_HEIGHT);
   m->done[b].store(1, std::memory_order_release);
}

/* Beside the bands, on the calling thread: the rows of every band done
 * and not yet sent go to the texture.  Returns whether any went. */
static int send_done_bands(void *arg)
{
   MAP_REPAINT *m = (MAP_REPAINT *)arg;
   int sent = 0;
   for (int b = 0; b < m->bands; b++) {
      if (m->sent[b] || !m->done[b].load(std::memory_order_acquire))
         continue;
      upload_map_rows(m->dest, first_map_row(b, m->bands), first_map_row(b + 1, m->bands));
      m->sent[b] = true;
      sent = 1;
   }
   return sent;
}

/* Paints P into DEST in bands, sending each band's rows to the texture
 * beside them when SEND; 0, or -1 when the bands' bitmaps cannot be made. */
static int run_bands(const CELL_PAINT *p, BITMAP *dest, bool send)
{
   int slots = worker_slots(), made = 0, result = -1;
   MAP_REPAINT m;
   m.paint = p;
   m.bands = band_count(slots);
   m.dest = dest;
   for (int b = 0; b < MAP_BANDS; b++) {
      m.done[b].store(0, std::memory_order_relaxed);
      m.sent[b] = false;
   }
   if (!stock_slots(slots, p->depth))
      return -1;
   if (bitmap_color_depth(dest) == 8)
      makecol8(0, 0, 0); /* Allegro's best-fit tables made here, not in a band */
   for (; made < m.bands; made++) {
      int y0 = first_map_row(made, m.bands);
      m.view[made] = create_sub_bitmap(dest, 0, y0, MAP_WIDTH,
                                       first_map_row(made + 1, m.bands) - y0);
      if (!m.view[made])
         goto done;
   }
   if (send)
      run_pieces_beside(repaint_band, &m, m.bands, send_done_bands);
   else
      run_pieces(repaint_band, &m, m.bands);
   result = 0;
done:
   while (made > 0)
      destroy_bitmap(m.view[--made]);
   return result;
}

int paint_map_in_bands(const CELL_PAINT *p, BITMAP *dest)
{
   return run_bands(p, dest, false);
}

int paint_and_upload_map(const CELL_PAINT *p, BITMAP *dest)
{
   int direct = start_map_upload(dest);
   int result = run_bands(p, dest, direct > 0);
   finish_map_upload();
   if (result == 0 && direct == 0)
      upload_map_texture(dest);
   return result;
}
