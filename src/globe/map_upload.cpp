/* map_upload.cpp: the map texture's image from a bitmap: one texture name,
 * made once, whose image each repaint replaces.
 *
 * The design decision: the image goes to GL in the form the texture stores,
 * so that Mesa copies it and repacks nothing.  16-bit pixels of AllegroGL's
 * 5-6-5 layout go straight into a GL_RGB565 texture; 32-bit pixels, whose
 * fourth byte is 0, into GL_RGBA8 with the texture's alpha read as 1 (the
 * swizzle of ARB_texture_swizzle), so GL_DECAL shows the map and not the
 * fragment colour; 24-bit pixels into GL_RGB8.  A bitmap whose rows lie
 * bottom row first in memory (map_bitmap's) is sent as it stands; any other
 * bitmap, depth or layout goes through rows decoded to R, G, B bytes into
 * GL_RGB8, as before.
 */
#include "globe.h"

#include <allegro.h>
#include <alleggl.h>
#include <stdint.h>
#include <string.h>

#ifndef GL_RGB565
#define GL_RGB565 0x8D62
#endif
#ifndef GL_TEXTURE_SWIZZLE_A
#define GL_TEXTURE_SWIZZLE_A 0x8E45
#endif

static int is_little_endian(void)
{
   const uint32_t one = 1;
   unsigned char first;
   memcpy(&first, &one, 1);
   return first == 1;
}

/* 3 or 4 when the bitmap's rows already hold R, G, B (, unused) bytes, as
 * AllegroGL's own 24- and 32-bit layouts do; 0 otherwise. */
static int native_bytes_per_pixel(int depth)
{
   if (!is_little_endian())
      return 0;
   if (depth == 24 && _rgb_r_shift_24 == 0 && _rgb_g_shift_24 == 8 && _rgb_b_shift_24 == 16)
      return 3;
   if (depth == 32 && _rgb_r_shift_32 == 0 && _rgb_g_shift_32 == 8 && _rgb_b_shift_32 == 16)
      return 4;
   return 0;
}

/* R, G, B, 255 of every packed value of an 8-, 15- or 16-bit bitmap.  The
 * 15- and 16-bit tables are rebuilt only when the layout changes; the 8-bit
 * one on every call, as the palette may have changed. */
static unsigned char colour_table[65536][4];

static void update_colour_table(int depth)
{
   static int key[4] = {0, -1, -1, -1};
   int now[4] = {depth, depth == 15 ? _rgb_r_shift_15 : _rgb_r_shift_16,
                 depth == 15 ? _rgb_g_shift_15 : _rgb_g_shift_16,
                 depth == 15 ? _rgb_b_shift_15 : _rgb_b_shift_16};
   if (depth != 8 && memcmp(key, now, sizeof key) == 0)
      return;
   memcpy(key, now, sizeof key);
   for (int c = 0; c < (depth == 8 ? 256 : 65536); c++) {
      colour_table[c][0] = (unsigned char)getr_depth(depth, c);
      colour_table[c][1] = (unsigned char)getg_depth(depth, c);
      colour_table[c][2] = (unsigned char)getb_depth(depth, c);
      colour_table[c][3] = 255;
   }
}

/* One row of a 24- or 32-bit bitmap in another layout, pixel by pixel. */
static void decode_row(const unsigned char *row, int depth, int w, unsigned char *out)
{
   for (int x = 0; x < w; x++, out += 4) {
      int c = depth == 24 ? row[3 * x] | (row[3 * x + 1] << 8) | (row[3 * x + 2] << 16)
                          : (int)((const uint32_t *)row)[x];
      out[0] = (unsigned char)getr_depth(depth, c);
      out[1] = (unsigned char)getg_depth(depth, c);
      out[2] = (unsigned char)getb_depth(depth, c);
      out[3] = 255;
   }
}

int bitmap_to_gl_rows(BITMAP *bmp, unsigned char *out)
{
   int depth = bitmap_color_depth(bmp), w = bmp->w;
   int native = native_bytes_per_pixel(depth);
   int bytes = native ? native : 4;

   if (depth <= 16)
      update_colour_table(depth);
   for (int y = bmp->h - 1; y >= 0; y--, out += bytes * w) {
      const unsigned char *row = bmp->line[y];
      if (native)
         memcpy(out, row, (size_t)(bytes * w));
      else if (depth == 8)
         for (int x = 0; x < w; x++) memcpy(out + 4 * x, colour_table[row[x]], 4);
      else if (depth <= 16)
         for (int x = 0; x < w; x++)
            memcpy(out + 4 * x, colour_table[((const uint16_t *)row)[x]], 4);
      else
         decode_row(row, depth, w, out);
   }
   return bytes;
}

/* How a bitmap's image goes to the texture. */
typedef struct UPLOAD_FORMAT {
   GLint internal;      /* what the texture stores */
   GLenum format, type; /* what is sent */
   int direct;          /* the bitmap's memory is sent as it stands */
   int opaque_alpha;    /* the texture's alpha is read as 1 */
} UPLOAD_FORMAT;

/* Whether BMP's rows lie one after the other in memory, bottom row first,
 * with no gap: as GL reads an image. */
static int rows_bottom_up(BITMAP *bmp)
{
   size_t pitch = (size_t)bmp->w * (size_t)((bitmap_color_depth(bmp) + 7) / 8);
   for (int y = 0; y + 1 < bmp->h; y++)
      if (bmp->line[y] != bmp->line[y + 1] + pitch)
         return 0;
   return bmp->h > 0;
}

/* Whether the GL in use reads a texture's alpha as 1 when asked to. */
static int has_swizzle(void)
{
   static int known = -1;
   if (known < 0) {
      const char *e = (const char *)glGetString(GL_EXTENSIONS);
      known = e && (strstr(e, "GL_ARB_texture_swizzle") || strstr(e, "GL_EXT_texture_swizzle"));
   }
   return known;
}

static UPLOAD_FORMAT upload_format(BITMAP *bmp)
{
   int depth = bitmap_color_depth(bmp);
   int direct = is_little_endian() && rows_bottom_up(bmp);
   UPLOAD_FORMAT f = {GL_RGB8, GL_RGBA, GL_UNSIGNED_BYTE, 0, 0};
   if (direct && depth == 16 && _rgb_r_shift_16 == 11 && _rgb_g_shift_16 == 5 &&
       _rgb_b_shift_16 == 0) {
      f.internal = GL_RGB565;
      f.format = GL_RGB;
      f.type = GL_UNSIGNED_SHORT_5_6_5;
      f.direct = 1;
   } else if (direct && native_bytes_per_pixel(depth) == 4 && has_swizzle()) {
      f.internal = GL_RGBA8;
      f.direct = f.opaque_alpha = 1;
   } else if (direct && native_bytes_per_pixel(depth) == 3) {
      f.format = GL_RGB;
      f.direct = 1;
   }
   return f;
}

/* The storage the texture was last given, so that a bitmap of another
 * depth gives it new storage under the same name; owned by the two
 * below. */
static GLint texture_internal = 0;
static int texture_w = 0, texture_h = 0;

/* Gives the bound texture storage of F's kind for BMP's size, when it has
 * other storage: nothing of a bitmap's alpha is shown, so GL_DECAL shows
 * the map. */
static void give_storage(BITMAP *bmp, const UPLOAD_FORMAT *f)
{
   if (texture_internal == f->internal && texture_w == bmp->w && texture_h == bmp->h)
      return;
   glTexImage2D(GL_TEXTURE_2D, 0, f->internal, bmp->w, bmp->h, 0, f->format, f->type, NULL);
   glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, f->opaque_alpha ? GL_ONE : GL_ALPHA);
   if (!has_swizzle())
      glGetError(); /* the swizzle's name means nothing to this GL: no error kept */
   texture_internal = f->internal;
   texture_w = bmp->w;
   texture_h = bmp->h;
}

/* Owned by start_map_upload ... finish_map_upload: the format of the
 * upload under way. */
static UPLOAD_FORMAT upload_under_way;

int start_map_upload(BITMAP *bmp)
{
   allegro_gl_begin();
   glEnable(GL_TEXTURE_2D);
   glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_DECAL);
   glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_FASTEST);
   glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
   glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
   if (map_texture == 0)
      map_texture = allegro_gl_make_texture(bmp);
   if (map_texture == 0 || bmp->w * bmp->h > MAP_WIDTH * MAP_HEIGHT)
      return -1;
   upload_under_way = upload_format(bmp);
   glBindTexture(GL_TEXTURE_2D, map_texture);
   give_storage(bmp, &upload_under_way);
   return upload_under_way.direct;
}

void upload_map_rows(BITMAP *bmp, int y0, int y1)
{
   const UPLOAD_FORMAT *f = &upload_under_way;
   glTexSubImage2D(GL_TEXTURE_2D, 0, 0, bmp->h - y1, bmp->w, y1 - y0, f->format, f->type,
                   bmp->line[y1 - 1]);
}

void finish_map_upload(void)
{
   glPopClientAttrib();
   allegro_gl_end();
}

void upload_map_texture(BITMAP *bmp)
{
   static unsigned char rows[4 * MAP_WIDTH * MAP_HEIGHT];
   int direct = start_map_upload(bmp);
   if (direct > 0) {
      upload_map_rows(bmp, 0, bmp->h);
   } else if (direct == 0) {
      UPLOAD_FORMAT *f = &upload_under_way;
      f->format = bitmap_to_gl_rows(bmp, rows) == 3 ? GL_RGB : GL_RGBA;
      glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, bmp->w, bmp->h, f->format, f->type, rows);
   }
   finish_map_upload();
}
