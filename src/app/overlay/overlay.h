/* overlay.h: what is drawn over the scene of either view: the mouse pointer,
 * a line of text in the viewer's one font, and the colour legend.
 *
 * The overlay sits between the views and the state they share: the views
 * call it, it reads the shared state and the GL-free libraries, and it
 * calls no view.  Each routine's contract includes the GL state it leaves
 * behind, which the next drawing starts from; nothing here restores it.
 */
#ifndef KORVI_OVERLAY_H
#define KORVI_OVERLAY_H

struct FONT;

/* The room draw_text_overlay formats its text into, the ending zero
 * included. */
#define TEXT_BUFFER_SIZE 512

/* Written once by init_viewer (the built-in font converted for GL text);
 * the only font drawn with. */
extern FONT *overlay_font;

/* The translucent cyan pointer triangle at the mouse position.  Leaves
 * texturing off, blending on, colour (0, 1, 1, 0.5), matrices as they were. */
void draw_mouse_pointer(void);

/* The colour legend of LAYER (1, 2, 3) in the window's bottom-left corner,
 * whenever the layer has a colour table (never in the described grey): the
 * layer, its table, the colour bar with its numbers and, when WATER says
 * the picture shows it (the elevation only), the water level marked.  At
 * least 640 x 480 keeps it whole; a window of 960 rows or more shows it
 * twice as large (three times from 1440).  Leaves the GL state as it was
 * (texture binding and environment mode included). */
void draw_colour_legend(int layer, int water);

/* Prints a printf-style text in FONT at eye coordinates (x, y, z), over
 * everything.  A text longer than TEXT_BUFFER_SIZE - 1 bytes is cut.  Leaves
 * texturing on, blending off, depth test on, matrices as they were. */
void draw_text_overlay(FONT *font, float x, float y, float z, int colour,
                       const char *format, ...)
   __attribute__((format(printf, 6, 7)));

#endif
