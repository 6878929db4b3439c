/* fail_alloc.c: preloaded into korvi by a program test, to see what it does
 * when memory runs out for one allocation: malloc answers null to every
 * request of exactly KORVI_FAIL_ALLOC_BYTES bytes and hands every other
 * request to the C library's own.  A sanitizer build never calls a
 * preloaded malloc (its own stands first), so tests skip it there. */
#define _GNU_SOURCE
#include <stddef.h>
#include <stdlib.h>

extern void *__libc_malloc(size_t bytes);

void *malloc(size_t bytes)
{
   /* getenv allocates nothing, so it may run inside malloc. */
   static long failing = -1;
   if (failing < 0) {
      const char *value = getenv("KORVI_FAIL_ALLOC_BYTES");
      failing = value ? atol(value) : 0;
   }
   if (failing > 0 && bytes == (size_t)failing)
      return NULL;
   return __libc_malloc(bytes);
}
