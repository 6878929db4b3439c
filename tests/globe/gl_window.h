/* gl_window.h: the window the globe's GL tests draw in: Allegro with
 * AllegroGL, a windowed OpenGL mode of 8 bits a channel.
 *
 * Header only; each test program opens it once, in its suite's set-up.
 */
#ifndef KORVI_TEST_GL_WINDOW_H
#define KORVI_TEST_GL_WINDOW_H

#include <allegro.h>
#include <alleggl.h>
#include <errno.h>
#include <stdlib.h>

/* Opens a WIDTH x HEIGHT double-buffered window of 24-bit colour, with a
 * depth buffer of Z_BITS (0: none asked for).  Returns whether it is open
 * with 8 bits of red; false without a display (DISPLAY unset) or a mode. */
static inline bool open_gl_window(int width, int height, int z_bits)
{
   if (!getenv("DISPLAY") || install_allegro(SYSTEM_AUTODETECT, &errno, atexit) != 0)
      return false;
   install_allegro_gl();
   allegro_gl_clear_settings();
   allegro_gl_set(AGL_COLOR_DEPTH, 24);
   allegro_gl_set(AGL_DOUBLEBUFFER, 1);
   int suggest = AGL_COLOR_DEPTH | AGL_DOUBLEBUFFER;
   if (z_bits > 0) {
      allegro_gl_set(AGL_Z_DEPTH, z_bits);
      suggest |= AGL_Z_DEPTH;
   }
   allegro_gl_set(AGL_SUGGEST, suggest);
   set_color_depth(24);
   if (set_gfx_mode(GFX_OPENGL_WINDOWED, width, height, 0, 0) != 0)
      return false;
   GLint red = 0;
   glGetIntegerv(GL_RED_BITS, &red);
   return red == 8;
}

#endif
