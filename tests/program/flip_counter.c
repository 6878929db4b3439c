/* flip_counter.c: preloaded into korvi by a program test.  Counts the pages
 * flipped (calls of glXSwapBuffers, which AllegroGL's flip makes) and, when
 * the process ends, writes the count to the file named by KORVI_FLIP_COUNT,
 * so the test can hold the exit report's frame count against it.  Processes
 * that never flip (the tools the test runs share korvi's environment) leave
 * the file alone. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>

typedef void (*SWAP_FUNCTION)(void *display, unsigned long drawable);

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

__attribute__((destructor)) static void write_flip_count(void)
{
   const char *name = getenv("KORVI_FLIP_COUNT");
   FILE *f = name && flips > 0 ? fopen(name, "w") : NULL;
   if (f) {
      fprintf(f, "%ld\n", flips);
      fclose(f);
   }
}
