/* png_file.cpp: PNG pictures written whole or not at all.
 *
 * libpng writes through our own callbacks onto the safe writer's stream, so
 * that a failed write is seen at once, with its reason, instead of being
 * lost in a buffer; the safe writer then checks the flush, the sync and the
 * close before the picture takes its name.  libpng reports errors by
 * longjmp, so the writing stays in one function with no C++ object alive
 * across the jump.
 */
#include "files.h"

#include <errno.h>
#include <png.h>
#include <setjmp.h>
#include <string.h>

/* What the callbacks write to, and the first reason a write failed. */
typedef struct PNG_SINK {
   FILE *stream;
   int error;
} PNG_SINK;

static void sink_failed(png_structp png, PNG_SINK *sink)
{
   sink->error = errno ? errno : EIO;
   png_error(png, "write failed");
}

static void write_to_sink(png_structp png, png_bytep data, png_size_t length)
{
   PNG_SINK *sink = (PNG_SINK *)png_get_io_ptr(png);
   errno = 0;
   if (fwrite(data, 1, length, sink->stream) != length)
      sink_failed(png, sink);
}

static void flush_sink(png_structp png)
{
   PNG_SINK *sink = (PNG_SINK *)png_get_io_ptr(png);
   errno = 0;
   if (fflush(sink->stream) != 0)
      sink_failed(png, sink);
}

/* Encodes PICTURE onto SINK's stream.  Returns 0, or -1 with errno set. */
static int encode_png(PNG_SINK *sink, const PNG_PICTURE *picture)
{
   png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, NULL, NULL, NULL);
   png_infop info = png ? png_create_info_struct(png) : NULL;
   if (!png || !info) {
      png_destroy_write_struct(&png, NULL);
      errno = ENOMEM;
      return -1;
   }
   if (setjmp(png_jmpbuf(png))) {
      png_destroy_write_struct(&png, &info);
      errno = sink->error ? sink->error : ENOMEM;
      return -1;
   }
   png_set_write_fn(png, sink, write_to_sink, flush_sink);
   png_set_IHDR(png, info, (png_uint_32)picture->width, (png_uint_32)picture->height, 8,
                PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                PNG_FILTER_TYPE_DEFAULT);
   png_text chunks[16];
   int chunks_count = picture->text_count < 16 ? picture->text_count : 16;
   for (int k = 0; k < chunks_count; k++) {
      chunks[k] = png_text();
      chunks[k].compression = PNG_TEXT_COMPRESSION_NONE;
      chunks[k].key = (png_charp)picture->text[k][0];
      chunks[k].text = (png_charp)picture->text[k][1];
   }
   if (chunks_count > 0)
      png_set_text(png, info, chunks, chunks_count);
   png_write_info(png, info);
   if (picture->channels == 4)
      png_set_filler(png, 0, PNG_FILLER_AFTER);
   for (int y = 0; y < picture->height; y++)
      png_write_row(png, (png_const_bytep)(picture->top + (long)y * picture->stride));
   png_write_end(png, NULL);
   png_destroy_write_struct(&png, &info);
   return 0;
}

int write_png_file(const char *path, const PNG_PICTURE *picture, int how)
{
   if (picture->width <= 0 || picture->height <= 0 ||
       (picture->channels != 3 && picture->channels != 4)) {
      errno = EINVAL;
      return -1;
   }
   SAFE_FILE file;
   if (safe_file_open(&file, path) < 0)
      return -1;
   PNG_SINK sink = {file.stream, 0};
   if (encode_png(&sink, picture) < 0) {
      safe_file_discard(&file);
      return -1;
   }
   return safe_file_commit(&file, how);
}
