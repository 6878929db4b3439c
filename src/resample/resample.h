/* resample.h: the area-averaging stretch blit, and the rows it reads.
 *
 * Resizing is integer-only, in 8.8 fixed point: a shrinking axis averages
 * the source area each destination pixel covers, an enlarging axis blends
 * the neighbouring source pixels, and the result is the same bit for bit on
 * every machine.
 */
#ifndef KORVI_RESAMPLE_H
#define KORVI_RESAMPLE_H

struct BITMAP;

/* Resizes the source rectangle (source_x, source_y, source_width x
 * source_height) of SOURCE into the destination rectangle of DEST by area
 * averaging; the same arguments as Allegro's stretch_blit.  Any of the
 * depths 8, 15, 16, 24 and 32 on either side, decoded and packed with
 * Allegro's current colour layout and, at 8 bits, its current palette.
 *
 * Expects: the source rectangle inside SOURCE, a memory bitmap or a
 * sub-bitmap of one; the destination rectangle inside DEST unless DEST's
 * clipping is on, in which case it is clipped to DEST's clip rectangle.
 * Writes only the destination pixels inside the (clipped) rectangle, through
 * bmp_write_line, and nothing at all when a size is 0 or negative, clipping
 * leaves nothing, SOURCE is or shares the screen, DEST is planar, a depth is
 * not one of the five, or memory for its per-call tables (a few entries per
 * source and destination column) cannot be had.  Every size and offset an
 * int holds is computed exactly.  Keeps nothing from one call to the next;
 * it reads Allegro's colour layout, scale tables and palette, which must
 * not change during a call. */
void area_stretch_blit(BITMAP *source, BITMAP *dest, int source_x, int source_y,
                       int source_width, int source_height, int dest_x, int dest_y,
                       int dest_width, int dest_height);

/* area_stretch_blit, the same bytes written, but stored past the caches
 * where it can (whole aligned vectors of the 15-, 16- and 32-bit
 * destinations): for a destination that another thread reads next, as
 * the map's bands are read by the upload.  Visible to that thread as
 * area_stretch_blit's stores are once the call returns. */
void area_stretch_blit_streamed(BITMAP *source, BITMAP *dest, int source_x, int source_y,
                                int source_width, int source_height, int dest_x, int dest_y,
                                int dest_width, int dest_height);

/* The source rows FIRST ... END - 1 among which area_stretch_blit reads
 * every row it reads for rows Y0 ... Y1 - 1 of a destination rectangle of
 * DEST_HEIGHT rows (counted from its top, 0 <= Y0 < Y1 <= DEST_HEIGHT)
 * stretched from SOURCE_HEIGHT rows that start at SOURCE_Y: so that rows
 * of the destination may be stretched from a source of which only those
 * rows are ready, as by clipping the destination to them.  They are
 * exactly the rows read, unless the source area of a pixel exceeds the
 * stretch's limit (then a row or so more). */
void area_stretch_rows(int source_y, int source_height, int dest_height, int y0, int y1,
                       int *first, int *end);

#endif
