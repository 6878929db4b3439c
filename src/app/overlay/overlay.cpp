/* overlay.cpp: the mouse pointer and the line of text drawn over both views.
 *
 * Neither routine restores the GL state it changes; the state each leaves is
 * part of its contract, and the next drawing starts from it.
 */
#include "overlay.h"

#include <allegro.h>
#include <alleggl.h>
#include <stdarg.h>
#include <stdio.h>

FONT *overlay_font = NULL;

void draw_mouse_pointer(void)
{
   glDisable(GL_TEXTURE_2D);
   glEnable(GL_BLEND);
   glColor4f(0.0f, 1.0f, 1.0f, 0.5f);
   allegro_gl_set_allegro_mode();
   /* The 2-D mode saves the GL state and then turns blending, depth testing
    * and culling off, and texturing on (with texture 0 bound): the triangle
    * is drawn untextured, under the scene's rules again, so that the scene
    * shows through it at half strength.  Unsetting the mode restores the
    * saved state. */
   glDisable(GL_TEXTURE_2D);
   glEnable(GL_BLEND);
   glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
   glEnable(GL_DEPTH_TEST);
   glEnable(GL_CULL_FACE);
   /* Counter-clockwise on screen with y downward: a front face. Each corner
    * reads the mouse afresh, as Allegro may move it meanwhile. */
   glBegin(GL_TRIANGLES);
   glVertex3f((float)mouse_x, (float)mouse_y, 1.0f);
   glVertex3f((float)(mouse_x + 8), (float)(mouse_y + 16), 1.0f);
   glVertex3f((float)(mouse_x + 16), (float)(mouse_y + 8), 1.0f);
   glEnd();
   allegro_gl_unset_allegro_mode();
}

void draw_text_overlay(FONT *font, float x, float y, float z, int colour,
                       const char *format, ...)
{
   char buffer[TEXT_BUFFER_SIZE];
   va_list args;

   va_start(args, format);
   vsnprintf(buffer, sizeof buffer, format, args);
   va_end(args);

   glEnable(GL_TEXTURE_2D);
   glDisable(GL_BLEND);
   glDisable(GL_DEPTH_TEST);
   glMatrixMode(GL_MODELVIEW);
   glPushMatrix();
   glLoadIdentity();
   /* The glyphs need their texture modulated by the colour; under the
    * globe map's GL_DECAL each glyph would print as a solid block.  The
    * map's mode comes back afterwards, for the globe to show untinted. */
   GLint texture_mode;
   glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &texture_mode);
   glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
   /* The text goes in as an argument, so a '%' in it prints as itself. */
   allegro_gl_printf(font, x, y, z, colour, "%s", buffer);
   glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, texture_mode);
   glMatrixMode(GL_MODELVIEW);
   glPopMatrix();
   glEnable(GL_DEPTH_TEST);
}
