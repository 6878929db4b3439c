/* gl_probe.c: preloaded into korvi by program tests, to see and steer what
 * no picture shows.
 *  - KORVI_FLIP_COUNT names a file: the pages flipped (calls of
 *    glXSwapBuffers, which AllegroGL's flip makes) are counted and written
 *    there when the process ends, for the test to hold the exit report's
 *    frame count against.  Processes that never flip leave the file alone.
 *  - KORVI_SLOW_UPLOAD_MS: every texture upload (glTexSubImage2D, which
 *    each map repaint ends with) first sleeps that long, so a repaint takes
 *    several ticks and the ticks it drops show in the report.
 *  - KORVI_GL_LOG names a file: the calls of glTranslatef, glEnable,
 *    glDisable, glColor4f, glBegin, glEnd, glVertex3f and glDrawElements
 *    made in the last frame before the process ends (between its last two
 *    flips) are written there when it ends, one a line: the name, then the
 *    arguments in decimal (%.9g for floats, the index pointer as an
 *    integer).  A frame of more calls than the probe holds ends in the
 *    line "overflow".
 *  - KORVI_MISSING_LIST: glIsList answers false for the display-list name
 *    it holds, as if that list had not been made.
 *  - KORVI_UPLOAD_LOG names a file that gets a line as each upload starts,
 *    so a test can tell when repaints are under way.
 *  - KORVI_FRAME_FILE names a file of 16 bytes that the test has made and
 *    that the probe maps: the first 8 hold the pages flipped so far,
 *    stored after each flip has returned, so a test can wait until frames
 *    begun after its input have been shown; the last 8, from the start,
 *    the address of Allegro's key array in the process, so a test can read
 *    there (through /proc/PID/mem) whether korvi's keyboard holds a key
 *    down before any frame has run.  Both are native 64-bit integers.
 *    Processes without Allegro (the X tools that share korvi's
 *    environment) leave the file alone.
 * The probe allocates nothing: its records are static. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdint.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>

#define RECORDS 8192

typedef void (*SWAP_FUNCTION)(void *display, unsigned long drawable);
typedef void (*SUB_IMAGE_FUNCTION)(unsigned target, int level, int x, int y, int width,
                                   int height, unsigned format, unsigned type,
                                   const void *pixels);

/* Looks the real function NAME up into the function pointer REAL, once;
 * true when there is one. */
#define LOOK_UP(real, name) ((real) || (*(void **)&(real) = dlsym(RTLD_NEXT, name)) != NULL)

/* One logged call: its name and up to four arguments. */
typedef struct CALL {
   const char *name;
   int count, is_float;
   double value[4];
} CALL;

/* Two frames of calls: the one being drawn and the last one flipped.
 * Written only by the logging wrappers and the flip. */
static CALL frames[2][RECORDS];
static int frame_calls[2], drawing;
static long flips;

static int logging(void)
{
   static int state = -1;
   if (state < 0)
      state = getenv("KORVI_GL_LOG") != NULL;
   return state;
}

static void log_call(const char *name, int is_float, int count, double a, double b,
                     double c, double d)
{
   if (!logging())
      return;
   int n = frame_calls[drawing]++;
   if (n >= RECORDS)
      return;
   CALL *call = &frames[drawing][n];
   call->name = name;
   call->is_float = is_float;
   call->count = count;
   call->value[0] = a;
   call->value[1] = b;
   call->value[2] = c;
   call->value[3] = d;
}

/* KORVI_FRAME_FILE's two numbers, mapped from the file; null when unset. */
static volatile int64_t *frame_file;

__attribute__((constructor)) static void map_frame_file(void)
{
   const char *name = getenv("KORVI_FRAME_FILE");
   /* Only a process with Allegro 4.4's library loaded (korvi, which needs
    * it).  The key array that Allegro's keyboard writes is the first
    * definition in the process: the executable's copy of it, if korvi was
    * linked with one (a copy relocation), else the library's own. */
   void *allegro = name ? dlopen("liballeg.so.4.4", RTLD_LAZY | RTLD_NOLOAD) : NULL;
   void *keys = allegro ? dlsym(RTLD_DEFAULT, "key") : NULL;
   int fd = keys ? open(name, O_RDWR) : -1;
   if (fd < 0)
      return;
   void *map = mmap(NULL, 2 * sizeof(int64_t), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
   close(fd);
   if (map == MAP_FAILED)
      return;
   frame_file = (volatile int64_t *)map;
   frame_file[1] = (int64_t)(intptr_t)keys;
}

void glXSwapBuffers(void *display, unsigned long drawable)
{
   static SWAP_FUNCTION real_swap;
   flips++;
   drawing = !drawing;
   frame_calls[drawing] = 0;
   if (LOOK_UP(real_swap, "glXSwapBuffers"))
      real_swap(display, drawable);
   if (frame_file)
      __atomic_store_n(&frame_file[0], (int64_t)flips, __ATOMIC_RELEASE);
}

/* Appends a line to KORVI_UPLOAD_LOG, if set, by system calls alone. */
static void note_upload(void)
{
   static const char line[] = "upload\n";
   const char *name = getenv("KORVI_UPLOAD_LOG");
   int fd = name ? open(name, O_WRONLY | O_APPEND | O_CREAT, 0644) : -1;
   if (fd >= 0) {
      (void)!write(fd, line, sizeof line - 1);
      close(fd);
   }
}

void glTexSubImage2D(unsigned target, int level, int x, int y, int width, int height,
                     unsigned format, unsigned type, const void *pixels)
{
   static SUB_IMAGE_FUNCTION real_sub_image;
   const char *delay = getenv("KORVI_SLOW_UPLOAD_MS");
   note_upload();
   if (delay) {
      long ms = atol(delay);
      struct timespec pause = {ms / 1000, (ms % 1000) * 1000000L};
      nanosleep(&pause, NULL);
   }
   if (LOOK_UP(real_sub_image, "glTexSubImage2D"))
      real_sub_image(target, level, x, y, width, height, format, type, pixels);
}

unsigned char glIsList(unsigned list)
{
   static unsigned char (*real_is_list)(unsigned);
   const char *missing = getenv("KORVI_MISSING_LIST");
   if (missing && strtoul(missing, NULL, 10) == list)
      return 0;
   return LOOK_UP(real_is_list, "glIsList") ? real_is_list(list) : 0;
}

void glTranslatef(float x, float y, float z)
{
   static void (*real)(float, float, float);
   log_call("glTranslatef", 1, 3, x, y, z, 0);
   if (LOOK_UP(real, "glTranslatef"))
      real(x, y, z);
}

void glVertex3f(float x, float y, float z)
{
   static void (*real)(float, float, float);
   log_call("glVertex3f", 1, 3, x, y, z, 0);
   if (LOOK_UP(real, "glVertex3f"))
      real(x, y, z);
}

void glColor4f(float r, float g, float b, float a)
{
   static void (*real)(float, float, float, float);
   log_call("glColor4f", 1, 4, r, g, b, a);
   if (LOOK_UP(real, "glColor4f"))
      real(r, g, b, a);
}

void glEnable(unsigned capability)
{
   static void (*real)(unsigned);
   log_call("glEnable", 0, 1, capability, 0, 0, 0);
   if (LOOK_UP(real, "glEnable"))
      real(capability);
}

void glDisable(unsigned capability)
{
   static void (*real)(unsigned);
   log_call("glDisable", 0, 1, capability, 0, 0, 0);
   if (LOOK_UP(real, "glDisable"))
      real(capability);
}

void glBegin(unsigned mode)
{
   static void (*real)(unsigned);
   log_call("glBegin", 0, 1, mode, 0, 0, 0);
   if (LOOK_UP(real, "glBegin"))
      real(mode);
}

void glEnd(void)
{
   static void (*real)(void);
   log_call("glEnd", 0, 0, 0, 0, 0, 0);
   if (LOOK_UP(real, "glEnd"))
      real();
}

void glDrawElements(unsigned mode, int count, unsigned type, const void *indices)
{
   static void (*real)(unsigned, int, unsigned, const void *);
   log_call("glDrawElements", 0, 4, mode, count, type, (double)(unsigned long)indices);
   if (LOOK_UP(real, "glDrawElements"))
      real(mode, count, type, indices);
}

static void write_last_frame(const char *name)
{
   int last = !drawing, n = frame_calls[last];
   FILE *f = name && flips > 1 ? fopen(name, "w") : NULL;
   if (!f)
      return;
   for (int i = 0; i < n && i < RECORDS; i++) {
      const CALL *call = &frames[last][i];
      fputs(call->name, f);
      for (int k = 0; k < call->count; k++)
         fprintf(f, call->is_float ? " %.9g" : " %.0f", call->value[k]);
      fputc('\n', f);
   }
   if (n > RECORDS)
      fputs("overflow\n", f);
   fclose(f);
}

__attribute__((destructor)) static void write_results(void)
{
   const char *name = getenv("KORVI_FLIP_COUNT");
   FILE *f = name && flips > 0 ? fopen(name, "w") : NULL;
   if (f) {
      fprintf(f, "%ld\n", flips);
      fclose(f);
   }
   write_last_frame(getenv("KORVI_GL_LOG"));
}
