/* files.h: replacing a file so that no reader, crash, full disk or signal
 * ever leaves it cut short, and the stop signals that long reads and waits
 * obey.
 *
 * The new contents go to a temporary file beside the file they replace (the
 * same directory, so the final rename is atomic), are flushed to the disk,
 * and only then take the file's place; on any failure the old file stays as
 * it was and the temporary is removed.  Shared by the viewer (its settings
 * file, its pictures) and korvi-grid (grid files, pictures).  Plain C library
 * and POSIX calls only; single-threaded.
 */
#ifndef KORVI_FILES_H
#define KORVI_FILES_H

#include <limits.h>
#include <signal.h>
#include <stddef.h>
#include <stdio.h>

/* How safe_file_commit and safe_file_place put the new file in place. */
#define SAFE_FILE_REPLACE 0    /* rename over whatever is there */
#define SAFE_FILE_NO_REPLACE 1 /* fail with EEXIST when the name is taken */

/* How many writes may be under way at once (each holds a temporary). */
#define SAFE_FILE_MAX_PENDING 8

/* One file being written.  Filled by safe_file_open; its fields are the
 * caller's to read, not to change. */
typedef struct SAFE_FILE {
   char target[PATH_MAX];    /* the file to replace, symbolic links followed */
   char temporary[PATH_MAX]; /* the temporary beside it */
   FILE *stream;             /* open on the temporary until commit or discard */
   int descriptor;           /* the temporary's own, open until commit or
                                discard: what commit flushes to the disk */
   int slot;                 /* its place among the pending temporaries */
} SAFE_FILE;

/* Resolves PATH through symbolic links (a dangling one names the file it
 * would create) into TARGET (PATH_MAX bytes).  Returns 0, or -1 with errno
 * set (ELOOP after 40 links, ENAMETOOLONG). */
int resolve_link_target(const char *path, char *target);

/* Starts replacing PATH: resolves it, then creates a temporary in the
 * target's directory with the target's permission bits (and owner, where
 * allowed), or 0666 less the umask for a new file, open for writing on
 * FILE->stream.  The caller may write through the stream, or close it with
 * safe_file_close_stream and write the temporary by name.  Returns 0, or -1
 * with errno set and nothing left behind (EMFILE when
 * SAFE_FILE_MAX_PENDING writes are already under way).  Until commit or
 * discard the temporary is one of the pending ones that
 * safe_file_remove_pending removes. */
int safe_file_open(SAFE_FILE *file, const char *path);

/* Flushes and closes FILE->stream (if still open).  Returns 0, or -1 with
 * errno set (a write error seen earlier counts); the temporary stays until
 * commit or discard. */
int safe_file_close_stream(SAFE_FILE *file);

/* Flushes the temporary to the disk, through FILE->descriptor (it is never
 * opened again by name, which a mode such as 0200 would forbid), and puts it
 * in the target's place, HOW
 * being SAFE_FILE_REPLACE or SAFE_FILE_NO_REPLACE.  Returns 0; or -1 with
 * errno set, the temporary removed and the target as it was (EEXIST: the
 * name was taken and HOW was SAFE_FILE_NO_REPLACE).  The same as
 * safe_file_sync then safe_file_place. */
int safe_file_commit(SAFE_FILE *file, int how);

/* The first half of safe_file_commit, for files that must be put in place
 * together, all on the disk before the first takes its place: closes
 * FILE->stream if still open and flushes the temporary to the disk through
 * FILE->descriptor, which is then closed.  Call once.  Returns 0, the
 * temporary whole on the disk and still pending (safe_file_discard and
 * safe_file_remove_pending remove it); or -1 with errno set, the temporary
 * removed and the target as it was. */
int safe_file_sync(SAFE_FILE *file);

/* The second half: puts the temporary in the target's place as HOW says
 * and flushes the folder; one not yet synced is synced first.  Returns 0;
 * or -1 with errno set, the temporary removed and the target as it was. */
int safe_file_place(SAFE_FILE *file, int how);

/* Abandons the write: closes the stream, removes the temporary.  errno is
 * kept as it was. */
void safe_file_discard(SAFE_FILE *file);

/* Replaces PATH with SIZE bytes of DATA (open, write, commit).  Returns 0,
 * or -1 with errno set and PATH as it was. */
int safe_write_file(const char *path, const void *data, size_t size);

/* Whether a replacement of PATH (links followed) honours the permission the
 * file itself gives: 1 when the file is missing, or when its mode lets this
 * process write it and grants writing to someone; 0 otherwise, or when it
 * cannot be told.  A replacement needs only the folder's permission, and root
 * may write anything, so a read-only file would otherwise be replaced. */
int file_write_allowed(const char *path);

/* Removes the temporaries of all writes in progress, if any.  Only
 * async-signal-safe calls: for a signal handler that ends the process. */
void safe_file_remove_pending(void);

/* ---- PNG pictures (png_file.cpp) ---- */

/* HEIGHT rows of WIDTH pixels, 8 bits a channel: R, G, B (CHANNELS 3) or
 * R, G, B and a byte that is not written (CHANNELS 4).  Row y (0 at the top)
 * starts at TOP + y * STRIDE bytes; a negative STRIDE reads a buffer stored
 * bottom row first, as glReadPixels fills it. */
typedef struct PNG_PICTURE {
   int width, height, channels;
   const unsigned char *top;
   long stride;
   int text_count;                 /* TEXT's pairs, written as tEXt chunks */
   const char *const (*text)[2];   /* keyword (Latin-1, 1 ... 79 bytes) and text; NULL: none */
} PNG_PICTURE;

/* Writes PICTURE to PATH as an 8-bit RGB PNG through the safe writer, put in
 * place as HOW says (SAFE_FILE_REPLACE or SAFE_FILE_NO_REPLACE): every
 * write, the flush, the sync and the close are checked, and the file
 * appears only whole.  Returns 0; or -1 with errno set (EEXIST: the name is
 * taken under SAFE_FILE_NO_REPLACE; ENOSPC, EDQUOT, EFBIG, EIO: the disk;
 * ENOMEM: libpng could not start; EINVAL: a bad picture) and PATH as it
 * was, no temporary left. */
int write_png_file(const char *path, const PNG_PICTURE *picture, int how);

/* ---- Stop signals (stop_signals.cpp) ---- */

/* Written by the stop-signal handler only: the number of the last stop
 * signal (SIGTERM, SIGINT, SIGHUP), 0 until one arrives.  Whatever may wait
 * or work long (the viewer's start-up, main loop and catch-up of ticks, the
 * grid loader) reads it and gives up, so the run ends as Escape ends it. */
extern volatile sig_atomic_t stop_signal;

/* Notes which of SIGTERM, SIGINT and SIGHUP the process was started with
 * ignored (nohup ignores SIGHUP; a shell ignores SIGINT in a background
 * job).  Call first thing in main: allegro_init puts its own handlers in
 * place of an ignored SIGINT or SIGTERM. */
void note_ignored_stop_signals(void);

/* Replaces the handlers of SIGTERM, SIGINT and SIGHUP (Allegro's shut
 * Allegro, GL and X down inside the handler, whatever the main thread is
 * doing) by one that only sets stop_signal; a signal that
 * note_ignored_stop_signals found ignored is set back to ignored instead.
 * Slow system calls are not restarted after the handler, so a wait for a
 * slow grid file ends.  Call after allegro_init, which installs Allegro's. */
void catch_stop_signals(void);

#endif
