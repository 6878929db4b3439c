/* terrain.h: the terrain view: the height mesh with smooth normals and the
 * fly-over drawn in a window around the camera. */
#ifndef KORVI_TERRAIN_H
#define KORVI_TERRAIN_H

/* Builds the terrain mesh from topo_grid and binds its vertex and normal
 * arrays.  Returns 0, or -1 on failure (nothing bound). */
int init_terrain_mesh(void);

/* One frame of the terrain view: the pending ticks' logic, then the drawing. */
void terrain_view_frame(void);

#endif
