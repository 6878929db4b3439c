/* resample.h: the area-averaging stretch blit. */
#ifndef KORVI_RESAMPLE_H
#define KORVI_RESAMPLE_H

struct BITMAP;

/* Resizes a rectangle of SOURCE into a rectangle of DEST by area averaging;
 * the same arguments as Allegro's stretch_blit. */
void area_stretch_blit(BITMAP *source, BITMAP *dest, int source_x, int source_y,
                       int source_width, int source_height, int dest_x, int dest_y,
                       int dest_width, int dest_height);

#endif
