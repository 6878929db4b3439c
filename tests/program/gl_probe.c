/* gl_probe.c: preloaded into korvi by program tests, to see and steer what
 * no picture shows.
 *  - KORVI_FLIP_COUNT names a file: the pages flipped (calls of
 *    glXSwapBuffers, which AllegroGL's flip makes) are counted and written
 *    there when the process ends, for the test to hold the exit report's
 *    frame count against.  Processes that never flip leave the file alone.
 *  - KORVI_SLOW_UPLOAD_MS: every texture upload (glTexSubImage2D, which
 *    each map repaint ends with) first sleeps that long, so a repaint takes
 *    several ticks and the ticks it drops show in the report. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

typedef void (*SWAP_FUNCTION)(void *display, unsigned long drawable);
typedef void (*SUB_IMAGE_FUNCTION)(unsigned target, int level, int x, int y, int width,
                                   int height, unsigned format, unsigned type,
                                   const void *pixels);

static long flips;

void glXSwapBuffers(void *display, unsigned long drawable)
{
   static SWAP_FUNCTION real_swap;
   if (!real_swap)
      real_swap = (SWAP_FUNCTION)dlsym(RTLD_NEXT, "glXSwapBuffers");
   flips++;
   if (real_swap)
      real_swap(display, drawable);
}

void glTexSubImage2D(unsigned target, int level, int x, int y, int width, int height,
                     unsigned format, unsigned type, const void *pixels)
{
   static SUB_IMAGE_FUNCTION real_sub_image;
   const char *delay = getenv("KORVI_SLOW_UPLOAD_MS");
   if (!real_sub_image)
      real_sub_image = (SUB_IMAGE_FUNCTION)dlsym(RTLD_NEXT, "glTexSubImage2D");
   if (delay) {
      long ms = atol(delay);
      struct timespec pause = {ms / 1000, (ms % 1000) * 1000000L};
      nanosleep(&pause, NULL);
   }
   if (real_sub_image)
      real_sub_image(target, level, x, y, width, height, format, type, pixels);
}

__attribute__((destructor)) static void write_flip_count(void)
{
   const char *name = getenv("KORVI_FLIP_COUNT");
   FILE *f = name && flips > 0 ? fopen(name, "w") : NULL;
   if (f) {
      fprintf(f, "%ld\n", flips);
      fclose(f);
   }
}
