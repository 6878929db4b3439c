/* globe.h: the globe view: the sphere and grid display lists, the map
 * picture painted from a grid and the texture made from it, and the view's
 * per-tick controls and drawing. */
#ifndef KORVI_GLOBE_H
#define KORVI_GLOBE_H

/* Paints the elevation grid, makes the map texture and records the globe's
 * display lists.  Returns 0, or -1 on failure.  Needs the GL context. */
int make_map_texture(void);

/* One frame of the globe view: the pending ticks' logic, then the drawing. */
void globe_view_frame(void);

#endif
