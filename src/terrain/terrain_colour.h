/* terrain_colour.h: the terrain's colours, for its drawing; private to the
 * terrain view. */
#ifndef KORVI_TERRAIN_COLOUR_H
#define KORVI_TERRAIN_COLOUR_H

/* When the elevation is painted in colour (a table chosen, or relief
 * shading on): brings the mesh's vertex colours up to date, points GL's
 * colour array at them and lets them set the material's ambient and
 * diffuse colour; returns 1.  Otherwise changes nothing and returns 0: the
 * described terrain keeps its default material.  Expects the GL context
 * current. */
int use_terrain_colours(void);

/* Undoes use_terrain_colours: the colour array and colour material off,
 * GL's default material back. */
void stop_terrain_colours(void);

#endif
