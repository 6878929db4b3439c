/* overlay.h: what is drawn over the scene of either view: the mouse pointer
 * and a line of text in the viewer's one font.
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

/* Prints a printf-style text in FONT at eye coordinates (x, y, z), over
 * everything.  A text longer than TEXT_BUFFER_SIZE - 1 bytes is cut.  Leaves
 * texturing on, blending off, depth test on, matrices as they were. */
void draw_text_overlay(FONT *font, float x, float y, float z, int colour,
                       const char *format, ...)
   __attribute__((format(printf, 6, 7)));

#endif
