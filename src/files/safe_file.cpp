/* safe_file.cpp: a file is replaced by writing a temporary beside it and
 * renaming that over it once it is whole and on the disk (in one step, or
 * in two for files put in place together).
 *
 * The temporary takes the old file's permission bits before it takes its
 * place, and a symbolic link is followed to the file it names, so replacing
 * a file never changes who may read it and never turns a link into a copy.
 */
#include "files.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#define MAX_LINKS 40

/* The temporaries of the writes in progress, one slot each; owned by
 * safe_file_open, commit and discard, read by safe_file_remove_pending from
 * a signal handler. */
static char pending_temporary[SAFE_FILE_MAX_PENDING][PATH_MAX];
static volatile sig_atomic_t pending_set[SAFE_FILE_MAX_PENDING];

/* Takes a free slot for FILE's temporary; returns 0, or -1 (EMFILE) when
 * all are taken. */
static int hold_pending(SAFE_FILE *file)
{
   for (int k = 0; k < SAFE_FILE_MAX_PENDING; k++)
      if (!pending_set[k]) {
         memcpy(pending_temporary[k], file->temporary, PATH_MAX);
         pending_set[k] = 1;
         file->slot = k;
         return 0;
      }
   errno = EMFILE;
   return -1;
}

/* Frees FILE's slot, if it still holds FILE's temporary. */
static void release_pending(SAFE_FILE *file)
{
   int k = file->slot;
   if (k >= 0 && k < SAFE_FILE_MAX_PENDING && pending_set[k] &&
       strcmp(pending_temporary[k], file->temporary) == 0)
      pending_set[k] = 0;
   file->slot = -1;
}

/* Copies the directory part of PATH ("." when it has none) into DIR. */
static void directory_of(const char *path, char *dir)
{
   const char *slash = strrchr(path, '/');
   if (!slash) {
      strcpy(dir, ".");
      return;
   }
   size_t length = slash == path ? 1 : (size_t)(slash - path);
   memcpy(dir, path, length);
   dir[length] = '\0';
}

int resolve_link_target(const char *path, char *target)
{
   if (strlen(path) >= PATH_MAX) {
      errno = ENAMETOOLONG;
      return -1;
   }
   strcpy(target, path);
   for (int hops = 0; hops < MAX_LINKS; hops++) {
      struct stat st;
      if (lstat(target, &st) != 0 || !S_ISLNK(st.st_mode))
         return 0; /* a missing file is the one the write creates */
      char link[PATH_MAX];
      ssize_t n = readlink(target, link, sizeof link - 1);
      if (n < 0)
         return -1;
      link[n] = '\0';
      if (link[0] == '/') {
         strcpy(target, link);
         continue;
      }
      /* A relative link is read from the folder the link stands in. */
      char dir[PATH_MAX];
      directory_of(target, dir);
      size_t dir_length = strlen(dir);
      if (dir_length + 1 + (size_t)n >= PATH_MAX) {
         errno = ENAMETOOLONG;
         return -1;
      }
      memcpy(target, dir, dir_length);
      target[dir_length] = '/';
      memcpy(target + dir_length + 1, link, (size_t)n + 1);
   }
   errno = ELOOP;
   return -1;
}

/* The permission bits the new file gets, and gives the temporary the old
 * file's owner where that is allowed (root replacing a user's file). */
static mode_t adopt_target_mode(int fd, const char *target)
{
   struct stat st;
   if (stat(target, &st) == 0) {
      if (st.st_uid != geteuid() || st.st_gid != getegid())
         (void)!fchown(fd, st.st_uid, st.st_gid);
      return st.st_mode & 07777;
   }
   mode_t mask = umask(0);
   umask(mask);
   return 0666 & ~mask;
}

int safe_file_open(SAFE_FILE *file, const char *path)
{
   file->stream = NULL;
   file->descriptor = -1;
   file->temporary[0] = '\0';
   file->slot = -1;
   if (resolve_link_target(path, file->target) < 0)
      return -1;
   char dir[PATH_MAX];
   directory_of(file->target, dir);
   const char *slash = strrchr(file->target, '/');
   const char *base = slash ? slash + 1 : file->target;
   if (snprintf(file->temporary, PATH_MAX, "%s/.%s.XXXXXX", dir, base) >= PATH_MAX) {
      file->temporary[0] = '\0';
      errno = ENAMETOOLONG;
      return -1;
   }
   file->descriptor = mkstemp(file->temporary);
   if (file->descriptor < 0) {
      file->temporary[0] = '\0';
      return -1;
   }
   int fd = -1;
   if (hold_pending(file) < 0 ||
       fchmod(file->descriptor, adopt_target_mode(file->descriptor, file->target)) != 0 ||
       (fd = dup(file->descriptor)) < 0 || !(file->stream = fdopen(fd, "wb"))) {
      int saved = errno;
      if (fd >= 0)
         close(fd);
      safe_file_discard(file);
      errno = saved;
      return -1;
   }
   return 0;
}

int safe_file_close_stream(SAFE_FILE *file)
{
   if (!file->stream)
      return 0;
   FILE *stream = file->stream;
   file->stream = NULL;
   int failed = fflush(stream) != 0 || ferror(stream);
   int saved = failed ? (errno ? errno : EIO) : 0;
   if (fclose(stream) != 0 && !failed) {
      failed = 1;
      saved = errno;
   }
   errno = saved;
   return failed ? -1 : 0;
}

/* fsync of a directory by name. */
static int sync_directory(const char *path)
{
   int fd = open(path, O_RDONLY | O_DIRECTORY);
   if (fd < 0)
      return -1;
   int result = fsync(fd);
   int saved = errno;
   close(fd);
   errno = saved;
   return result;
}

/* fsync of the temporary through its own descriptor, which is then closed.
 * Returns 0, or -1 with errno set. */
static int sync_temporary(SAFE_FILE *file)
{
   int result = fsync(file->descriptor);
   int saved = errno;
   close(file->descriptor);
   file->descriptor = -1;
   errno = saved;
   return result;
}

int safe_file_sync(SAFE_FILE *file)
{
   errno = 0;
   if (safe_file_close_stream(file) < 0 || sync_temporary(file) < 0) {
      safe_file_discard(file);
      return -1;
   }
   return 0;
}

int safe_file_place(SAFE_FILE *file, int how)
{
   if (file->descriptor >= 0 && safe_file_sync(file) < 0)
      return -1;
   int placed = how == SAFE_FILE_NO_REPLACE ? link(file->temporary, file->target)
                                            : rename(file->temporary, file->target);
   if (placed < 0) {
      safe_file_discard(file);
      return -1;
   }
   if (how == SAFE_FILE_NO_REPLACE)
      unlink(file->temporary);
   release_pending(file);
   file->temporary[0] = '\0';
   /* The rename itself reaches the disk with its directory. */
   char dir[PATH_MAX];
   directory_of(file->target, dir);
   sync_directory(dir);
   return 0;
}

int safe_file_commit(SAFE_FILE *file, int how)
{
   return safe_file_sync(file) < 0 ? -1 : safe_file_place(file, how);
}

void safe_file_discard(SAFE_FILE *file)
{
   int saved = errno;
   if (file->stream) {
      fclose(file->stream);
      file->stream = NULL;
   }
   if (file->descriptor >= 0) {
      close(file->descriptor);
      file->descriptor = -1;
   }
   if (file->temporary[0])
      unlink(file->temporary);
   release_pending(file);
   file->temporary[0] = '\0';
   errno = saved;
}

int safe_write_file(const char *path, const void *data, size_t size)
{
   SAFE_FILE file;
   if (safe_file_open(&file, path) < 0)
      return -1;
   if (size > 0 && fwrite(data, 1, size, file.stream) != size) {
      int saved = errno ? errno : EIO;
      safe_file_discard(&file);
      errno = saved;
      return -1;
   }
   return safe_file_commit(&file, SAFE_FILE_REPLACE);
}

int file_write_allowed(const char *path)
{
   char target[PATH_MAX];
   struct stat st;
   if (resolve_link_target(path, target) < 0)
      return 0;
   if (stat(target, &st) != 0)
      return errno == ENOENT;
   /* The mode alone speaks for root, whom faccessat always lets write. */
   if ((st.st_mode & 0222) == 0)
      return 0;
   return faccessat(AT_FDCWD, target, W_OK, AT_EACCESS) == 0;
}

void safe_file_remove_pending(void)
{
   for (int k = 0; k < SAFE_FILE_MAX_PENDING; k++) {
      if (pending_set[k])
         unlink(pending_temporary[k]);
      pending_set[k] = 0;
   }
}
