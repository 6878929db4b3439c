/* globe.h: the globe view: the sphere and grid display lists, the map
 * picture painted from a grid and the texture made from it, and the view's
 * per-tick controls and drawing. */
#ifndef KORVI_GLOBE_H
#define KORVI_GLOBE_H

/* Map shades, 0 ... 255 (the picture's pure colour rules).  The channel is
 * (offset / range) * 255 truncated toward zero and clamped to 0 ... 255; a
 * range that is not positive gives 255 above the lower bound and 0 at or
 * below it, so no input file can produce an undefined shade. */
int shade_channel(double offset, double range);
/* Grey of v from lo (black) to hi (white), the range in double precision:
 * the start-up map and the dry cells of the flood map. */
int grey_channel(float v, float lo, float hi);
/* Grey of a layer map, whose range hi - lo was rounded to float once. */
int layer_channel(float v, float lo, float range);
/* Blue of a flooded cell h (h < level): black at lo, brightest just below
 * the water line. */
int flood_channel(float h, int level, float lo);

/* Paints the elevation grid, makes the map texture and records the globe's
 * display lists.  Returns 0, or -1 on failure.  Needs the GL context. */
int make_map_texture(void);

/* One frame of the globe view: the pending ticks' logic, then the drawing. */
void globe_view_frame(void);

#endif
