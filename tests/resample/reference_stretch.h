/* reference_stretch.h: a slow, obviously correct area-averaging stretch for
 * checking the real one, and the bitmap helpers the resample tests share.
 *
 * The reference is written from the stretch's formulas and nothing else: box
 * starts in closed form, each source pixel's weight as the overlap of its
 * square with the box, 64-bit sums and a plain division, pixels read and
 * written through Allegro's getpixel/putpixel and colour functions.
 */
#ifndef KORVI_REFERENCE_STRETCH_H
#define KORVI_REFERENCE_STRETCH_H

#include <allegro.h>
#include <stdint.h>

#include <random>

struct BOX_AXIS {
   int64_t start_of_first; /* start(0) in 1/256 source pixel */
   int64_t span;           /* SW after the enlargement rule */
   int64_t n;              /* divisor after the enlargement rule */
   int64_t step;           /* box size, before the area limit */
};

/* Installs Allegro without a graphics driver, once per process. */
void start_allegro(void);

/* The stepping of one axis, straight from the rules. */
BOX_AXIS reference_axis(int source_start, int source_size, int dest_size);

/* start(i) = SX + floor((2 i SW + n) / (2 n)), in 128-bit arithmetic. */
int64_t reference_box_start(const BOX_AXIS *axis, int64_t i);

/* Writes the whole destination rectangle, clipped by putpixel, from the
 * source rectangle; nothing else. */
void reference_stretch(BITMAP *source, BITMAP *dest, int source_x, int source_y,
                       int source_width, int source_height, int dest_x, int dest_y,
                       int dest_width, int dest_height);

/* The same stretch for the destination pixels inside both the rectangle
 * and x_begin <= x < x_end, y_begin <= y < y_end only: rectangles of any
 * size and offset an int holds, when only a small part of them is
 * visited. */
void reference_stretch_span(BITMAP *source, BITMAP *dest, int source_x, int source_y,
                            int source_width, int source_height, int dest_x, int dest_y,
                            int dest_width, int dest_height, int x_begin, int y_begin,
                            int x_end, int y_end);

/* Fills every byte of the bitmap's pixel rows with random bits. */
void fill_random(BITMAP *bmp, std::mt19937 *rng);

/* Byte-for-byte copy of a bitmap (same depth and size). */
BITMAP *clone_bitmap(BITMAP *bmp);

/* -1 if the two bitmaps' pixel rows are equal, else the first differing row. */
int first_differing_row(BITMAP *a, BITMAP *b);

/* A palette of 256 distinct colours made from the generator, made current. */
void set_random_palette(std::mt19937 *rng);

#endif
